#pragma once
// The block headers of the LZFSE streams in a file, walked before their
// output may be written: every declared size is checked against the limit,
// and the framing and what follows the last stream are checked, reading no
// payload the walk can skip. The walk hands on runs of whole blocks as it
// finds them, so decoding can start while it goes on.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "tools/orvane/VerbFiles.h"

namespace orvane::tool {

/// Whole blocks of one stream, to be read and decoded together.
struct BlockRun {
    std::uint64_t start = 0;
    std::size_t bytes = 0;
    bool closesStream = false;  // the last run of its stream
};

/// Runs are about this size unless one block is larger: small enough to
/// stay in the caches while they are decoded.
inline constexpr std::size_t kBlockRunBytes = std::size_t{256} << 10;

/// Walks every stream in `input`, calling `found` with each run as soon as
/// it is complete. Empty when the
/// streams are sound, declare no more than `maxBytes` together and are
/// followed by nothing else; else what to tell the user.
std::string walkStreams(PositionalInput& input, const std::string& inPath, std::size_t maxBytes,
                        const std::function<void(const BlockRun&)>& found);

/// Runs passed from a walk on one thread to a decoder on another, with the
/// walk's verdict.
class RunQueue {
 public:
    /// Walk side: one more run.
    void push(const BlockRun& run);
    /// Walk side: the walk is over; `verdict` as walkStreams returned it.
    void finish(std::string verdict);

    /// The next run, once the walk has found it; nothing after the last one
    /// or when the walk ends early.
    std::optional<BlockRun> next();
    /// Waits for the end of the walk: empty when it passed every stream.
    std::string verdict();
    /// The decoder has given up: whatever the verdict, nothing is to be
    /// written.
    void abandon();
    bool abandoned();

 private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<BlockRun> runs_;
    bool finished_ = false;
    bool abandoned_ = false;
    std::string verdict_;
};

}  // namespace orvane::tool
