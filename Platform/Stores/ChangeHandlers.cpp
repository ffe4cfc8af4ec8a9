/*
 * Registers handlers under rising ids and calls them in that order, holding dispatching_ for the
 * whole round but mutex_ only to read or change the map. Code that needs both locks takes
 * dispatching_ first.
 */
#include "Platform/Stores/ChangeHandlers.h"

namespace orvane::platform {

StoreSubscription ChangeHandlers::add(StoreChangeHandler handler) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextID_++;
        handlers_.emplace(id, std::make_shared<StoreChangeHandler>(std::move(handler)));
    }
    std::weak_ptr<ChangeHandlers> weak = weak_from_this();
    return StoreSubscription([weak, id] {
        if (auto self = weak.lock()) self->remove(id);
    });
}

void ChangeHandlers::remove(std::uint64_t id) {
    std::lock_guard wait(dispatching_);
    std::lock_guard lock(mutex_);
    handlers_.erase(id);
}

void ChangeHandlers::dispatch(const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    std::lock_guard running(dispatching_);
    std::vector<std::pair<std::uint64_t, std::shared_ptr<StoreChangeHandler>>> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot.assign(handlers_.begin(), handlers_.end());
    }
    // Handlers run without mutex_ held, so they may call add() or remove(). The lookup skips one
    // removed earlier in this round, and the snapshot keeps a running one alive.
    for (const auto& [id, handler] : snapshot) {
        bool stillRegistered = false;
        {
            std::lock_guard lock(mutex_);
            stillRegistered = handlers_.count(id) != 0;
        }
        if (stillRegistered) (*handler)(keys);
    }
}

std::size_t ChangeHandlers::count() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
}

}  // namespace orvane::platform
