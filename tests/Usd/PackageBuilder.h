/*
 * Writes a minimal zip archive byte by byte and reads whole files into vectors. The archive is
 * built in two buffers in one pass: local headers with their data go to the output, while matching
 * directory records collect aside and are appended at the end. Text goes through the same path as
 * a package with a single layer. The functions are inline so several test sources can include
 * them.
 */
#pragma once
// Test helpers: build stored-zip packages in memory and read files.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::usd::testing {

// Low byte first, as zip requires: 0x1234 is written as 34 12, whatever the host's byte order.
inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" mark of a local header.
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

/// A stored zip of the entries in order (CRCs left zero: the reader does not
/// check them, as the package format does not require it).
inline std::vector<std::uint8_t> storedZip(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
    std::vector<std::uint8_t> out, directory;
    for (const auto& [name, data] : entries) {
        // Taken before the header is written, since the directory must point at the header and not
        // at the data.
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        for (std::uint32_t v : {20u, 0u, 0u, 0u, 0u}) put16(out, v);
        put32(out, 0);
        put32(out, static_cast<std::uint32_t>(data.size()));
        put32(out, static_cast<std::uint32_t>(data.size()));
        put16(out, static_cast<std::uint32_t>(name.size()));
        // No extra field means no padding: the data of "model.usda" starts at byte 40, not on a
        // 64-byte boundary.
        put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        put32(directory, 0x02014b50);
        for (std::uint32_t v : {20u, 20u, 0u, 0u, 0u, 0u}) put16(directory, v);
        put32(directory, 0);
        put32(directory, static_cast<std::uint32_t>(data.size()));
        put32(directory, static_cast<std::uint32_t>(data.size()));
        put16(directory, static_cast<std::uint32_t>(name.size()));
        for (std::uint32_t v : {0u, 0u, 0u, 0u}) put16(directory, v);
        put32(directory, 0);
        put32(directory, offset);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    // The end record needs the directory's start, so it is noted before the directory is appended.
    const auto start = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

inline std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

/// A package holding one text layer.
inline std::vector<std::uint8_t> textPackage(const std::string& usda) {
    return storedZip({{"model.usda", bytesOf(usda)}});
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    // If the file cannot be opened, the iterators meet at once and the result is empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace orvane::platform::usd::testing
