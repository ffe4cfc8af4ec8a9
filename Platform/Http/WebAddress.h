#pragma once
// Whether a text is a web address the desktop can open: an absolute http or
// https URL with a host, as libcurl's URL parser reads it. Relative paths,
// bare host names and texts with spaces or control characters are not.

#include <string_view>

namespace orvane::platform {

bool isOpenableWebAddress(std::string_view text);

}  // namespace orvane::platform
