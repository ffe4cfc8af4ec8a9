#pragma once
// JSON in and out of a verb: documents read from a file or standard input,
// and results printed as one document on standard output.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "tools/orvane/VerbFiles.h"

namespace orvane::tool {

/// Parses one JSON document (platform::json::readDocument); nothing when it
/// does not read, with the place and the reason in `why` ("line 3, column 7: ...").
std::optional<nlohmann::json> parseJson(std::string_view text, std::string* why);

/// Reads PATH and parses it as JSON; on failure says why on stderr, naming
/// the file ("orvane: PATH is not valid JSON: line 3, column 7: ...").
std::optional<nlohmann::json> readJsonOrSay(const std::string& path, std::size_t maxBytes = kAnySize);

/// Prints one JSON document and a newline on standard output. A text that is
/// not valid UTF-8 is refused with a message on stderr (false).
bool printJson(const nlohmann::json& document);

}  // namespace orvane::tool
