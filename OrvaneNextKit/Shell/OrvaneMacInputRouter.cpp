#include "OrvaneNextKit/Shell/OrvaneMacInputRouter.h"

#include <cstdint>

namespace orvane {

namespace {

// Decodes one UTF-8 sequence at `i`; malformed bytes come back as themselves
// so that the text passes through unchanged.
std::uint32_t decode(std::string_view s, std::size_t& i, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto continuation = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && continuation(1)) {
        length = 2;
        return ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    }
    if ((b0 & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
        length = 3;
        return ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
               (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
    }
    length = 0;  // not decoded: copy the byte verbatim
    return b0;
}

void encode(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::uint32_t lower(std::uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;    // Latin-1 letters
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek capitals
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 80;                // Cyrillic Ѐ..Џ
    return c;
}

}  // namespace

std::string lowercasedKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (std::size_t i = 0; i < key.size();) {
        std::size_t length = 0;
        const std::uint32_t c = decode(key, i, length);
        if (length == 0) {
            out += key[i];
            ++i;
            continue;
        }
        encode(lower(c), out);
        i += length;
    }
    return out;
}

std::optional<OrvaneShortcutAction> OrvaneMacInputRouter::handleKeyDown(std::string_view key, bool isRepeat,
                                                                        double now) {
    std::string k = lowercasedKey(key);
    if (isRepeat) return std::nullopt;
    if (auto last = lastTriggerTime_.find(k); last != lastTriggerTime_.end()) {
        // Only accepted presses are recorded, so a burst keeps counting from
        // the first press; an interval exactly equal to the debounce passes.
        if (debounceSeconds > now - last->second) return std::nullopt;
    }
    activeKeys_.insert(k);
    lastTriggerTime_[k] = now;
    return shortcutActionForKey(k);
}

void OrvaneMacInputRouter::handleKeyUp(std::string_view key) { activeKeys_.erase(lowercasedKey(key)); }

void OrvaneMacInputRouter::flushOnFocusLoss() { activeKeys_.clear(); }

}  // namespace orvane
