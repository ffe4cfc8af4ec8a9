#pragma once
// Unicode text operations on UTF-8 strings, independent of the user's locale.
// Case mapping is the full default mapping of the Unicode standard (so "ß"
// upper-cases to "SS" and "İ" lower-cases to "i̇"), never a per-byte ASCII
// shortcut. Ill-formed UTF-8 is passed through unchanged where text is copied.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

/// Full Unicode default lower-case mapping.
std::string lowercased(std::string_view utf8);

/// Full Unicode default upper-case mapping.
std::string uppercased(std::string_view utf8);

/// True for white space and line breaks: the space separators (general
/// category Zs), U+2028, U+2029, and U+0009…U+000D, U+0085.
bool isWhitespaceOrNewline(char32_t codePoint);

/// `utf8` without leading and trailing white space and line breaks.
std::string_view trimmedWhitespaceAndNewlines(std::string_view utf8);

/// True for a code point of a Unicode letter category (Lu, Ll, Lt, Lm, Lo),
/// of any script.
bool isLetter(char32_t codePoint);

/// The user-perceived characters (extended grapheme clusters) of `utf8`.
std::vector<std::string> characters(std::string_view utf8);

/// Only the characters (grapheme clusters) whose first code point is a
/// letter; digits, spaces, punctuation and symbols are dropped.
std::string lettersOnly(std::string_view utf8);

/// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or
/// code points above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

}  // namespace orvane::platform
