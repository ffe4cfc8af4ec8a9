#pragma once
// The change handlers registered with one cloud store. Handlers are called
// one notice at a time; unregistering waits for a call in progress on
// another thread, so an object that unregisters in its destructor is never
// called after it is gone. Thread-safe.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Stores/Stores.h"

namespace orvane::platform {

class ChangeHandlers : public std::enable_shared_from_this<ChangeHandlers> {
public:
    /// Registers `handler`. The subscription stays valid after the store (and
    /// this object) is gone.
    StoreSubscription add(StoreChangeHandler handler);

    /// Calls every registered handler with `keys` (nothing when `keys` is empty).
    void dispatch(const std::vector<std::string>& keys);

    std::size_t count() const;

private:
    void remove(std::uint64_t id);

    mutable std::mutex mutex_;
    // Held while handlers run; a handler may unregister itself, hence recursive.
    std::recursive_mutex dispatching_;
    std::map<std::uint64_t, std::shared_ptr<StoreChangeHandler>> handlers_;
    std::uint64_t nextID_ = 1;
};

}  // namespace orvane::platform
