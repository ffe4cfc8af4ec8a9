/*
 * Converts a van profile between JSON and VanProfile. Reading leans on JsonRecordReader keeping
 * its first problem and handing back neutral values afterwards, so readVanProfile runs straight
 * through its members without testing each one. The returned profile therefore means something
 * only while reader.failed() is false, and the caller has to check that. Rules that compare two
 * values run after both have been read. Writing uses the same member names that reading asks for,
 * so the two directions have to change together.
 */
#include "Trailwick3D/Plan/ProfileJson.h"

#include "Trailwick3D/Plan/PartJson.h"

namespace trailwick::plan {

using orvane::platform::JsonValue;

namespace {

// Bounds box coordinates on both sides of zero as well as plain lengths, so a corner may lie from
// -30 to 30.
constexpr double kMaxLengthM = 30;
constexpr double kMaxMassKg = 100000;

// Yields a default box when the member can't be read; the caller learns of it through the reader,
// not from the box.
Box3 readBox(JsonRecordReader& reader, const nlohmann::json& parent, const std::string& path, const char* key) {
    const nlohmann::json* v = reader.object(parent, path, key);
    if (!v) return {};
    const std::string at = JsonRecordReader::member(path, key);
    Box3 box{readVec3(reader, *v, at, "min", kMaxLengthM), readVec3(reader, *v, at, "max", kMaxLengthM)};
    // Compared only after a clean read, since neutral values say nothing about the file. Equal
    // coordinates pass, so a box may be flat: min.x 1.2 with max.x 1.2 is accepted, with max.x 1.0
    // it is refused.
    if (!reader.failed() && (box.max.x < box.min.x || box.max.y < box.min.y || box.max.z < box.min.z)) {
        reader.fail(at, "each of max's coordinates must be at least min's");
    }
    return box;
}

JsonValue boxJson(const Box3& box) { return JsonValue::Object{{"min", vec3Json(box.min)}, {"max", vec3Json(box.max)}}; }

}  // namespace

VanProfile readVanProfile(JsonRecordReader& reader, const nlohmann::json& value, const std::string& path) {
    VanProfile p;
    // The member reads below look names up in an object, so any other kind of value stops here
    // with the problem at the profile's own path.
    if (!value.is_object()) {
        reader.fail(path, "must be an object");
        return p;
    }
    p.id = reader.string(value, path, "id");
    p.name = reader.string(value, path, "name");
    p.exampleFigures = reader.boolean(value, path, "exampleFigures");
    // Lengths a wheelbase or track is divided by must be above 0.
    p.wheelbaseM = reader.number(value, path, "wheelbaseM", 0.5, kMaxLengthM);
    p.frontTrackM = reader.number(value, path, "frontTrackM", 0.5, kMaxLengthM);
    p.rearTrackM = reader.number(value, path, "rearTrackM", 0.5, kMaxLengthM);
    // Positions along the van are measured from the front axle and grow towards the rear, so a
    // negative value lies ahead of that axle.
    p.cargoFromM = reader.number(value, path, "cargoFromM", -kMaxLengthM, kMaxLengthM);
    p.cargoToM = reader.number(value, path, "cargoToM", -kMaxLengthM, kMaxLengthM);
    p.cargoWidthM = reader.number(value, path, "cargoWidthM", 0, kMaxLengthM);
    p.cargoHeightM = reader.number(value, path, "cargoHeightM", 0, kMaxLengthM);
    p.floorHeightM = reader.number(value, path, "floorHeightM", 0, kMaxLengthM);
    p.curbFrontKg = reader.number(value, path, "curbFrontKg", 0, kMaxMassKg);
    p.curbRearKg = reader.number(value, path, "curbRearKg", 0, kMaxMassKg);
    p.emptyCgHeightM = reader.number(value, path, "emptyCgHeightM", 0, kMaxLengthM);
    // Ratings start at 1, so a rating of 0 is refused, while the curb weights above may be 0.
    p.frontAxleRatingKg = reader.number(value, path, "frontAxleRatingKg", 1, kMaxMassKg);
    p.rearAxleRatingKg = reader.number(value, path, "rearAxleRatingKg", 1, kMaxMassKg);
    p.grossRatingKg = reader.number(value, path, "grossRatingKg", 1, kMaxMassKg);
    p.tyreRatingKg = reader.number(value, path, "tyreRatingKg", 1, kMaxMassKg);
    // A start of 0.8 with an end of 0.5 is refused and reported at cargoToM; equal values pass and
    // give an area of no length.
    if (!reader.failed() && p.cargoToM < p.cargoFromM) {
        reader.fail(JsonRecordReader::member(path, "cargoToM"), "the cargo area must end behind where it starts");
    }
    if (const nlohmann::json* doors = reader.array(value, path, "doors")) {
        const std::string at = JsonRecordReader::member(path, "doors");
        // Stops after the first bad door. That door is still appended, one more reason to discard
        // the profile after a failure.
        for (std::size_t i = 0; i < doors->size() && !reader.failed(); ++i) {
            const std::string e = JsonRecordReader::element(at, i);
            DoorOpening d;
            d.name = reader.string((*doors)[i], e, "name");
            d.clearM = readBox(reader, (*doors)[i], e, "clearM");
            p.doors.push_back(std::move(d));
        }
    }
    // Two entries for the same zone are not refused here; VanProfile::zoneBox then answers with
    // the earlier one.
    if (const nlohmann::json* zones = reader.array(value, path, "zones")) {
        const std::string at = JsonRecordReader::member(path, "zones");
        for (std::size_t i = 0; i < zones->size() && !reader.failed(); ++i) {
            const std::string e = JsonRecordReader::element(at, i);
            ZoneBox z;
            z.zone = readEnum<Zone>(reader, (*zones)[i], e, "zone");
            z.boxM = readBox(reader, (*zones)[i], e, "boxM");
            p.zones.push_back(z);
        }
    }
    return p;
}

// Doors and zones are written even when empty, because readVanProfile asks for both arrays. A
// field added to VanProfile needs a line here and a read there to survive a round trip.
JsonValue vanProfileJson(const VanProfile& p) {
    JsonValue::Array doors, zones;
    for (const DoorOpening& d : p.doors)
        doors.emplace_back(JsonValue::Object{{"name", d.name}, {"clearM", boxJson(d.clearM)}});
    for (const ZoneBox& z : p.zones) {
        zones.emplace_back(
            JsonValue::Object{{"zone", std::string(orvane::rawValue(z.zone))}, {"boxM", boxJson(z.boxM)}});
    }
    auto f = [](double v) { return JsonValue::f64(v); };
    return JsonValue::Object{
        {"id", p.id},
        {"name", p.name},
        {"exampleFigures", p.exampleFigures},
        {"wheelbaseM", f(p.wheelbaseM)},
        {"frontTrackM", f(p.frontTrackM)},
        {"rearTrackM", f(p.rearTrackM)},
        {"cargoFromM", f(p.cargoFromM)},
        {"cargoToM", f(p.cargoToM)},
        {"cargoWidthM", f(p.cargoWidthM)},
        {"cargoHeightM", f(p.cargoHeightM)},
        {"floorHeightM", f(p.floorHeightM)},
        {"curbFrontKg", f(p.curbFrontKg)},
        {"curbRearKg", f(p.curbRearKg)},
        {"emptyCgHeightM", f(p.emptyCgHeightM)},
        {"frontAxleRatingKg", f(p.frontAxleRatingKg)},
        {"rearAxleRatingKg", f(p.rearAxleRatingKg)},
        {"grossRatingKg", f(p.grossRatingKg)},
        {"tyreRatingKg", f(p.tyreRatingKg)},
        {"doors", std::move(doors)},
        {"zones", std::move(zones)},
    };
}

}  // namespace trailwick::plan
