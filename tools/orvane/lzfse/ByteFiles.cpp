/*
 * Moves a verb's bytes in and out, mostly through raw file descriptors. An InputFile is read in
 * sequence or by offset; PositionalInput sits on top of it and hands out spans, from a reused
 * buffer for regular files or from memory for pipes. OutputFile removes its regular file unless
 * finish() succeeds, so finishing has to be the caller's last step. BackgroundWriter passes one
 * piece at a time to an OutputFile on its own thread, with one mutex guarding the hand-over.
 */
#include "tools/orvane/lzfse/ByteFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "Platform/Memory/CacheEviction.h"

namespace orvane::tool {

// Both branches flush before judging success, as buffered bytes can still fail to go out: fflush
// for standard output, close() for the file, which sets the stream's fail state.
bool writeOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path == "-") {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

// Device and inode identify a file whatever path led to it, so links are seen through. Only
// regular files count: a terminal used as both input and output is no conflict.
bool sameFile(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

// ---------------------------------------------------------------------------
// InputFile
// ---------------------------------------------------------------------------
std::optional<InputFile> InputFile::open(const std::string& path, std::string& reason) {
    if (path == "-") return InputFile(STDIN_FILENO, false);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        reason = reasonOf(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return std::nullopt;
    }
    return InputFile(fd, true);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), ownsFd_(std::exchange(other.ownsFd_, false)) {}

InputFile::~InputFile() {
    if (ownsFd_) ::close(fd_);
}

long InputFile::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

std::optional<std::uint64_t> InputFile::positionalSize() const {
    struct stat st {};
    // The offset test rejects a redirected standard input that something has already read from,
    // since positions from 0 would then repeat consumed bytes.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(fd_, 0, SEEK_CUR) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// pread leaves the descriptor's offset alone, so positionalSize() still answers afterwards and
// several PositionalInputs can share one file. It may return less than asked, hence the loop; only
// 0 means the end.
long InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

// ---------------------------------------------------------------------------
// PositionalInput
// ---------------------------------------------------------------------------
std::optional<PositionalInput> PositionalInput::open(InputFile& file, std::string& reason, std::size_t window) {
    PositionalInput input(file, window);
    if (auto size = file.positionalSize()) {
        input.positional_ = true;
        input.size_ = *size;
        return input;
    }
    // Pipes and terminals: read to the end; the size is not known before.
    std::string& bytes = input.whole_;
    for (;;) {
        const std::size_t at = bytes.size();
        // Offers read() at least 65536 bytes, or all the capacity already allocated, and trims
        // afterwards. If the first read brings 4096 bytes, the string shrinks to 4096 and the next
        // round reads in behind them.
        bytes.resize(std::max<std::size_t>(at + 65536, bytes.capacity()));
        const long n = file.read(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, bytes.size() - at));
        if (n < 0) {
            reason = reasonOf(errno);
            return std::nullopt;
        }
        bytes.resize(at + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    input.size_ = bytes.size();
    return input;
}

std::optional<std::span<const std::uint8_t>> PositionalInput::at(std::uint64_t offset, std::size_t n,
                                                                 std::string& reason) {
    if (!positional_) return std::span(reinterpret_cast<const std::uint8_t*>(whole_.data()) + offset, n);
    // Not cleared: every byte handed out is read first. A large file's
    // window is big enough for huge pages from the start.
    if (buffer_.size() < n) {
        buffer_ = platform::HugePageBuffer(
            static_cast<std::size_t>(std::max<std::uint64_t>(n, std::min<std::uint64_t>(size_, window_))));
    }
    const long got = file_->readAt(offset, std::span(buffer_.data(), n));
    if (got < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    if (static_cast<std::size_t>(got) < n) {
        reason = "the file got shorter while it was read";
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(buffer_.data(), n);
}

// ---------------------------------------------------------------------------
// OutputFile
// ---------------------------------------------------------------------------
std::optional<OutputFile> OutputFile::open(const std::string& path, const InputFile* input, std::string& reason) {
    if (path == "-") {
        if (input != nullptr && sameFile(input->fd_, STDOUT_FILENO)) {
            reason = "it is the input file";
            return std::nullopt;
        }
        return OutputFile(STDOUT_FILENO, "");
    }
    // Not truncated before it is known not to be the input.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    if (input != nullptr && sameFile(input->fd_, fd)) {
        ::close(fd);
        reason = "it is the input file";
        return std::nullopt;
    }
    struct stat st {};
    // An empty file is left alone: truncating it anyway makes ext4 start
    // writing the new contents back from close(), in this process's time.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        reason = reasonOf(errno);
        ::close(fd);
        return std::nullopt;
    }
    // Only a regular file this run made or emptied is removed on failure.
    return OutputFile(fd, S_ISREG(st.st_mode) || !existed ? path : "");
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), removeOnFailure_(std::move(other.removeOnFailure_)) {
    // A moved-from string may keep its value; a path left here would make the source's destructor
    // unlink the file the new owner is writing.
    other.removeOnFailure_.clear();
}

OutputFile::~OutputFile() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
    if (!removeOnFailure_.empty()) ::unlink(removeOnFailure_.c_str());
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::finish() {
    // Taken out first so that the destructor cannot close the descriptor a second time. When close
    // fails the path is kept, and the destructor then removes the file.
    const int fd = std::exchange(fd_, -1);
    // Standard output stays open for whoever runs after; a file is closed
    // here so that a failing close is reported.
    if (fd > STDERR_FILENO && ::close(fd) != 0) {
        fd_ = -1;
        return false;
    }
    removeOnFailure_.clear();
    return true;
}

// ---------------------------------------------------------------------------
// BackgroundWriter
// ---------------------------------------------------------------------------
BackgroundWriter::BackgroundWriter(Opener open) : open_(std::move(open)), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        // Waits for the piece in hand before asking the thread to stop, as the piece lies in the
        // caller's memory. join() also waits for an opener that is still running.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pending_; });
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool BackgroundWriter::write(std::span<const std::uint8_t> piece) {
    std::unique_lock lock(mutex_);
    // A real piece needs only the slot free, so the first is accepted while the opener still runs;
    // if that then refuses, the next call returns false. An empty piece also waits for the opener,
    // so finish() cannot report success too early.
    changed_.wait(lock, [&] { return !pending_ && (!piece.empty() || !opening_); });
    if (error_ != 0 || refused_) return false;
    if (piece.empty()) return true;
    piece_ = piece;
    pending_ = true;
    changed_.notify_all();
    return true;
}

int BackgroundWriter::error() {
    std::lock_guard lock(mutex_);
    return error_;
}

bool BackgroundWriter::refused() {
    std::lock_guard lock(mutex_);
    return refused_;
}

void BackgroundWriter::run() {
    OutputFile* const output = open_();
    std::unique_lock lock(mutex_);
    opening_ = false;
    refused_ = output == nullptr;
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [&] { return pending_ || closing_; });
        if (!pending_) return;
        // A piece accepted before the refusal is dropped, but pending_ is still cleared; otherwise
        // write() and the destructor would wait forever.
        if (refused_) {
            pending_ = false;
            changed_.notify_all();
            continue;
        }
        const std::span<const std::uint8_t> piece = piece_;
        lock.unlock();
        const bool written = error_ == 0 && output->write(piece);
        // errno is saved before the eviction and the locking can change it.
        const int error = written ? 0 : errno;
        platform::evictFromCaches(piece);
        lock.lock();
        if (!written && error_ == 0) error_ = error != 0 ? error : EIO;
        pending_ = false;
        changed_.notify_all();
    }
}

}  // namespace orvane::tool
