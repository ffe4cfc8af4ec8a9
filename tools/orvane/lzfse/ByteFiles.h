#pragma once
// Writing a verb's binary output: a file, or standard output for "-".

#include <cstdint>
#include <span>
#include <string>

namespace orvane::tool {

/// Writes all of `bytes`; false (with errno set) on failure.
bool writeOutput(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace orvane::tool
