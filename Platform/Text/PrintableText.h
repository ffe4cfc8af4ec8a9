#pragma once
// Text that came from outside (a title, a name, a note, a file name, a
// live-ops string, a peer's message) as it may be shown on a terminal, in a
// log line or in the window: nothing in it can move the cursor, change the
// terminal's title, clear the screen or start a new line of its own.
//
//   C0 controls and DEL     "\x1B", "\x7F"; tab, line feed, carriage return as "\t", "\n", "\r"
//   C1 controls (U+0080…9F) "\u009B"
//   bytes that are not UTF-8 "\xFF", one escape per byte
//   a backslash              "\\", so an escape in the text is told apart from one made here
//
// Every other character, of any script, is kept as it is.

#include <string>
#include <string_view>

namespace orvane::platform {

/// `text` with its control characters and ill-formed UTF-8 written as escapes.
std::string printableText(std::string_view text);

/// A JSON document's text with the DEL and C1 controls in its strings
/// written as \u escapes: the same document (JSON escapes the C0 controls
/// itself), with nothing left a terminal acts on. `json` must be
/// well-formed UTF-8, as every JSON writer of ours makes it.
std::string printableJson(std::string_view json);

/// True when `text` is well-formed UTF-8 holding no control character (no
/// C0, DEL or C1): what printableText always gives.
bool isSafeToShow(std::string_view text);

}  // namespace orvane::platform
