/*
 * Reads inputs and writes outputs for the verbs, turning system errors into reasons in words.
 * InputFile wraps a descriptor and owns it unless it is standard input; readInput drains one into
 * a string, while PositionalInput serves ranges of it, with pread for a regular file or from
 * memory for anything else. PositionalInput keeps a pointer to its InputFile, which must therefore
 * stay in place and outlive it. openOutput compares the new output with the input's descriptor, so
 * the input is opened first.
 */
#include "tools/orvane/VerbFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Platform/Files/FileErrors.h"
#include "Platform/Text/PrintableText.h"

namespace orvane::tool {

namespace {

/// Reads everything from `fd`, or one byte more than `limit`; false with
/// errno set on failure.
bool readAll(int fd, std::string& out, std::size_t limit) {
    struct stat info {};
    // InputFile::open rejects directories only for named paths; standard input redirected from a
    // directory is caught here.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    char buffer[1 << 16];
    while (out.size() <= limit) {
        const std::size_t room = limit - out.size();
        // Asks for one byte past the limit, so that the caller can tell an input of exactly
        // `limit` bytes from a longer one: with a limit of 10 and 8 bytes held, `room` is 2 and up
        // to 3 bytes are read. Adding 1 only when `room` is below the buffer size keeps kAnySize
        // from wrapping to 0.
        const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Whole inputs
// ---------------------------------------------------------------------------
std::string inputName(const std::string& path) {
    return path == "-" ? "standard input" : platform::printableText(path);
}

std::string outputName(const std::string& path) {
    return path == "-" ? "standard output" : platform::printableText(path);
}

std::optional<std::string> readInput(const std::string& path, std::string* why, std::size_t maxBytes) {
    std::string reason;
    auto file = InputFile::open(path, reason);
    std::string text;
    if (file && !readAll(file->descriptor(), text, maxBytes)) reason = platform::fileErrorReason(errno);
    // readAll also succeeds when it stops past the limit, so the size is judged here, and only if
    // no earlier reason is set.
    if (reason.empty() && text.size() > maxBytes) reason = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (!reason.empty()) {
        if (why) *why = reason;
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> readInputOrSay(const std::string& path, std::size_t maxBytes) {
    std::string why;
    auto text = readInput(path, &why, maxBytes);
    if (!text) std::fprintf(stderr, "orvane: cannot read %s: %s\n", inputName(path).c_str(), why.c_str());
    return text;
}

// ---------------------------------------------------------------------------
// InputFile
// ---------------------------------------------------------------------------
std::optional<InputFile> InputFile::open(const std::string& path, std::string& reason) {
    // Standard input belongs to the process, so the destructor must not close it.
    if (path == "-") return InputFile(STDIN_FILENO, false);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = platform::fileErrorReason(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // For a directory fstat succeeded and errno means nothing, so EISDIR is supplied. `st`
        // starts zeroed, so a failed fstat does not pass for a directory. The reason is made
        // before close, which may change errno.
        reason = platform::fileErrorReason(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return std::nullopt;
    }
    return InputFile(fd, true);
}

// The source is left with -1 and no ownership, so the descriptor is closed once.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), ownsFd_(std::exchange(other.ownsFd_, false)) {}

InputFile::~InputFile() {
    if (ownsFd_) ::close(fd_);
}

long InputFile::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        // EINTR means a signal came before any byte was read, so the call is repeated; other
        // results go to the caller.
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

std::optional<std::uint64_t> InputFile::positionalSize() const {
    struct stat st {};
    // readAt counts from the start of the file, so a redirected standard input that was already
    // partly consumed does not qualify: its remaining bytes have to be read in sequence. On a pipe
    // lseek returns -1, which fails the test as well.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(fd_, 0, SEEK_CUR) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

long InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread may deliver less than asked, so each round continues after the `done` bytes
        // already in place. It leaves the descriptor's own offset unchanged.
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
        // Makes room for at least 64 KiB more, or fills the capacity the string already has if
        // that is larger. The resize after the read cuts the string back to the bytes received.
        bytes.resize(std::max<std::size_t>(at + 65536, bytes.capacity()));
        const long n = file.read(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, bytes.size() - at));
        if (n < 0) {
            reason = platform::fileErrorReason(errno);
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
    // A view into `whole_` without a copy; `buffer_` is not touched.
    if (!positional_) return std::span(reinterpret_cast<const std::uint8_t*>(whole_.data()) + offset, n);
    // Not cleared: every byte handed out is read first. A large file's
    // window is big enough for huge pages from the start.
    if (buffer_.size() < n) {
        // Asks for the request or the window capped at the file size, whichever is larger. With a
        // window of 1000 and a file of 300 bytes, a request for 100 asks for 300, so later
        // requests in that file need no new buffer.
        buffer_ = platform::HugePageBuffer(
            static_cast<std::size_t>(std::max<std::uint64_t>(n, std::min<std::uint64_t>(size_, window_))));
    }
    const long got = file_->readAt(offset, std::span(buffer_.data(), n));
    if (got < 0) {
        reason = platform::fileErrorReason(errno);
        return std::nullopt;
    }
    // `size_` was taken at open, so a short read within it means that the file has shrunk since.
    if (static_cast<std::size_t>(got) < n) {
        reason = "the file got shorter while it was read";
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(buffer_.data(), n);
}

// ---------------------------------------------------------------------------
// Outputs
// ---------------------------------------------------------------------------
std::optional<platform::OutputFile> openOutput(const std::string& path, const InputFile* input, std::string& reason) {
    auto output = platform::OutputFile::open(path, reason, platform::Dash::isStandardOutput);
    // A null `input` skips this test, for a verb with no input file to protect.
    if (output && input != nullptr && output->wouldReplace(input->descriptor())) {
        reason = "it is the input file";
        return std::nullopt;
    }
    return output;
}

bool writeFileOrStdout(const std::string& path, std::string_view bytes, std::string* why) {
    std::string reason;
    if (platform::writeWholeFile(path, bytes, reason, platform::Dash::isStandardOutput)) return true;
    if (why) *why = reason;
    return false;
}

}  // namespace orvane::tool
