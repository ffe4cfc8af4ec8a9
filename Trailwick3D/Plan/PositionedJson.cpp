/*
 * Reads JSON so that a complaint about a value can name its place in the text. parse() runs
 * nlohmann's event parser over an iterator that marks the furthest byte read, and PositionRecorder
 * passes the events to the library's DOM builder while storing a line and column under paths such
 * as parts[2].id. JsonRecordReader then takes typed values out of the tree, builds the same paths
 * and looks up a failure's place with where(). It keeps the first failure and answers later reads
 * with empty values, so a caller can read a whole record and check once at the end.
 */
#include "Trailwick3D/Plan/PositionedJson.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "Platform/Json/JsonReader.h"
#include "Platform/Text/PrintableText.h"

namespace trailwick::plan {

std::string escapedControls(std::string_view text) { return orvane::platform::printableText(text); }

// Gives, for example, "van.json:4:12: parts[2].id: missing". The place is left out when line is 0,
// and the member when it is empty.
std::string JsonProblem::text() const {
    // Names and values in the message come from the file: a control character
    // in them must not reach a terminal as one.
    std::string out = escapedControls(file);
    if (line > 0) out += fmt::format(":{}:{}", line, column);
    out += ": ";
    if (!member.empty()) out += escapedControls(member) + ": ";
    return out + escapedControls(message);
}

namespace {

/// Reads bytes and remembers the furthest one read, which is where the
/// parser stands when it reports an event.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    // Leads to one mark shared by the copies of the iterator: the parser works on copies, and
    // their progress has to reach parse() and the recorder.
    const char** furthest = nullptr;

    reference operator*() const {
        // The mark only moves forward, so reading an earlier byte again through an older copy does
        // not pull it back.
        if (at > *furthest) *furthest = at;
        return *at;
    }
    CountingIterator& operator++() {
        ++at;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }
};

}  // namespace

/// Builds the document with nlohmann's DOM builder and notes, for each
/// member and element, the line and column the parser stood at.
class PositionRecorder {
 public:
    using json = nlohmann::json;
    // `furthest` is the address of parse()'s own pointer, so the recorder sees it move as bytes
    // are read. The false tells the DOM builder not to throw on errors.
    PositionRecorder(PositionedJson& out, const char* begin, const char** furthest)
        : out_(out), dom_(out.root_, false), scanned_(begin), furthest_(furthest) {}

    // value() runs before the builder in these handlers, so that an array element has its path and
    // place first. A false result from a handler stops the parser.
    bool null() { return value() && dom_.null(); }
    bool boolean(bool v) { return value() && dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return value() && dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return value() && dom_.number_float(v, s); }
    bool string(json::string_t& v) { return value() && dom_.string(v); }
    bool binary(json::binary_t& v) { return value() && dom_.binary(v); }
    bool start_object(std::size_t n) {
        // Depth is tested before the builder creates anything. The frame is pushed after value(),
        // which may just have set currentPath_ to this object's own element path; the paths of its
        // members grow from that.
        if (tooDeep()) return false;
        const bool ok = value() && dom_.start_object(n);
        frames_.push_back({currentPath_, false, 0});
        return ok;
    }
    bool key(json::string_t& k) {
        Frame& f = frames_.back();
        // Starts from the frame's path, because currentPath_ may still belong to a deeper value:
        // after a.b.c, the key d in a has to give a.d.
        currentPath_ = JsonRecordReader::member(f.path, k);
        note(currentPath_);
        return dom_.key(k);
    }
    bool end_object() {
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        if (tooDeep()) return false;
        const bool ok = value() && dom_.start_array(n);
        frames_.push_back({currentPath_, true, 0});
        return ok;
    }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }
    // Keeps the library's position and wording for parse() to turn into a JsonProblem. Returning
    // false ends the parse without an exception.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        position_ = position;
        what_ = ex.what();
        return false;
    }

    std::size_t errorPosition() const { return position_; }
    bool nestedTooDeep() const { return nestedTooDeep_; }
    const std::string& what() const { return what_; }

 private:
    struct Frame {
        std::string path;
        bool isArray;
        std::size_t next;
    };

    // The shared reader's limit: a run of "[" stops here, before it claims memory.
    bool tooDeep() {
        // frames_ holds the containers now open, so exactly kMaxNestingDepth of them may be open
        // at once and the next one is refused.
        nestedTooDeep_ = frames_.size() >= orvane::platform::json::kMaxNestingDepth;
        return nestedTooDeep_;
    }

    // A value starts: an element gets its own path; a member's was set by key().
    bool value() {
        // For [7, 8] at path a this notes a[0], then a[1]. A top-level value gets no entry, and
        // where() falls back to 1:1 for it.
        if (!frames_.empty() && frames_.back().isArray) {
            Frame& f = frames_.back();
            currentPath_ = JsonRecordReader::element(f.path, f.next++);
            note(currentPath_);
        }
        return true;
    }
    // The parser only moves forward, so the count goes on from the last place.
    void note(const std::string& path) {
        // Stops short of the furthest byte, so the place is that byte's own: at offset 3 on the
        // first line, three bytes are counted and the column is 4. Columns count bytes, so a
        // two-byte UTF-8 letter takes two. Going on from scanned_ keeps the work linear in the
        // length of the text.
        for (; scanned_ < *furthest_; ++scanned_) {
            if (*scanned_ == '\n') {
                ++line_;
                column_ = 1;
            } else {
                ++column_;
            }
        }
        // emplace leaves an existing entry alone, so a path met twice keeps its first place.
        out_.positions_.emplace(path, std::make_pair(line_, column_));
    }

    PositionedJson& out_;
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    const char* scanned_;
    const char** furthest_;
    std::size_t line_ = 1;
    std::size_t column_ = 1;
    std::vector<Frame> frames_;
    std::string currentPath_;
    std::size_t position_ = 0;
    std::string what_;
    bool nestedTooDeep_ = false;
};

namespace {

std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace

std::optional<PositionedJson> PositionedJson::parse(std::string_view text, JsonProblem& problem) {
    PositionedJson doc;
    const char* begin = text.data();
    // With empty text the two iterators are equal, nothing is dereferenced and the mark stays at
    // the start.
    const char* furthest = begin;
    PositionRecorder recorder(doc, begin, &furthest);
    const CountingIterator first{begin, &furthest};
    const CountingIterator last{begin + text.size(), &furthest};
    // The final true asks for strict parsing: anything but whitespace after the first value is an
    // error.
    const bool ok = nlohmann::json::sax_parse(first, last, &recorder, nlohmann::json::input_format_t::json, true);
    // Tested before the general failure because the recorder's own refusal does not go through
    // parse_error(), which leaves what() empty. The furthest byte read is then the bracket that
    // went too deep.
    if (!ok && recorder.nestedTooDeep()) {
        const auto [line, column] = lineAndColumn(text, static_cast<std::size_t>(furthest - begin));
        problem.line = line;
        problem.column = column;
        problem.member.clear();
        problem.message =
            fmt::format("not JSON: nested deeper than {} levels", orvane::platform::json::kMaxNestingDepth);
        return std::nullopt;
    }
    if (!ok) {
        // nlohmann counts the offending character from 1.
        const std::size_t offset = recorder.errorPosition() > 0 ? recorder.errorPosition() - 1 : 0;
        // An error position of 5 on the first line becomes offset 4 and so column 5. A position of
        // 0 stays 0 instead of wrapping round to a huge offset.
        const auto [line, column] = lineAndColumn(text, offset);
        problem.line = line;
        problem.column = column;
        // A syntax error belongs to no member, so an old name is cleared. problem.file is not
        // touched here; the caller fills it in.
        problem.member.clear();
        problem.message = "not JSON: " + orvane::platform::json::reasonOfLibraryError(recorder.what());
        return std::nullopt;
    }
    return doc;
}

std::pair<std::size_t, std::size_t> PositionedJson::where(const std::string& path) const {
    // A missing member is reported at its object; walk up until a place is known.
    std::string p = path;
    while (true) {
        // For an unknown parts[2].size.x this tries parts[2].size, then parts[2], then parts. When
        // nothing is left to cut, the place is the start of the document.
        if (auto it = positions_.find(p); it != positions_.end()) return it->second;
        const auto cut = p.find_last_of(".[");
        if (cut == std::string::npos) return p.empty() ? std::pair<std::size_t, std::size_t>{1, 1} : where("");
        p = p.substr(0, cut);
    }
}

// --- JsonRecordReader -------------------------------------------------------

void JsonRecordReader::fail(const std::string& path, std::string message) {
    // Later failures are dropped, since they may merely follow from the first.
    if (problem_) return;
    const auto [line, column] = doc_.where(path);
    problem_ = JsonProblem{file_, line, column, path, std::move(message)};
}

// The empty path is the document itself, so a top-level key gets no leading dot. Paths must be
// spelled just as the recorder spells them, or where() will not find them; that is why it calls
// this and element() too.
std::string JsonRecordReader::member(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string JsonRecordReader::element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Reports nothing, so an optional member can be tested before a read that would fail with
// "missing". A member holding null counts as present.
bool JsonRecordReader::has(const nlohmann::json& parent, std::string_view key) const {
    return parent.is_object() && parent.contains(key);
}

const nlohmann::json* JsonRecordReader::find(const nlohmann::json& parent, const std::string& path,
                                             std::string_view key) {
    // After a failure nothing more is looked up; the typed readers below take this nullptr and
    // return their empty value.
    if (problem_) return nullptr;
    const std::string at = member(path, key);
    if (!parent.is_object()) {
        fail(path, "must be an object");
        return nullptr;
    }
    const auto it = parent.find(key);
    if (it == parent.end()) {
        // Reported under the member's own path, which has no place of its own, so where() climbs
        // to the object that lacks it.
        fail(at, "missing");
        return nullptr;
    }
    return &*it;
}

const nlohmann::json* JsonRecordReader::object(const nlohmann::json& parent, const std::string& path,
                                               std::string_view key) {
    const nlohmann::json* v = find(parent, path, key);
    // A null v was already reported by find(), so here only the type is left to check.
    if (v && !v->is_object()) {
        fail(member(path, key), "must be an object");
        return nullptr;
    }
    return v;
}

const nlohmann::json* JsonRecordReader::array(const nlohmann::json& parent, const std::string& path,
                                              std::string_view key) {
    const nlohmann::json* v = find(parent, path, key);
    if (v && !v->is_array()) {
        fail(member(path, key), "must be an array");
        return nullptr;
    }
    return v;
}

std::string JsonRecordReader::string(const nlohmann::json& parent, const std::string& path, std::string_view key) {
    const nlohmann::json* v = find(parent, path, key);
    // An empty string may also be a valid value, so the caller has to look at the recorded problem
    // to tell the two apart. The same goes for false and 0 in the readers below.
    if (!v) return {};
    if (!v->is_string()) {
        fail(member(path, key), "must be a string");
        return {};
    }
    return v->get<std::string>();
}

bool JsonRecordReader::boolean(const nlohmann::json& parent, const std::string& path, std::string_view key) {
    const nlohmann::json* v = find(parent, path, key);
    if (!v) return false;
    if (!v->is_boolean()) {
        fail(member(path, key), "must be true or false");
        return false;
    }
    return v->get<bool>();
}

double JsonRecordReader::number(const nlohmann::json& parent, const std::string& path, std::string_view key,
                                double minimum, double maximum) {
    const nlohmann::json* v = find(parent, path, key);
    if (!v) return 0;
    // Whole numbers pass as well and are converted to double.
    if (!v->is_number()) {
        fail(member(path, key), "must be a number");
        return 0;
    }
    const double d = v->get<double>();
    // nlohmann reads an out-of-range literal (1e999) as infinity.
    if (!std::isfinite(d)) {
        // Needs its own test ahead of the range: with an infinite maximum, infinity would not
        // exceed it, and a NaN compares false with both bounds.
        fail(member(path, key), "must be a finite number");
        return 0;
    }
    // Both bounds are allowed values.
    if (d < minimum || d > maximum) {
        fail(member(path, key), fmt::format("{} is outside {} to {}", d, minimum, maximum));
        return 0;
    }
    // "-0.0" reads as 0, so that what is read writes back as the same bytes.
    return d == 0 ? 0.0 : d;
}

long long JsonRecordReader::integer(const nlohmann::json& parent, const std::string& path, std::string_view key,
                                    long long minimum, long long maximum) {
    const nlohmann::json* v = find(parent, path, key);
    if (!v) return 0;
    // Goes by how the number was written: 3 passes, while 3.0 is held as a float and refused.
    if (!v->is_number_integer()) {
        fail(member(path, key), "must be a whole number");
        return 0;
    }
    // Unsigned values may lie above the signed range: refused as they were written.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(maximum)) {
        // Without this test, 18446744073709551615 would turn into -1 in the signed read below and
        // pass wherever the minimum allows -1.
        fail(member(path, key), fmt::format("{} is outside {} to {}", v->get<std::uint64_t>(), minimum, maximum));
        return 0;
    }
    const long long n = v->get<long long>();
    // Catches negative values below the minimum and unsigned ones too small for it.
    if (n < minimum || n > maximum) {
        fail(member(path, key), fmt::format("{} is outside {} to {}", n, minimum, maximum));
        return 0;
    }
    return n;
}

}  // namespace trailwick::plan
