/*
 * Keeps what views own between evaluations in one map, keyed by scope path and name.
 * beginEvaluation() unmarks the entries, the views then ask for theirs through touch(), which
 * marks them, and endEvaluation() erases those left unmarked and runs the queued callbacks. An
 * entry counts as fresh until the end of its first evaluation, which is how onAppear() and task()
 * act once per appearance.
 */
#include "Platform/UI/BuildContext.h"

#include <algorithm>
#include <chrono>

namespace orvane::platform::ui {

// The flag is read when the delay is over, not when the job is scheduled, and is shared, so the
// handle itself may be gone by then.
void TaskHandle::after(double seconds, std::function<void()> job, bool evenIfCancelled) const {
    const auto delay = std::chrono::duration_cast<MainQueue::Clock::duration>(std::chrono::duration<double>(seconds));
    queue_->postAfter(delay, [cancelled = cancelled_, job = std::move(job), evenIfCancelled] {
        if (evenIfCancelled || !cancelled->load()) job();
    });
}

BuildContext::Scope::Scope(BuildContext& ctx, std::string_view name) : ctx_(ctx), length_(ctx.path_.size()) {
    ctx_.path_ += '/';
    ctx_.path_ += name;
}

// Cuts the path back to its length on entry: "/a/b" becomes "/a" again. Scopes must therefore end
// in reverse order of their creation.
BuildContext::Scope::~Scope() { ctx_.path_.resize(length_); }

// In scope "/list" the name "timer" gives the key "/list#timer". Calls using the same name in one
// scope share an entry, so two that store values of different types must not share a name.
BuildContext::Entry& BuildContext::touch(std::string_view name) {
    std::string key = path_;
    key += '#';
    key += name;
    Entry& entry = entries_[key];
    entry.seen = true;
    return entry;
}

namespace {
struct PropertyObservation {
    const void* object = nullptr;
    // Matched by lifetime as well as by address: an object freed and another
    // made at its address is a different one, with properties of its own.
    std::vector<std::weak_ptr<const void>> lifetimes;
    std::vector<Subscription> subscriptions;

    // One expired lifetime is enough to make the object count as another one.
    bool follows(const void* other) const {
        return object == other &&
               std::none_of(lifetimes.begin(), lifetimes.end(), [](const auto& l) { return l.expired(); });
    }
};
}  // namespace

void BuildContext::observeProperties(std::string_view name, const void* object,
                                     const std::function<std::vector<PublishedProperty*>()>& properties) {
    Entry& entry = touch(name);
    if (entry.value.has_value() &&
        std::any_cast<const std::shared_ptr<PropertyObservation>&>(entry.value)->follows(object)) {
        return;
    }
    auto observation = std::make_shared<PropertyObservation>();
    observation->object = object;
    // A change on the main thread invalidates before the value is stored,
    // so the next evaluation sees it. One on another thread (a hand-over,
    // Published.h) is posted only once its value is stored; only values are
    // captured for it, as the context may be gone when the job runs.
    std::weak_ptr<bool> alive = alive_;
    auto invalidateIfAlive = [this, alive] {
        if (auto a = alive.lock(); a && *a) invalidate();
    };
    // Both callbacks are subscribed to each property; the thread comparison lets just one of them
    // act on a change.
    auto onWillChange = [invalidateIfAlive, thread = thread_] {
        if (std::this_thread::get_id() == thread) invalidateIfAlive();
    };
    auto onDidChange = [invalidateIfAlive, queue = hooks_.queue->link(), thread = thread_] {
        if (std::this_thread::get_id() != thread) queue.post(invalidateIfAlive);
    };
    for (PublishedProperty* property : properties()) {
        observation->lifetimes.push_back(property->lifetime());
        observation->subscriptions.push_back(property->subscribeWillChange(onWillChange));
        observation->subscriptions.push_back(property->subscribeDidChange(onDidChange));
    }
    entry.value = std::move(observation);
}

void BuildContext::onAppear(std::string_view name, std::function<void()> action) {
    Entry& entry = touch(name);
    if (entry.fresh) pending_.push_back(std::move(action));
}

void BuildContext::onDisappear(std::string_view name, std::function<void()> action) {
    // Replaced at each evaluation, so the callback that runs is the one from the last evaluation
    // that had the view.
    touch(name).onDisappear = std::move(action);
}

void BuildContext::task(std::string_view name, std::function<void(TaskHandle)> start) {
    Entry& entry = touch(name);
    if (!entry.fresh) return;
    entry.cancelled = std::make_shared<std::atomic<bool>>(false);
    pending_.push_back(
        [start = std::move(start), handle = TaskHandle(entry.cancelled, *hooks_.queue)] { start(handle); });
}

void BuildContext::beginEvaluation() {
    path_.clear();
    pending_.clear();
    for (auto& [key, entry] : entries_) entry.seen = false;
}

void BuildContext::endEvaluation() {
    std::vector<std::function<void()>> gone;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.seen) {
            it->second.fresh = false;
            ++it;
            continue;
        }
        // Set before any callback runs, so disappear callbacks already find the task cancelled.
        if (it->second.cancelled) it->second.cancelled->store(true);
        if (it->second.onDisappear) gone.push_back(std::move(it->second.onDisappear));
        it = entries_.erase(it);
    }
    // Moved to a local so that callbacks which queue new work do not alter the list being walked.
    // Departed views finish before new ones start.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& action : gone) action();
    for (auto& action : pending) action();
}

}  // namespace orvane::platform::ui
