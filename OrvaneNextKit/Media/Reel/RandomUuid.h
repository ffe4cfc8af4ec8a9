#pragma once
// Random (version 4) UUIDs in their usual text form, for naming files.

#include <string>

namespace orvane {

/// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": upper-case hex, hyphenated.
std::string randomUuidString();

}  // namespace orvane
