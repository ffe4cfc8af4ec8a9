/*
 * Estimates text width from fixed per-character shares of the font size, and fits text to a width
 * by wrapping it into lines or cutting it short. The two fitting functions measure through
 * whichever TextMetrics the caller passes, so their breaks follow that object's widths. Text is
 * handled as UTF-8 bytes, and breaks inside a word land between code points.
 */
#include "Platform/UI/TextMetrics.h"

namespace orvane::platform::ui {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

float ApproximateTextMetrics::width(std::string_view text, const Font& font) {
    float em = 0;
    const float boldExtra = font.weight >= FontWeight::semibold ? 0.03f : 0.0f;
    for (char c : text) {
        // A multi-byte character counts once, through its lead byte.
        if (isContinuation(c)) continue;
        if (font.design == FontDesign::monospaced) {
            em += 0.6f;
        } else if (c >= '0' && c <= '9') {
            em += 0.6f;
        } else if (c == ' ') {
            em += 0.28f;
        } else if (c >= 'A' && c <= 'Z') {
            em += 0.66f + boldExtra;
        } else {
            em += 0.54f + boldExtra;
        }
    }
    return em * font.size;
}

std::vector<std::string> wrapText(std::string_view text, const Font& font, float maxWidth, TextMetrics& metrics) {
    std::vector<std::string> lines;
    std::string line;
    // A word wider than the line (a share code, an address) is broken between
    // characters rather than left to run past the edge.
    auto placeLongWord = [&](std::string_view word) {
        // In a monospaced font of size 10 each character takes 6, so "abcdefgh" at width 20 gives
        // the lines "abc" and "def", and "gh" stays as the open line that later words may join.
        while (!word.empty() && metrics.width(word, font) > maxWidth) {
            float used = 0;
            std::size_t cut = 0;
            while (cut < word.size()) {
                std::size_t next = cut + 1;
                while (next < word.size() && isContinuation(word[next])) ++next;
                const float advance = metrics.width(word.substr(cut, next - cut), font);
                // The first character is taken even if it alone is too wide; otherwise nothing
                // would be cut off and the loop would not end.
                if (cut > 0 && used + advance > maxWidth) break;
                used += advance;
                cut = next;
            }
            if (cut >= word.size()) break;
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = std::string(word);
    };
    std::size_t start = 0;
    // The bound includes text.size(), so empty text, or the end after a final newline, still
    // yields one empty line.
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view paragraph =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        line.clear();
        std::size_t i = 0;
        while (i < paragraph.size()) {
            std::size_t end = paragraph.find(' ', i);
            if (end == std::string_view::npos) end = paragraph.size();
            const std::string_view word = paragraph.substr(i, end - i);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (metrics.width(candidate, font) <= maxWidth) {
                line = std::move(candidate);
            } else {
                if (!line.empty()) lines.push_back(std::move(line));
                placeLongWord(word);
            }
            i = end + 1;
        }
        lines.push_back(std::move(line));
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return lines;
}

std::string truncateText(std::string_view text, const Font& font, float maxWidth, TextMetrics& metrics) {
    static constexpr std::string_view kEllipsis = "\u2026";
    if (metrics.width(text, font) <= maxWidth) return std::string(text);
    std::size_t keep = text.size();
    while (keep > 0) {
        // Steps back over a whole code point, so no partial character is left before the ellipsis.
        do {
            --keep;
        } while (keep > 0 && isContinuation(text[keep]));
        std::string candidate(text.substr(0, keep));
        candidate += kEllipsis;
        if (metrics.width(candidate, font) <= maxWidth) return candidate;
    }
    // Reached when not even the ellipsis fits; it is returned all the same.
    return std::string(kEllipsis);
}

}  // namespace orvane::platform::ui
