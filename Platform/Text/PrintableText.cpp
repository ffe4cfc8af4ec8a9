#include "Platform/Text/PrintableText.h"

namespace orvane::platform {

namespace {

bool continuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) { return c >= lo && c <= hi; }

/// Length of the well-formed UTF-8 sequence at the start of `text` (the
/// ranges of the Unicode standard's table 3-7: no overlongs, no surrogates,
/// nothing above U+10FFFF), or 0 when it is not one.
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || !continuation(byte(1), lo, hi)) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!continuation(byte(i))) return 0;
    }
    return length;
}

constexpr char kHex[] = "0123456789ABCDEF";

void appendByteEscape(std::string& out, unsigned char c) {
    out += "\\x";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
}

/// Appends the escape of the character at the start of `text` when it needs
/// one and returns the bytes it covered; 0 when the character stays as is.
std::size_t appendEscapeIfNeeded(std::string& out, std::string_view text) {
    const auto c = static_cast<unsigned char>(text[0]);
    switch (c) {
        case '\\':
            out += "\\\\";
            return 1;
        case '\t':
            out += "\\t";
            return 1;
        case '\n':
            out += "\\n";
            return 1;
        case '\r':
            out += "\\r";
            return 1;
        default:
            break;
    }
    if (c < 0x20 || c == 0x7F) {
        appendByteEscape(out, c);
        return 1;
    }
    if (c < 0x80) return 0;
    const std::size_t length = sequenceLength(text);
    if (length == 0) {
        appendByteEscape(out, c);
        return 1;
    }
    // U+0080…U+009F are C2 80…C2 9F.
    if (c == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) {
        out += "\\u00";
        out.push_back(kHex[static_cast<unsigned char>(text[1]) >> 4]);
        out.push_back(kHex[static_cast<unsigned char>(text[1]) & 0xF]);
        return 2;
    }
    return 0;
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (const std::size_t escaped = appendEscapeIfNeeded(out, rest); escaped != 0) {
            i += escaped;
            continue;
        }
        const std::size_t length = static_cast<unsigned char>(rest[0]) < 0x80 ? 1 : sequenceLength(rest);
        out.append(rest.substr(0, length));
        i += length;
    }
    return out;
}

std::string printableJson(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        const bool c1 = c == 0xC2 && i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) <= 0x9F;
        if (c != 0x7F && !c1) {
            out.push_back(json[i]);
            continue;
        }
        // Outside a string JSON has no such byte, so each is inside one.
        // Lower-case digits, as the canonical writer escapes the C0 controls.
        static constexpr char hex[] = "0123456789abcdef";
        const auto code = c1 ? static_cast<unsigned char>(json[++i]) : c;
        out += "\\u00";
        out.push_back(hex[code >> 4]);
        out.push_back(hex[code & 0xF]);
    }
    return out;
}

bool isSafeToShow(std::string_view text) {
    std::string scratch;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest[0] == '\\') {
            ++i;
        } else if (appendEscapeIfNeeded(scratch, rest) != 0) {
            return false;
        } else {
            i += static_cast<unsigned char>(rest[0]) < 0x80 ? 1 : sequenceLength(rest);
        }
    }
    return true;
}

}  // namespace orvane::platform
