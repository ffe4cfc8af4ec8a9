/*
 * Runs an epoll loop on one thread and calls the handler of each descriptor that becomes ready.
 * Other threads reach it through run(), which queues a job under mutex_ and signals an eventfd.
 * The watch table has no lock, because watch(), change() and unwatch() are called on the loop's
 * own thread.
 */
#include "Platform/Tcp/PosixSocketReactor.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace orvane::platform {

namespace {
// The wake descriptor's epoll token; watch ids start at 1.
constexpr std::uint64_t kWakeToken = 0;
}  // namespace

PosixSocketReactor& PosixSocketReactor::shared() {
    // Never destroyed: sockets may still be closing while statics go away.
    static auto* reactor = new PosixSocketReactor;
    return *reactor;
}

PosixSocketReactor::PosixSocketReactor() {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeToken;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    // Started last, since loop() uses both descriptors at once.
    thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

PosixSocketReactor::~PosixSocketReactor() {
    thread_.request_stop();
    // The loop waits without a timeout, so the stop request is noticed only after this wake. The
    // join comes before the closes because the thread still uses the descriptors.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    for (auto& [id, w] : watches_) ::close(w.fd);
    ::close(wake_);
    ::close(epoll_);
}

void PosixSocketReactor::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
}

std::uint64_t PosixSocketReactor::watch(int fd, std::uint32_t events, Handler handler) {
    const auto id = nextId_++;
    // Entered as not yet in epoll, so change() adds it, or leaves it out when events is 0.
    watches_.emplace(id, Watch{fd, 0, false, std::move(handler)});
    change(id, events);
    return id;
}

void PosixSocketReactor::change(std::uint64_t id, std::uint32_t events) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    Watch& w = it->second;
    if (events == 0) {
        if (w.inEpoll) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, w.fd, nullptr);
        w.inEpoll = false;
        w.events = 0;
        return;
    }
    if (w.inEpoll && w.events == events) return;
    epoll_event event{};
    event.events = events;
    // The id rather than the descriptor, whose number the system may reuse: a late event of a
    // dropped watch then finds no entry.
    event.data.u64 = id;
    ::epoll_ctl(epoll_, w.inEpoll ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, w.fd, &event);
    w.inEpoll = true;
    w.events = events;
}

void PosixSocketReactor::unwatch(std::uint64_t id) {
    change(id, 0);
    watches_.erase(id);
}

void PosixSocketReactor::runJobs() {
    std::uint64_t count = 0;
    // The counter is cleared before the jobs are taken. The other way round, a job queued in
    // between would have its wake-up erased and wait for the next one.
    [[maybe_unused]] auto got = ::read(wake_, &count, sizeof count);
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that jobs run without the lock and may call run() themselves; what they
        // add runs in a later pass.
        batch.swap(jobs_);
    }
    for (auto& job : batch) job();
}

void PosixSocketReactor::loop(std::stop_token stop) {
    std::array<epoll_event, 64> events{};
    while (!stop.stop_requested()) {
        const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            const auto token = events[static_cast<std::size_t>(i)].data.u64;
            if (token == kWakeToken) {
                runJobs();
                continue;
            }
            // An earlier handler of this batch may have dropped the watch.
            auto it = watches_.find(token);
            if (it == watches_.end()) continue;
            // Copied, because the handler may unwatch itself and so destroy the stored one while
            // it runs.
            auto handler = it->second.handler;
            handler(events[static_cast<std::size_t>(i)].events);
        }
    }
}

}  // namespace orvane::platform
