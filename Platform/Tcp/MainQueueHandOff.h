#pragma once
// The way a socket's news travels from the reactor thread to the main
// queue, for connections and listeners alike: nothing is posted once the
// socket is cancelled, and a job posted before is dropped when it comes up,
// so after cancel() returns on the main thread none of the socket's
// handlers runs again.

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Core/MainQueue.h"

namespace orvane::platform {

class MainQueueHandOff : public std::enable_shared_from_this<MainQueueHandOff> {
 public:
    /// Where jobs go from now on; false, and nothing changes, once cancelled.
    bool attach(MainQueue& queue);
    /// Drops every job not yet run and every later one; false when it was
    /// cancelled already.
    bool cancel();
    bool cancelled() const;

    /// Any thread: posts `job` to the queue unless cancelled or not yet
    /// attached; on the main queue it runs only if still not cancelled. The
    /// job keeps alive whatever it captures, the hand-off included.
    void post(std::function<void()> job);

 private:
    mutable std::mutex mutex_;
    MainQueue* queue_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace orvane::platform
