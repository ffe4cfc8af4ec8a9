// Unicode backend over ICU (libicuuc): case mapping with the root locale,
// character classes from the Unicode character database, grapheme clusters
// from ICU's character break iterator.
#include "Platform/Unicode/Unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace orvane::platform {

namespace {

// The root locale: case mapping must not follow the user's language
// (a Turkish locale would otherwise map "I" to dotless "ı").
constexpr const char* kRootLocale = "";

bool isAscii(std::string_view text) {
    for (char ch : text) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

template <bool Lower>
std::string mapCase(std::string_view utf8) {
    // For ASCII text the Unicode default mapping is exactly A-Z <-> a-z, so
    // the common case needs no trip through ICU.
    if (isAscii(utf8)) {
        std::string out(utf8);
        for (char& ch : out) {
            if (Lower && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            if (!Lower && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
        return out;
    }
    std::string out;
    out.reserve(utf8.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece source(utf8.data(), static_cast<std::int32_t>(utf8.size()));
    if constexpr (Lower) {
        icu::CaseMap::utf8ToLower(kRootLocale, 0, source, sink, nullptr, status);
    } else {
        icu::CaseMap::utf8ToUpper(kRootLocale, 0, source, sink, nullptr, status);
    }
    // ICU only fails on arguments it considers impossible (lengths beyond
    // 2 GiB); returning the text unmapped keeps the caller's data intact.
    if (U_FAILURE(status)) return std::string(utf8);
    return out;
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// Opening a break iterator loads rule data; one per thread is reused.
UBreakIterator* characterBreaks() {
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, kRootLocale, nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(U_SUCCESS(status) ? opened : nullptr);
    }();
    return iterator.get();
}

/// Calls `visit(begin, end)` with the byte range of each grapheme cluster.
template <class Visit>
void forEachCharacter(std::string_view utf8, Visit visit) {
    if (utf8.empty()) return;
    UBreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status);
    if (breaks != nullptr && U_SUCCESS(status)) ubrk_setUText(breaks, text, &status);
    if (breaks == nullptr || U_FAILURE(status)) {
        // Without break data each code point stands alone.
        std::int32_t i = 0;
        const auto length = static_cast<std::int32_t>(utf8.size());
        while (i < length) {
            const std::int32_t begin = i;
            UChar32 c;
            U8_NEXT(utf8.data(), i, length, c);
            visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(i));
        }
        utext_close(text);
        return;
    }
    std::int32_t begin = ubrk_first(breaks);
    for (std::int32_t end = ubrk_next(breaks); end != UBRK_DONE; begin = end, end = ubrk_next(breaks)) {
        visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
    }
    // Detach the iterator from the text before the text goes away.
    UErrorCode reset = U_ZERO_ERROR;
    ubrk_setText(breaks, nullptr, 0, &reset);
    utext_close(text);
}

}  // namespace

std::string lowercased(std::string_view utf8) { return mapCase<true>(utf8); }

std::string uppercased(std::string_view utf8) { return mapCase<false>(utf8); }

bool isWhitespaceOrNewline(char32_t codePoint) {
    if (codePoint >= 0x09 && codePoint <= 0x0D) return true;
    if (codePoint == 0x20 || codePoint == 0x85 || codePoint == 0x2028 || codePoint == 0x2029) return true;
    if (codePoint < 0x80) return false;
    return u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR;
}

std::string_view trimmedWhitespaceAndNewlines(std::string_view utf8) {
    const char* s = utf8.data();
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(c))) break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool isLetter(char32_t codePoint) {
    if (codePoint > 0x10FFFF) return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(codePoint)) & U_GC_L_MASK) != 0;
}

std::vector<std::string> characters(std::string_view utf8) {
    std::vector<std::string> result;
    forEachCharacter(utf8, [&](std::size_t begin, std::size_t end) {
        result.emplace_back(utf8.substr(begin, end - begin));
    });
    return result;
}

std::string lettersOnly(std::string_view utf8) {
    std::string result;
    forEachCharacter(utf8, [&](std::size_t begin, std::size_t end) {
        std::int32_t i = static_cast<std::int32_t>(begin);
        UChar32 first;
        U8_NEXT(utf8.data(), i, static_cast<std::int32_t>(end), first);
        if (first >= 0 && isLetter(static_cast<char32_t>(first))) result.append(utf8.substr(begin, end - begin));
    });
    return result;
}

bool isValidUtf8(std::string_view bytes) {
    const char* s = bytes.data();
    const auto length = static_cast<std::int64_t>(bytes.size());
    std::int64_t i = 0;
    while (i < length) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace orvane::platform
