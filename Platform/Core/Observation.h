#pragma once
// Per-property observation for reference-type models.
//
// A model owns an ObservationRegistrar and reports every read of a property
// with access() and every change with willSet(). withObservationTracking()
// runs a function, remembers exactly which properties it read, and calls the
// change handler once, before the first later change of any of them.
//
// The registration lives in an ObservationHandle the caller keeps: a change
// after the handle is gone calls nothing. A handler that does not fire at
// once may fire long after the call returned, so the handle belongs next to
// (declared after) whatever the handler uses, and goes with it.
//
// Main-thread only, like the models that use it.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace orvane::platform {

namespace detail {
struct TrackingRecord {
    std::function<void()> onChange;
    bool fired = false;
};
}  // namespace detail

/// The caller's side of a registration. Destroying it, or tracking again
/// into it, cancels the registration it held and releases its handler.
class [[nodiscard]] ObservationHandle {
 public:
    ObservationHandle() = default;
    ObservationHandle(ObservationHandle&& other) noexcept = default;
    ObservationHandle& operator=(ObservationHandle&& other) noexcept {
        if (this != &other) {
            cancel();
            record_ = std::move(other.record_);
        }
        return *this;
    }
    ObservationHandle(const ObservationHandle&) = delete;
    ObservationHandle& operator=(const ObservationHandle&) = delete;
    ~ObservationHandle() { cancel(); }

    /// Whether the handler is still waiting for a change.
    bool isActive() const { return record_ && !record_->fired; }

    /// Drops the registration; its handler will not be called.
    void cancel();

 private:
    friend class ObservationScope;
    std::shared_ptr<detail::TrackingRecord> record_;
};

class ObservationRegistrar {
public:
    ObservationRegistrar() = default;
    ObservationRegistrar(const ObservationRegistrar&) = delete;
    ObservationRegistrar& operator=(const ObservationRegistrar&) = delete;

    /// Records a read of `property` in the innermost tracking scope, if any.
    void access(std::uint32_t property) const;

    /// Notifies, once each, every tracking scope that read `property`.
    void willSet(std::uint32_t property);

    /// Number of live registrations (for tests and diagnostics).
    std::size_t observerCount() const;

private:
    friend class ObservationScope;
    struct Entry {
        std::uint32_t property;
        std::shared_ptr<detail::TrackingRecord> record;
    };
    void add(std::uint32_t property, const std::shared_ptr<detail::TrackingRecord>& record) const;

    mutable std::vector<Entry> entries_;
    mutable std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

/// Runs `apply`, then arranges for `onChange` to be called once, before the
/// first change to any observed property that `apply` read, as long as
/// `registration` lives. Whatever `registration` held before is cancelled.
/// Returns what `apply` returns.
template <class Apply>
auto withObservationTracking(ObservationHandle& registration, Apply&& apply, std::function<void()> onChange);

/// The machinery behind withObservationTracking; one scope per nested call.
class ObservationScope {
public:
    ObservationScope();
    ~ObservationScope();
    ObservationScope(const ObservationScope&) = delete;
    ObservationScope& operator=(const ObservationScope&) = delete;

    /// Registers the properties read so far with `onChange`, held by
    /// `registration`.
    void commit(ObservationHandle& registration, std::function<void()> onChange);

    static ObservationScope* current();
    void record(const ObservationRegistrar* registrar, std::uint32_t property);

private:
    struct Access {
        const ObservationRegistrar* registrar;
        std::weak_ptr<int> alive;
        std::uint32_t property;
    };
    std::vector<Access> accesses_;
    ObservationScope* parent_;
};

template <class Apply>
auto withObservationTracking(ObservationHandle& registration, Apply&& apply, std::function<void()> onChange) {
    ObservationScope scope;
    if constexpr (std::is_void_v<decltype(apply())>) {
        apply();
        scope.commit(registration, std::move(onChange));
    } else {
        auto result = apply();
        scope.commit(registration, std::move(onChange));
        return result;
    }
}

/// A stored property of an observable model: reads register, assignments
/// notify only when the value differs, in-place mutations always notify.
template <class T>
class Tracked {
public:
    Tracked(ObservationRegistrar& registrar, std::uint32_t property, T initial)
        : registrar_(registrar), property_(property), value_(std::move(initial)) {}

    const T& get() const {
        registrar_.access(property_);
        return value_;
    }

    /// Whole-value assignment. For floating point `!=` makes NaN a change.
    void set(const T& value) {
        if (!(value_ != value)) return;
        registrar_.willSet(property_);
        value_ = value;
    }

    /// In-place mutation; always notifies.
    template <class Mutation>
    void mutate(Mutation&& mutation) {
        registrar_.willSet(property_);
        mutation(value_);
    }

    /// Read without registering, for the model's own bookkeeping.
    const T& peek() const { return value_; }

private:
    ObservationRegistrar& registrar_;
    std::uint32_t property_;
    T value_;
};

}  // namespace orvane::platform
