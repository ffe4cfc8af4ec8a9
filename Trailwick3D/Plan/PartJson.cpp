/*
 * Converts a part between its JSON form and PartSpec. Both directions loop over the table from
 * partNumberFields for the number members and handle the strings, enumerations, flags and vectors
 * by hand, so a new member that is not a number needs a line in each. Reading reports trouble
 * through the shared JsonRecordReader rather than the return value, so a caller must ask the
 * reader whether it failed before using the part.
 */
#include "Trailwick3D/Plan/PartJson.h"

namespace trailwick::plan {

using orvane::platform::JsonValue;

namespace {

template <class E>
JsonValue raw(E value) {
    return JsonValue(std::string(orvane::rawValue(value)));
}

}  // namespace

// The limit applies to both signs of each axis. A missing or unusable object yields the zero
// vector, which looks like a valid reading, so callers rely on the reader's failed state to tell
// them apart.
Vec3 readVec3(JsonRecordReader& reader, const nlohmann::json& parent, const std::string& path, const char* key,
              double limit) {
    const nlohmann::json* v = reader.object(parent, path, key);
    if (!v) return {};
    const std::string at = JsonRecordReader::member(path, key);
    Vec3 out;
    out.x = reader.number(*v, at, "x", -limit, limit);
    out.y = reader.number(*v, at, "y", -limit, limit);
    out.z = reader.number(*v, at, "z", -limit, limit);
    return out;
}

JsonValue vec3Json(const Vec3& v) {
    return JsonValue::Object{{"x", JsonValue::f64(v.x)}, {"y", JsonValue::f64(v.y)}, {"z", JsonValue::f64(v.z)}};
}

PartSpec readPartSpec(JsonRecordReader& reader, const nlohmann::json& value, const std::string& path) {
    PartSpec spec;
    if (!value.is_object()) {
        reader.fail(path, "must be an object");
        return spec;
    }
    spec.id = reader.string(value, path, "id");
    if (!reader.failed() && spec.id.empty()) reader.fail(JsonRecordReader::member(path, "id"), "must not be empty");
    spec.name = reader.string(value, path, "name");
    spec.category = readEnum<PartCategory>(reader, value, path, "category");
    spec.zone = readEnum<Zone>(reader, value, path, "zone");
    spec.dryMassKg = reader.number(value, path, "dryMassKg", 0, 20000);
    spec.sizeM = readVec3(reader, value, path, "sizeM", 20);
    // readVec3 accepts -20 to 20 because terminalM may lie on either side of the centre, so a size
    // needs this further check for negative values.
    if (!reader.failed() && (spec.sizeM.x < 0 || spec.sizeM.y < 0 || spec.sizeM.z < 0)) {
        reader.fail(JsonRecordReader::member(path, "sizeM"), "a size must not be negative");
    }
    for (const PartNumberField& field : partNumberFields()) {
        // The mass is required and has been read above. Any other absent number keeps its PartSpec
        // default, so a part without dutyCycle01 gets 1, not 0.
        if (field.name == "dryMassKg" || !reader.has(value, field.name)) continue;
        spec.*field.member = reader.number(value, path, field.name, field.minimum, field.maximum);
    }
    if (reader.has(value, "fluid")) spec.fluid = readEnum<FluidKind>(reader, value, path, "fluid");
    if (reader.has(value, "power")) spec.power = readEnum<PowerRole>(reader, value, path, "power");
    if (reader.has(value, "chemistry")) spec.chemistry = readEnum<BatteryChemistry>(reader, value, path, "chemistry");
    if (reader.has(value, "viaInverter")) spec.viaInverter = reader.boolean(value, path, "viaInverter");
    if (reader.has(value, "critical")) spec.critical = reader.boolean(value, path, "critical");
    if (reader.has(value, "terminalM")) spec.terminalM = readVec3(reader, value, path, "terminalM", 20);
    return spec;
}

JsonValue partSpecJson(const PartSpec& spec) {
    JsonValue::Object o{
        {"id", spec.id},
        {"name", spec.name},
        {"category", raw(spec.category)},
        {"zone", raw(spec.zone)},
        {"sizeM", vec3Json(spec.sizeM)},
    };
    // A default-built part is the yardstick for what to leave out. readPartSpec starts from the
    // same defaults, so an omitted member comes back unchanged; altering a default in PartSpec
    // therefore also changes what files already written mean.
    const PartSpec plain;
    // The mass is written even when it is 0, since readPartSpec refuses a part without it.
    for (const PartNumberField& field : partNumberFields()) {
        // Members at their default are left out, as a hand-written entry would.
        if (field.name != "dryMassKg" && spec.*field.member == plain.*field.member) continue;
        o.emplace(std::string(field.name), JsonValue::f64(spec.*field.member));
    }
    if (spec.fluid != plain.fluid) o.emplace("fluid", raw(spec.fluid));
    if (spec.power != plain.power) o.emplace("power", raw(spec.power));
    if (spec.chemistry != plain.chemistry) o.emplace("chemistry", raw(spec.chemistry));
    if (spec.viaInverter) o.emplace("viaInverter", true);
    if (spec.critical) o.emplace("critical", true);
    if (spec.terminalM != plain.terminalM) o.emplace("terminalM", vec3Json(spec.terminalM));
    return o;
}

}  // namespace trailwick::plan
