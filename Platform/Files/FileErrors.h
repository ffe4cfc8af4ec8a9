#pragma once
// The reasons a file could not be used, in the words every program's
// messages use ("cannot read F: it does not exist").

#include <string>

namespace orvane::platform {

/// The reason for `error` (an errno value): "it does not exist", "it is a
/// directory", "permission denied", ...; the system's text for the rest.
std::string fileErrorReason(int error);

}  // namespace orvane::platform
