#pragma once
// The two key-value stores that replicated records live in:
//
//  - the local defaults store of the user account (SQLite under the data
//    folder), and
//  - the per-user cloud key-value store, which also tells its subscribers
//    when another process or device changed it (embedded SQLite file shared
//    by every process of the user, or Redis).
//
// Both promise one thing: bytes stored under a key come back unchanged, and
// an absent key reads as absent. Neither ever stops the caller: a store that
// is down or refuses a write keeps the bytes in memory, answers reads of that
// key with them, and delivers them with the next write that goes through.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::platform {

struct Settings;

/// One key as a store holds it, found by a look that changes nothing.
struct StoreReading {
    enum class State { absent, present, damaged, unreachable };
    State state = State::absent;
    std::string bytes;   // present: the stored bytes
    std::string reason;  // damaged, unreachable: why, for people (never a password)
};

/// "absent", "present", "damaged", "unreachable".
const char* describe(StoreReading::State state);

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    /// What the store holds under `key`, read without creating, changing or
    /// moving aside anything, and saying why when it cannot be read (a file
    /// that is not a database, a server that is down). Unsent writes of this
    /// process do not count: they are not in the store.
    virtual StoreReading inspect(const std::string& key) {
        auto bytes = read(key);
        if (!bytes) return {};
        return {StoreReading::State::present, std::move(*bytes), {}};
    }

    /// The bytes under `key`, or nothing when the key is absent (or the
    /// store cannot be reached and holds no unsent bytes for it).
    virtual std::optional<std::string> read(const std::string& key) = 0;

    /// Stores `bytes` under `key`. Returns whether the store took them now;
    /// when it did not, they are kept and sent with the next write.
    virtual bool write(const std::string& key, std::string_view bytes) = 0;

    /// Writes kept back by a failure, waiting for the store to come back.
    virtual std::size_t unsentCount() const = 0;

    /// Which store this is and where it lives, for people ("local store
    /// PATH"); never contains a password.
    virtual std::string describe() const { return "store"; }

    /// What kept the store from working at the last attempt to use it, for
    /// people (naming the file or server and the reason), or nothing while
    /// it works. Never contains a password.
    virtual std::optional<std::string> problem() const { return std::nullopt; }

    /// Given what the store holds under a key (nothing when absent), the
    /// bytes to store there instead, or nothing to leave it as it is.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string>& stored)>;

    /// Reads `key`, calls `change` with what it holds and stores the result,
    /// as one step: a store shared by several processes lets no other
    /// writer's update of any key come in between, so none is lost. Returns
    /// whether the store took the result now (as write()); `change` is
    /// called once, also when the store cannot be read (with this process's
    /// unsent bytes, or nothing). This default reads and then writes, which
    /// is one step only for a store that no other process writes.
    virtual bool update(const std::string& key, const Change& change) {
        auto bytes = change(read(key));
        return !bytes || write(key, *bytes);
    }
};

/// Called with the keys another process or device changed. May run on any
/// thread; keep it short and never block on the main thread from it.
using StoreChangeHandler = std::function<void(const std::vector<std::string>& changedKeys)>;

/// Keeps a change handler registered; dropping it unregisters the handler
/// and waits for a call of it in progress on another thread to finish.
class StoreSubscription {
public:
    StoreSubscription() = default;
    explicit StoreSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    StoreSubscription(StoreSubscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    StoreSubscription& operator=(StoreSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    ~StoreSubscription() { reset(); }
    void reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

class CloudKeyValueStore : public KeyValueStore {
public:
    /// Sends unsent writes and checks the connection. Nothing is reported.
    virtual void synchronize() = 0;

    /// Registers `handler` for changes made elsewhere (not by this object).
    virtual StoreSubscription subscribe(StoreChangeHandler handler) = 0;

    /// Where the store lives, for people; never contains a password.
    std::string describe() const override = 0;

    /// Ends every wait on the network in progress or to come, at once: the
    /// owner is closing and waits no longer. Writes not delivered by then
    /// stay undelivered.
    virtual void cancelWaits() {}
};

/// The stores one process uses.
struct StoreSet {
    std::shared_ptr<KeyValueStore> local;
    std::shared_ptr<CloudKeyValueStore> cloud;
};

/// How long calls of this process may wait for the cloud store, counted from
/// the moment the stores are opened: none by default, so nothing the window
/// shows waits on the network (the store answers from what it knows and
/// tells subscribers when the cloud holds something else). A command-line
/// verb sets the time its help states before it first uses the stores.
void setCloudWaitLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds cloudWaitLimit();

/// Opens the stores the settings name: the local defaults file under
/// `settings.dataDir`, and the cloud store of `settings.cloudKeyValue`
/// ("embedded", or a redis:// or rediss:// address, the latter trusting
/// `settings.cloudKeyValueCAFile` when set). Opening never fails: an
/// unreachable store is retried on use. A cloud setting that cannot be used
/// is said once on stderr and gives a cloud store that takes nothing and
/// reports the problem, never a silent stand-in; a password that would cross
/// the network unencrypted is warned about once. A usable cloud store is
/// used through a CloudStoreWorker with the process's wait limit.
StoreSet openStores(const Settings& settings);

/// The process's stores, opened on first use from Settings::current() and
/// reopened when the data folder, user or cloud setting changed since.
StoreSet currentStores();

}  // namespace orvane::platform
