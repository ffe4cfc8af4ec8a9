/*
 * Judges standard output by stdio's lasting error flag, so a write that failed long before the
 * final flush still counts.
 */
#include "tools/orvane/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvane::tool {

bool finishStandardOutput(int knownError) {
    // Cleared so that a stale errno is not given as the reason.
    errno = 0;
    const bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (ok) return true;
    const int error = errno != 0 ? errno : knownError;
    if (error != EPIPE) {
        std::fprintf(stderr, "orvane: cannot write to standard output: %s\n",
                     error != 0 ? std::strerror(error) : "write failed");
    }
    return false;
}

bool outputFailed() { return std::ferror(stdout) != 0; }

}  // namespace orvane::tool
