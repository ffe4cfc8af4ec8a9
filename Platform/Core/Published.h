#pragma once
// A published property: every assignment first tells its subscribers the
// value about to be stored, then stores it. Subscriptions end when the
// returned handle is destroyed. Used by the kit's directors and catalogs,
// whose views re-read them on each notice.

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

    /// Notifies every subscriber with the new value, then stores it.
    void set(T value) {
        auto handlers = snapshot();
        for (auto& handler : handlers) handler(value);
        value_ = std::move(value);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    /// The handler runs before every later assignment, with the new value.
    [[nodiscard]] Subscription subscribe(Handler handler) {
        std::lock_guard lock(state_->mutex);
        auto id = state_->nextId++;
        state_->handlers.emplace(id, std::move(handler));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->handlers.erase(id);
            }
        });
    }

    [[nodiscard]] Subscription subscribeWillChange(std::function<void()> onWillChange) override {
        return subscribe([onWillChange = std::move(onWillChange)](const T&) { onWillChange(); });
    }

private:
    struct State {
        std::mutex mutex;
        std::map<std::uint64_t, Handler> handlers;
        std::uint64_t nextId = 0;
    };

    std::vector<Handler> snapshot() const {
        std::lock_guard lock(state_->mutex);
        std::vector<Handler> out;
        out.reserve(state_->handlers.size());
        for (const auto& [id, handler] : state_->handlers) out.push_back(handler);
        return out;
    }

    T value_{};
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvane::platform
