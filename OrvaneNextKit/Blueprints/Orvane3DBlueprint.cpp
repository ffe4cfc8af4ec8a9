#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Platform/Json/StrictJson.h"
#include "Platform/Unicode/Unicode.h"

// [SECTION] Writing
// [SECTION] Reading

namespace orvane {

namespace json = platform::json;
using platform::CanonicalJsonWriter;
using platform::JsonValue;

// ---------------------------------------------------------------------------
// [SECTION] Writing
// ---------------------------------------------------------------------------

namespace {

bool allTextIsUtf8(const Orvane3DBlueprint& b) {
    if (!platform::isValidUtf8(b.title) || !platform::isValidUtf8(b.presetID)) return false;
    for (const auto& [key, value] : b.parameters) {
        if (!platform::isValidUtf8(key)) return false;
    }
    for (const auto& [key, value] : b.flags) {
        if (!platform::isValidUtf8(key)) return false;
    }
    for (const auto& node : b.nodes) {
        if (!platform::isValidUtf8(node.kind)) return false;
    }
    return true;
}

bool appendFloat(std::string& out, float v) {
    auto text = CanonicalJsonWriter::formatFloat(v);
    if (!text) return false;
    out += *text;
    return true;
}

bool appendDouble(std::string& out, double v) {
    auto text = CanonicalJsonWriter::formatDouble(v);
    if (!text) return false;
    out += *text;
    return true;
}

}  // namespace

JsonValue Orvane3DBlueprint::toJsonValue() const {
    JsonValue::Object parameterObject;
    for (const auto& [key, value] : parameters) parameterObject.emplace(key, JsonValue::f64(value));
    JsonValue::Object flagObject;
    for (const auto& [key, value] : flags) flagObject.emplace(key, JsonValue(value));
    JsonValue::Array nodeArray;
    nodeArray.reserve(nodes.size());
    for (const auto& node : nodes) {
        nodeArray.emplace_back(JsonValue::Object{
            {"kind", node.kind},
            {"x", JsonValue::f32(node.x)},
            {"y", JsonValue::f32(node.y)},
            {"z", JsonValue::f32(node.z)},
            {"yawDeg", JsonValue::f32(node.yawDeg)},
            {"scale", JsonValue::f32(node.scale)},
        });
    }
    return JsonValue::Object{
        {"schemaVersion", JsonValue::i64(schemaVersion)},
        {"kind", std::string(rawValue(kind))},
        {"title", title},
        {"presetID", presetID},
        {"parameters", std::move(parameterObject)},
        {"flags", std::move(flagObject)},
        {"nodes", std::move(nodeArray)},
    };
}

// Written straight into one string rather than through a JsonValue tree: the
// share codec runs this on every keystroke-sized change, and the member order
// below is the canonical (ascending byte) order of the names.
std::optional<std::string> Orvane3DBlueprint::toJSON() const {
    if (!allTextIsUtf8(*this)) return std::nullopt;
    std::string out;
    out.reserve(160 + title.size() + presetID.size() + 32 * (parameters.size() + flags.size()) + 64 * nodes.size());

    out += "{\"flags\":{";
    bool first = true;
    for (const auto& [key, value] : flags) {
        if (!first) out.push_back(',');
        first = false;
        CanonicalJsonWriter::appendString(out, key);
        out += value ? ":true" : ":false";
    }
    out += "},\"kind\":";
    CanonicalJsonWriter::appendString(out, rawValue(kind));
    out += ",\"nodes\":[";
    first = true;
    for (const auto& node : nodes) {
        if (!first) out.push_back(',');
        first = false;
        out += "{\"kind\":";
        CanonicalJsonWriter::appendString(out, node.kind);
        out += ",\"scale\":";
        if (!appendFloat(out, node.scale)) return std::nullopt;
        out += ",\"x\":";
        if (!appendFloat(out, node.x)) return std::nullopt;
        out += ",\"y\":";
        if (!appendFloat(out, node.y)) return std::nullopt;
        out += ",\"yawDeg\":";
        if (!appendFloat(out, node.yawDeg)) return std::nullopt;
        out += ",\"z\":";
        if (!appendFloat(out, node.z)) return std::nullopt;
        out.push_back('}');
    }
    out += "],\"parameters\":{";
    first = true;
    for (const auto& [key, value] : parameters) {
        if (!first) out.push_back(',');
        first = false;
        CanonicalJsonWriter::appendString(out, key);
        out.push_back(':');
        if (!appendDouble(out, value)) return std::nullopt;
    }
    out += "},\"presetID\":";
    CanonicalJsonWriter::appendString(out, presetID);
    out += ",\"schemaVersion\":";
    out += std::to_string(schemaVersion);
    out += ",\"title\":";
    CanonicalJsonWriter::appendString(out, title);
    out.push_back('}');
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Reading
// ---------------------------------------------------------------------------

namespace {

std::optional<double> finiteDouble(const nlohmann::json& value) {
    auto d = json::asDouble(value);
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

// Nearest float; a number too large for a float has no 32-bit reading.
std::optional<float> nearestFloat(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    auto d = finiteDouble(*it);
    if (!d) return std::nullopt;
    const auto f = static_cast<float>(*d);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<BlueprintPlacedNode> readNode(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto kind = json::requireString(value, "kind");
    auto x = nearestFloat(value, "x");
    auto y = nearestFloat(value, "y");
    auto z = nearestFloat(value, "z");
    auto yawDeg = nearestFloat(value, "yawDeg");
    auto scale = nearestFloat(value, "scale");
    if (!kind || !x || !y || !z || !yawDeg || !scale) return std::nullopt;
    return BlueprintPlacedNode{std::move(*kind), *x, *y, *z, *yawDeg, *scale};
}

}  // namespace

std::optional<Orvane3DBlueprint> Orvane3DBlueprint::fromJsonValue(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto schemaVersion = json::requireInt64(value, "schemaVersion");
    auto kindText = json::requireString(value, "kind");
    auto title = json::requireString(value, "title");
    auto presetID = json::requireString(value, "presetID");
    const auto* parameterObject = json::requireObject(value, "parameters");
    const auto* flagObject = json::requireObject(value, "flags");
    const auto* nodeArray = json::requireArray(value, "nodes");
    if (!schemaVersion || !kindText || !title || !presetID || !parameterObject || !flagObject || !nodeArray) {
        return std::nullopt;
    }
    auto kind = fromRaw<BlueprintSceneKind>(*kindText);
    if (!kind) return std::nullopt;

    std::map<std::string, double> parameters;
    for (const auto& [key, element] : parameterObject->items()) {
        auto number = finiteDouble(element);
        if (!number) return std::nullopt;
        parameters.emplace(key, *number);
    }
    std::map<std::string, bool> flags;
    for (const auto& [key, element] : flagObject->items()) {
        if (!element.is_boolean()) return std::nullopt;
        flags.emplace(key, element.get<bool>());
    }
    std::vector<BlueprintPlacedNode> nodes;
    nodes.reserve(nodeArray->size());
    for (const auto& element : *nodeArray) {
        auto node = readNode(element);
        if (!node) return std::nullopt;
        nodes.push_back(std::move(*node));
    }
    return Orvane3DBlueprint{*schemaVersion, *kind,           std::move(*title), std::move(*presetID),
                             std::move(parameters), std::move(flags), std::move(nodes)};
}

std::optional<Orvane3DBlueprint> Orvane3DBlueprint::fromJSON(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return fromJsonValue(*parsed);
}

}  // namespace orvane
