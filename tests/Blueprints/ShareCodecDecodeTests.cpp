/*
 * Checks codec::decode from both sides: share texts that must yield a blueprint and texts that
 * must yield nothing. The fixture encodes the example van and cuts the code into hash and body,
 * and the tests reassemble those pieces into rows of valid or damaged text. A code is refused when
 * its hash does not match the JSON its body holds, so the damaged rows cover the hash, the body
 * and the layout between them. The limit tests build codes with a matching hash through
 * handMadeCode, which leaves size as the reason for a refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Deflate/Deflate.h"
#include "tests/Blueprints/BlueprintFixtures.h"
#include "tests/Blueprints/ShareCodecTestSupport.h"

namespace codec = orvane::OrvaneUGCShareCodec;
using orvane::Orvane3DBlueprint;
using orvane::testing::exampleVan;
using orvane::testing::handMadeCode;
using orvane::testing::kExampleVanJSON;

namespace {

// The example's code as another conforming encoder wrote it.
const std::string kPublishedExampleCode =
    "OV3D-37B46319-NY3LCsIwEEX_5a4jVHFjdkI3gutupItpM31gmpQkRWvpvzsG3FwO8zh3Q2epj9AbWusXI9SRjbwrPEdnoBG8n-60-"
    "iVBwXnDcvLY_tuGjYxjS5ahjwrvnCt0IUmvknvoi_AH-nDaa4WZAk2cOOTOhpLgeh2gz0UhpXPgyOlWirq1TCHLB56oko_Ru6xPY_rVoSKH_Qs";

// The offsets follow the fixed layout of a code: "OV3D-" fills positions 0 to 4, the eight hash
// digits 5 to 12, a dash sits at 13 and the body starts at 14. The members initialise in
// declaration order, so code must stay above hash and body.
class ShareCodecDecode : public ::testing::Test {
protected:
    const std::string code = codec::encode(exampleVan()).shareCode;
    const std::string link = codec::encode(exampleVan()).deepLinkURL;
    const std::string hash = code.substr(5, 8);
    const std::string body = code.substr(14);
};

// Shifts only A to Z, so the decimal digits of a hash pass through unchanged and no locale takes
// part.
std::string lowerAscii(std::string text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

}  // namespace

TEST_F(ShareCodecDecode, AcceptedForms) {
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"bare code", code},
        {"published example code", kPublishedExampleCode},
        {"deep link", link},
        {"deep link with more query items", link + "&source=chat&x=1"},
        {"spaces around, trailing line break", "  " + code + " \n"},
        {"Unicode blanks around a link", "\u3000\t" + link + "\r\n\u2029"},
        {"code= inside a longer message", "open https://x.example/?a=b&code=" + code + "&utm=1 now"},
        {"hash in lower case", "OV3D-" + lowerAscii(hash) + "-" + body},
        {"uncompressed hand-made payload", handMadeCode(kExampleVanJSON, kExampleVanJSON)},
        {"padded standard Base64 body",
         "OV3D-" + hash + "-" + orvane::platform::base64Encode(*orvane::platform::base64Decode(
                                    [&] {
                                        std::string s;
                                        // Turns the URL-safe alphabet back into the standard one
                                        // and pads to a multiple of four, so that a body of 4n+2
                                        // characters gains two '='. The bytes decoded from this
                                        // are then encoded again in the standard, padded form.
                                        for (char c : body) s.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
                                        while (s.size() % 4) s.push_back('=');
                                        return s;
                                    }()))},
    };
    // An empty result never equals a blueprint, so a refused row fails here under its own name and
    // the remaining rows still run.
    for (const auto& row : rows) EXPECT_EQ(codec::decode(row.text), exampleVan()) << row.name;
}

TEST_F(ShareCodecDecode, RejectedForms) {
    struct Row {
        std::string name;
        std::string text;
    };
    // A vector with owned names, because the loops below append rows whose names are built at run
    // time.
    std::vector<Row> rows = {
        {"empty", ""},
        {"prefix only", "OV3D-"},
        {"lower-case prefix", "ov3d-" + code.substr(5)},
        {"no second dash", "OV3D-" + hash + body},
        {"hash of 7 digits", "OV3D-" + hash.substr(0, 7) + "-" + body},
        {"hash of 9 digits", "OV3D-" + hash + "0-" + body},
        {"space inside the body", "OV3D-" + hash + "-" + body.substr(0, 40) + " " + body.substr(40)},
        {"character outside the alphabet", "OV3D-" + hash + "-" + body.substr(0, 40) + "!" + body.substr(41)},
        {"body of an impossible length", "OV3D-" + hash + "-" + body + "A"},
        {"empty body", "OV3D-" + hash + "-"},
        {"link without a code after code=", "orvane-3d://blueprint?code=&c=" + code},
        {"code cut by & inside it", "code=" + code.substr(0, 60) + "&" + code.substr(60)},
        {"plain JSON under a wrong hash", "OV3D-00000000-" + orvane::platform::base64UrlEncodeUnpadded(kExampleVanJSON)},
    };
    // Touches positions 5 to 12 one at a time. A '0' becomes '1' and any other digit becomes '0',
    // so the altered digit always differs from the real one.
    for (std::size_t i = 0; i < 8; ++i) {
        std::string altered = code;
        altered[5 + i] = altered[5 + i] == '0' ? '1' : '0';
        rows.push_back({"hash digit " + std::to_string(i) + " changed", altered});
    }
    // Cuts of 1, 2 and 3 characters end the body at different places within a Base64 group of
    // four; the larger cuts remove whole groups as well.
    for (std::size_t cut : {1u, 2u, 3u, 10u, 100u}) {
        rows.push_back({"body truncated by " + std::to_string(cut), code.substr(0, code.size() - cut)});
    }
    // JSON edited after hashing: the hash no longer matches.
    std::string edited = kExampleVanJSON;
    // The replacement has the same length, so the JSON keeps its size and shape and only the hash
    // can give the change away.
    edited.replace(edited.find("Van"), 3, "Bus");
    rows.push_back({"JSON altered under the old hash",
                    "OV3D-" + hash + "-" + orvane::platform::base64UrlEncodeUnpadded(edited)});
    // Verifies, but is not a blueprint.
    rows.push_back({"hashed JSON that is not a blueprint", handMadeCode("{\"kind\":\"roomLayout\"}", "{\"kind\":\"roomLayout\"}")});

    for (const auto& row : rows) EXPECT_EQ(codec::decode(row.text), std::nullopt) << row.name;
}

TEST(ShareCodecDecodeLimits, InflateLimitIs65536Bytes) {
    auto sized = [](std::size_t jsonBytes) {
        auto b = exampleVan();
        // The new title takes the place of a three-byte one, hence the + 3. If the example JSON
        // had 500 bytes, a target of 65536 would need 65536 - 500 + 3 = 65039 letters. Each 'a'
        // takes one byte in JSON.
        b.title = std::string(jsonBytes - kExampleVanJSON.size() + 3, 'a');
        return b;
    };
    // The last size that is accepted and the first that is not.
    for (std::size_t jsonBytes : {65536u, 65537u}) {
        const auto blueprint = sized(jsonBytes);
        const auto json = *blueprint.toJSON();
        // Guards the arithmetic in sized: if the example's title changed length, the two sizes
        // would no longer straddle the limit.
        ASSERT_EQ(json.size(), jsonBytes);
        const auto compressed = orvane::platform::deflateRaw(json, json.size() + 256);
        ASSERT_FALSE(compressed.empty());
        // The hash is taken over the full JSON, so it matches for both sizes and cannot be what
        // refuses the larger one.
        const auto decoded = codec::decode(handMadeCode(json, compressed));
        if (jsonBytes <= 65536) {
            EXPECT_EQ(decoded, blueprint) << jsonBytes;
        } else {
            EXPECT_EQ(decoded, std::nullopt) << jsonBytes;
        }
    }
}

TEST(ShareCodecDecodeLimits, ABodyLongerThanAnyEncoderWritesIsRefusedUnread) {
    // Payloads stored as plain JSON padded with spaces: each verifies against
    // its hash, but only the one within the inflate limit is a code anyone writes.
    auto padded = [](std::size_t jsonBytes) {
        return kExampleVanJSON + std::string(jsonBytes - kExampleVanJSON.size(), ' ');
    };
    const std::string largest = padded(codec::inflateLimitBytes);
    // The padding counts towards the hash and the size, but spaces after the JSON value do not
    // change the blueprint that is read.
    EXPECT_EQ(codec::decode(handMadeCode(largest, largest)), exampleVan());
    // 70,000 bytes make 93,334 unpadded Base64 characters: 23,333 groups of four, and two more for
    // the last byte.
    const std::string tooLarge = padded(70'000);
    const std::string code = handMadeCode(tooLarge, tooLarge);
    // The 14 characters before the body are taken off. Without this check, a raised maximum would
    // let the test pass for another reason than the body's length.
    ASSERT_GT(code.size() - 14, codec::maxBodyCharacters);
    EXPECT_EQ(codec::decode(code), std::nullopt);
}
