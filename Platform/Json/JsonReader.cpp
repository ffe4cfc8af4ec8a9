#include "Platform/Json/JsonReader.h"

#include <algorithm>
#include <vector>

#include "Platform/Text/PrintableText.h"

namespace orvane::platform::json {

namespace {

using Json = nlohmann::json;

// Builds the document from the parser's events, as the library's own
// builder does, but stops at the first array or object past the depth limit
// and turns every error the library reports (syntax, number overflow, ...)
// into a failure instead of an exception.
class LimitedBuilder {
 public:
    explicit LimitedBuilder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
    bool string(Json::string_t& value) { return put(std::move(value)); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(Json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error) {
        // `position` counts the bytes read. A syntax error is placed at the
        // last of them, a number no double holds at its first character.
        const bool overflow = error.id == 406 && lastToken.size() <= position;
        errorOffset_ = overflow ? position - lastToken.size() : position == 0 ? 0 : position - 1;
        errorWhat_ = error.what();
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    std::size_t errorOffset() const { return errorOffset_; }
    const std::string& errorWhat() const { return errorWhat_; }
    Json take() { return std::move(root_); }

 private:
    // Where the next value goes; the open containers never move while a
    // child of theirs is open (an array grows only after its child closed).
    Json* place(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[key_];  // a repeated name keeps the last value, as the library does
        slot = std::move(value);
        return &slot;
    }
    bool put(Json&& value) {
        place(std::move(value));
        return true;
    }
    bool open(Json&& container) {
        if (open_.size() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::size_t maxDepth_;
    Json root_;
    std::vector<Json*> open_;
    std::string key_;
    bool tooDeep_ = false;
    std::size_t errorOffset_ = 0;
    std::string errorWhat_;
};

/// Offset of the first "[" or "{" that opens level `maxDepth + 1`, in a text
/// that the parser read without error up to there.
std::size_t offsetPastDepth(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

ReadFailure failureAt(std::string_view text, std::size_t stop, std::string reason) {
    ReadFailure failure{1, 1, std::move(reason)};
    stop = std::min(stop, text.size());
    for (std::size_t i = 0; i < stop; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++failure.line;
            failure.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++failure.column;
        }
    }
    return failure;
}

}  // namespace

std::string reasonOfLibraryError(std::string_view what) {
    std::string reason(what);
    if (reason.starts_with("[json.exception.")) {
        if (const auto end = reason.find("] "); end != std::string::npos) reason.erase(0, end + 2);
    }
    if (reason.starts_with("parse error")) {
        if (const auto colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
    }
    // The library quotes what it last read, which may be anything.
    return printableText(reason);
}

std::string ReadFailure::message() const {
    if (line == 0) return reason;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

std::optional<nlohmann::json> readDocument(std::string_view text, ReadFailure* failure, const ReadLimits& limits) {
    if (text.size() > limits.maxBytes) {
        if (failure) *failure = ReadFailure{0, 0, "more than " + std::to_string(limits.maxBytes) + " bytes"};
        return std::nullopt;
    }
    LimitedBuilder builder(limits.maxDepth);
    if (Json::sax_parse(text.begin(), text.end(), &builder)) return builder.take();
    if (failure) {
        if (builder.tooDeep()) {
            *failure = failureAt(text, offsetPastDepth(text, limits.maxDepth),
                                 "nested deeper than " + std::to_string(limits.maxDepth) + " levels");
        } else {
            *failure = failureAt(text, builder.errorOffset(), reasonOfLibraryError(builder.errorWhat()));
        }
    }
    return std::nullopt;
}

}  // namespace orvane::platform::json
