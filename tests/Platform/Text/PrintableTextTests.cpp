/*
 * Checks the escaping of text and JSON before they are shown on a terminal. Tables pair an input
 * with its exact output, and a loop covers the 256 single bytes. The results are also passed to
 * isSafeToShow, so the escaping functions and the check must agree on what may be shown.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Text/PrintableText.h"

using orvane::platform::isSafeToShow;
using orvane::platform::printableText;

TEST(PrintableText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
    struct Row {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The NUL row gives its length, 4, because a plain literal would end at the NUL. The CSI
    // literal is split because "\x9B2" would be read as one longer hexadecimal escape.
    const Row rows[] = {
        {"plain ASCII", "Van 2 (high roof)", "Van 2 (high roof)"},
        {"letters of any script", "Fourgon \xC3\xA9t\xC3\xA9 \xE6\x97\x85 \xF0\x9F\x9A\x90",
         "Fourgon \xC3\xA9t\xC3\xA9 \xE6\x97\x85 \xF0\x9F\x9A\x90"},
        {"a terminal title and a clear screen", "\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
        {"a line of its own", "ok\nstatus: forged\r", "ok\\nstatus: forged\\r"},
        {"a tab", "a\tb", "a\\tb"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        {"C1 controls: CSI, NEL and the last one",
         "\xC2\x9B"
         "2J \xC2\x85 \xC2\x9F",
         "\\u009B2J \\u0085 \\u009F"},
        {"U+00A0 is no control", "\xC2\xA0", "\xC2\xA0"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a truncated sequence at the end", "a\xE6\x97", "a\\xE6\\x97"},
        {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a backslash, so escapes made here are told apart", "C:\\x1B", "C:\\\\x1B"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(printableText(row.text), row.shown) << row.name;
        // What is shown holds nothing below U+0020 and no DEL, and is UTF-8.
        for (unsigned char c : printableText(row.text)) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << row.name;
        EXPECT_TRUE(isSafeToShow(printableText(row.text))) << row.name;
        // Rows with a backslash are left out: "C:\x1B" spelled out in plain characters is changed
        // by doubling the backslash, although nothing in it is a control.
        if (row.text.find('\\') == std::string::npos) {
            EXPECT_EQ(isSafeToShow(row.text), row.text == row.shown) << row.name;
        }
    }
}

TEST(PrintableText, EveryByteAloneIsShownSafely) {
    for (int b = 0; b < 256; ++b) {
        const std::string shown = printableText(std::string(1, static_cast<char>(b)));
        EXPECT_TRUE(isSafeToShow(shown)) << b;
        // Printable ASCII stays as it is, apart from the backslash. A byte from 0x80 up is not
        // valid UTF-8 by itself, so it is escaped like a control.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            EXPECT_EQ(shown, std::string(1, static_cast<char>(b))) << b;
        } else {
            EXPECT_EQ(shown.front(), '\\') << b;
        }
    }
}

TEST(PrintableJson, WritesDelAndC1AsJsonEscapesAndKeepsTheDocument) {
    struct Row {
        const char* name;
        std::string json;
        std::string shown;
    };
    const Row rows[] = {
        {"nothing to escape", R"({"title":"Fourgon \u001b","a":"\\"})", R"({"title":"Fourgon \u001b","a":"\\"})"},
        {"DEL", "[\"a\x7F\"]", R"(["a\u007f"])"},
        {"C1 CSI and NEL",
         "[\"\xC2\x9B"
         "2J\xC2\x85\"]",
         R"(["\u009b2J\u0085"])"},
        {"letters of two bytes stay", "[\"\xC2\xA0\xC3\xA9\"]", "[\"\xC2\xA0\xC3\xA9\"]"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(orvane::platform::printableJson(row.json), row.shown) << row.name;
        EXPECT_TRUE(isSafeToShow(orvane::platform::printableJson(row.json))) << row.name;
    }
}
