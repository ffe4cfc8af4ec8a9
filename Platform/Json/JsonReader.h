#pragma once
// The one reader of JSON text that comes from outside the program: files,
// standard input, share codes, the network, the stores. It never throws. A
// syntax error, a number beyond a double's range, a document nested deeper
// than the limit or larger than the caller allows is a failure that says
// where and why, and nothing is built past the point of refusal, so hostile
// input costs neither time nor memory. Record readers (StrictJson.h), the
// settings file and the tool's inputs all read through it; a new reader of
// outside JSON should too.

#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::json {

/// Deepest nesting of arrays and objects read. Every document of ours nests
/// a few levels; the limit stops a run of "[" before it claims memory.
inline constexpr std::size_t kMaxNestingDepth = 64;

/// What a caller accepts before the text is parsed at all.
struct ReadLimits {
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
    std::size_t maxDepth = kMaxNestingDepth;
};

/// Why a text did not read. The place counts lines and columns from 1 as a
/// person does (a tab or a multi-byte letter is one column); a text refused
/// for its size has no place (line 0).
struct ReadFailure {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string reason;  // "syntax error while parsing value - ...", "number overflow parsing '1e400'"

    /// "line 3, column 7: REASON", or the reason alone when there is no place.
    std::string message() const;
};

/// A parse error of the library's (its what()) as readDocument words it:
/// without the "[json.exception.…] " tag and the library's own place, which
/// counts bytes, and safe to print. For readers that drive the library's
/// parser themselves to keep more than the document (Trailwick3D/Plan).
std::string reasonOfLibraryError(std::string_view what);

/// Parses `text` as one JSON document within `limits`. Nothing on any
/// failure, with the place and the reason in `failure` when given.
std::optional<nlohmann::json> readDocument(std::string_view text, ReadFailure* failure = nullptr,
                                           const ReadLimits& limits = {});

}  // namespace orvane::platform::json
