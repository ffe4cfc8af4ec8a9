/*
 * Pins the exact text of the canonical JSON writer and the refusals of the strict JSON readers.
 * Number tests compare the text first and then, in the wider table, parse it again to prove that
 * no precision was lost. The remaining writer tests cover key order, escaping and numbers JSON
 * cannot express, where the whole write yields nothing. The reader test asks one small document
 * for members of right and wrong types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"

using orvane::platform::JsonValue;
using orvane::platform::writeCanonicalJson;
namespace json = orvane::platform::json;

TEST(CanonicalJson, NumbersInShortestFormOfTheirOwnWidth) {
    struct Row {
        const char* name;
        JsonValue value;
        const char* expected;
    };
    // Width decides how many digits are needed: 0.3f written as a float is 0.3, but widened to
    // double it needs 0.30000001192092896 to be told from its neighbours. The smallest int64 is
    // written as a subtraction because 9223372036854775808 does not fit a signed literal.
    const Row rows[] = {
        {"integral double", JsonValue::f64(400), "400"},
        {"negative integral", JsonValue::f64(-2), "-2"},
        {"fraction", JsonValue::f64(0.1), "0.1"},
        {"float 0.1 keeps float width", JsonValue::f32(0.1f), "0.1"},
        {"float 0.3 not its double widening", JsonValue::f32(0.3f), "0.3"},
        {"widened float as double", JsonValue::f64(static_cast<double>(0.3f)), "0.30000001192092896"},
        {"third", JsonValue::f64(1.0 / 3.0), "0.3333333333333333"},
        {"large", JsonValue::f64(1e21), "1000000000000000000000"},
        {"int64", JsonValue::i64(-9223372036854775807LL - 1), "-9223372036854775808"},
        {"uint64", JsonValue::u64(0xc42b93d342e819f1ULL), "14135554391002323441"},
    };
    for (const auto& row : rows) EXPECT_EQ(writeCanonicalJson(row.value), row.expected) << row.name;
}

// Plain positional decimal with the shortest digits of the field's width,
// whatever the magnitude; each text reads back to the very same value.
TEST(CanonicalJson, NumbersNeverUseAnExponentAndReadBackExactly) {
    enum Width { f64, f32 };
    struct Row {
        const char* name;
        Width width;
        // Holds the float cases too. Every float converts to double without loss, so casting back
        // later gives the same float.
        double value;
        const char* expected;
    };
    // Shortest digits are not the exact binary value: the double nearest 1e23 is really
    // 99999999999999991611392, but a 1 followed by zeros already identifies it. Likewise the
    // smallest float, about 1.4e-45, needs only the digit 1 in the 45th decimal place.
    const Row rows[] = {
        {"hundred thousand", f64, 100000, "100000"},
        {"small fraction", f64, 0.0005, "0.0005"},
        {"1e-7", f64, 1e-7, "0.0000001"},
        {"1e23 keeps its shortest digits", f64, 1e23, "100000000000000000000000"},
        {"2^53 + 2", f64, 9007199254740994.0, "9007199254740994"},
        {"mixed", f64, -123456.789, "-123456.789"},
        {"negative tiny", f64, -2.5e-5, "-0.000025"},
        {"zero", f64, 0.0, "0"},
        {"negative zero", f64, -0.0, "-0"},
        {"float 1e-5", f32, 1e-5f, "0.00001"},
        {"float 3e10", f32, 3e10f, "30000000000"},
        {"float max", f32, std::numeric_limits<float>::max(), "340282350000000000000000000000000000000"},
        {"float smallest normal", f32, std::numeric_limits<float>::min(),
         "0.000000000000000000000000000000000000011754944"},
        {"float smallest subnormal", f32, std::numeric_limits<float>::denorm_min(),
         "0.000000000000000000000000000000000000000000001"},
    };
    for (const auto& row : rows) {
        const float asFloat = static_cast<float>(row.value);
        const auto text = writeCanonicalJson(row.width == f32 ? JsonValue::f32(asFloat) : JsonValue::f64(row.value));
        ASSERT_TRUE(text) << row.name;
        EXPECT_EQ(*text, row.expected) << row.name;
        const auto parsed = nlohmann::json::parse(*text);
        if (row.width == f32) {
            // Reading back at float width matters, since the short text of a float usually names a
            // different double.
            EXPECT_EQ(parsed.get<float>(), asFloat) << row.name;
        } else {
            // Equality treats 0 and −0 as the same, so the sign of negative zero is checked by the
            // text comparison alone.
            EXPECT_EQ(parsed.get<double>(), row.value) << row.name;
        }
    }

    // The extremes of a double: long, but still plain and exact.
    for (double d : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max()}) {
        const auto text = writeCanonicalJson(JsonValue::f64(d));
        ASSERT_TRUE(text);
        // The output can be very long: the smallest double takes 324 decimal places, ending in a
        // single 5.
        EXPECT_EQ(text->find_first_of("eE"), std::string::npos) << *text;
        EXPECT_EQ(nlohmann::json::parse(*text).get<double>(), d) << *text;
    }
}

TEST(CanonicalJson, SortedKeysEscapesAndRawUtf8) {
    JsonValue::Object inner{{"b", true}, {"a", JsonValue()}};
    JsonValue::Object o{{"z", "a/b\"c\\\n\x01"}, {"Z", "Sprinter 170\" Overland \u00B7 600Ah"},
                        {"m", JsonValue::Array{JsonValue::f64(1), inner}}, {"\xC3\xA9", false}};
    EXPECT_EQ(writeCanonicalJson(o),
              "{\"Z\":\"Sprinter 170\\\" Overland \u00B7 600Ah\",\"m\":[1,{\"a\":null,\"b\":true}],"
              "\"z\":\"a\\/b\\\"c\\\\\\n\\u0001\",\"\xC3\xA9\":false}");
    EXPECT_EQ(writeCanonicalJson(JsonValue::Object{}), "{}");
    EXPECT_EQ(writeCanonicalJson(JsonValue::Array{}), "[]");
}

TEST(CanonicalJson, NonFiniteNumbersFailTheWholeWrite) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // The bad number sits inside an array beside a valid member, so the failure has to travel
        // up through both containers instead of leaving partial text or a null.
        JsonValue::Object o{{"ok", JsonValue::f64(1)}, {"deep", JsonValue::Array{JsonValue::f64(bad)}}};
        EXPECT_FALSE(writeCanonicalJson(o).has_value());
    }
    EXPECT_FALSE(writeCanonicalJson(JsonValue::f32(std::numeric_limits<float>::quiet_NaN())).has_value());
}

TEST(StrictJson, RequiredMembersAndTypes) {
    // The members are chosen so that a lenient reader would convert them: 1 is not a bool, 1.5 and
    // 1e300 are not int64 values, and −1 is not unsigned. An integer read as a double is the one
    // accepted change of kind.
    auto doc = json::parse(R"({"s":"x","b":true,"i":1,"f":0.1,"big":1e300,"frac":1.5,"neg":-1,"o":{},"a":[]})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(json::requireString(*doc, "s"), "x");
    EXPECT_FALSE(json::requireString(*doc, "b"));
    EXPECT_FALSE(json::requireString(*doc, "missing"));
    EXPECT_EQ(json::requireBool(*doc, "b"), true);
    EXPECT_FALSE(json::requireBool(*doc, "i"));
    EXPECT_EQ(json::requireInt64(*doc, "i"), 1);
    EXPECT_FALSE(json::requireInt64(*doc, "frac"));
    EXPECT_FALSE(json::requireInt64(*doc, "big"));
    EXPECT_FALSE(json::requireUInt64(*doc, "neg"));
    EXPECT_EQ(json::requireFloat(*doc, "f"), 0.1f);
    EXPECT_EQ(json::requireDouble(*doc, "i"), 1.0);
    EXPECT_NE(json::requireObject(*doc, "o"), nullptr);
    EXPECT_EQ(json::requireObject(*doc, "a"), nullptr);
    EXPECT_NE(json::requireArray(*doc, "a"), nullptr);
    EXPECT_FALSE(json::parse("{not json"));
}
