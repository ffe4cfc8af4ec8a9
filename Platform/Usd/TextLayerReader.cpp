// Text layers. A small tokenizer and a recursive-descent parser over prims,
// properties and metadata; metadata the scene does not use is parsed only to
// be skipped. Nesting is bounded so hostile text cannot exhaust the stack.
//
// [SECTION] Tokens
// [SECTION] Generic values and the parser
// [SECTION] Values
// [SECTION] Metadata
// [SECTION] Prims
// [SECTION] Entry point

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>
#include <cmath>

#include "Platform/Usd/LayerReaders.h"

namespace orvane::platform::usd {

namespace {

// Limits the recursion in parseValue and parseNumbers. The outermost value has depth 0, so 64
// brackets around a scalar pass and a 65th fails. skipBalanced allows four times as much, and
// prims have their own limit, kMaxPrimDepth.
constexpr int kMaxNesting = 64;

// Thrown by Tokenizer::fail from wherever the parse has got to and caught in readTextLayer, so no
// parsing method has to hand an error code back.
struct Failure {
    std::string message;
};

// ---------------------------------------------------------------------------
// [SECTION] Tokens
// ---------------------------------------------------------------------------

struct Token {
    // `end` is the default kind: a scan at the end of the text returns a token with just its line
    // set. For strings, assets and paths, `text` holds the content without its delimiters.
    enum class Kind { end, punct, number, string, asset, path, word };
    Kind kind = Kind::end;
    std::string text;
    double number = 0;
    std::size_t line = 0;
};

// Scans on demand with one token of lookahead. The parser decides on peek() and consumes with
// take() afterwards, so nothing ever has to be put back.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // The reference points at the lookahead slot. Callers must finish reading it before they call
    // take(), which moves the text away.
    const Token& peek() {
        if (!peeked_) {
            next_ = scan();
            peeked_ = true;
        }
        return next_;
    }
    Token take() {
        peek();
        peeked_ = false;
        return std::move(next_);
    }
    bool takeIf(std::string_view punct) {
        const Token& t = peek();
        // The kind is compared as well as the text: a quoted "(" has the same text as the bracket
        // but must not count as punctuation.
        if (t.kind == Token::Kind::punct && t.text == punct) {
            take();
            return true;
        }
        return false;
    }
    void expect(std::string_view punct) {
        if (!takeIf(punct)) fail("expected '" + std::string(punct) + "'");
    }
    [[noreturn]] void fail(const std::string& what) {
        // The line of the token in hand; scanning on here could fail again.
        const std::size_t line = peeked_ ? next_.line : line_;
        throw Failure{"text layer line " + std::to_string(line) + ": " + what};
    }

private:
    // A view, not a copy, so the caller's text must outlive the tokenizer. Tokens own their
    // strings, and the parsed layer therefore does not depend on it.
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    Token next_;
    bool peeked_ = false;

    static bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    // ':' and '.' belong to words, so `inputs:file.connect` arrives as one token and parseProperty
    // cuts the suffix off.
    static bool isWordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '.';
    }

    // A comment stops before its line break, which the next turn of the loop then counts. The
    // `#usda` header line is dropped here too, as an ordinary comment.
    void skipSpaceAndComments() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else {
                return;
            }
        }
    }

    Token scan() {
        skipSpaceAndComments();
        Token token;
        token.line = line_;
        if (at_ >= text_.size()) return token;
        const char c = text_[at_];
        if (c == '"' || c == '\'') return scanString(token, c);
        if (c == '@') return scanAsset(token);
        if (c == '<') {
            const auto close = text_.find('>', at_);
            if (close == std::string_view::npos) fail("unterminated path");
            token.kind = Token::Kind::path;
            token.text = std::string(text_.substr(at_ + 1, close - at_ - 1));
            at_ = close + 1;
            return token;
        }
        // A sign starts a number whatever follows it, so a lone '-' fails in scanNumber as
        // malformed. A '.' needs a digit after it.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' ||
            (c == '.' && at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1])))) {
            return scanNumber(token);
        }
        if (isWordStart(c)) {
            const std::size_t start = at_;
            while (at_ < text_.size() && isWordChar(text_[at_])) ++at_;
            // Attached array brackets join the word, so `point3f[]` is one type name. Later code
            // looks for this suffix to set isArray.
            if (text_.substr(at_, 2) == "[]") at_ += 2;
            token.kind = Token::Kind::word;
            token.text = std::string(text_.substr(start, at_ - start));
            return token;
        }
        if (std::string_view("()[]{}=,;:&").find(c) != std::string_view::npos) {
            token.kind = Token::Kind::punct;
            token.text = std::string(1, c);
            ++at_;
            return token;
        }
        fail(std::string("unexpected character '") + c + "'");
    }

    Token scanString(Token& token, char quote) {
        token.kind = Token::Kind::string;
        const bool triple = text_.substr(at_, 3) == std::string(3, quote);
        at_ += triple ? 3 : 1;
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) fail("unterminated string");
            const char c = text_[at_];
            if (triple ? text_.substr(at_, 3) == std::string(3, quote) : c == quote) {
                at_ += triple ? 3 : 1;
                break;
            }
            if (c == '\n') {
                // Only triple-quoted text may span lines; its breaks advance line_, which error
                // messages report.
                if (!triple) fail("unterminated string");
                ++line_;
            }
            // An escape consumes two characters at once, so the closing test above does not see an
            // escaped quote: `a\"b` reads as a"b. Apart from \n and \t, the character after the
            // backslash is kept as it is.
            if (c == '\\' && at_ + 1 < text_.size()) {
                const char e = text_[at_ + 1];
                out.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                at_ += 2;
                continue;
            }
            out.push_back(c);
            ++at_;
        }
        token.text = std::move(out);
        return token;
    }

    Token scanAsset(Token& token) {
        token.kind = Token::Kind::asset;
        const bool triple = text_.substr(at_, 3) == "@@@";
        const std::string_view close = triple ? "@@@" : "@";
        // Asset text has no escapes and runs to the next delimiter of the same length, so `@@@`
        // quoting lets a path contain a single '@'.
        const std::size_t start = at_ + close.size();
        const auto end = text_.find(close, start);
        if (end == std::string_view::npos) fail("unterminated asset path");
        token.text = std::string(text_.substr(start, end - start));
        at_ = end + close.size();
        return token;
    }

    Token scanNumber(Token& token) {
        const std::size_t start = at_;
        if (text_[at_] == '-' || text_[at_] == '+') ++at_;
        if (text_.substr(at_, 3) == "inf") {
            at_ += 3;
            token.kind = Token::Kind::number;
            token.number = text_[start] == '-' ? -INFINITY : INFINITY;
            return token;
        }
        // Letters are collected along with digits so that `12abc` fails whole instead of splitting
        // into a number and a word. A sign continues the number only right after an exponent
        // letter: `1e-5` is one token, while `1-2` gives 1 and then -2.
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                                      ((text_[at_] == '-' || text_[at_] == '+') &&
                                       (text_[at_ - 1] == 'e' || text_[at_ - 1] == 'E')))) {
            ++at_;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        // from_chars accepts a leading minus but not a plus. Requiring it to stop exactly at
        // `last` rejects leftovers such as the `x10` of `0x10`, and a value out of range, like
        // `1e999`, fails through `status`.
        if (first != last && *first == '+') ++first;
        const auto [end, status] = std::from_chars(first, last, token.number);
        if (first == last || status != std::errc() || end != last) {
            fail("malformed number '" + std::string(text_.substr(start, at_ - start)) + "'");
        }
        token.kind = Token::Kind::number;
        return token;
    }
};

// ---------------------------------------------------------------------------
// [SECTION] Generic values and the parser
// ---------------------------------------------------------------------------

struct TextValue {
    // `none` stands for a written `None` and also for a dictionary, whose content is skipped. A
    // group keeps its children in `items` in authored order.
    enum class Kind { none, number, string, asset, path, word, group };
    Kind kind = Kind::none;
    double number = 0;
    std::string text;
    bool isList = false;  // [ ... ] as opposed to ( ... )
    std::vector<TextValue> items;
};

// Recursive descent that writes into layer_ as it goes. An error leaves by exception, so a
// half-filled layer is discarded together with the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : tokens_(text) {}

    // Good for one call, since the finished layer is moved out. Layer metadata may come only
    // before the first prim; after it, anything but a prim is an error.
    Layer parse() {
        if (tokens_.takeIf("(")) parseLayerMetadata();
        while (tokens_.peek().kind != Token::Kind::end) parsePrim(std::string{}, 0);
        return std::move(layer_);
    }

private:
    Tokenizer tokens_;
    Layer layer_;

    // -----------------------------------------------------------------------
    // [SECTION] Values
    // -----------------------------------------------------------------------

    TextValue parseValue(int depth) {
        if (depth > kMaxNesting) tokens_.fail("values nest too deeply");
        TextValue value;
        Token t = tokens_.take();
        switch (t.kind) {
            case Token::Kind::number: value.kind = TextValue::Kind::number; value.number = t.number; return value;
            case Token::Kind::string: value.kind = TextValue::Kind::string; value.text = std::move(t.text); return value;
            case Token::Kind::asset: value.kind = TextValue::Kind::asset; value.text = std::move(t.text); return value;
            case Token::Kind::path: value.kind = TextValue::Kind::path; value.text = std::move(t.text); return value;
            case Token::Kind::word:
                if (t.text == "None") return value;
                value.kind = TextValue::Kind::word;
                value.text = std::move(t.text);
                return value;
            case Token::Kind::punct:
                if (t.text == "(" || t.text == "[") {
                    const std::string close = t.text == "(" ? ")" : "]";
                    value.kind = TextValue::Kind::group;
                    value.isList = t.text == "[";
                    // The closing bracket is tested before each item, so `[]` gives an empty group
                    // and the trailing comma in `[1, 2,]` adds nothing.
                    while (!tokens_.takeIf(close)) {
                        value.items.push_back(parseValue(depth + 1));
                        if (!tokens_.takeIf(",") && !(tokens_.peek().kind == Token::Kind::punct && tokens_.peek().text == close)) {
                            tokens_.fail("expected ',' or '" + close + "'");
                        }
                    }
                    return value;
                }
                if (t.text == "{") {
                    skipBalanced(depth + 1);
                    return value;
                }
                break;
            case Token::Kind::end: break;
        }
        tokens_.fail("expected a value");
    }

    static bool isTextType(const std::string& typeName) {
        return typeName.starts_with("token") || typeName.starts_with("string") || typeName.starts_with("asset");
    }

    // Numbers of a numeric attribute, straight into the flat list: scalars,
    // tuples and arrays of tuples alike. Much cheaper than a value tree for
    // the large point and index arrays of meshes.
    void parseNumbers(std::vector<double>& out, int depth) {
        if (depth > kMaxNesting) tokens_.fail("values nest too deeply");
        const Token t = tokens_.take();
        if (t.kind == Token::Kind::number) {
            out.push_back(t.number);
            return;
        }
        if (t.kind == Token::Kind::word && (t.text == "true" || t.text == "false" || t.text == "nan")) {
            // These arrive as words because they begin with a letter. Any other word, `None`
            // included, is an error inside the brackets of a numeric value.
            out.push_back(t.text == "true" ? 1.0 : t.text == "false" ? 0.0 : NAN);
            return;
        }
        if (t.kind == Token::Kind::punct && (t.text == "(" || t.text == "[")) {
            const char* close = t.text == "(" ? ")" : "]";
            while (!tokens_.takeIf(close)) {
                // Inner brackets append to the same list: `[(0, 1, 2), (3, 4, 5)]` yields six
                // numbers. The grouping is lost, so the tuple width has to come from the type
                // name.
                parseNumbers(out, depth + 1);
                if (!tokens_.takeIf(",") && !(tokens_.peek().kind == Token::Kind::punct && tokens_.peek().text == close)) {
                    tokens_.fail(std::string("expected ',' or '") + close + "'");
                }
            }
            return;
        }
        tokens_.fail("expected a number");
    }

    // One attribute value of `typeName`, or a blocked (none) value.
    Value parseAttributeValue(const std::string& typeName) {
        const Token& next = tokens_.peek();
        // Decided on the peeked token, before anything is consumed. A text type, a blocking `None`
        // or a dictionary needs parseValue, which turns the last two into a none value; the rest
        // goes straight to parseNumbers.
        const bool fast = !isTextType(typeName) && !(next.kind == Token::Kind::word && next.text == "None") &&
                          !(next.kind == Token::Kind::punct && next.text == "{");
        if (!fast) return toValue(parseValue(0), typeName);
        Value value;
        value.kind = typeName.starts_with("bool") ? Value::Kind::boolean : Value::Kind::number;
        value.isArray = typeName.ends_with("[]");
        parseNumbers(value.numbers, 0);
        return value;
    }

    // After an opening brace: skips to its matching close.
    void skipBalanced(int depth) {
        // Starts at 1 for the brace the caller has taken. Counting tokens rather than characters
        // means a brace inside a string or comment has no effect. The loop does not recurse, and
        // the caller's depth counts toward the limit: at depth 0, 256 open brackets pass and one
        // more fails.
        int open = 1;
        while (open > 0) {
            const Token t = tokens_.take();
            if (t.kind == Token::Kind::end) tokens_.fail("unbalanced braces");
            if (t.kind == Token::Kind::punct && (t.text == "{" || t.text == "(" || t.text == "[")) {
                if (++open + depth > kMaxNesting * 4) tokens_.fail("values nest too deeply");
            }
            if (t.kind == Token::Kind::punct && (t.text == "}" || t.text == ")" || t.text == "]")) --open;
        }
    }

    std::vector<std::pair<double, Value>> parseTimeSamples(const std::string& typeName) {
        std::vector<std::pair<double, Value>> samples;
        tokens_.expect("{");
        while (!tokens_.takeIf("}")) {
            const Token time = tokens_.take();
            if (time.kind != Token::Kind::number) tokens_.fail("expected a sample time");
            tokens_.expect(":");
            samples.emplace_back(time.number, parseAttributeValue(typeName));
            if (!tokens_.takeIf(",") && !(tokens_.peek().kind == Token::Kind::punct && tokens_.peek().text == "}")) {
                tokens_.fail("expected ',' or '}'");
            }
        }
        // Property::value() falls back to the first sample, so the earliest must be in front: `{5:
        // 1, 0: 2}` is stored as time 0, then 5. The stable sort keeps samples of equal time in
        // authored order.
        std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return samples;
    }

    // -----------------------------------------------------------------------
    // [SECTION] Metadata
    // -----------------------------------------------------------------------

    // After "(": key = value entries (and a bare doc string) until ")".
    template <typename OnEntry>
    void parseMetadata(OnEntry onEntry) {
        // Line breaks are not tokens, so entries need no separator, and a `;` between them is
        // skipped. At the end of the text take() returns an end token, which fails the name check
        // and so stops the loop.
        while (!tokens_.takeIf(")")) {
            if (tokens_.takeIf(";")) continue;
            Token key = tokens_.take();
            if (key.kind == Token::Kind::string) continue;  // a doc string
            if (key.kind != Token::Kind::word) tokens_.fail("expected a metadata name");
            // List-editing words are dropped and the next word becomes the key, so `prepend
            // references = ...` is reported as `references`.
            if (key.text == "prepend" || key.text == "append" || key.text == "add" || key.text == "delete" ||
                key.text == "reorder") {
                key = tokens_.take();
                if (key.kind != Token::Kind::word) tokens_.fail("expected a metadata name");
            }
            tokens_.expect("=");
            TextValue value = parseValue(0);
            // A reference or payload may name a prim after its asset path.
            if (value.kind == TextValue::Kind::asset && tokens_.peek().kind == Token::Kind::path) tokens_.take();
            onEntry(key.text, value);
        }
    }

    void parseLayerMetadata() {
        parseMetadata([&](const std::string& key, const TextValue& value) {
            // Other keys are ignored, and a repeated key replaces the earlier value. metersPerUnit
            // is taken only from a number; otherwise it stays unset, so that users of the layer
            // can tell and apply a default.
            if (key == "upAxis") layer_.upAxis = value.text;
            if (key == "defaultPrim") layer_.defaultPrim = value.text;
            if (key == "metersPerUnit" && value.kind == TextValue::Kind::number) layer_.metersPerUnit = value.number;
        });
    }

    // -----------------------------------------------------------------------
    // [SECTION] Prims
    // -----------------------------------------------------------------------

    void parsePrim(const std::string& parentPath, int depth) {
        // Bounds the recursion between parsePrim and parsePrimBody. primAt counts the slashes in
        // the path, one more than this depth, so the deepest prim that passes both checks has
        // depth 127.
        if (depth > static_cast<int>(kMaxPrimDepth)) tokens_.fail("prims nest too deeply");
        const Token keyword = tokens_.take();
        if (keyword.kind != Token::Kind::word ||
            (keyword.text != "def" && keyword.text != "over" && keyword.text != "class")) {
            tokens_.fail("expected def, over or class");
        }
        std::string typeName;
        // The type is optional: `def "A"` leaves it empty.
        if (tokens_.peek().kind == Token::Kind::word) typeName = tokens_.take().text;
        const Token name = tokens_.take();
        // The name becomes part of a path below, so characters that separate or delimit path parts
        // are refused; a '/' would otherwise create extra ancestors.
        if (name.kind != Token::Kind::string || name.text.empty() ||
            name.text.find_first_of("/.{}[]<> ") != std::string::npos) {
            tokens_.fail("expected a prim name");
        }
        const std::string path = (parentPath.empty() ? "" : parentPath) + "/" + name.text;
        // The pointer is good only until another prim is created, since that may reallocate the
        // prim list. It is therefore used just for the header, and the body gets the path instead.
        Prim* prim = layer_.primAt(path);
        if (prim == nullptr) tokens_.fail("bad prim path " + path);
        // A second block for the same path finds the same prim. Its type and specifier replace the
        // earlier ones, while its properties merge with those already stored.
        prim->typeName = typeName;
        prim->specifier = keyword.text == "def" ? Specifier::def : keyword.text == "class" ? Specifier::classSpec : Specifier::over;
        if (tokens_.takeIf("(")) parseMetadata([](const std::string&, const TextValue&) {});
        tokens_.expect("{");
        parsePrimBody(path, depth);
    }

    // After "{": children, properties and variant sets until "}".
    void parsePrimBody(const std::string& path, int depth) {
        while (!tokens_.takeIf("}")) {
            const Token& t = tokens_.peek();
            if (t.kind != Token::Kind::word) tokens_.fail("expected a prim or property");
            if (t.text == "def" || t.text == "over" || t.text == "class") {
                parsePrim(path, depth + 1);
            } else if (t.text == "variantSet") {
                // The variant set is stepped over whole, so prims and properties inside its
                // variants do not enter the layer.
                tokens_.take();
                tokens_.take();  // its name
                tokens_.expect("=");
                tokens_.expect("{");
                skipBalanced(depth);
            } else if (t.text == "reorder") {
                tokens_.take();
                tokens_.take();
                tokens_.expect("=");
                // The new order is parsed to move past it and then dropped; children stay in the
                // order they were first created.
                parseValue(0);
            } else {
                parseProperty(path);
            }
        }
    }

    void parseProperty(const std::string& primPath) {
        bool deleted = false;
        std::string typeName;
        for (;;) {
            Token word = tokens_.take();
            if (word.kind != Token::Kind::word) tokens_.fail("expected a property");
            const std::string& w = word.text;
            if (w == "custom" || w == "uniform" || w == "varying" || w == "config" || w == "prepend" ||
                w == "append" || w == "add") {
                continue;
            }
            if (w == "delete") {
                // The statement is still parsed to its end so that the next one starts at the
                // right token; the result is dropped before storing.
                deleted = true;
                continue;
            }
            typeName = w;
            break;
        }
        const Token nameToken = tokens_.take();
        if (nameToken.kind != Token::Kind::word) tokens_.fail("expected a property name");
        std::string name = nameToken.text;
        enum class Part { value, connect, timeSamples } part = Part::value;
        // The suffix tells which part of the attribute this statement sets. `inputs:file.connect`
        // loses the 8 characters of `.connect` and becomes `inputs:file`, so all parts share one
        // name. A dot still left after that is refused.
        if (name.ends_with(".connect")) {
            part = Part::connect;
            name.resize(name.size() - 8);
        } else if (name.ends_with(".timeSamples")) {
            part = Part::timeSamples;
            name.resize(name.size() - 12);
        }
        if (name.empty() || name.find('.') != std::string::npos) tokens_.fail("bad property name " + name);

        Property property;
        property.typeName = typeName;
        property.isRelationship = typeName == "rel";
        // A bare declaration without `=` is valid and still stores the property with its type.
        if (tokens_.takeIf("=")) {
            if (part == Part::timeSamples) {
                property.timeSamples = parseTimeSamples(typeName);
            } else if (part == Part::connect || property.isRelationship) {
                collectPaths(parseValue(0), property.targets);
            } else {
                property.defaultValue = parseAttributeValue(typeName);
            }
        }
        if (tokens_.takeIf("(")) {
            parseMetadata([&](const std::string& key, const TextValue& value) {
                if (key == "interpolation") property.interpolation = value.text;
            });
        }
        if (deleted) return;
        // Looked up again by path because child prims parsed earlier in the body may have moved
        // the list. parsePrim has already created this prim, so the lookup finds it.
        Prim* prim = layer_.primAt(primPath);
        Property& stored = prim->properties[name];
        if (stored.typeName.empty()) stored.typeName = property.typeName;
        stored.isRelationship = property.isRelationship;
        // Value, samples and connection of one attribute come as separate statements, so only the
        // parts this one carries overwrite the stored ones: `x.connect` after `x = 1` keeps the 1.
        // An authored `None` does replace the default, and Property::value() then turns to the
        // samples.
        if (property.defaultValue) stored.defaultValue = std::move(property.defaultValue);
        if (!property.timeSamples.empty()) stored.timeSamples = std::move(property.timeSamples);
        if (!property.targets.empty()) stored.targets = std::move(property.targets);
        if (!property.interpolation.empty()) stored.interpolation = std::move(property.interpolation);
    }

    static void collectPaths(const TextValue& value, std::vector<std::string>& out) {
        // Goes depth first, so targets keep their authored order. `</A>` and `[</A>, </B>]` both
        // work, and `None` adds nothing.
        if (value.kind == TextValue::Kind::path) out.push_back(value.text);
        for (const auto& item : value.items) collectPaths(item, out);
    }

    static void flattenNumbers(const TextValue& value, std::vector<double>& out) {
        if (value.kind == TextValue::Kind::number) out.push_back(value.number);
        if (value.kind == TextValue::Kind::word) {
            if (value.text == "true") out.push_back(1);
            if (value.text == "false") out.push_back(0);
            if (value.text == "nan") out.push_back(NAN);
        }
        for (const auto& item : value.items) flattenNumbers(item, out);
    }

    static void flattenTexts(const TextValue& value, std::vector<std::string>& out) {
        // Words count as text, so an unquoted token is accepted too. `["a", "b"]` gives two texts
        // in that order.
        if (value.kind == TextValue::Kind::string || value.kind == TextValue::Kind::asset ||
            value.kind == TextValue::Kind::path || value.kind == TextValue::Kind::word) {
            out.push_back(value.text);
        }
        for (const auto& item : value.items) flattenTexts(item, out);
    }

    static Value toValue(const TextValue& text, const std::string& typeName) {
        Value value;
        if (text.kind == TextValue::Kind::none) return value;
        std::string base = typeName;
        if (base.ends_with("[]")) {
            base.resize(base.size() - 2);
            // Taken from the declared type, not from brackets around the value, so an empty
            // `token[]` is still an array.
            value.isArray = true;
        }
        if (base == "token" || base == "string" || base == "asset") {
            value.kind = base == "token" ? Value::Kind::token : base == "string" ? Value::Kind::string : Value::Kind::asset;
            flattenTexts(text, value.texts);
        } else if (base == "bool") {
            value.kind = Value::Kind::boolean;
            flattenNumbers(text, value.numbers);
        } else {
            value.kind = Value::Kind::number;
            flattenNumbers(text, value.numbers);
        }
        return value;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry point
// ---------------------------------------------------------------------------

std::optional<Layer> readTextLayer(std::string_view text, std::string* error) {
    if (!text.starts_with("#usda")) {
        if (error) *error = "not a text layer";
        return std::nullopt;
    }
    // Parsing starts from the full text, header included. Both handlers fall through to the empty
    // result, so a caller gets either a complete layer or nothing.
    try {
        return Parser(text).parse();
    } catch (const Failure& failure) {
        if (error) *error = failure.message;
    } catch (const std::bad_alloc&) {
        if (error) *error = "text layer is too large";
    }
    return std::nullopt;
}

}  // namespace orvane::platform::usd
