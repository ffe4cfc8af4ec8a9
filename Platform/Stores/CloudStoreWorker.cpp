#include "Platform/Stores/CloudStoreWorker.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace orvane::platform {

using Clock = std::chrono::steady_clock;

// --- construction --------------------------------------------------------------------

CloudStoreWorker::CloudStoreWorker(std::shared_ptr<CloudKeyValueStore> backend, Options options)
    : backend_(std::move(backend)),
      options_(options),
      waitUntil_(Clock::now() + options.waitLimit),
      description_(backend_->describe()),
      problem_(backend_->problem()) {
    worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

CloudStoreWorker::~CloudStoreWorker() {
    {
        Lock lock(mutex_);
        // A backend that never answered (a silent server) would only hold
        // the process at its end: then nothing but the wait limit counts.
        const auto deadline =
            answered_ ? std::max(waitUntil_, Clock::now() + options_.closingPatience) : waitUntil_;
        changed_.wait_until(lock, deadline, [&] { return deliveredOrTriedLocked(); });
        closing_ = true;
    }
    backend_->cancelWaits();
    worker_.request_stop();
    changed_.notify_all();
    // A handler that drops the last reference runs on the worker itself.
    if (onWorker()) {
        worker_.detach();
    } else {
        worker_.join();
    }
    // Waits for a notice being handed over, which may still ask for a look.
    backendSubscription_.reset();
}

std::string CloudStoreWorker::describe() const { return description_; }

std::string CloudStoreWorker::waitLimitText() const {
    const long long ms = options_.waitLimit.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::optional<std::string> CloudStoreWorker::problem() const {
    Lock lock(mutex_);
    return problem_;
}

void CloudStoreWorker::cancelWaits() { backend_->cancelWaits(); }

// --- what callers see ------------------------------------------------------------------

std::optional<std::string> CloudStoreWorker::read(const std::string& key) {
    Lock lock(mutex_);
    if (auto bytes = pending_.find(key)) return bytes;
    askForLocked(key);
    // Within the wait limit the look is waited for; the worker cannot wait for itself.
    if (mayWait()) changed_.wait_until(lock, waitUntil_, [&] { return !fetchingLocked(key); });
    if (auto bytes = pending_.find(key)) return bytes;
    if (auto it = known_.find(key); it != known_.end()) return it->second;
    answeredUnknown_.insert(key);
    return std::nullopt;
}

StoreReading CloudStoreWorker::inspect(const std::string& key) {
    auto inspection = std::make_shared<Inspection>();
    inspection->key = key;
    Lock lock(mutex_);
    inspections_.push_back(inspection);
    changed_.notify_all();
    if (mayWait()) changed_.wait_until(lock, waitUntil_, [&] { return inspection->result.has_value(); });
    if (inspection->result) return *inspection->result;
    std::erase(inspections_, inspection);
    return {StoreReading::State::unreachable, {}, description_ + ": no answer within " + waitLimitText()};
}

bool CloudStoreWorker::write(const std::string& key, std::string_view bytes) {
    Lock lock(mutex_);
    pending_.keep(key, bytes);
    answeredUnknown_.erase(key);
    const std::uint64_t ticket = ++writesQueued_;
    changed_.notify_all();
    // Without time to wait the write counts as taken: the worker delivers it.
    if (!mayWait()) return true;
    changed_.wait_until(lock, waitUntil_, [&] { return writesTried_ >= ticket; });
    return writesTried_ >= ticket && backendUnsent_ == 0;
}

std::size_t CloudStoreWorker::unsentCount() const {
    Lock lock(mutex_);
    return pending_.size() + delivering_ + backendUnsent_;
}

void CloudStoreWorker::synchronize() {
    Lock lock(mutex_);
    synchronizeAsked_ = true;
    const std::uint64_t ticket = ++synchronizationsAsked_;
    changed_.notify_all();
    if (mayWait()) changed_.wait_until(lock, waitUntil_, [&] { return synchronizationsDone_ >= ticket; });
}

StoreSubscription CloudStoreWorker::subscribe(StoreChangeHandler handler) {
    StoreSubscription subscription = handlers_->add(std::move(handler));
    Lock lock(mutex_);
    // News found before anyone listened (a record loads, then subscribes)
    // is told to the first to listen.
    for (const auto& key : untold_) {
        if (std::find(toTell_.begin(), toTell_.end(), key) == toTell_.end()) toTell_.push_back(key);
    }
    untold_.clear();
    changed_.notify_all();
    if (!subscribeAsked_) {
        // Subscribing may wait too (the embedded file's first look).
        subscribeAsked_ = true;
        toSubscribe_ = true;
        changed_.notify_all();
    }
    return subscription;
}

CloudStoreWorker::Delivery CloudStoreWorker::waitUntilDelivered() {
    Lock lock(mutex_);
    if (!changed_.wait_until(lock, waitUntil_, [&] { return deliveredOrTriedLocked(); })) return Delivery::noAnswer;
    return backendUnsent_ == 0 ? Delivery::delivered : Delivery::kept;
}

// --- the worker --------------------------------------------------------------------------

bool CloudStoreWorker::mayWait() const {
    // Past the limit not even a moment: a wait, however short, lets the
    // worker answer in between, and the window must not see the cloud's
    // answer sooner than through a change notice.
    return !onWorker() && Clock::now() < waitUntil_;
}

bool CloudStoreWorker::deliveredOrTriedLocked() const {
    return pending_.empty() && delivering_ == 0 && !synchronizeAsked_ && !synchronizing_;
}

bool CloudStoreWorker::fetchingLocked(const std::string& key) const {
    return fetching_ == key || std::find(toFetch_.begin(), toFetch_.end(), key) != toFetch_.end();
}

void CloudStoreWorker::askForLocked(const std::string& key) {
    if (std::find(toFetch_.begin(), toFetch_.end(), key) == toFetch_.end()) toFetch_.push_back(key);
    changed_.notify_all();
}

bool CloudStoreWorker::hasWorkLocked(Clock::time_point now) const {
    return !pending_.empty() || synchronizeAsked_ || (backendUnsent_ > 0 && now >= retryAt_) ||
           !inspections_.empty() || !toFetch_.empty() || toSubscribe_ || !toTell_.empty();
}

void CloudStoreWorker::run(std::stop_token stop) {
    workerID_ = std::this_thread::get_id();
    Lock lock(mutex_);
    while (!stop.stop_requested() && !closing_) {
        const auto now = Clock::now();
        if (!hasWorkLocked(now)) {
            auto work = [&] { return closing_ || hasWorkLocked(Clock::now()); };
            if (backendUnsent_ > 0) {
                changed_.wait_until(lock, stop, retryAt_, work);
            } else {
                changed_.wait(lock, stop, work);
            }
            continue;
        }
        // Writes first, in order; a look at the cloud may wait.
        if (!pending_.empty()) {
            deliver(lock);
        } else if (synchronizeAsked_ || (backendUnsent_ > 0 && now >= retryAt_)) {
            synchronizeBackend(lock);
        } else if (toSubscribe_) {
            subscribeToBackend(lock);
        } else if (!toTell_.empty()) {
            std::vector<std::string> keys(toTell_.begin(), toTell_.end());
            toTell_.clear();
            lock.unlock();
            handlers_->dispatch(keys);
            lock.lock();
        } else if (!inspections_.empty()) {
            inspectNext(lock);
        } else {
            fetchNext(lock);
        }
        changed_.notify_all();
    }
}

void CloudStoreWorker::noteBackendLocked(std::size_t unsent, std::optional<std::string> problem) {
    if (!problem) answered_ = true;
    backendUnsent_ = unsent;
    problem_ = std::move(problem);
    if (unsent > 0) retryAt_ = Clock::now() + options_.retryDelay;
}

void CloudStoreWorker::deliver(Lock& lock) {
    std::vector<std::pair<std::string, std::string>> batch;
    // From here on the bytes are what this process knows of the cloud: the
    // backend answers reads of them with its own unsent copy until they go out.
    pending_.flush([&](const std::string& key, const std::string& bytes) {
        batch.emplace_back(key, bytes);
        known_[key] = bytes;
        return true;
    });
    delivering_ = batch.size();
    const std::uint64_t upTo = writesQueued_;
    lock.unlock();
    for (const auto& [key, bytes] : batch) backend_->write(key, bytes);
    const std::size_t unsent = backend_->unsentCount();
    auto problem = backend_->problem();
    lock.lock();
    delivering_ = 0;
    writesTried_ = upTo;
    noteBackendLocked(unsent, std::move(problem));
}

void CloudStoreWorker::synchronizeBackend(Lock& lock) {
    synchronizeAsked_ = false;
    synchronizing_ = true;
    const std::uint64_t upTo = synchronizationsAsked_;
    lock.unlock();
    backend_->synchronize();
    const std::size_t unsent = backend_->unsentCount();
    auto problem = backend_->problem();
    lock.lock();
    synchronizing_ = false;
    synchronizationsDone_ = upTo;
    noteBackendLocked(unsent, std::move(problem));
}

void CloudStoreWorker::subscribeToBackend(Lock& lock) {
    toSubscribe_ = false;
    lock.unlock();
    // The backend's notices say which keys changed elsewhere; the worker
    // looks at them, and tells when it finds something it did not know.
    StoreSubscription subscription = backend_->subscribe([this](const std::vector<std::string>& keys) {
        Lock lock(mutex_);
        for (const auto& key : keys) askForLocked(key);
    });
    lock.lock();
    backendSubscription_ = std::move(subscription);
}

void CloudStoreWorker::inspectNext(Lock& lock) {
    auto inspection = inspections_.front();
    inspections_.pop_front();
    lock.unlock();
    StoreReading reading = backend_->inspect(inspection->key);
    lock.lock();
    inspection->result = std::move(reading);
}

void CloudStoreWorker::fetchNext(Lock& lock) {
    const std::string key = toFetch_.front();
    toFetch_.pop_front();
    fetching_ = key;
    lock.unlock();
    auto bytes = backend_->read(key);
    auto problem = backend_->problem();
    lock.lock();
    fetching_.reset();
    if (!problem) answered_ = true;
    problem_ = problem;
    // A server that did not answer tells nothing about the key; a write on
    // its way makes what was there moot.
    if (problem || pending_.find(key)) return;
    const auto it = known_.find(key);
    const bool news = it != known_.end() ? it->second != bytes : answeredUnknown_.count(key) != 0 && bytes;
    known_[key] = bytes;
    answeredUnknown_.erase(key);
    if (!news) return;
    if (handlers_->count() == 0) {
        untold_.insert(key);
        return;
    }
    lock.unlock();
    handlers_->dispatch({key});
    lock.lock();
}

}  // namespace orvane::platform
