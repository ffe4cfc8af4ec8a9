#pragma once
// LZFSE streams: the compressed byte form of replay packages and of anything
// a user hands to `orvane lzfse`. A stream is a run of blocks (stored, LZVN,
// LZFSE v1/v2) closed by an end-of-stream block. Decoding never trusts the
// stream: every read is bounds-checked and the caller caps the output size.
//
// Besides the whole-buffer forms there are piecewise ones for files: the
// decoder hands its output on in pieces and keeps only the history matches
// can reach, and the encoder takes its input in pieces of any size, so
// neither holds a whole file's output or input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvane::platform::lzfse {

enum class DecodeStatus {
    ok,
    truncated,       // the stream ends before its end-of-stream block
    unknownBlock,    // a block starts with a magic we do not know
    corruptBlock,    // a block's header or payload is inconsistent
    outputTooLarge,  // the stream would decode to more than the caller accepts
    stopped,         // the receiver of the output refused a piece
};

/// Human-readable name of a status, for tools.
const char* describe(DecodeStatus status);

/// Receives output one piece at a time; false stops the work. What any sink
/// may assume, for every form below that takes one:
/// - pieces come in order, one call at a time, on the thread that called
///   the codec; none is empty but a decoder's last (below);
/// - a piece's bytes stay valid and unchanged for the call. A decoder keeps
///   them so until the sink's next call returns, so a sink may go on using
///   a piece (write it out on another thread, say) while the next is made;
///   the encoder reuses its buffer as soon as the call returns;
/// - a decoder that handed anything on makes one last call with an empty
///   piece before decode() returns or a BlockDecoder goes away, whatever the
///   outcome, a refusal included: after it, no piece is used any longer.
using Sink = std::function<bool(std::span<const std::uint8_t>)>;

/// Memory for the pieces a decoder hands to its sink: at least `bytes` of
/// it, not cleared, or std::bad_alloc. A decoder holds two such buffers at a
/// time (a piece and the one being made, about 1.25 MiB each) and lets
/// one go only for a larger one or when it is done. Without one the heap is
/// used; a caller for whom page faults on fresh memory count may hand out
/// huge pages instead (the `orvane lzfse` verb does).
using PieceMemory = std::function<std::shared_ptr<std::uint8_t[]>(std::size_t bytes)>;

/// What the block headers of the stream at the start of `stream` declare,
/// found without decoding any payload. The walk stops at the first block
/// whose declared size takes the total past `maxOutputBytes`
/// (outputTooLarge), so an over-limit stream is known before anything is
/// allocated for its output.
struct StreamExtent {
    DecodeStatus status = DecodeStatus::ok;  // never corruptBlock for a payload, only for a header
    std::uint64_t decodedBytes = 0;          // the declared sizes of the blocks walked
    std::size_t streamBytes = 0;             // through the end-of-stream block, when status is ok
};
StreamExtent measure(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes);

/// Compresses `input` into one complete stream. Never fails.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input);

/// Compresses input handed over in pieces into one stream given to a sink,
/// holding at most one segment (kSegmentBytes) of input and its output. The
/// stream equals what encode() makes of all pieces together.
class StreamEncoder {
 public:
    static constexpr std::size_t kSegmentBytes = std::size_t{4} << 20;

    explicit StreamEncoder(Sink sink);
    /// False once the sink has refused a piece.
    bool add(std::span<const std::uint8_t> piece);
    /// Compresses what is pending and closes the stream.
    bool finish();

 private:
    bool emitSegment(bool last);

    Sink sink_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> out_;
    bool started_ = false;  // a segment has been written
    bool failed_ = false;
};

/// Decodes one complete stream into `out` (replacing its contents). On any
/// failure `out` is left empty. Bytes after the end-of-stream block are ignored.
DecodeStatus decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes, std::vector<std::uint8_t>& out);

/// Convenience form: the decoded bytes, or nothing on any failure.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes);

/// Decodes the stream at the start of `stream` and hands its output to
/// `sink` in pieces of about a mebibyte (see Sink for what it may assume),
/// from heap memory. Nothing reaches the sink
/// unless the declared sizes stay within `maxOutputBytes` (see measure()); a
/// corrupt payload may still be found after some pieces were handed on.
/// `streamBytes`, when given, receives where the stream ended (end-of-stream
/// block included) so the caller can look at what follows.
DecodeStatus decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes, const Sink& sink,
                    std::size_t* streamBytes = nullptr);

/// Streams read from a file a part at a time. Blocks are framed by their
/// headers alone, so a reader can walk a file's blocks, reading only what
/// each header needs, and then hand whole blocks to a BlockDecoder.
///
/// How many bytes from a block's start its header takes, judged from its
/// first bytes (`start`: kBlockStartBytes of them, or all the input has).
inline constexpr std::size_t kBlockStartBytes = 32;
std::size_t blockHeaderBytes(std::span<const std::uint8_t> start);

/// The block at the start of `head`, which holds at least its header (see
/// blockHeaderBytes) or all the input has; `left` counts the input's bytes
/// from the block's start. The status is the one measure() would stop at.
struct BlockFrame {
    DecodeStatus status = DecodeStatus::ok;
    bool end = false;                // the end-of-stream block
    std::size_t streamBytes = 0;     // the whole block, header included
    std::uint64_t decodedBytes = 0;  // the size its header declares
};
BlockFrame frameBlock(std::span<const std::uint8_t> head, std::size_t left);

/// Decodes one stream handed over as runs of whole blocks, to a sink in
/// pieces as decode() does, holding only the history matches reach. The
/// caller frames the blocks first (frameBlock), so the declared sizes are
/// checked before anything reaches the sink.
class BlockDecoder {
 public:
    /// The pieces come from `memory`, or from the heap when it is empty.
    BlockDecoder(Sink sink, std::size_t maxOutputBytes, PieceMemory memory = {});
    /// Makes the sink's last call, with an empty piece, once anything was
    /// handed on: it returns once the sink no longer uses the last piece.
    ~BlockDecoder();
    BlockDecoder(const BlockDecoder&) = delete;
    BlockDecoder& operator=(const BlockDecoder&) = delete;

    /// Decodes `blocks`, whole blocks that follow the ones given before, up
    /// to the end-of-stream block (where the last piece is handed on); bytes
    /// after that are not looked at.
    DecodeStatus add(std::span<const std::uint8_t> blocks);
    /// Whether the end-of-stream block has been decoded.
    bool ended() const;

 private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvane::platform::lzfse
