#pragma once
// Canonical JSON: the one byte form every stored or hashed record uses.
//
//  - compact, no insignificant white space;
//  - object members in ascending byte order of their names, at every level;
//  - "/" written as "\/", other characters outside ASCII as raw UTF-8,
//    control characters as \b \f \n \r \t or \u00xx;
//  - numbers in the shortest decimal form that reads back to the same value
//    of the field's own width (f32 fields as 32-bit floats), integral values
//    without a fraction ("1", not "1.0");
//  - NaN and infinities cannot be written: the whole write fails.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane::platform {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    // std::string orders by unsigned byte value, which is the canonical order.
    using Object = std::map<std::string, JsonValue>;

    JsonValue() = default;  // null
    JsonValue(bool b) : value_(b) {}
    JsonValue(const char* s) : value_(std::string(s)) {}
    JsonValue(std::string s) : value_(std::move(s)) {}
    JsonValue(Array a) : value_(std::move(a)) {}
    JsonValue(Object o) : value_(std::move(o)) {}

    static JsonValue i64(std::int64_t v) { return JsonValue(Storage(v)); }
    static JsonValue u64(std::uint64_t v) { return JsonValue(Storage(v)); }
    static JsonValue f64(double v) { return JsonValue(Storage(v)); }
    static JsonValue f32(float v) { return JsonValue(Storage(v)); }

    bool operator==(const JsonValue&) const = default;

private:
    friend class CanonicalJsonWriter;
    using Storage = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, float, std::string,
                                 Array, Object>;
    explicit JsonValue(Storage s) : value_(std::move(s)) {}
    Storage value_;
};

class CanonicalJsonWriter {
public:
    /// The canonical bytes of `value`, or nothing when it holds a non-finite number.
    static std::optional<std::string> write(const JsonValue& value);

    /// Appends a JSON string literal in canonical escaping.
    static void appendString(std::string& out, std::string_view text);
    /// Shortest round-trip decimal of a double / float; nothing if non-finite.
    static std::optional<std::string> formatDouble(double v);
    static std::optional<std::string> formatFloat(float v);

private:
    static bool writeValue(std::string& out, const JsonValue& value);
};

/// Shorthand for CanonicalJsonWriter::write.
inline std::optional<std::string> writeCanonicalJson(const JsonValue& value) {
    return CanonicalJsonWriter::write(value);
}

}  // namespace orvane::platform
