#include "tools/orvane/VerbJson.h"

#include <algorithm>
#include <cstdio>

#include "tools/orvane/VerbFiles.h"

namespace orvane::tool {

std::optional<nlohmann::json> parseJson(std::string_view text, std::string* why) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        if (why) {
            // The library counts the byte it stopped at from 1; say where that
            // is as a person counts it (a tab or a multi-byte letter is one column).
            const std::size_t stop = std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text.size());
            std::size_t line = 1, column = 1;
            for (std::size_t i = 0; i < stop; ++i) {
                const auto c = static_cast<unsigned char>(text[i]);
                if (c == '\n') {
                    ++line;
                    column = 1;
                } else if ((c & 0xC0) != 0x80) {
                    ++column;
                }
            }
            std::string what = error.what();
            // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
            if (auto at = what.find(": "); at != std::string::npos) what = what.substr(at + 2);
            *why = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        }
        return std::nullopt;
    } catch (const nlohmann::json::exception& error) {
        // A number too large for a double, and the like.
        if (why) {
            std::string what = error.what();
            if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
            *why = what;
        }
        return std::nullopt;
    }
}

std::optional<nlohmann::json> readJsonOrSay(const std::string& path) {
    const auto text = readInputOrSay(path);
    if (!text) return std::nullopt;
    std::string why;
    auto document = parseJson(*text, &why);
    if (!document) std::fprintf(stderr, "orvane: %s is not valid JSON: %s\n", inputName(path).c_str(), why.c_str());
    return document;
}

bool printJson(const nlohmann::json& document) {
    std::string text;
    try {
        text = document.dump();
    } catch (const nlohmann::json::type_error&) {
        std::fputs("orvane: cannot print the result as JSON: a text in it is not valid UTF-8\n", stderr);
        return false;
    }
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    return true;
}

}  // namespace orvane::tool
