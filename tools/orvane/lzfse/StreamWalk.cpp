/*
 * Steps from block header to block header through LZFSE streams laid end to end, gathers
 * neighbouring blocks into runs and hands them over while later headers are still unchecked.
 * walkStreams reads through a window on the input; its callback can feed RunQueue::push, and the
 * text it returns goes to RunQueue::finish. RunQueue carries both between threads behind one mutex
 * and one condition variable. The walking side pushes runs and then finishes; the decoding side
 * loops on next() and then asks verdict(), which blocks until finish() has been called.
 */
#include "tools/orvane/lzfse/StreamWalk.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "Platform/Lzfse/Lzfse.h"
#include "Platform/Lzfse/LzfseFormat.h"

namespace orvane::tool {

namespace {

namespace lzfse = orvane::platform::lzfse;

bool startsABlock(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint32_t kMagics[] = {lzfse::kEndOfStreamMagic, lzfse::kStoredMagic,
                                                lzfse::kCompressedV1Magic, lzfse::kCompressedV2Magic,
                                                lzfse::kLzvnMagic};
    // A tail of one to three bytes cannot hold a magic, so it counts as stray bytes.
    if (bytes.size() < 4) return false;
    const std::uint32_t magic = lzfse::load32(bytes.data());
    return std::find(std::begin(kMagics), std::end(kMagics), magic) != std::end(kMagics);
}

}  // namespace

std::string walkStreams(PositionalInput& input, const std::string& inPath, std::size_t maxBytes,
                        const std::function<void(const BlockRun&)>& found) {
    std::string reason;
    std::span<const std::uint8_t> window;
    std::uint64_t windowAt = 0;
    // The `n` bytes at `offset`, from the window when it holds them.
    const auto bytesAt = [&](std::uint64_t offset, std::size_t n) -> std::optional<std::span<const std::uint8_t>> {
        // The window starts empty, so the first request for any bytes goes to the input.
        if (offset >= windowAt && offset + n <= windowAt + window.size()) return window.subspan(offset - windowAt, n);
        // Reads ahead up to a run's size, cut at the end of the input, so that small neighbouring
        // blocks share one read. This invalidates spans handed out earlier, which is why callers
        // take the new one.
        const auto read = input.at(
            offset, std::max<std::uint64_t>(n, std::min<std::uint64_t>(kBlockRunBytes, input.size() - offset)), reason);
        if (!read) return std::nullopt;
        window = *read;
        windowAt = offset;
        return window.first(n);
    };
    const auto cannotRead = [&] { return "orvane: cannot read " + inPath + ": " + reason + "\n"; };

    std::optional<BlockRun> run;  // being gathered
    std::uint64_t total = 0;
    std::uint64_t at = 0;
    std::uint64_t streamStart = 0;
    for (;;) {
        const std::uint64_t left = input.size() - at;
        auto head = bytesAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(lzfse::kBlockStartBytes, left)));
        if (!head) return cannotRead();
        const std::size_t headerBytes = lzfse::blockHeaderBytes(*head);
        // Some headers are longer than the first fixed read. At the end of the input there is
        // nothing more to fetch, and frameBlock judges the short head.
        if (headerBytes > head->size() && left > head->size()) {
            head = bytesAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(headerBytes, left)));
            if (!head) return cannotRead();
        }
        const lzfse::BlockFrame frame = lzfse::frameBlock(*head, static_cast<std::size_t>(left));
        // The total covers all streams together and stays within maxBytes, so the subtraction
        // cannot wrap, while adding a huge declared size could. With a limit of 1000 and 900
        // counted, a block declaring 200 is refused because 200 > 100.
        if (frame.status == lzfse::DecodeStatus::ok && frame.decodedBytes > maxBytes - total) {
            char said[128];
            std::snprintf(said, sizeof said, ": decoding would exceed %zu bytes (raise --max-bytes to allow more)\n",
                          maxBytes);
            return "orvane: " + inPath + said;
        }
        if (frame.status != lzfse::DecodeStatus::ok) {
            std::string text = "orvane: " + inPath + " is not a valid LZFSE stream: " + lzfse::describe(frame.status);
            if (streamStart > 0) text += " (in the stream that starts at byte " + std::to_string(streamStart) + ")";
            return text + "\n";
        }
        total += frame.decodedBytes;
        // With blocks of 100000 bytes, two make a run of 200000; a third would pass 262144, so the
        // run is handed over and a new one starts. A larger block gets a run to itself.
        if (run && run->bytes + frame.streamBytes <= kBlockRunBytes) {
            run->bytes += frame.streamBytes;
        } else {
            if (run) found(*run);
            run = BlockRun{at, frame.streamBytes, false};
        }
        at += frame.streamBytes;
        if (!frame.end) continue;

        // A run exists here, since the step above either extended one or began one. Emptying it
        // keeps the next stream's blocks out of this stream's last run.
        run->closesStream = true;
        found(*std::exchange(run, std::nullopt));
        if (at == input.size()) return "";
        const auto next = bytesAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(4, input.size() - at)));
        if (!next) return cannotRead();
        if (!startsABlock(*next)) {
            char said[160];
            std::snprintf(said, sizeof said,
                          ": %llu bytes after the end of the LZFSE stream (at byte %llu) are not a stream\n",
                          static_cast<unsigned long long>(input.size() - at), static_cast<unsigned long long>(at));
            return "orvane: " + inPath + said;
        }
        streamStart = at;
    }
}

void RunQueue::push(const BlockRun& run) {
    {
        std::lock_guard lock(mutex_);
        // Runs are queued in file order, which the decoder depends on.
        runs_.push_back(run);
    }
    changed_.notify_all();
}

void RunQueue::finish(std::string verdict) {
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock as the verdict, so a waiter that sees the walk finished also
        // sees its result.
        finished_ = true;
        verdict_ = std::move(verdict);
    }
    changed_.notify_all();
}

std::optional<BlockRun> RunQueue::next() {
    std::unique_lock lock(mutex_);
    // With an empty verdict, runs still queued after the finish are handed out before nothing is
    // returned.
    changed_.wait(lock, [&] { return !runs_.empty() || finished_; });
    // A refused walk's runs are not decoded further.
    if (runs_.empty() || !verdict_.empty()) return std::nullopt;
    const BlockRun run = runs_.front();
    runs_.pop_front();
    return run;
}

std::string RunQueue::verdict() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_; });
    // Returns a copy, so it can be asked repeatedly.
    return verdict_;
}

void RunQueue::abandon() {
    std::lock_guard lock(mutex_);
    // Wakes nobody, because no wait depends on this flag; it is read through abandoned().
    abandoned_ = true;
}

bool RunQueue::abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
}

}  // namespace orvane::tool
