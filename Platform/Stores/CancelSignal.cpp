#include "Platform/Stores/CancelSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace orvane::platform {

CancelSignal::CancelSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelSignal::~CancelSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void CancelSignal::raise() {
    if (raised_.exchange(true)) return;
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        // Never read back: the counter stays above zero, so every poll sees it.
        [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
    }
}

}  // namespace orvane::platform
