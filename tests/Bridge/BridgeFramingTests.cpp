// What one received chunk turns into: exactly one share code of UTF-8 text
// reads as a blueprint; anything else is nothing.

#include <gtest/gtest.h>

#include "OrvaneNextKit/Sync/Bridge/OrvaneBonjourBridge.h"
#include "tests/Bridge/BridgeTestSupport.h"

using namespace orvane;
using orvane::testing::bridgeBlueprint;
using orvane::testing::framedCode;

namespace {

// Feeds hand-made chunks to decodeFramedPacket, one table row at a time. A row holds the text,
// which bytesOf turns into raw bytes, and the title of the blueprint expected from it. Surrounding
// white space or a deep link is accepted; a second code, a cut code or a stray byte makes the
// result empty.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

struct FramingRow {
    const char* name;
    std::string chunk;
    std::optional<std::string> title;  // the blueprint read, if any
};

class DecodeFramedPacket : public ::testing::TestWithParam<FramingRow> {};

TEST_P(DecodeFramedPacket, ReadsOnlyOneWholeCode) {
    const auto& row = GetParam();
    const auto decoded = OrvaneBonjourBridge::decodeFramedPacket(bytesOf(row.chunk));
    if (row.title) {
        ASSERT_TRUE(decoded);
        // The expected blueprint is rebuilt from the title, so all that its equality covers must
        // match.
        EXPECT_EQ(*decoded, bridgeBlueprint(*row.title));
    } else {
        EXPECT_FALSE(decoded);
    }
}

const std::string kCode = framedCode("Van");
// Cuts off the final line feed. It relies on kCode standing above it, since globals in one source
// file are initialised from top to bottom.
const std::string kBareCode = kCode.substr(0, kCode.size() - 1);

// The NulInside row passes the length 2 because a plain literal would end at the NUL, leaving a
// bare code that decodes. The byte 0xff never occurs in UTF-8.
INSTANTIATE_TEST_SUITE_P(Chunks, DecodeFramedPacket,
                         ::testing::Values(FramingRow{"CodeAndLineFeed", kCode, "Van"},
                                           FramingRow{"CodeWithoutLineFeed", kBareCode, "Van"},
                                           FramingRow{"CarriageReturnAndSpaces", "  " + kBareCode + "\r\n", "Van"},
                                           FramingRow{"DeepLink", "orvane-3d://blueprint?code=" + kCode, "Van"},
                                           FramingRow{"TwoCodesInOneChunk", kCode + framedCode("Bus"), std::nullopt},
                                           FramingRow{"HalfACode", kCode.substr(0, kCode.size() / 2), std::nullopt},
                                           FramingRow{"Garbage", "hello there\n", std::nullopt},
                                           FramingRow{"NotUtf8", kBareCode + "\xff\n", std::nullopt},
                                           FramingRow{"NulInside", kBareCode + std::string("\0\n", 2), std::nullopt},
                                           FramingRow{"Empty", "", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
