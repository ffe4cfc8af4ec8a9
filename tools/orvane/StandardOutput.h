#pragma once
// Whether what a verb printed reached its reader: a full disk or a closed
// pipe behind standard output turns a success into exit 1. Every program of
// the tool says a failed write the same way: "cannot write standard output:
// REASON".

#include <string>

namespace orvane::tool {

/// Flushes standard output; false when a write to it failed, said on stderr
/// with the reason (`knownError` when the failure left errno unset). A
/// reader that went away (a closed pipe, `| head`) asked for no more and
/// is not told.
bool finishStandardOutput(int knownError = 0);

/// Whether a write to standard output has failed (a long verb stops early).
bool outputFailed();

/// The reason for a failed write to standard output, in the words of
/// finishStandardOutput ("it is closed" for a stream that was never open).
std::string standardOutputErrorReason(int error);

/// Puts /dev/null, opened the wrong way round, on each standard stream that
/// was closed when the program started: standard output stays an output
/// that fails ("it is closed"), instead of being whatever file is opened
/// next (the verb's input, which it would then refuse to overwrite).
void reserveStandardStreams();

}  // namespace orvane::tool
