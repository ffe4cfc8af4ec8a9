#include "Platform/Files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Platform/Files/FileErrors.h"

namespace orvane::platform {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Whether this user may not write the file, whatever the folder allows. Root
// may write anything, so for root a file no one may write counts as
// read-only: someone made it so on purpose.
std::optional<std::string> whyReadOnly(const std::filesystem::path& path, const struct stat& info) {
    if (::geteuid() == 0) {
        if ((info.st_mode & 0222) == 0) return "it is read-only";
        return std::nullopt;
    }
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
    if (errno == EACCES || errno == EPERM) return "it is read-only";
    if (errno == EROFS) return "it is on a read-only file system";
    return fileErrorReason(errno);
}

/// What an output to `path` lands on: a new file or a regular file to
/// replace (a symbolic link's target), or why not.
struct Landing {
    std::filesystem::path target;
    bool exists = false;
    struct stat info {};
};

std::optional<Landing> landingFor(const std::filesystem::path& path, std::string& reason) {
    if (path.empty()) {
        reason = "no file was named";
        return std::nullopt;
    }
    Landing landing;
    landing.target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno != ENOENT) {
            reason = fileErrorReason(errno);
            return std::nullopt;
        }
        const std::filesystem::path folder = folderOf(path);
        struct stat folderInfo {};
        if (::stat(folder.c_str(), &folderInfo) != 0) {
            reason = errno == ENOENT ? "the folder " + folder.string() + " does not exist" : fileErrorReason(errno);
            return std::nullopt;
        }
        if (!S_ISDIR(folderInfo.st_mode)) {
            reason = folder.string() + " is not a folder";
            return std::nullopt;
        }
        return landing;
    }
    landing.exists = true;
    landing.info = link;
    if (S_ISLNK(link.st_mode)) {
        // Followed to a regular file, as an editor does; a link to nothing is
        // refused rather than guessed at (it may point at a device not
        // plugged in, or be left over).
        if (::stat(path.c_str(), &landing.info) != 0) {
            reason = errno == ENOENT ? "it is a symbolic link that leads nowhere" : fileErrorReason(errno);
            return std::nullopt;
        }
        if (!S_ISREG(landing.info.st_mode)) {
            reason = "it is a symbolic link to " + kindOf(landing.info.st_mode);
            return std::nullopt;
        }
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) {
            reason = fileErrorReason(errno);
            return std::nullopt;
        }
        landing.target = resolved;
    }
    if (!S_ISREG(landing.info.st_mode)) {
        reason = "it is " + kindOf(landing.info.st_mode);
        return std::nullopt;
    }
    if (auto why = whyReadOnly(landing.target, landing.info)) {
        reason = *why;
        return std::nullopt;
    }
    return landing;
}

// A name no other output uses: the target's, hidden, with this process and
// a count, shortened so that it stays within a file name's limit.
std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    std::string name = target.filename().string();
    if (name.size() > 200) name.resize(200);
    name = "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(attempt) + ".part";
    return folderOf(target) / name;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> whyNotWritable(const std::filesystem::path& path, Dash dash) {
    if (dash == Dash::isStandardOutput && path == "-") return std::nullopt;
    std::string reason;
    if (!landingFor(path, reason)) return reason;
    return std::nullopt;
}

std::optional<OutputFile> OutputFile::open(const std::filesystem::path& path, std::string& reason, Dash dash) {
    OutputFile output;
    if (dash == Dash::isStandardOutput && path == "-") {
        // Whatever the program printed before goes first.
        if (std::fflush(stdout) != 0) {
            reason = fileErrorReason(errno);
            return std::nullopt;
        }
        output.fd_ = STDOUT_FILENO;
        return output;
    }
    auto landing = landingFor(path, reason);
    if (!landing) return std::nullopt;
    for (unsigned attempt = 0; output.fd_ < 0; ++attempt) {
        output.temporary_ = temporaryName(landing->target, attempt);
        output.fd_ = ::open(output.temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (output.fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            reason = errno == EACCES
                         ? "cannot create a file in " + folderOf(landing->target).string() + ": " + fileErrorReason(errno)
                         : fileErrorReason(errno);
            output.temporary_.clear();
            return std::nullopt;
        }
    }
    output.target_ = landing->target;
    if (landing->exists) {
        const struct stat& old = landing->info;
        output.replaces_ = true;
        output.replacedDevice_ = old.st_dev;
        output.replacedInode_ = old.st_ino;
        // The owner first: changing it may clear set-id bits the mode restores.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int kept = ::fchown(output.fd_, old.st_uid, old.st_gid);
        }
        ::fchmod(output.fd_, old.st_mode & 07777);
    }
    return output;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      replaces_(other.replaces_),
      replacedDevice_(other.replacedDevice_),
      replacedInode_(other.replacedInode_) {
    other.target_.clear();
    other.temporary_.clear();
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::wouldReplace(int fd) const {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (isStandardOutput()) {
        struct stat out {};
        return fd_ >= 0 && ::fstat(fd_, &out) == 0 && out.st_dev == info.st_dev && out.st_ino == info.st_ino;
    }
    return replaces_ && replacedDevice_ == info.st_dev && replacedInode_ == info.st_ino;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    return writeAll(fd_, bytes.data(), bytes.size());
}

bool OutputFile::write(std::string_view bytes) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool OutputFile::commit(std::string& reason) {
    if (fd_ < 0) {
        reason = "the output was already finished";
        return false;
    }
    if (isStandardOutput()) {
        fd_ = -1;  // stays open for whoever runs after
        return true;
    }
    // Only a file that replaces another needs to reach the disk before the
    // rename: a crash then leaves the old file or the new one. A new file has
    // nothing to lose, and flushing it would cost a large output its speed.
    int error = 0;
    if (replaces_ && ::fsync(fd_) != 0) error = errno;
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
    if (error == 0) {
        // Whatever came to stand at the target meanwhile is checked again.
        std::string refused;
        const auto landing = landingFor(target_, refused);
        if (!landing) {
            reason = refused;
            discard();
            return false;
        }
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    }
    if (error != 0) {
        reason = fileErrorReason(error);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputFile::discard() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& reason,
                    Dash dash) {
    auto output = OutputFile::open(path, reason, dash);
    if (!output) return false;
    if (!output->write(bytes)) {
        reason = fileErrorReason(errno);
        return false;
    }
    return output->commit(reason);
}

bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& reason, Dash dash) {
    return writeWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), reason,
                          dash);
}

}  // namespace orvane::platform
