#pragma once
// A part as JSON, the one form the catalog files, the own-parts file and a
// plan's own parts share.

#include <string>

#include "Platform/Json/CanonicalJson.h"
#include "Trailwick3D/Plan/PartSpec.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick::plan {

/// Reads the part at `path`: id, name, category, zone, dryMassKg and sizeM
/// are required, every other member is optional and range-checked.
PartSpec readPartSpec(JsonRecordReader& reader, const nlohmann::json& value, const std::string& path);
orvane::platform::JsonValue partSpecJson(const PartSpec& spec);

Vec3 readVec3(JsonRecordReader& reader, const nlohmann::json& parent, const std::string& path, const char* key,
              double limit);
orvane::platform::JsonValue vec3Json(const Vec3& v);

/// Reads an enumeration's raw value, failing with the values it may take.
template <class E>
E readEnum(JsonRecordReader& reader, const nlohmann::json& parent, const std::string& path, const char* key) {
    const std::string raw = reader.string(parent, path, key);
    if (reader.failed()) return E{};
    if (auto v = orvane::fromRaw<E>(raw)) return *v;
    std::string names;
    for (E e : orvane::allCases<E>()) names += (names.empty() ? "" : ", ") + std::string(orvane::rawValue(e));
    reader.fail(JsonRecordReader::member(path, key), "\"" + raw + "\" is not one of " + names);
    return E{};
}

}  // namespace trailwick::plan
