/*
 * Connects JSON documents to the verbs' files and standard streams: readJsonOrSay chains
 * readInputOrSay and parseJson, and printJson writes a result.
 */
#include "tools/orvane/VerbJson.h"

#include <cstdio>

#include "Platform/Json/JsonReader.h"
#include "Platform/Text/PrintableText.h"

namespace orvane::tool {

std::optional<nlohmann::json> parseJson(std::string_view text, std::string* why) {
    platform::json::ReadFailure failure;
    auto document = platform::json::readDocument(text, &failure);
    if (!document && why) *why = failure.message();
    return document;
}

std::optional<nlohmann::json> readJsonOrSay(const std::string& path, std::size_t maxBytes) {
    const auto text = readInputOrSay(path, maxBytes);
    // readInputOrSay has already printed the reason, so nothing is added here.
    if (!text) return std::nullopt;
    std::string why;
    auto document = parseJson(*text, &why);
    if (!document) std::fprintf(stderr, "orvane: %s is not valid JSON: %s\n", inputName(path).c_str(), why.c_str());
    return document;
}

bool printJson(const nlohmann::json& document) {
    std::string text;
    try {
        // By default dump() throws on invalid UTF-8. Filling a string first means that a refused
        // document leaves standard output untouched.
        text = document.dump();
    } catch (const nlohmann::json::type_error&) {
        std::fputs("orvane: cannot print the result as JSON: a text in it is not valid UTF-8\n", stderr);
        return false;
    }
    // Texts from outside may hold DEL or C1 controls, which JSON keeps raw.
    std::fputs(platform::printableJson(text).c_str(), stdout);
    std::fputc('\n', stdout);
    // Failed writes are not reported here; Verb::run checks standard output after the verb.
    return true;
}

}  // namespace orvane::tool
