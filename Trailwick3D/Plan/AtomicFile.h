#pragma once
// Writes a file whole or not at all: a temporary file in the same folder,
// flushed to disk, then renamed over the target. A target that exists and is
// not a regular file is refused. One small function, so that it can give way
// to a shared facility later.

#include <filesystem>
#include <string>
#include <string_view>

namespace trailwick::plan {

/// True when `bytes` now are the file at `path`; otherwise `error` says why
/// and whatever was at `path` is as it was.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace trailwick::plan
