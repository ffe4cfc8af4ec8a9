#include "tools/orvane/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvane::tool {

bool finishStandardOutput(int knownError) {
    errno = 0;
    const bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (ok) return true;
    const int error = errno != 0 ? errno : knownError;
    if (error != EPIPE) {
        std::fprintf(stderr, "orvane: cannot write standard output: %s\n",
                     error != 0 ? standardOutputErrorReason(error).c_str() : "write failed");
    }
    return false;
}

bool outputFailed() { return std::ferror(stdout) != 0; }

std::string standardOutputErrorReason(int error) {
    // A stream reserved by reserveStandardStreams() is open for reading only.
    if (error == EBADF) return "it is closed";
    return std::strerror(error);
}

void reserveStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as every lower one is open.
        const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace orvane::tool
