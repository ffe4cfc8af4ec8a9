#pragma once
// A verb's binary input and output: files, or standard input / output for
// "-". Files are read a part at a time and outputs are written as they are
// made, so a verb need not hold a whole file.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "Platform/Memory/HugePageBuffer.h"

namespace orvane::tool {

/// Writes all of `bytes`; false (with errno set) on failure.
bool writeOutput(const std::string& path, std::span<const std::uint8_t> bytes);

/// An opened input: a readable file or standard input. Failures come back
/// as a reason ("No such file or directory", "Is a directory", ...).
class InputFile {
 public:
    static std::optional<InputFile> open(const std::string& path, std::string& reason);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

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
    friend class OutputFile;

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

/// An output written piece by piece: a file (created, or truncated once
/// opened), or standard output. A file that is not finished is removed.
class OutputFile {
 public:
    /// Refuses to write over `input` (the same file), which it would destroy.
    static std::optional<OutputFile> open(const std::string& path, const InputFile* input, std::string& reason);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile();

    /// False (errno set) when not all of `bytes` could be written.
    bool write(std::span<const std::uint8_t> bytes);
    /// Closes the file for good; false (errno set) when that fails.
    bool finish();

 private:
    OutputFile(int fd, std::string removeOnFailure) : fd_(fd), removeOnFailure_(std::move(removeOnFailure)) {}

    int fd_ = -1;
    std::string removeOnFailure_;  // the file's path, until it is finished
};

/// Writes pieces to an OutputFile on a second thread, so that making the
/// next piece overlaps writing this one. A piece is written from the
/// caller's memory, which must stay as it is until the next write() returns,
/// and is then dropped from the caches (evictFromCaches): otherwise the
/// caller's next stores to that memory would wait for the writing core to
/// give up its copies of the lines.
class BackgroundWriter {
 public:
    /// Writes to what `open` returns, which it calls first, on the writing
    /// thread; a piece handed over meanwhile waits, and the next write()
    /// waits for it. When `open` returns nothing, no piece is written and
    /// write() returns false.
    using Opener = std::function<OutputFile*()>;
    explicit BackgroundWriter(Opener open);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    /// Waits until the previous piece is written, then starts on `piece`. An
    /// empty piece only waits, for the opener too. False once a write has
    /// failed or the opener gave nothing.
    bool write(std::span<const std::uint8_t> piece);
    /// Waits until everything is written; false when a write failed or
    /// the opener gave nothing.
    bool finish() { return write({}); }
    /// The errno of the failed write, or 0.
    int error();
    /// Whether the opener gave nothing to write to.
    bool refused();

 private:
    void run();

    Opener open_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::span<const std::uint8_t> piece_;  // being written, or waiting to be
    bool pending_ = false;                 // piece_ is not written yet
    bool closing_ = false;
    bool opening_ = true;   // the opener has not returned yet
    bool refused_ = false;  // it returned nothing
    int error_ = 0;
    std::thread thread_;
};

}  // namespace orvane::tool
