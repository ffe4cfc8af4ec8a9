#include "Platform/Core/Observation.h"

#include <algorithm>

namespace orvane::platform {

namespace {
thread_local ObservationScope* currentScope = nullptr;
}

void ObservationHandle::cancel() {
    if (!record_) return;
    // The registrars drop a fired record on their next pass; the handler's
    // captures go now, on the owner's thread.
    record_->fired = true;
    auto handler = std::move(record_->onChange);
    record_.reset();
}

void ObservationRegistrar::access(std::uint32_t property) const {
    if (currentScope != nullptr) currentScope->record(this, property);
}

void ObservationRegistrar::add(std::uint32_t property,
                               const std::shared_ptr<detail::TrackingRecord>& record) const {
    // Registrations of scopes that already fired elsewhere are dead weight.
    std::erase_if(entries_, [](const Entry& e) { return e.record->fired; });
    entries_.push_back({property, record});
}

void ObservationRegistrar::willSet(std::uint32_t property) {
    if (entries_.empty()) return;
    // Collect first: a handler may read or register again while we notify.
    std::vector<std::shared_ptr<detail::TrackingRecord>> toFire;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->record->fired) {
            it = entries_.erase(it);
        } else if (it->property == property) {
            toFire.push_back(std::move(it->record));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& record : toFire) {
        if (record->fired) continue;  // same scope read the property twice
        record->fired = true;
        auto handler = std::move(record->onChange);
        if (handler) handler();
    }
}

std::size_t ObservationRegistrar::observerCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.record->fired; }));
}

ObservationScope::ObservationScope() : parent_(currentScope) { currentScope = this; }

ObservationScope::~ObservationScope() { currentScope = parent_; }

ObservationScope* ObservationScope::current() { return currentScope; }

void ObservationScope::record(const ObservationRegistrar* registrar, std::uint32_t property) {
    for (const auto& a : accesses_) {
        if (a.registrar == registrar && a.property == property) return;
    }
    accesses_.push_back({registrar, registrar->alive_, property});
    // A reader nested in another tracked reader makes the outer one depend on
    // the same properties.
    if (parent_ != nullptr) parent_->record(registrar, property);
}

void ObservationScope::commit(ObservationHandle& registration, std::function<void()> onChange) {
    currentScope = parent_;
    registration.cancel();
    if (accesses_.empty()) return;
    auto record = std::make_shared<detail::TrackingRecord>();
    registration.record_ = record;
    record->onChange = std::move(onChange);
    for (const auto& a : accesses_) {
        if (a.alive.expired()) continue;  // model destroyed while apply ran
        a.registrar->add(a.property, record);
    }
    accesses_.clear();
}

}  // namespace orvane::platform
