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
    const Row rows[] = {
        {"integral double", JsonValue::f64(400), "400"},
        {"negative integral", JsonValue::f64(-2), "-2"},
        {"fraction", JsonValue::f64(0.1), "0.1"},
        {"float 0.1 keeps float width", JsonValue::f32(0.1f), "0.1"},
        {"float 0.3 not its double widening", JsonValue::f32(0.3f), "0.3"},
        {"widened float as double", JsonValue::f64(static_cast<double>(0.3f)), "0.30000001192092896"},
        {"third", JsonValue::f64(1.0 / 3.0), "0.3333333333333333"},
        {"large", JsonValue::f64(1e21), "1e+21"},
        {"int64", JsonValue::i64(-9223372036854775807LL - 1), "-9223372036854775808"},
        {"uint64", JsonValue::u64(0xc42b93d342e819f1ULL), "14135554391002323441"},
    };
    for (const auto& row : rows) EXPECT_EQ(writeCanonicalJson(row.value), row.expected) << row.name;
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
        JsonValue::Object o{{"ok", JsonValue::f64(1)}, {"deep", JsonValue::Array{JsonValue::f64(bad)}}};
        EXPECT_FALSE(writeCanonicalJson(o).has_value());
    }
    EXPECT_FALSE(writeCanonicalJson(JsonValue::f32(std::numeric_limits<float>::quiet_NaN())).has_value());
}

TEST(StrictJson, RequiredMembersAndTypes) {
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
