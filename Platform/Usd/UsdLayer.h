#pragma once
// The layer data model both layer readers fill: prims with their properties,
// values flattened into numbers or texts. Only what the scene conversion uses
// is kept; everything else a layer may hold is dropped while reading.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::usd {

/// One authored value. Numbers of every scalar, vector, matrix and array type
/// are flattened into `numbers` (row by row for matrices, quaternions with the
/// real part first); tokens, strings, asset paths and paths go to `texts`.
struct Value {
    enum class Kind { none, boolean, number, token, string, asset, path };
    Kind kind = Kind::none;
    bool isArray = false;
    std::vector<double> numbers;
    std::vector<std::string> texts;

    bool isNumeric() const { return kind == Kind::number || kind == Kind::boolean; }
    bool isText() const { return kind == Kind::token || kind == Kind::string || kind == Kind::asset || kind == Kind::path; }
    /// The first number, or `fallback` when there is none.
    double number(double fallback = 0) const { return numbers.empty() ? fallback : numbers.front(); }
    /// The first text, or empty.
    std::string text() const { return texts.empty() ? std::string{} : texts.front(); }
};

struct Property {
    /// Declared value type ("point3f[]", "token", ...); "rel" for relationships.
    std::string typeName;
    bool isRelationship = false;
    std::optional<Value> defaultValue;
    /// Sorted by time.
    std::vector<std::pair<double, Value>> timeSamples;
    /// Relationship targets or attribute connections, as absolute paths.
    std::vector<std::string> targets;
    /// Primvar interpolation ("vertex", "faceVarying", ...), empty when unauthored.
    std::string interpolation;

    /// The default value, else the first time sample, else nothing.
    const Value* value() const {
        if (defaultValue && defaultValue->kind != Value::Kind::none) return &*defaultValue;
        if (!timeSamples.empty()) return &timeSamples.front().second;
        return nullptr;
    }
};

/// Deepest prim nesting a layer may have.
inline constexpr std::size_t kMaxPrimDepth = 128;

enum class Specifier { def, over, classSpec };

struct Prim {
    std::string name;
    /// Absolute path, "/A/B".
    std::string path;
    std::string typeName;
    Specifier specifier = Specifier::over;
    std::map<std::string, Property> properties;
    /// Indices into Layer::prims, in authored order.
    std::vector<std::size_t> children;

    const Property* property(const std::string& propertyName) const {
        auto found = properties.find(propertyName);
        return found == properties.end() ? nullptr : &found->second;
    }
};

struct Layer {
    /// "Y" or "Z"; empty when unauthored.
    std::string upAxis;
    std::optional<double> metersPerUnit;
    std::string defaultPrim;
    std::vector<Prim> prims;
    /// Indices of the prims directly under the pseudo-root, in order.
    std::vector<std::size_t> rootPrims;
    std::map<std::string, std::size_t> primByPath;

    const Prim* findPrim(const std::string& path) const {
        auto found = primByPath.find(path);
        return found == primByPath.end() ? nullptr : &prims[found->second];
    }
    /// Finds or creates the prim at `path`, creating missing ancestors as
    /// `over`s. Nothing for a malformed path.
    Prim* primAt(const std::string& path);
};

/// Splits "/A/B.prop" into ("/A/B", "prop"); the property part is empty for
/// a prim path.
std::pair<std::string, std::string> splitPropertyPath(const std::string& path);

}  // namespace orvane::platform::usd
