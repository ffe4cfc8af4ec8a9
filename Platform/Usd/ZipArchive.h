#pragma once
// The zip container of a USDZ package: every entry is stored uncompressed,
// so an entry is a view into the archive's bytes. The first entry is the
// package's root layer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::platform::usd {

struct ZipEntry {
    std::string name;
    std::span<const std::uint8_t> data;
};

/// The entries of a stored-only zip archive in central-directory order, or
/// nothing (with `error` set) when the archive is malformed, an entry is
/// compressed or encrypted, or an entry's bytes lie outside the archive.
std::optional<std::vector<ZipEntry>> readStoredZip(std::span<const std::uint8_t> archive, std::string* error);

}  // namespace orvane::platform::usd
