/*
 * Answers as a store with no backend: reads, writes and counts go to unsent_ under mutex_, and the
 * other answers are fixed.
 */
#include "Platform/Stores/UnusableCloudStore.h"

namespace orvane::platform {

UnusableCloudStore::UnusableCloudStore(std::string problem) : problem_(std::move(problem)) {}

std::optional<std::string> UnusableCloudStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    return unsent_.find(key);
}

bool UnusableCloudStore::write(const std::string& key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // No method here flushes these, so they last as long as the object, with one entry per key.
    unsent_.keep(key, bytes);
    return false;
}

std::size_t UnusableCloudStore::unsentCount() const {
    std::lock_guard lock(mutex_);
    return unsent_.size();
}

StoreSubscription UnusableCloudStore::subscribe(StoreChangeHandler) {
    // Nothing can change where nothing is stored.
    return StoreSubscription();
}

std::string UnusableCloudStore::describe() const { return "none (the cloud store setting cannot be used)"; }

}  // namespace orvane::platform
