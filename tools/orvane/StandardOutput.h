#pragma once
// Whether what a verb printed reached its reader: a full disk or a closed
// pipe behind standard output turns a success into exit 1.

namespace orvane::tool {

/// Flushes standard output; false when a write to it failed, said on stderr
/// with the reason (`knownError` when the failure left errno unset). A
/// reader that went away (a closed pipe, `| head`) asked for no more and
/// is not told.
bool finishStandardOutput(int knownError = 0);

/// Whether a write to standard output has failed (a long verb stops early).
bool outputFailed();

}  // namespace orvane::tool
