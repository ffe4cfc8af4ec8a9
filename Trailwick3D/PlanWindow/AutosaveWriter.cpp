/*
 * Passes the newest texts to a worker thread through a single pending slot guarded by a mutex, or
 * writes them in the caller when there is no worker. One condition variable serves both
 * directions: a new hand-over wakes the worker, and a finished write wakes whoever waits for the
 * disk.
 */
#include "Trailwick3D/PlanWindow/AutosaveWriter.h"

#include "Trailwick3D/Plan/AtomicFile.h"

namespace trailwick::plan {

AutosaveWriter::AutosaveWriter(bool onWorker) {
    if (onWorker) worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

AutosaveWriter::~AutosaveWriter() {
    if (!worker_.joinable()) return;
    wait();
    worker_.request_stop();
    changed_.notify_all();
}

std::string AutosaveWriter::writeNow(const Files& files) {
    std::error_code ec;
    std::filesystem::create_directories(files.plan.parent_path(), ec);
    std::string error;
    // The plan first: a note naming a file is only a convenience beside it.
    if (!writeFileAtomically(files.plan, files.planText, error)) return error;
    if (!writeFileAtomically(files.note, files.noteText, error)) return error;
    return {};
}

void AutosaveWriter::write(Files files) {
    // The same bookkeeping as in run(), so lastError() and failures() read alike in both modes.
    if (!worker_.joinable()) {
        const std::string error = writeNow(files);
        std::lock_guard lock(mutex_);
        lastError_ = error;
        if (!error.empty()) ++failures_;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(files);
    }
    changed_.notify_all();
}

void AutosaveWriter::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A stop does not skip pending texts: the wait still reports them, they are written, and
        // the next pass returns.
        changed_.wait(lock, stop, [this] { return pending_.has_value(); });
        if (!pending_) return;  // stopped with nothing left to write
        Files files = std::move(*pending_);
        pending_.reset();
        // Set under the lock that emptied the slot, so wait() cannot find both clear while a write
        // is under way. The lock is then released so write() is not held up by the disk.
        busy_ = true;
        lock.unlock();
        const std::string error = writeNow(files);
        lock.lock();
        busy_ = false;
        lastError_ = error;
        if (!error.empty()) ++failures_;
        changed_.notify_all();
    }
}

std::string AutosaveWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !busy_; });
    return lastError_;
}

std::string AutosaveWriter::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::uint64_t AutosaveWriter::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

}  // namespace trailwick::plan
