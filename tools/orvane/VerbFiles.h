#pragma once
// A verb's files: inputs read whole or a part at a time, outputs written
// whole or not at all (Platform/Files/OutputFile.h), each a file or, for
// "-", standard input or output. Failures come back as a reason in words
// ("it does not exist", "it is a directory", "permission denied", ...).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Files/OutputFile.h"
#include "Platform/Memory/HugePageBuffer.h"

namespace orvane::tool {

/// How a path is named in messages: "standard input" for "-", otherwise the
/// path with its control characters escaped (platform::printableText).
std::string inputName(const std::string& path);
/// How an output is named in messages: "standard output" for "-", otherwise
/// the path with its control characters escaped.
std::string outputName(const std::string& path);

/// No limit on the bytes an input may hold.
inline constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();

/// Reads a whole file, or standard input for "-". Nothing on failure, with
/// the reason in `why` ("it does not exist", "it is a directory",
/// "permission denied", "it is larger than N bytes", ...). At most one byte
/// past `maxBytes` is read.
std::optional<std::string> readInput(const std::string& path, std::string* why = nullptr,
                                     std::size_t maxBytes = kAnySize);

/// readInput that says "orvane: cannot read PATH: REASON" on stderr on failure.
std::optional<std::string> readInputOrSay(const std::string& path, std::size_t maxBytes = kAnySize);

/// An opened input: a readable file or standard input.
class InputFile {
 public:
    static std::optional<InputFile> open(const std::string& path, std::string& reason);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    int descriptor() const { return fd_; }
    /// Up to `buffer.size()` further bytes (0 at the end), or -1 (errno set).
    long read(std::span<std::uint8_t> buffer);
    /// The size of a regular file not read from yet, which can be read by
    /// position; nothing for pipes and terminals.
    std::optional<std::uint64_t> positionalSize() const;
    /// Fills `buffer` from `offset`, short only at the end of the file, or
    /// -1 (errno set).
    long readAt(std::uint64_t offset, std::span<std::uint8_t> buffer);

 private:
    InputFile(int fd, bool ownsFd) : fd_(fd), ownsFd_(ownsFd) {}

    int fd_ = -1;
    bool ownsFd_ = false;
};

/// An input read by position. A regular file is read through one buffer
/// that is reused rather than mapped: on a virtual machine the first touch
/// of each newly mapped page traps to the hypervisor, which costs more than
/// copying the bytes. Anything else (a pipe) is read whole first.
class PositionalInput {
 public:
    /// Nothing (reason set) when a pipe cannot be read to its end. A file is
    /// read through a window of at least `window` bytes (less for a shorter
    /// file); the default takes a huge page for a file of a mebibyte or more.
    static std::optional<PositionalInput> open(InputFile& file, std::string& reason,
                                               std::size_t window = platform::HugePageBuffer::kSmallestMapped);

    std::uint64_t size() const { return size_; }
    /// The `n` bytes from `offset` (offset + n <= size()), valid until the
    /// next call; nothing (reason set) when reading fails.
    std::optional<std::span<const std::uint8_t>> at(std::uint64_t offset, std::size_t n, std::string& reason);
    /// Whether the whole input is held in memory (a pipe's): at() then
    /// changes nothing, and may be called from several threads.
    bool held() const { return !positional_; }

 private:
    PositionalInput(InputFile& file, std::size_t window) : file_(&file), window_(window) {}

    InputFile* file_;
    std::uint64_t size_ = 0;
    std::string whole_;  // a pipe's bytes
    bool positional_ = false;
    std::size_t window_;
    platform::HugePageBuffer buffer_;
};

/// Starts a verb's output: the file at `path`, or standard output for "-".
/// Refuses to replace the file `input` reads (a verb run on its own output
/// by mistake), and whatever OutputFile refuses.
std::optional<platform::OutputFile> openOutput(const std::string& path, const InputFile* input, std::string& reason);

/// Writes `bytes` as the file at `path`, or to standard output for "-".
/// False on failure, with the reason in `why`.
bool writeFileOrStdout(const std::string& path, std::string_view bytes, std::string* why);

}  // namespace orvane::tool
