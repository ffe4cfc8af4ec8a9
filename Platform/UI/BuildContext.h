#pragma once
// What a view gets while it builds its elements: state it owns across
// evaluations, appearance callbacks, tasks bound to its presence, change
// callbacks, the main queue and the desktop. Everything is keyed by the
// view's path (scopes) plus a name, and lives while the view keeps asking for
// it: a key not asked for during an evaluation belongs to a view that went
// away, so its state is dropped, its tasks are cancelled and its disappear
// callback runs.
//
// How a view follows a model, two ways:
// - Observation (Platform/Core/Observation.h), for the app's stores: nothing
//   to ask for. The host evaluates the views under observation tracking, so
//   a view is evaluated again when a property it read in its last
//   evaluation changes, and only then. Main thread only.
// - Published (Platform/Core/Published.h), for the kit's directors and
//   catalogs: the view asks with observed(), and any change to any property
//   the object lists evaluates the views again, whether the view read it or
//   not, for as long as the view asks.

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Published.h"
#include "Platform/UI/DesktopRequests.h"
#include "Platform/UI/Element.h"

namespace orvane::platform::ui {

/// A value owned by a view; assigning it re-evaluates the views.
template <class T>
class State {
public:
    State(T initial, std::function<void()> invalidate) : value_(std::move(initial)), invalidate_(std::move(invalidate)) {}
    const T& get() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        invalidate_();
    }
    Binding<T> binding() {
        return {[this] { return value_; }, [this](const T& v) { set(v); }};
    }

private:
    T value_;
    std::function<void()> invalidate_;
};

/// A task's link to the view that started it.
class TaskHandle {
public:
    TaskHandle(std::shared_ptr<std::atomic<bool>> cancelled, MainQueue& queue)
        : cancelled_(std::move(cancelled)), queue_(&queue) {}
    bool isCancelled() const { return cancelled_->load(); }
    /// Runs `job` on the main queue after `seconds`, unless the view went away
    /// meanwhile (or regardless, with `evenIfCancelled`).
    void after(double seconds, std::function<void()> job, bool evenIfCancelled = false) const;
    MainQueue& queue() const { return *queue_; }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
    MainQueue* queue_;
};

struct SheetContext {
    std::function<void()> dismiss;
    SheetDetent detent = SheetDetent::large;
};

class BuildContext {
public:
    struct Hooks {
        std::function<void()> invalidate;
        std::function<double()> now;
        MainQueue* queue = nullptr;
        DesktopServices* desktop = nullptr;
        const DesktopRequests* desktopRequests = nullptr;
    };
    explicit BuildContext(Hooks hooks) : hooks_(std::move(hooks)) {}
    ~BuildContext() { *alive_ = false; }
    BuildContext(const BuildContext&) = delete;
    BuildContext& operator=(const BuildContext&) = delete;

    /// Enters a child view's scope for the life of the returned guard.
    class Scope {
    public:
        Scope(BuildContext& ctx, std::string_view name);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BuildContext& ctx_;
        std::size_t length_;
    };
    [[nodiscard]] Scope scope(std::string_view name) { return Scope(*this, name); }

    /// View-owned state, created with `initial` on the view's first evaluation.
    template <class T>
    State<T>& state(std::string_view name, T initial) {
        Entry& entry = touch(name);
        if (!entry.value.has_value()) {
            entry.value = std::make_shared<State<T>>(std::move(initial), hooks_.invalidate);
        }
        return *std::any_cast<std::shared_ptr<State<T>>&>(entry.value);
    }

    /// A view-owned object, made once per view by `make`.
    template <class T, class Make>
    T& object(std::string_view name, Make&& make) {
        return *sharedObject<T>(name, std::forward<Make>(make));
    }

    /// The same object as a shared pointer, for timers and completions that
    /// must find out (through a weak pointer) whether the view is still there.
    template <class T, class Make>
    std::shared_ptr<T> sharedObject(std::string_view name, Make&& make) {
        Entry& entry = touch(name);
        if (!entry.value.has_value()) entry.value = std::shared_ptr<T>(make());
        return std::any_cast<std::shared_ptr<T>&>(entry.value);
    }

    /// Follows an object's published properties (the ones its
    /// `publishedProperties()` lists): the views are evaluated again whenever
    /// one of them is about to change, for as long as the view is evaluated.
    /// A change made on another thread (a hand-over, see Published.h)
    /// re-evaluates through the main queue once its value is stored. Another
    /// object later made at the same address is followed afresh.
    template <class Object>
    Object& observed(std::string_view name, Object& object) {
        observeProperties(name, &object, [&object] { return object.publishedProperties(); });
        return object;
    }

    /// Runs `action` after this evaluation if the view was not there before.
    void onAppear(std::string_view name, std::function<void()> action);
    /// Runs `action` when the view stops being evaluated.
    void onDisappear(std::string_view name, std::function<void()> action);
    /// Starts `start` when the view appears; its handle reports cancellation
    /// once the view has gone.
    void task(std::string_view name, std::function<void(TaskHandle)> start);

    /// Calls `action` with the new value whenever `value` differs from the
    /// value of the previous evaluation (not on the first).
    template <class T>
    void onChange(std::string_view name, const T& value, std::function<void(const T&)> action) {
        Entry& entry = touch(name);
        if (entry.value.has_value()) {
            const T& previous = std::any_cast<const T&>(entry.value);
            if (!(previous == value)) {
                pending_.push_back([action = std::move(action), value] { action(value); });
            }
        }
        entry.value = value;
    }

    double now() const { return hooks_.now(); }
    MainQueue& queue() const { return *hooks_.queue; }
    DesktopServices& desktop() const { return *hooks_.desktop; }
    /// The latest line about a desktop request the views made ("Copied", or
    /// why a link did not open); a view that says it follows its serial.
    const DesktopNotice& desktopNotice() const {
        static const DesktopNotice none;
        return hooks_.desktopRequests ? hooks_.desktopRequests->notice() : none;
    }
    /// Marks the views for re-evaluation.
    void invalidate() const { hooks_.invalidate(); }

    // --- driven by the host -----------------------------------------------
    void beginEvaluation();
    /// Drops what was not asked for, then runs appear, change and task
    /// callbacks of this evaluation.
    void endEvaluation();
    std::size_t liveEntryCount() const { return entries_.size(); }

private:
    struct Entry {
        bool seen = false;
        bool fresh = true;
        std::any value;
        std::function<void()> onDisappear;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    Entry& touch(std::string_view name);
    void observeProperties(std::string_view name, const void* object,
                           const std::function<std::vector<PublishedProperty*>()>& properties);

    Hooks hooks_;
    const std::thread::id thread_ = std::this_thread::get_id();
    // Jobs posted from other threads check it before invalidating.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string path_;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace orvane::platform::ui
