/*
 * Maps an errno value to a readable clause; the value comes in as an argument, so a caller can
 * save it across cleanup, as commit() does across close().
 */
#include "Platform/Files/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace orvane::platform {

std::string fileErrorReason(int error) {
    switch (error) {
        case ENOENT:
            return "it does not exist";
        case EISDIR:
            return "it is a directory";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOTDIR:
            return "a part of the path is not a directory";
        case EROFS:
            return "the file system is read-only";
        case ELOOP:
            return "it is a symbolic link that leads round in a loop";
        default:
            // The returned std::string copies the text, since strerror may reuse its buffer on a
            // later call.
            return std::strerror(error);
    }
}

}  // namespace orvane::platform
