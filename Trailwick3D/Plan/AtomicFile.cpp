/*
 * Replaces a file by filling a temporary one beside it and renaming that over the target. The
 * order matters: the bytes are written, flushed and closed before the rename, so the path never
 * names a half-written file. A failure once the temporary file exists also unlinks it.
 */
#include "Trailwick3D/Plan/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace trailwick::plan {

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    struct stat existing {};
    // lstat looks at a link itself, so a symbolic link is refused, not replaced. A missing target
    // passes.
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = path.string() + ": not a regular file; not written";
        return false;
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Same folder because rename cannot cross file systems; mkstemp fills in the X's in place.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = path.string() + ": cannot write a temporary file beside it: " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const char* what) {
        // The message comes first, as close and unlink may change errno.
        error = path.string() + ": " + what + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A write may take only part: 10 of 25 bytes leaves 15 for the next turn.
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkstemp makes the file 0600; a plan is a document like any other.
    if (::fchmod(fd, 0644) != 0) return fail("cannot set its permissions");
    if (::fsync(fd) != 0) return fail("cannot flush it to disk");
    // Does not go through `fail`, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        error = path.string() + ": cannot close it: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = path.string() + ": cannot replace it: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is on disk once the folder is.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace trailwick::plan
