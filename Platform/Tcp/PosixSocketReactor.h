#pragma once
// One thread that waits on every TCP socket of the process with epoll and
// runs their handlers, so the frame never waits on the network. Sockets are
// only touched on this thread: other threads hand it jobs with run().

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvane::platform {

class PosixSocketReactor {
 public:
    using Handler = std::function<void(std::uint32_t events)>;

    /// The process's reactor; its thread lives until the process ends.
    static PosixSocketReactor& shared();

    PosixSocketReactor();
    ~PosixSocketReactor();
    PosixSocketReactor(const PosixSocketReactor&) = delete;
    PosixSocketReactor& operator=(const PosixSocketReactor&) = delete;

    /// Runs `job` on the reactor thread. Thread-safe.
    void run(std::function<void()> job);

    // -- Reactor thread only ------------------------------------------------
    /// Watches `fd` for `events` (EPOLLIN, EPOLLOUT). Returns a watch id.
    std::uint64_t watch(int fd, std::uint32_t events, Handler handler);
    /// Changes what an existing watch waits for; 0 waits for nothing at all
    /// (not even hang-ups, which would otherwise wake the thread in a loop).
    void change(std::uint64_t id, std::uint32_t events);
    /// Forgets the watch; call before closing its descriptor.
    void unwatch(std::uint64_t id);

 private:
    struct Watch {
        int fd;
        std::uint32_t events;
        bool inEpoll;
        Handler handler;
    };

    void loop(std::stop_token stop);
    void runJobs();

    int epoll_ = -1;
    int wake_ = -1;
    std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    std::unordered_map<std::uint64_t, Watch> watches_;
    std::uint64_t nextId_ = 1;
    std::jthread thread_;
};

}  // namespace orvane::platform
