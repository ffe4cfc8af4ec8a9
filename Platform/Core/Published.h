#pragma once
// A published property: every assignment first tells its subscribers the
// value about to be stored, then stores it, then tells those who asked that
// it is stored. Subscriptions end when the returned handle is destroyed.
// Used by the kit's directors and catalogs, whose views re-read them on each
// notice.
//
// Threads: the value itself is not locked. It is set and read on the main
// thread; another thread may set it only as a hand-over, while the main
// thread does not read it, and the main thread then learns of it from the
// did-change notice (posted to the main queue, so after the store).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orvane::platform {

/// Owning handle of a subscription; unsubscribes when destroyed.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

/// Any published property, whatever its value type: what a view needs to
/// hear that one of an object's properties is about to change.
class PublishedProperty {
public:
    virtual ~PublishedProperty() = default;
    /// `onWillChange` runs before every later assignment.
    [[nodiscard]] virtual Subscription subscribeWillChange(std::function<void()> onWillChange) = 0;
    /// `onDidChange` runs after every later assignment, once the new value
    /// is stored, on the thread that assigned it.
    [[nodiscard]] virtual Subscription subscribeDidChange(std::function<void()> onDidChange) = 0;
    /// Expires when the property goes away: tells it apart from a later
    /// property made at the same address.
    virtual std::weak_ptr<const void> lifetime() const = 0;
};

template <class T>
class Published final : public PublishedProperty {
public:
    using Handler = std::function<void(const T& newValue)>;

    Published() = default;
    explicit Published(T initial) : value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    /// Notifies every subscriber with the new value, stores it, then runs
    /// the did-change handlers.
    void set(T value) {
        auto handlers = snapshot(state_->handlers);
        for (auto& handler : handlers) handler(value);
        value_ = std::move(value);
        for (auto& handler : snapshot(state_->didChange)) handler();
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    /// The handler runs before every later assignment, with the new value.
    [[nodiscard]] Subscription subscribe(Handler handler) { return add(&State::handlers, std::move(handler)); }

    [[nodiscard]] Subscription subscribeWillChange(std::function<void()> onWillChange) override {
        return subscribe([onWillChange = std::move(onWillChange)](const T&) { onWillChange(); });
    }
    [[nodiscard]] Subscription subscribeDidChange(std::function<void()> onDidChange) override {
        return add(&State::didChange, std::move(onDidChange));
    }
    std::weak_ptr<const void> lifetime() const override { return state_; }

private:
    struct State {
        std::mutex mutex;
        std::map<std::uint64_t, Handler> handlers;
        std::map<std::uint64_t, std::function<void()>> didChange;
        std::uint64_t nextId = 0;
    };

    template <class F>
    Subscription add(std::map<std::uint64_t, F> State::*list, F handler) {
        std::lock_guard lock(state_->mutex);
        auto id = state_->nextId++;
        ((*state_).*list).emplace(id, std::move(handler));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, list, id] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                ((*state).*list).erase(id);
            }
        });
    }

    template <class F>
    std::vector<F> snapshot(const std::map<std::uint64_t, F>& list) const {
        std::lock_guard lock(state_->mutex);
        std::vector<F> out;
        out.reserve(list.size());
        for (const auto& [id, handler] : list) out.push_back(handler);
        return out;
    }

    T value_{};
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvane::platform
