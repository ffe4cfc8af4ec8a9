/*
 * Checks the text helpers for UTF-8 strings: case mapping, trimming, letter filtering, splitting
 * into characters and validation. The expected values follow Unicode rules rather than the process
 * locale. Ill-formed bytes are passed through or stop the work in most helpers, and only
 * isValidUtf8 reports them. Source literals use escapes so that composed and decomposed forms
 * cannot be confused.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "Platform/Unicode/Unicode.h"

using namespace orvane::platform;

TEST(UnicodeCase, FullDefaultMappingIndependentOfLocale) {
    struct Row {
        const char* name;
        std::string text;
        std::string lower;
        std::string upper;
    };
    const Row rows[] = {
        {"ASCII", "Fill Water TANK 42!", "fill water tank 42!", "FILL WATER TANK 42!"},
        {"Latin-1 and sharp s", "\u00C9t\u00E9 Stra\u00DFe", "\u00E9t\u00E9 stra\u00DFe", "\u00C9T\u00C9 STRASSE"},
        {"dotted capital I", "\u0130", "i\u0307", "\u0130"},
        {"dotless i stays", "\u0131", "\u0131", "I"},
        {"Greek final sigma", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3"},
        {"Cyrillic", "\u0412\u041E\u0414\u0410", "\u0432\u043E\u0434\u0430", "\u0412\u041E\u0414\u0410"},
        {"ligature", "\uFB03", "\uFB03", "FFI"},
        {"Deseret (outside the BMP)", "\U00010400", "\U00010428", "\U00010400"},
        {"ill-formed bytes pass through", "A\xFF" "B", "a\xFF" "b", "A\xFF" "B"},
        {"empty", "", "", ""},
    };
    // A Turkish process locale must not change anything.
    const char* previous = std::setlocale(LC_ALL, "tr_TR.UTF-8");
    for (const auto& row : rows) {
        EXPECT_EQ(lowercased(row.text), row.lower) << row.name;
        EXPECT_EQ(uppercased(row.text), row.upper) << row.name;
    }
    // Turkish rules would give the dotless i here.
    EXPECT_EQ(lowercased("I"), "i");
    if (previous != nullptr) std::setlocale(LC_ALL, "C");
}

TEST(UnicodeWhitespace, TrimsBlanksAndLineBreaksOfEveryKind) {
    struct Row {
        const char* name;
        std::string text;
        std::string trimmed;
    };
    // An ill-formed byte is kept as content: blanks around it go, the byte itself stays. U+200B
    // looks empty but does not have the white space property, so it also ends the trimming.
    const Row rows[] = {
        {"ASCII", " \t\r\n code \n", "code"},
        {"inner blanks kept", "  a  b  ", "a  b"},
        {"ideographic and no-break spaces", "\u3000\u00A0x\u202F", "x"},
        {"line and paragraph separators, NEL", "\u2028\u2029\u0085x\u000B\u000C", "x"},
        {"only blanks", " \u2003 \n", ""},
        {"zero width space is not white space", "\u200Bx", "\u200Bx"},
        {"ill-formed byte stops trimming", " \xFF ", "\xFF"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(trimmedWhitespaceAndNewlines(row.text), row.trimmed) << row.name;
}

TEST(UnicodeLetters, KeepsLettersOfAnyScriptAsWholeCharacters) {
    struct Row {
        const char* name;
        std::string text;
        std::string letters;
    };
    const Row rows[] = {
        {"digits and spaces dropped", "3D Van 170", "DVan"},
        {"punctuation and symbols dropped", "a-b_c!\u00B7\U0001F690", "abc"},
        {"other scripts kept", "\u0392\u0435\u3042\u05D0", "\u0392\u0435\u3042\u05D0"},
        {"combining mark stays with its letter", "e\u0301!", "e\u0301"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(lettersOnly(row.text), row.letters) << row.name;
    // The last two entries look alike, but one is a single code point and the other a letter with
    // a combining mark. Both must come out as one character.
    EXPECT_EQ(characters("Bri\u00E9e\u0301"), (std::vector<std::string>{"B", "r", "i", "\u00E9", "e\u0301"}));
    EXPECT_TRUE(isLetter(U'\u00DF'));
    EXPECT_FALSE(isLetter(U'7'));
    // 0x110000 is the first value past the end of Unicode and must be answered, not looked up.
    EXPECT_FALSE(isLetter(0x110000));
}

TEST(UnicodeUtf8, Validation) {
    struct Row {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // E2 82 is the euro sign without its last byte. C0 AF spends two bytes on a slash that fits in
    // one, ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000.
    const Row rows[] = {
        {"ASCII", "abc", true},
        {"two to four byte forms", "\u00E9\u20AC\U0001F690", true},
        {"lone continuation byte", "\x80", false},
        {"truncated sequence", "\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate half", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const auto& row : rows) EXPECT_EQ(isValidUtf8(row.bytes), row.valid) << row.name;
}
