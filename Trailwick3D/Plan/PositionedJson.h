#pragma once
// A JSON document with the line and column of every member and element, so
// that a strict reader can say where in the file each problem is, and a
// reader of records on top of it that stops at the first problem and names
// the member ("parts[2].positionM.x").

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace trailwick::plan {

struct JsonProblem {
    std::string file;
    std::size_t line = 0;  // 1-based; 0 when the problem is not at a place in the file
    std::size_t column = 0;
    std::string member;  // "" for the document as a whole
    std::string message;

    /// "plan.json:4:17: parts[0].fillLevel01: 1.5 is above 1"
    std::string text() const;
    bool operator==(const JsonProblem&) const = default;
};

/// `text` with control characters written as escapes, for showing text from
/// outside (orvane::platform::printableText).
std::string escapedControls(std::string_view text);

class PositionedJson {
 public:
    /// Parses `text`; on a syntax error, a number no double holds or nesting
    /// past the shared reader's limit (Platform/Json/JsonReader.h) fills
    /// `problem` (line, column, why).
    static std::optional<PositionedJson> parse(std::string_view text, JsonProblem& problem);

    const nlohmann::json& root() const { return root_; }
    /// Where the member at `path` is (its name's closing quote, or the
    /// element's first character); 0, 0 when unknown.
    std::pair<std::size_t, std::size_t> where(const std::string& path) const;

 private:
    friend class PositionRecorder;
    nlohmann::json root_;
    std::map<std::string, std::pair<std::size_t, std::size_t>> positions_;
};

/// Reads typed members of a positioned document; after the first problem
/// every read returns a neutral value and the problem stays the first one.
class JsonRecordReader {
 public:
    JsonRecordReader(const PositionedJson& document, std::string file) : doc_(document), file_(std::move(file)) {}

    bool failed() const { return problem_.has_value(); }
    const std::optional<JsonProblem>& problem() const { return problem_; }
    /// Records a problem of the member at `path` (the first one wins).
    void fail(const std::string& path, std::string message);

    static std::string member(const std::string& path, std::string_view key);
    static std::string element(const std::string& path, std::size_t index);

    const nlohmann::json* object(const nlohmann::json& parent, const std::string& path, std::string_view key);
    const nlohmann::json* array(const nlohmann::json& parent, const std::string& path, std::string_view key);
    std::string string(const nlohmann::json& parent, const std::string& path, std::string_view key);
    bool boolean(const nlohmann::json& parent, const std::string& path, std::string_view key);
    /// A finite number from `minimum` to `maximum`.
    double number(const nlohmann::json& parent, const std::string& path, std::string_view key, double minimum,
                  double maximum);
    /// An integral number from `minimum` to `maximum`.
    long long integer(const nlohmann::json& parent, const std::string& path, std::string_view key, long long minimum,
                      long long maximum);
    bool has(const nlohmann::json& parent, std::string_view key) const;

 private:
    const nlohmann::json* find(const nlohmann::json& parent, const std::string& path, std::string_view key);

    const PositionedJson& doc_;
    std::string file_;
    std::optional<JsonProblem> problem_;
};

}  // namespace trailwick::plan
