/*
 * Turns a JSON value tree into one fixed byte form, so equal trees give equal text. A recursive
 * walk appends each value to a single output string, and strings and member names share one
 * escaping routine. Numbers go through a common formatter that rearranges the shortest round-trip
 * digits. A number that cannot be written stops the walk at every level, and the partial text is
 * dropped.
 */
#include "Platform/Json/CanonicalJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace orvane::platform {

namespace {

// Numbers are written in plain positional decimal, never with an exponent,
// using the shortest digits that read back to the same value of the
// argument's own type (float or double), and no fraction on integral values:
// 1e5 is "100000", 5e-4 is "0.0005", 1e23 is "100000000000000000000000".
// The digits come from std::to_chars' shortest scientific form; only the
// decimal point moves.
template <class F>
std::optional<std::string> formatShortest(F v) {
    // JSON has no spelling for NaN or infinity; this is the failure that travels up through
    // writeValue.
    if (!std::isfinite(v)) return std::nullopt;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

    const std::size_t e = text.find('e');
    // The sign is set aside so that only digits are collected below. Negative zero keeps its sign
    // and comes out as "-0".
    const bool negative = text.front() == '-';
    std::string digits;
    // Collects the mantissa without its point: 12.5 arrives as "1.25e+01" and leaves "125" here,
    // with exponent 1.
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view exponentText = text.substr(e + 1);
    // std::from_chars accepts a minus sign but not a plus, so a leading '+' has to be stepped
    // over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    std::string out;
    // Room for the digits, the padding zeros, a sign and "0.".
    out.reserve(digits.size() + static_cast<std::size_t>(std::abs(exponent)) + 3);
    if (negative) out.push_back('-');
    const int integralDigits = exponent + 1;  // digits before the decimal point
    // Values below 1: 5e-4 has exponent -4, so integralDigits is -3 and "0." is followed by three
    // zeros and the 5.
    if (integralDigits <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-integralDigits), '0');
        out += digits;
    } else if (static_cast<std::size_t>(integralDigits) >= digits.size()) {
        out += digits;
        // Integral values are padded up to the point: 1e5 has the one digit "1" and needs six, so
        // five zeros follow.
        out.append(static_cast<std::size_t>(integralDigits) - digits.size(), '0');
    } else {
        // The point falls inside the digits: "125" with two integral digits becomes "12.5".
        out.append(digits, 0, static_cast<std::size_t>(integralDigits));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(integralDigits));
    }
    return out;
}

template <class I>
void appendInteger(std::string& out, I v) {
    // The longest 64-bit integers take 20 characters, so 24 is enough and the conversion cannot
    // run out of room.
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

}  // namespace

void CanonicalJsonWriter::appendString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up; those would then
        // pass the c < 0x20 test and be escaped instead of copied as raw UTF-8.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 0xF]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

std::optional<std::string> CanonicalJsonWriter::formatDouble(double v) { return formatShortest(v); }
std::optional<std::string> CanonicalJsonWriter::formatFloat(float v) { return formatShortest(v); }

std::optional<std::string> CanonicalJsonWriter::write(const JsonValue& value) {
    std::string out;
    out.reserve(256);
    // writeValue may leave a partial text in out when it fails, so out is returned only on
    // success.
    if (!writeValue(out, value)) return std::nullopt;
    return out;
}

bool CanonicalJsonWriter::writeValue(std::string& out, const JsonValue& value) {
    const auto& v = value.value_;
    if (std::holds_alternative<std::monostate>(v)) {
        out += "null";
    } else if (auto* b = std::get_if<bool>(&v)) {
        out += *b ? "true" : "false";
    } else if (auto* i = std::get_if<std::int64_t>(&v)) {
        appendInteger(out, *i);
    } else if (auto* u = std::get_if<std::uint64_t>(&v)) {
        appendInteger(out, *u);
    } else if (auto* d = std::get_if<double>(&v)) {
        auto text = formatDouble(*d);
        if (!text) return false;
        out += *text;
    } else if (auto* f = std::get_if<float>(&v)) {
        // Kept apart from double because the shortest digits depend on the width: 0.1f gives
        // "0.1", but widened to double first it would give "0.10000000149011612".
        auto text = formatFloat(*f);
        if (!text) return false;
        out += *text;
    } else if (auto* s = std::get_if<std::string>(&v)) {
        appendString(out, *s);
    } else if (auto* a = std::get_if<JsonValue::Array>(&v)) {
        out.push_back('[');
        for (std::size_t k = 0; k < a->size(); ++k) {
            if (k > 0) out.push_back(',');
            if (!writeValue(out, (*a)[k])) return false;
        }
        out.push_back(']');
    } else {
        const auto& o = std::get<JsonValue::Object>(v);
        out.push_back('{');
        bool first = true;
        // The map iterates in ascending byte order of its keys, so no sorting is needed here.
        for (const auto& [key, element] : o) {
            if (!first) out.push_back(',');
            first = false;
            appendString(out, key);
            out.push_back(':');
            if (!writeValue(out, element)) return false;
        }
        out.push_back('}');
    }
    return true;
}

}  // namespace orvane::platform
