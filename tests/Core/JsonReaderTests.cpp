/*
 * Checks json::readDocument against nlohmann's own parse on good text, then against expected
 * messages on bad text. Failures come back as an empty result, with the place and reason in an
 * optional ReadFailure. The nesting cases sit on both sides of kMaxNestingDepth, so a change to
 * that limit shifts the columns and text expected here.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Json/JsonReader.h"
#include "Platform/Text/PrintableText.h"

namespace json = orvane::platform::json;

namespace {
// Depth 2 around "0" gives "[[0]]": the brackets balance, so only the depth can make such a text
// fail.
std::string nested(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}
}  // namespace

// The last row nests exactly kMaxNestingDepth levels, so the limit itself is still allowed.
TEST(JsonReader, ReadsWhatTheLibraryReads) {
    const std::string rows[] = {
        R"({"title":"Van","nodes":[{"x":1.5,"y":-2,"big":18446744073709551615}],"flags":{}})",
        R"([true,false,null,"a\u00e9\"[{",-0.0,1e308,123456789012345678901234567890])",
        "  \"text\"\n",
        R"({"k":1,"k":2})",  // a repeated name keeps the last value
        nested(json::kMaxNestingDepth, "0"),
    };
    for (const auto& text : rows) {
        const auto read = json::readDocument(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, nlohmann::json::parse(text)) << text;
    }
    EXPECT_EQ((*json::readDocument(R"({"k":1,"k":2})"))["k"], 2);
    // nlohmann compares numbers of different types by value, so the equality above does not pin
    // the type.
    EXPECT_TRUE(json::readDocument("123456789012345678901234567890")->is_number_float())
        << "an integer past 64 bits reads as a double";
}

TEST(JsonReader, EveryFailureIsAPlaceAndAReasonNeverAThrow) {
    struct Row {
        const char* name;
        std::string text;
        json::ReadLimits limits;
        // Compared as a prefix, which leaves the library free to word the rest.
        std::string message;
    };
    // Columns start at 1 and count characters, not bytes: after two two-byte letters the 2 of
    // 2e999 is at column 8, though it is the tenth byte. Depth errors point at the bracket that
    // goes too deep, as the third brace at column 11.
    const Row rows[] = {
        {"a syntax error", "{\n  \"nodes\": [1, 2,]\n}", {}, "line 2, column 18: syntax error while parsing value"},
        {"a number above a double's range", R"({"x":1e400})", {}, "line 1, column 6: number overflow parsing '1e400'"},
        {"a number below it", "[\n -1e400]", {}, "line 2, column 2: number overflow parsing '-1e400'"},
        {"an overflow after letters of two bytes",
         "[\"\xC3\xA9\xC3\xA9\", 2e999]",
         {},
         "line 1, column 8: number overflow parsing '2e999'"},
        {"nesting one level too deep",
         nested(json::kMaxNestingDepth + 1, "0"),
         {},
         "line 1, column 65: nested deeper than 64 levels"},
        {"objects count as levels too",
         std::string(R"({"a":{"a":{"a":)") + "1}}}",
         {.maxDepth = 2},
         "line 1, column 11: nested deeper than 2 levels"},
        {"brackets inside strings do not count",
         R"(["[[[[", {"\"{{": [[]]}])",
         {.maxDepth = 3},
         "line 1, column 20: nested deeper than 3 levels"},
        {"a text larger than the caller takes", R"({"title":"Van"})", {.maxBytes = 8}, "more than 8 bytes"},
        {"nothing at all", "", {}, "line 1, column 1: syntax error while parsing value - unexpected end of input"},
        {"two documents", "{} {}", {}, "line 1, column 4: syntax error while parsing value - unexpected '{'"},
        {"invalid UTF-8 in a string",
         "[\"\xFF\"]",
         {},
         "line 1, column 3: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
    };
    for (const Row& row : rows) {
        json::ReadFailure failure;
        std::optional<nlohmann::json> read;
        EXPECT_NO_THROW(read = json::readDocument(row.text, &failure, row.limits)) << row.name;
        EXPECT_FALSE(read) << row.name;
        EXPECT_EQ(failure.message().substr(0, row.message.size()), row.message) << row.name;
        EXPECT_TRUE(orvane::platform::isSafeToShow(failure.message())) << row.name << ": " << failure.message();
        // The failure pointer may be null; the result must be the same.
        EXPECT_FALSE(json::readDocument(row.text, nullptr, row.limits)) << row.name << ", asked without a reason";
    }
}

// With default limits the refusal must name the depth, so the size limit has to let these
// 31,457,280 bytes through.
TEST(JsonReader, ThirtyMegabytesOfBracketsAreRefusedAtTheLimit) {
    // The library alone builds 30 million arrays (over 2 GB) before it finds
    // the text has no end; the reader stops at the 65th.
    const std::string brackets(30u << 20, '[');
    json::ReadFailure failure;
    EXPECT_FALSE(json::readDocument(brackets, &failure));
    EXPECT_EQ(failure.message(), "line 1, column 65: nested deeper than 64 levels");
}
