#pragma once
// Helpers for the LZFSE tests: the vectors on disk, generated inputs, and
// rewriting the block headers of a stream to build v1 or hostile streams.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Platform/Lzfse/LzfseBlockHeader.h"

namespace lzfse_test {

using Bytes = std::vector<std::uint8_t>;

Bytes readVector(const std::string& name);

/// The magics of the blocks of a stream, in order ("bvx2", "bvx-", ..., "bvx$").
std::vector<std::string> blockKinds(const Bytes& stream);

enum class Content { random, text, lowEntropy, runs, farRepeat };
Bytes makeInput(Content content, std::size_t size, std::uint32_t seed);

/// Rewrites every compressed block of `stream` with `mutate` applied to its
/// header, in v1 form (`asV1`) or v2 form.
Bytes rewriteHeaders(const Bytes& stream, bool asV1,
                     const std::function<void(orvane::platform::lzfse::CompressedBlockHeader&)>& mutate = {});

}  // namespace lzfse_test
