/*
 * Resolves a host in two stages: a numeric-only getaddrinfo() on the caller's thread, then, if
 * that fails, a full one on a detached thread. The two threads share one reference-counted record,
 * so whichever finishes last closes the descriptor and frees any addresses left in it. The look-up
 * thread stores its result before signalling the eventfd; the caller polls that descriptor beside
 * the cancel signal's and takes the addresses out under the mutex.
 */
#include "Platform/Stores/BoundedLookUp.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Platform/Stores/CancelSignal.h"

namespace orvane::platform {

void AddressInfoDeleter::operator()(addrinfo* info) const {
    if (info != nullptr) ::freeaddrinfo(info);
}

namespace {

// Shared by the waiter and the look-up thread; the last one to let go frees it.
struct LookUp {
    ~LookUp() {
        if (done >= 0) ::close(done);
    }
    std::mutex mutex;
    int done = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable once the look-up ended
    int rc = EAI_AGAIN;
    AddressList found;
};

addrinfo hintsFor(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}

std::string seconds(std::chrono::milliseconds limit) {
    const long long ms = limit.count();
    // 5000 ms gives "5 s", 1500 ms gives "1500 ms".
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

AddressList lookUpHost(const std::string& host, int port, std::chrono::milliseconds limit,
                       const CancelSignal* cancel, std::string& why) {
    const std::string service = std::to_string(port);
    // An address literal needs no resolver and answers at once.
    {
        const addrinfo hints = hintsFor(AI_NUMERICHOST | AI_NUMERICSERV);
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) return AddressList(found);
    }
    auto lookUp = std::make_shared<LookUp>();
    if (lookUp->done < 0) {
        why = "cannot look up the host (no event descriptor)";
        return nullptr;
    }
    // The captures are copies, since the caller may have returned, and its strings be gone, while
    // getaddrinfo() still runs.
    std::thread([lookUp, host, service] {
        const addrinfo hints = hintsFor(AI_NUMERICSERV);
        addrinfo* found = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        std::lock_guard lock(lookUp->mutex);
        lookUp->rc = rc;
        lookUp->found.reset(rc == 0 ? found : nullptr);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(lookUp->done, &one, sizeof one);
    }).detach();

    // poll() skips a negative descriptor, so without a cancel signal only the look-up and the time
    // limit end the wait.
    pollfd fds[2] = {{lookUp->done, POLLIN, 0}, {cancel != nullptr ? cancel->fd() : -1, POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (cancel != nullptr && cancel->raised()) {
            why = "cannot look up the host (closing)";
            return nullptr;
        }
        // Recomputed on each pass, so an interrupted poll does not extend the limit; a remainder
        // under 1 ms truncates to 0 and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            why = "cannot look up the host (no answer within " + seconds(limit) + ")";
            return nullptr;
        }
        const int rc = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (rc < 0 && errno == EINTR) continue;
        // A wake by the cancel descriptor alone goes round again, to the raised() check at the
        // top.
        if (rc > 0 && fds[0].revents != 0) break;
    }
    std::lock_guard lock(lookUp->mutex);
    if (lookUp->rc != 0) {
        why = std::string("cannot look up the host (") + ::gai_strerror(lookUp->rc) + ")";
        return nullptr;
    }
    return std::move(lookUp->found);
}

}  // namespace orvane::platform
