#include "Platform/Stores/HiredisCloudStore.h"

#include <algorithm>
#include <hiredis/hiredis.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <vector>

#include "Platform/Core/Settings.h"

namespace orvane::platform {

// --- connection helpers ------------------------------------------------------------

namespace {

struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

timeval toTimeval(std::chrono::milliseconds ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

/// Runs one command given as separate (binary-safe) arguments. Nothing when
/// the connection failed; an error reply is returned as a reply.
Reply run(redisContext* context, std::initializer_list<std::string_view> args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (std::string_view a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    void* reply = redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
    return Reply(static_cast<redisReply*>(reply));
}

bool isOK(const Reply& reply) {
    return reply && reply->type == REDIS_REPLY_STATUS && std::string_view(reply->str, reply->len) == "OK";
}

/// Connects, authenticates and selects the database; nothing on any failure.
redisContext* openConnection(const RedisAddress& address, std::chrono::milliseconds connectTimeout,
                             std::chrono::milliseconds commandTimeout) {
    redisContext* context = redisConnectWithTimeout(address.host.c_str(), address.port, toTimeval(connectTimeout));
    if (context == nullptr) return nullptr;
    auto fail = [&](const std::string& what) -> redisContext* {
        // Server messages never carry the password; ours name only the address.
        diagnostic("cloud store " + address.describe() + ": " + what);
        redisFree(context);
        return nullptr;
    };
    if (context->err != 0) return fail(context->errstr);
    redisSetTimeout(context, toTimeval(commandTimeout));
    if (!address.password.empty()) {
        Reply auth = address.user.empty() ? run(context, {"AUTH", address.password})
                                          : run(context, {"AUTH", address.user, address.password});
        if (!isOK(auth)) return fail("authentication refused");
    }
    if (address.database != 0) {
        const std::string db = std::to_string(address.database);
        if (!isOK(run(context, {"SELECT", db}))) return fail("cannot select database " + db);
    }
    return context;
}

/// Asks the server to publish keyspace events for string and generic
/// commands, keeping whatever else it already publishes. A server that
/// refuses CONFIG (managed services often do) may have them on already.
void enableKeyspaceEvents(redisContext* context) {
    Reply current = run(context, {"CONFIG", "GET", "notify-keyspace-events"});
    if (!current || current->type != REDIS_REPLY_ARRAY || current->elements != 2 ||
        current->element[1]->type != REDIS_REPLY_STRING) {
        return;
    }
    const std::string flags(current->element[1]->str, current->element[1]->len);
    std::string wanted = flags;
    if (wanted.find('K') == std::string::npos) wanted += 'K';
    if (wanted.find('A') == std::string::npos) {
        if (wanted.find('$') == std::string::npos) wanted += '$';
        if (wanted.find('g') == std::string::npos) wanted += 'g';
    }
    if (wanted != flags) run(context, {"CONFIG", "SET", "notify-keyspace-events", wanted});
}

std::string escapeGlob(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// --- reading and writing -----------------------------------------------------------

HiredisCloudStore::HiredisCloudStore(RedisAddress address, std::string userId)
    : HiredisCloudStore(std::move(address), std::move(userId), Options{}) {}

HiredisCloudStore::HiredisCloudStore(RedisAddress address, std::string userId, Options options)
    : address_(std::move(address)), namespace_("orvane:" + userId + ":"), options_(options) {}

HiredisCloudStore::~HiredisCloudStore() {
    if (listener_.joinable()) {
        listener_.request_stop();
        {
            std::lock_guard lock(listenerMutex_);
            // Wakes the listener out of its blocking read.
            if (listenerContext_ != nullptr) ::shutdown(listenerContext_->fd, SHUT_RDWR);
        }
        wake_.notify_all();
        if (listener_.get_id() == std::this_thread::get_id()) {
            listener_.detach();
        } else {
            listener_.join();
        }
    }
    std::lock_guard lock(mutex_);
    dropConnection();
}

std::string HiredisCloudStore::serverKey(const std::string& key) const { return namespace_ + key; }

std::string HiredisCloudStore::describe() const { return "redis store " + address_.describe(); }

redisContext* HiredisCloudStore::connection() {
    if (context_ != nullptr) return context_;
    const auto now = std::chrono::steady_clock::now();
    if (now < retryAt_) return nullptr;
    context_ = openConnection(address_, options_.connectTimeout, options_.commandTimeout);
    if (context_ == nullptr) retryAt_ = now + options_.retryDelay;
    return context_;
}

void HiredisCloudStore::dropConnection() {
    if (context_ != nullptr) {
        redisFree(context_);
        context_ = nullptr;
    }
}

std::optional<std::string> HiredisCloudStore::fetch(const std::string& key, bool& reachable) {
    reachable = false;
    redisContext* context = connection();
    if (context == nullptr) return std::nullopt;
    Reply reply = run(context, {"GET", serverKey(key)});
    if (!reply) {
        dropConnection();
        return std::nullopt;
    }
    reachable = true;
    if (reply->type == REDIS_REPLY_STRING) return std::string(reply->str, reply->len);
    return std::nullopt;  // nil, or a key of another type: nothing we stored
}

std::optional<std::string> HiredisCloudStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto unsent = unsent_.find(key)) return unsent;
    bool reachable = false;
    return fetch(key, reachable);
}

bool HiredisCloudStore::store(const std::string& key, std::string_view bytes) {
    redisContext* context = connection();
    if (context == nullptr) return false;
    Reply reply = run(context, {"SET", serverKey(key), bytes});
    if (!reply) {
        dropConnection();
        return false;
    }
    if (!isOK(reply)) return false;  // refused (read-only replica, out of memory...)
    lastWritten_[key] = std::string(bytes);
    return true;
}

bool HiredisCloudStore::write(const std::string& key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    unsent_.forget(key);
    const bool earlierSent =
        unsent_.flush([this](const std::string& k, const std::string& b) { return store(k, b); });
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
    if (redisContext* context = connection(); context != nullptr && !run(context, {"PING"})) dropConnection();
}

// --- change notice ---------------------------------------------------------------------

StoreSubscription HiredisCloudStore::subscribe(StoreChangeHandler handler) {
    StoreSubscription subscription = handlers_->add(std::move(handler));
    startListener();
    return subscription;
}

void HiredisCloudStore::startListener() {
    std::lock_guard lock(listenerMutex_);
    if (listener_.joinable()) return;
    listener_ = std::jthread([this](std::stop_token stop) { listen(stop); });
}

std::vector<std::string> HiredisCloudStore::changedSinceWritten(const std::vector<std::string>& keys) {
    std::vector<std::string> changed;
    std::lock_guard lock(mutex_);
    for (const std::string& key : keys) {
        bool reachable = false;
        auto now = fetch(key, reachable);
        if (!reachable) continue;
        auto mine = lastWritten_.find(key);
        const bool ours = mine != lastWritten_.end() && now && *now == mine->second;
        if (!ours) changed.push_back(key);
    }
    return changed;
}

void HiredisCloudStore::listen(std::stop_token stop) {
    const std::string channelPrefix = "__keyspace@" + std::to_string(address_.database) + "__:";
    const std::string pattern = channelPrefix + escapeGlob(namespace_) + "*";
    const std::string keyPrefix = channelPrefix + namespace_;
    const auto pause = std::max(options_.retryDelay, std::chrono::milliseconds(100));
    bool connectedBefore = false;

    while (!stop.stop_requested()) {
        redisContext* context = openConnection(address_, options_.connectTimeout, options_.commandTimeout);
        if (context != nullptr) {
            enableKeyspaceEvents(context);
            // A subscription waits for events indefinitely.
            redisSetTimeout(context, timeval{});
            Reply subscribed = run(context, {"PSUBSCRIBE", pattern});
            if (!subscribed || subscribed->type == REDIS_REPLY_ERROR) {
                redisFree(context);
                context = nullptr;
            }
        }
        if (context != nullptr) {
            {
                std::lock_guard lock(listenerMutex_);
                if (stop.stop_requested()) {
                    redisFree(context);
                    break;
                }
                listenerContext_ = context;
            }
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
            for (;;) {
                void* raw = nullptr;
                if (redisGetReply(context, &raw) != REDIS_OK) break;
                Reply message(static_cast<redisReply*>(raw));
                if (!message || message->type != REDIS_REPLY_ARRAY || message->elements != 4) continue;
                const redisReply* channel = message->element[2];
                if (channel->type != REDIS_REPLY_STRING) continue;
                std::string_view name(channel->str, channel->len);
                if (!name.starts_with(keyPrefix)) continue;
                std::string key(name.substr(keyPrefix.size()));
                handlers_->dispatch(changedSinceWritten({key}));
            }
            {
                std::lock_guard lock(listenerMutex_);
                listenerContext_ = nullptr;
            }
            redisFree(context);
        }
        std::unique_lock lock(listenerMutex_);
        wake_.wait_for(lock, stop, pause, [] { return false; });
    }
}

}  // namespace orvane::platform
