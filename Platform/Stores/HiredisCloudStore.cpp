/*
 * Keeps two connections to the server: one for commands, opened on demand under mutex_, and one
 * owned by the listener thread that the first subscribe() starts. Reads and writes ask
 * connection() for the command link, which is null while a retry pause runs; a missing reply drops
 * the link, and values that could not be sent wait in unsent_ for a later write() or
 * synchronize(). The listener answers a keyspace event by reading the key again and comparing it
 * with lastWritten_, which filters out this object's own writes. problemMutex_ may be taken while
 * mutex_ is held, not the other way round.
 */
#include "Platform/Stores/HiredisCloudStore.h"

#include <algorithm>
#include <hiredis/hiredis.h>
#include <string_view>
#include <vector>

#include "Platform/Core/Settings.h"

namespace orvane::platform {

// --- connection helpers ------------------------------------------------------------

namespace {

using Failure = RedisConnection::Failure;

// A null reply means the connection failed, so it is not OK; a string value that happens to read
// "OK" is not either, because the type must be a status.
bool isOK(const RedisReply& reply) {
    return reply && reply->type == REDIS_REPLY_STATUS && std::string_view(reply->str, reply->len) == "OK";
}

// False for a null reply as well, so callers test for a lost connection separately.
bool isError(const RedisReply& reply) { return reply && reply->type == REDIS_REPLY_ERROR; }

/// The server's own words for a refusal (they never quote a password).
std::string errorText(const RedisReply& reply) {
    if (!isError(reply)) return "unexpected reply";
    return std::string(reply->str, reply->len);
}

/// Asks the server to publish keyspace events for string and generic
/// commands, keeping whatever else it already publishes. A server that
/// refuses CONFIG (managed services often do) may have them on already.
void enableKeyspaceEvents(RedisConnection& connection) {
    RedisReply current = connection.command({"CONFIG", "GET", "notify-keyspace-events"});
    // CONFIG GET answers with a name and value pair; any other shape, a refusal included, leaves
    // the server's setting alone.
    if (!current || current->type != REDIS_REPLY_ARRAY || current->elements != 2 ||
        current->element[1]->type != REDIS_REPLY_STRING) {
        return;
    }
    const std::string flags(current->element[1]->str, current->element[1]->len);
    std::string wanted = flags;
    // 'K' selects the __keyspace@ channels, '$' string commands and 'g' generic ones such as DEL;
    // 'A' already covers both classes. So "" becomes "K$g", "Ex" becomes "ExK$g", and "AKE" stays
    // as it is and causes no CONFIG SET.
    if (wanted.find('K') == std::string::npos) wanted += 'K';
    if (wanted.find('A') == std::string::npos) {
        if (wanted.find('$') == std::string::npos) wanted += '$';
        if (wanted.find('g') == std::string::npos) wanted += 'g';
    }
    if (wanted != flags) connection.command({"CONFIG", "SET", "notify-keyspace-events", wanted});
}

// Makes text match itself inside a PSUBSCRIBE pattern: "a*b" becomes "a\*b". Without it, a user id
// holding a wildcard would also match other users' keys.
std::string escapeGlob(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// --- connecting --------------------------------------------------------------------

HiredisCloudStore::HiredisCloudStore(RedisAddress address, std::string userId)
    : HiredisCloudStore(std::move(address), std::move(userId), Options{}) {}

HiredisCloudStore::HiredisCloudStore(RedisAddress address, std::string userId, Options options,
                                     std::shared_ptr<const TlsClientContext> tls)
    : address_(std::move(address)), namespace_("orvane:" + userId + ":"), options_(options), tls_(std::move(tls)) {
    // A failure here does not stop construction: the reason stays in tlsUnusable_, and
    // openConnection() reports it whenever it is asked for a link.
    if (address_.tls && !tls_) tls_ = TlsClientContext::create({}, tlsUnusable_);
}

HiredisCloudStore::~HiredisCloudStore() {
    // Raised first so that a network wait in progress ends early, which keeps the join below
    // short, and so that failures caused by closing are not reported.
    cancelWaits();
    if (listener_.joinable()) {
        listener_.request_stop();
        {
            // The listener checks for a stop under this same mutex before it publishes its
            // connection. Either the pointer is seen here and interrupted, or the listener sees
            // the stop and never starts reading.
            std::lock_guard lock(listenerMutex_);
            // Wakes the listener out of its blocking read.
            if (listenerConnection_ != nullptr) listenerConnection_->interrupt();
        }
        wake_.notify_all();
        if (listener_.get_id() == std::this_thread::get_id()) {
            listener_.detach();
        } else {
            listener_.join();
        }
    }
    std::lock_guard lock(mutex_);
    connection_.reset();
}

void HiredisCloudStore::cancelWaits() {
    closing_ = true;
    cancel_.raise();
}

std::string HiredisCloudStore::serverKey(const std::string& key) const { return namespace_ + key; }

std::string HiredisCloudStore::describe() const { return "redis store " + address_.describe(); }

std::optional<std::string> HiredisCloudStore::problem() const {
    std::lock_guard lock(problemMutex_);
    return problem_;
}

void HiredisCloudStore::noteFailure(Failure failure) {
    // A listener cut short by our own destructor has nothing to report.
    if (closing_) return;
    const std::string text = "cloud store " + address_.describe() + ": " + failure.reason;
    {
        std::lock_guard lock(problemMutex_);
        problem_ = text;
    }
    // A server that is down comes back by itself; one that refuses us needs the person.
    if (failure.kind == Failure::Kind::refused) {
        warnOnce(text);
    } else {
        diagnostic(text);
    }
}

void HiredisCloudStore::noteRefusal(const std::string& what, const RedisReply& reply) {
    noteFailure({Failure::Kind::refused, "the server refused " + what + " (" + errorText(reply) + ")"});
}

void HiredisCloudStore::noteWorking() {
    std::lock_guard lock(problemMutex_);
    problem_.reset();
}

/// Connects, authenticates and selects the database; nothing on any failure.
std::unique_ptr<RedisConnection> HiredisCloudStore::openConnection() {
    Failure failure;
    // Runs on the listener thread without mutex_ as well as under it, so it must not touch
    // connection_, retryAt_ or the other fields that mutex guards.
    if (address_.tls && !tls_) {
        noteFailure({Failure::Kind::refused, tlsUnusable_});
        return nullptr;
    }
    auto connection = RedisConnection::open(address_, address_.tls ? tls_.get() : nullptr, options_.connectTimeout,
                                            options_.commandTimeout, failure, &cancel_);
    if (!connection) {
        noteFailure(failure);
        return nullptr;
    }
    // Separates a lost connection, which counts as unreachable, from an answer other than OK,
    // which counts as a refusal. In both cases the caller returns null and the half-prepared
    // connection is destroyed.
    auto step = [&](const std::string& what, RedisReply reply) {
        if (isOK(reply)) return true;
        if (!reply) {
            noteFailure({Failure::Kind::unreachable, "connection lost (" + connection->failure() + ")"});
        } else {
            noteRefusal(what, reply);
        }
        return false;
    };
    // AUTH comes before SELECT because a server that requires a password rejects other commands
    // until then. Without a user name the one-argument form is sent, which means the default user.
    if (!address_.password.empty()) {
        RedisReply auth = address_.user.empty() ? connection->command({"AUTH", address_.password})
                                                : connection->command({"AUTH", address_.user, address_.password});
        if (!step("the password", std::move(auth))) return nullptr;
    }
    if (address_.database != 0) {
        const std::string db = std::to_string(address_.database);
        if (!step("database " + db, connection->command({"SELECT", db}))) return nullptr;
    }
    return connection;
}

RedisConnection* HiredisCloudStore::connection() {
    // Callers hold mutex_, and the pointer is valid only until dropConnection() or the release of
    // that lock.
    if (connection_) return connection_.get();
    const auto now = std::chrono::steady_clock::now();
    if (now < retryAt_) return nullptr;
    connection_ = openConnection();
    // The pause counts from the start of the attempt: with the default 1000 ms, an attempt that
    // fails after 500 ms leaves 500 ms during which calls return null at once.
    if (!connection_) retryAt_ = now + options_.retryDelay;
    return connection_.get();
}

void HiredisCloudStore::dropConnection() {
    if (connection_) {
        // The reason has to be read before the reset destroys it. retryAt_ is left alone, so the
        // next connection() tries again immediately.
        noteFailure({Failure::Kind::unreachable, "connection lost (" + connection_->failure() + ")"});
        connection_.reset();
    }
}

// --- reading and writing -----------------------------------------------------------

std::optional<std::string> HiredisCloudStore::fetch(const std::string& key, bool& reachable) {
    // Tells "the server has no such value" (true, with an empty result) from "the server could not
    // say" (false); the empty result alone is ambiguous.
    reachable = false;
    RedisConnection* link = connection();
    if (link == nullptr) return std::nullopt;
    RedisReply reply = link->command({"GET", serverKey(key)});
    if (!reply) {
        dropConnection();
        return std::nullopt;
    }
    // WRONGTYPE means the key exists but holds a list, hash or similar. The server did answer, so
    // that case counts as reachable with no value.
    if (isError(reply) && !std::string_view(reply->str, reply->len).starts_with("WRONGTYPE")) {
        noteRefusal("a read", reply);  // NOAUTH, an ACL that forbids it...
        return std::nullopt;
    }
    reachable = true;
    noteWorking();
    if (reply->type == REDIS_REPLY_STRING) return std::string(reply->str, reply->len);
    return std::nullopt;  // nil, or a key of another type: nothing we stored
}

std::optional<std::string> HiredisCloudStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    // A value still waiting to be sent wins over the server's copy, so a caller reads back its own
    // write even while the server is down.
    if (auto unsent = unsent_.find(key)) return unsent;
    bool reachable = false;
    return fetch(key, reachable);
}

StoreReading HiredisCloudStore::inspect(const std::string& key) {
    std::lock_guard lock(mutex_);
    bool reachable = false;
    // Unlike read(), this skips unsent_ and reports only what the server itself holds.
    auto bytes = fetch(key, reachable);
    if (!reachable) {
        // problem() can be empty here, for instance while closing, when failures are not recorded;
        // the fallback text covers that.
        return {StoreReading::State::unreachable, {},
                problem().value_or("cloud store " + address_.describe() + ": cannot be reached")};
    }
    if (!bytes) return {};
    return {StoreReading::State::present, std::move(*bytes), {}};
}

bool HiredisCloudStore::store(const std::string& key, std::string_view bytes) {
    RedisConnection* link = connection();
    if (link == nullptr) return false;
    RedisReply reply = link->command({"SET", serverKey(key), bytes});
    if (!reply) {
        dropConnection();
        return false;
    }
    if (!isOK(reply)) {
        noteRefusal("a write", reply);  // read-only replica, out of memory, no password...
        return false;
    }
    noteWorking();
    // Recorded only after the server's OK. If it were set for a failed write,
    // changedSinceWritten() would compare against a value the server never confirmed.
    lastWritten_[key] = std::string(bytes);
    return true;
}

bool HiredisCloudStore::write(const std::string& key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // The older waiting value for this key goes first, or the flush below would send it only to
    // have it replaced. Other keys' waiting values are sent before the new one, and if that fails
    // the new value is not tried but joins them.
    unsent_.forget(key);
    const bool earlierSent = unsent_.flush([this](const std::string& k, const std::string& b) { return store(k, b); });
    if (earlierSent && store(key, bytes)) return true;
    unsent_.keep(key, bytes);
    return false;
}

std::size_t HiredisCloudStore::unsentCount() const {
    std::lock_guard lock(mutex_);
    return unsent_.size();
}

void HiredisCloudStore::synchronize() {
    std::lock_guard lock(mutex_);
    unsent_.flush([this](const std::string& k, const std::string& b) { return store(k, b); });
    // A round trip, so a dead connection is noticed now rather than at the next write.
    if (RedisConnection* link = connection(); link != nullptr && !link->command({"PING"})) dropConnection();
}

// --- change notice ---------------------------------------------------------------------

StoreSubscription HiredisCloudStore::subscribe(StoreChangeHandler handler) {
    // The handler is registered before the thread starts, so the listener's first notice can
    // already reach it.
    StoreSubscription subscription = handlers_->add(std::move(handler));
    startListener();
    return subscription;
}

void HiredisCloudStore::startListener() {
    std::lock_guard lock(listenerMutex_);
    // One listener serves all subscriptions; the check under the lock keeps two simultaneous
    // subscribers from starting two.
    if (listener_.joinable()) return;
    listener_ = std::jthread([this](std::stop_token stop) { listen(stop); });
}

std::vector<std::string> HiredisCloudStore::changedSinceWritten(const std::vector<std::string>& keys) {
    std::vector<std::string> changed;
    std::lock_guard lock(mutex_);
    for (const std::string& key : keys) {
        bool reachable = false;
        auto now = fetch(key, reachable);
        // Nothing is known about a key that could not be read, so it is not reported as changed.
        if (!reachable) continue;
        auto mine = lastWritten_.find(key);
        // Having written "a", a server value of "a" is our own echo, while "b" or a deleted key is
        // a change. A key this object never wrote counts as changed whatever it holds.
        const bool ours = mine != lastWritten_.end() && now && *now == mine->second;
        if (!ours) changed.push_back(key);
    }
    return changed;
}

void HiredisCloudStore::listen(std::stop_token stop) {
    // For database 0 and user "ann" the pattern is "__keyspace@0__:orvane:ann:*", and an event on
    // "__keyspace@0__:orvane:ann:notes" yields the key "notes". keyPrefix stays unescaped because
    // it is compared literally.
    const std::string channelPrefix = "__keyspace@" + std::to_string(address_.database) + "__:";
    const std::string pattern = channelPrefix + escapeGlob(namespace_) + "*";
    const std::string keyPrefix = channelPrefix + namespace_;
    // The lower limit keeps a retryDelay of zero from turning an unreachable server into a busy
    // loop.
    const auto pause = std::max(options_.retryDelay, std::chrono::milliseconds(100));
    bool connectedBefore = false;

    while (!stop.stop_requested()) {
        std::unique_ptr<RedisConnection> link = openConnection();
        if (link) {
            enableKeyspaceEvents(*link);
            RedisReply subscribed = link->command({"PSUBSCRIBE", pattern});
            if (!subscribed || subscribed->type == REDIS_REPLY_ERROR) {
                if (subscribed) noteRefusal("the change-notice subscription", subscribed);
                link.reset();
            } else {
                // Subscribed: events may be a long time coming.
                link->setReadTimeout(std::chrono::milliseconds(0));
            }
        }
        if (link) {
            {
                std::lock_guard lock(listenerMutex_);
                if (stop.stop_requested()) break;
                listenerConnection_ = link.get();
            }
            // The comparison runs after subscribing, so a change made while it is under way still
            // arrives as a notice. The first connection skips it because there was no gap to make
            // up for.
            if (connectedBefore) {
                // Events sent while we were away are lost; compare what we wrote.
                std::vector<std::string> written;
                {
                    std::lock_guard lock(mutex_);
                    for (const auto& entry : lastWritten_) written.push_back(entry.first);
                }
                handlers_->dispatch(changedSinceWritten(written));
            }
            connectedBefore = true;
            while (RedisReply message = link->nextReply()) {
                // A pattern notice has four elements: "pmessage", the pattern, the channel and the
                // event name. The event name is ignored, since the key's current value decides.
                if (message->type != REDIS_REPLY_ARRAY || message->elements != 4) continue;
                const redisReply* channel = message->element[2];
                if (channel->type != REDIS_REPLY_STRING) continue;
                std::string_view name(channel->str, channel->len);
                if (!name.starts_with(keyPrefix)) continue;
                std::string key(name.substr(keyPrefix.size()));
                // changedSinceWritten() has released mutex_ by the time handlers run, so a handler
                // may call read() or write() on this store without deadlocking.
                handlers_->dispatch(changedSinceWritten({key}));
            }
            {
                // The pointer is withdrawn under the lock before the connection is destroyed;
                // otherwise the destructor could interrupt a connection that no longer exists.
                std::lock_guard lock(listenerMutex_);
                listenerConnection_ = nullptr;
            }
            link.reset();
        }
        std::unique_lock lock(listenerMutex_);
        // The predicate is constantly false, so stray wake-ups do not shorten the pause; only its
        // end or a stop request does.
        wake_.wait_for(lock, stop, pause, [] { return false; });
    }
}

}  // namespace orvane::platform
