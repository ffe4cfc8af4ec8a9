/*
 * Turns a blueprint into JSON and back. Writing has two routes, one building a value tree and one
 * appending text directly, and both must carry the same members that reading demands. Reading
 * narrows from text to parsed value to typed fields, and the blueprint is put together only after
 * the last check, so a refusal leaves no half-filled record. The string writer also gives up
 * completely on the first value it cannot express.
 */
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

// Map keys are checked like the other texts because they become JSON member names. The scene kind
// needs no check, since its text comes from the enum and not from the user.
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

// Leaves `out` untouched when the number has no JSON text. Floats do not go through appendDouble
// because widening changes the digits needed: 0.1f held as a double is about 0.100000001490116.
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

// Unlike toJSON, this makes no check of its own for UTF-8 or finite numbers and has no way to
// report failure. A member added to the struct has to be added here, in toJSON and in
// fromJsonValue, or the two written forms and the reader drift apart.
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
    // Refusing bad text up front lets the string appends below go without a failure path; from
    // here on only a number can stop the writing.
    if (!allTextIsUtf8(*this)) return std::nullopt;
    std::string out;
    // An estimate that only spares regrowth; longer keys still fit. With a 10-byte title, a 6-byte
    // preset, 2 parameters, 1 flag and 3 nodes it reserves 160 + 16 + 96 + 192 = 464 bytes.
    out.reserve(160 + title.size() + presetID.size() + 32 * (parameters.size() + flags.size()) + 64 * nodes.size());

    out += "{\"flags\":{";
    bool first = true;
    // The std::map already iterates in ascending byte order of its keys, so no sort is needed. An
    // unordered container here would let equal blueprints yield different bytes, and so different
    // share code hashes.
    for (const auto& [key, value] : flags) {
        if (!first) out.push_back(',');
        first = false;
        CanonicalJsonWriter::appendString(out, key);
        out += value ? ":true" : ":false";
    }
    out += "},\"kind\":";
    CanonicalJsonWriter::appendString(out, rawValue(kind));
    out += ",\"nodes\":[";
    // One `first` flag serves all three lists, so it must be set again before each; otherwise the
    // list would open with a comma.
    first = true;
    for (const auto& node : nodes) {
        if (!first) out.push_back(',');
        first = false;
        // Node members follow byte order too: "y" comes before "yawDeg" because a prefix sorts
        // first, and "z" closes the object. Nodes themselves keep their vector order.
        out += "{\"kind\":";
        CanonicalJsonWriter::appendString(out, node.kind);
        out += ",\"scale\":";
        // The partly written text is local, so returning here discards it and the caller never
        // sees a fragment.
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

// Folds "not readable as a number" and "infinite or NaN" into one empty result, so callers need a
// single test.
std::optional<double> finiteDouble(const nlohmann::json& value) {
    auto d = json::asDouble(value);
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

// Nearest float; a number too large for a float has no 32-bit reading.
std::optional<float> nearestFloat(const nlohmann::json& object, const char* key) {
    // A missing member and an unusable one look alike to the caller. The second finite test
    // catches what the first lets through: 1e39 is a fine double but lies above the float maximum
    // of about 3.4e38. A tiny value such as 1e-50 is accepted and becomes 0.
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    auto d = finiteDouble(*it);
    if (!d) return std::nullopt;
    const auto f = static_cast<float>(*d);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

// `at` is the path put in front of each message, so a bad third node reads "nodes"[2].scale must
// be a number, and so on. `why` may be null, and is written only on refusal.
std::optional<BlueprintPlacedNode> readNode(const nlohmann::json& value, const std::string& at, std::string* why) {
    auto refuse = [&](const std::string& what) -> std::optional<BlueprintPlacedNode> {
        if (why) *why = what;
        return std::nullopt;
    };
    if (!value.is_object()) return refuse(at + " must be an object");
    auto kind = json::requireString(value, "kind");
    if (!kind) return refuse(at + ".kind must be a string");
    float numbers[5] = {};
    // This order must match the order in which the numbers are handed to the aggregate below. All
    // five are floats, so a swapped pair would still compile and quietly exchange, say, yaw and
    // scale.
    const char* names[5] = {"x", "y", "z", "yawDeg", "scale"};
    for (int i = 0; i < 5; ++i) {
        auto number = nearestFloat(value, names[i]);
        if (!number) return refuse(at + "." + names[i] + " must be a number within the 32-bit float range");
        numbers[i] = *number;
    }
    return BlueprintPlacedNode{std::move(*kind), numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
}

}  // namespace

std::optional<Orvane3DBlueprint> Orvane3DBlueprint::fromJsonValue(const nlohmann::json& value) {
    return fromJsonValue(value, nullptr);
}

// Stops at the first problem, so `why` names one member only and stays unchanged on success.
// Presence and type of all seven members come first, then the scene kind's value, then the
// elements: a document with an unknown kind and a non-array "nodes" is reported for "nodes".
std::optional<Orvane3DBlueprint> Orvane3DBlueprint::fromJsonValue(const nlohmann::json& value, std::string* why) {
    auto refuse = [why](const std::string& what) -> std::optional<Orvane3DBlueprint> {
        if (why) *why = what;
        return std::nullopt;
    };
    if (!value.is_object()) return refuse("the document must be an object");
    auto schemaVersion = json::requireInt64(value, "schemaVersion");
    if (!schemaVersion) return refuse("\"schemaVersion\" must be a whole number");
    auto kindText = json::requireString(value, "kind");
    if (!kindText) return refuse("\"kind\" must be a string");
    auto title = json::requireString(value, "title");
    if (!title) return refuse("\"title\" must be a string");
    auto presetID = json::requireString(value, "presetID");
    if (!presetID) return refuse("\"presetID\" must be a string");
    const auto* parameterObject = json::requireObject(value, "parameters");
    if (!parameterObject) return refuse("\"parameters\" must be an object");
    const auto* flagObject = json::requireObject(value, "flags");
    if (!flagObject) return refuse("\"flags\" must be an object");
    const auto* nodeArray = json::requireArray(value, "nodes");
    if (!nodeArray) return refuse("\"nodes\" must be an array");
    auto kind = fromRaw<BlueprintSceneKind>(*kindText);
    if (!kind) return refuse("\"kind\" is not a scene kind: \"" + *kindText + "\"");

    std::map<std::string, double> parameters;
    for (const auto& [key, element] : parameterObject->items()) {
        // Parameters stay doubles, so 1e39, refused as a node coordinate, is accepted here.
        auto number = finiteDouble(element);
        if (!number) return refuse("\"parameters\"." + key + " must be a finite number");
        parameters.emplace(key, *number);
    }
    std::map<std::string, bool> flags;
    for (const auto& [key, element] : flagObject->items()) {
        // Only JSON true and false count; 0 and 1 are refused and not converted.
        if (!element.is_boolean()) return refuse("\"flags\"." + key + " must be true or false");
        flags.emplace(key, element.get<bool>());
    }
    std::vector<BlueprintPlacedNode> nodes;
    nodes.reserve(nodeArray->size());
    for (std::size_t i = 0; i < nodeArray->size(); ++i) {
        // readNode has already filled `why` with the exact node and member, so the failure is
        // passed on without calling refuse, which would overwrite that text.
        auto node = readNode((*nodeArray)[i], "\"nodes\"[" + std::to_string(i) + "]", why);
        if (!node) return std::nullopt;
        nodes.push_back(std::move(*node));
    }
    return Orvane3DBlueprint{*schemaVersion, *kind,           std::move(*title), std::move(*presetID),
                             std::move(parameters), std::move(flags), std::move(nodes)};
}

// Malformed JSON and a well-formed but unreadable record both come back as nothing; a caller that
// needs the reason has to parse first and use the overload with `why`.
std::optional<Orvane3DBlueprint> Orvane3DBlueprint::fromJSON(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return fromJsonValue(*parsed);
}

}  // namespace orvane
