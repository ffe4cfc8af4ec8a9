#pragma once
// The thread `orvane lzfse decode` writes its output on, so that decoding
// the next piece overlaps writing this one.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

#include "Platform/Files/OutputFile.h"

namespace orvane::tool {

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
    using Opener = std::function<platform::OutputFile*()>;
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
