/*
 * Reads a zip from its end: it searches backwards for the end record, walks the central directory
 * that record points at, and follows each entry to its local header to find where the data starts.
 * Entry names are copied, but the data stays a view, so the archive's bytes must outlive the
 * entries. One bad entry rejects the whole archive.
 */
#include "Platform/Usd/ZipArchive.h"

#include <algorithm>

namespace orvane::platform::usd {

namespace {

constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;

// Neither reader checks bounds, so callers must first know that two or four bytes exist at `at`.
// The bytes 50 4b give 0x4b50.
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// Returns false only to fit in an expression: callers write `return fail(...), std::nullopt`, and
// the comma operator drops the false.
bool fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

}  // namespace

std::optional<std::vector<ZipEntry>> readStoredZip(std::span<const std::uint8_t> archive, std::string* error) {
    if (archive.size() < kEndOfDirectorySize) return fail(error, "not a zip archive: too short"), std::nullopt;
    // The end record sits in the last 22 + 65535 (comment) bytes.
    std::size_t end = archive.size() - kEndOfDirectorySize;
    // A 70000-byte archive is searched from offset 69978 down to 4443; one of 65557 bytes or fewer
    // is searched down to 0.
    const std::size_t lowest = archive.size() > kEndOfDirectorySize + 0xFFFF ? archive.size() - kEndOfDirectorySize - 0xFFFF : 0;
    // The signature nearest the end of the file wins. Testing for `lowest` before the decrement
    // keeps `end` from wrapping below zero.
    for (;; --end) {
        if (le32(archive, end) == kEndOfDirectorySignature) break;
        if (end == lowest) return fail(error, "not a zip archive: no end of central directory"), std::nullopt;
    }
    const std::size_t count = le16(archive, end + 10);
    const std::size_t directorySize = le32(archive, end + 12);
    const std::size_t directoryOffset = le32(archive, end + 16);
    // The offset is tested first, so `end - directoryOffset` cannot wrap.
    if (directoryOffset > end || directorySize > end - directoryOffset) {
        return fail(error, "zip central directory lies outside the archive"), std::nullopt;
    }

    std::vector<ZipEntry> entries;
    std::size_t at = directoryOffset;
    for (std::size_t i = 0; i < count; ++i) {
        if (at + kDirectoryEntrySize > end || le32(archive, at) != kDirectoryEntrySignature) {
            return fail(error, "zip central directory entry is malformed"), std::nullopt;
        }
        const std::uint32_t flags = le16(archive, at + 8);
        const std::uint32_t method = le16(archive, at + 10);
        const std::size_t compressedSize = le32(archive, at + 20);
        const std::size_t size = le32(archive, at + 24);
        const std::size_t nameLength = le16(archive, at + 28);
        const std::size_t extraLength = le16(archive, at + 30);
        const std::size_t commentLength = le16(archive, at + 32);
        const std::size_t localOffset = le32(archive, at + 42);
        const std::size_t next = at + kDirectoryEntrySize + nameLength + extraLength + commentLength;
        if (next > end) return fail(error, "zip central directory entry is malformed"), std::nullopt;
        // Method 0 means stored; only then can the entry be a plain view, and its two sizes must
        // agree.
        if (method != 0 || compressedSize != size) return fail(error, "zip entry is compressed"), std::nullopt;
        if ((flags & 1) != 0) return fail(error, "zip entry is encrypted"), std::nullopt;

        // The directory entry fitted before the end record, so the archive has at least 68 bytes
        // and this subtraction cannot wrap.
        if (localOffset > archive.size() - kLocalHeaderSize || le32(archive, localOffset) != kLocalHeaderSignature) {
            return fail(error, "zip local header is malformed"), std::nullopt;
        }
        // The local header has its own name and extra lengths, which may differ from the
        // directory's (padding to align the data, for example), so the data offset must be
        // computed from these.
        const std::size_t localName = le16(archive, localOffset + 26);
        const std::size_t localExtra = le16(archive, localOffset + 28);
        const std::size_t dataOffset = localOffset + kLocalHeaderSize + localName + localExtra;
        if (dataOffset > archive.size() || size > archive.size() - dataOffset) {
            return fail(error, "zip entry data lies outside the archive"), std::nullopt;
        }
        ZipEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(archive.data() + at + kDirectoryEntrySize), nameLength);
        entry.data = archive.subspan(dataOffset, size);
        entries.push_back(std::move(entry));
        at = next;
    }
    return entries;
}

}  // namespace orvane::platform::usd
