#pragma once
// LZVN: the byte-oriented LZ77 code of `bvxn` blocks, used for small inputs
// where FSE tables would cost more than they save.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::platform::lzfse::lzvn {

/// Decodes one LZVN payload into [dst, dstEnd); matches may reach back to
/// outBegin. True only when the payload's end marker is reached with the
/// output exactly full. Never reads or writes outside the given ranges.
bool decode(const std::uint8_t* src, std::size_t srcSize, const std::uint8_t* outBegin, std::uint8_t* dst,
            std::uint8_t* dstEnd);

/// Encodes `input` as one LZVN payload (end marker included).
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input);

}  // namespace orvane::platform::lzfse::lzvn
