#pragma once
// A signal that ends network waits at once: raised by an owner that is
// closing, seen by every poll that watches its descriptor (an eventfd that
// stays readable once raised). Thread-safe.

#include <atomic>

namespace orvane::platform {

class CancelSignal {
public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    /// Ends every wait that watches this signal, now and later.
    void raise();
    bool raised() const { return raised_.load(); }
    /// Readable once raised; -1 when no eventfd could be made (then only
    /// raised() tells, at the next look).
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::atomic<bool> raised_ = false;
};

}  // namespace orvane::platform
