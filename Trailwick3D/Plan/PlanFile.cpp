/*
 * Turns a build plan into canonical JSON text and back, and moves that text to and from disk. On
 * the way out, each placement is reduced to a part id, a position, its quarter turns and the
 * figures that differ from its base part, and parts that are not shipped are gathered into the
 * file so the ids can be resolved on another machine. Reading rebuilds in dependency order: own
 * parts, then the placements that name them, then the circuits that refer to placements by index.
 * One reader carries the failure state through all the steps, and a plan is returned only if none
 * of them failed.
 */
#include "Trailwick3D/Plan/PlanFile.h"

#include <fmt/format.h>

#include "Platform/Json/CanonicalJson.h"
#include "Trailwick3D/Plan/AtomicFile.h"
#include "Trailwick3D/Plan/PartJson.h"
#include "Trailwick3D/Plan/ProfileJson.h"

namespace trailwick::plan::PlanFile {

using orvane::platform::JsonValue;

namespace {

// Where a part may stand: well outside the van is allowed (it is a placement
// warning), but not absurdly far.
constexpr double kPositionLimitM = 100;

// One numeric setting: its JSON member name, where it lives in PlanSettings, and the inclusive
// range given to the reader. Writing and reading both walk the same table, so a new row reaches
// both directions at once. The rows are read without a presence check, unlike the optional circuit
// members.
struct SettingsField {
    std::string_view name;
    double PlanSettings::*member;
    double minimum;
    double maximum;
};

// The ranges are applied on reading only; write() does not check them, so code that changes a
// setting has to stay inside them for the saved plan to load again. The minimum of 0.01 on water
// use and the two usable shares keeps those figures off zero.
constexpr SettingsField kSettingsFields[] = {
    {"safetyBuffer01", &PlanSettings::safetyBuffer01, 0, 0.5},
    {"fixingsAllowance01", &PlanSettings::fixingsAllowance01, 0, 1},
    {"brakingG", &PlanSettings::brakingG, 0, 2},
    {"sideImbalance01", &PlanSettings::sideImbalance01, 0, 0.5},
    {"hoursDrivenPerDay", &PlanSettings::hoursDrivenPerDay, 0, 24},
    {"shoreHoursPerDay", &PlanSettings::shoreHoursPerDay, 0, 24},
    {"waterUseGallonsPerDay", &PlanSettings::waterUseGallonsPerDay, 0.01, 1000},
    {"winterSunHours", &PlanSettings::winterSunHours, 0, 24},
    {"springAutumnSunHours", &PlanSettings::springAutumnSunHours, 0, 24},
    {"summerSunHours", &PlanSettings::summerSunHours, 0, 24},
    {"lfpUsable01", &PlanSettings::lfpUsable01, 0.01, 1},
    {"agmUsable01", &PlanSettings::agmUsable01, 0.01, 1},
};

// The pointer leads into plan.ownParts, so it is good only until that vector changes.
const PartSpec* ownPart(const BuildPlan& plan, std::string_view id) {
    for (const PartSpec& p : plan.ownParts) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

/// The part a placement was made from: the plan's own first, then the catalog.
const PartSpec* basePart(const BuildPlan& plan, const PartsCatalog& catalog, std::string_view id) {
    // The plan's copy wins over a catalog part with the same id, so a plan keeps the figures it
    // was saved with even where the local catalog differs.
    if (const PartSpec* own = ownPart(plan, id)) return own;
    return catalog.find(id);
}

}  // namespace

// Works in two passes: first it completes the list of carried parts, then it writes every
// placement as a difference from that list or from the shipped catalog. The second pass holds
// pointers into the list, so the list must not grow once it has begun.
std::optional<std::string> write(const BuildPlan& plan, const PartsCatalog& catalog) {
    JsonValue::Object settings{{"currency", plan.settings.currency}};
    for (const SettingsField& f : kSettingsFields)
        settings.emplace(std::string(f.name), JsonValue::f64(plan.settings.*f.member));

    // Own parts the plan places travel with it, the person's catalog ones too.
    std::vector<PartSpec> own = plan.ownParts;
    for (const PlacedPart& p : plan.parts) {
        // Shipped parts are left to the catalog, and parts the plan already owns are in the list
        // from the start.
        if (ownPart(plan, p.partId) || catalog.isShipped(p.partId)) continue;
        bool listed = false;
        // Checks the growing list rather than plan.ownParts, so a catalog part placed three times
        // is carried once; read() refuses a repeated id.
        for (const PartSpec& o : own) listed = listed || o.id == p.partId;
        if (listed) continue;
        if (const PartSpec* mine = catalog.find(p.partId)) {
            own.push_back(*mine);
        } else {
            // Placed from nowhere known: the placement's own figures are the part.
            PartSpec copy = p.spec;
            // The entry must carry the id the placement uses, or the lookup on reading would miss
            // it. This first placement then has no edits, and a later one with the same id is
            // stored as its differences from this copy.
            copy.id = p.partId;
            own.push_back(copy);
        }
    }
    JsonValue::Array ownList;
    for (const PartSpec& o : own) ownList.emplace_back(partSpecJson(o));

    JsonValue::Array parts;
    for (const PlacedPart& p : plan.parts) {
        const PartSpec* base = nullptr;
        for (const PartSpec& o : own) {
            if (o.id == p.partId) base = &o;
        }
        if (!base) base = catalog.find(p.partId);
        JsonValue::Object edits;
        if (base) {
            for (const PartNumberField& field : partNumberFields()) {
                // The comparison is exact, so even the smallest edit is kept: 12 in the base and
                // 14 here writes 14, while equal figures write nothing. NaN is unequal to
                // everything, so it lands in the edits and reaches the JSON writer instead of
                // being dropped.
                if (p.spec.*field.member != base->*field.member) {
                    edits.emplace(std::string(field.name), JsonValue::f64(p.spec.*field.member));
                }
            }
            if (p.spec.name != base->name) edits.emplace("name", p.spec.name);
        }
        parts.emplace_back(JsonValue::Object{{"part", p.partId},
                                             {"positionM", vec3Json(p.positionM)},
                                             {"quarterTurns", JsonValue::i64(p.quarterTurns)},
                                             {"edits", std::move(edits)}});
    }
    JsonValue::Array choices;
    for (const CircuitChoice& c : plan.wiring.choices) {
        // The optional members are tested for presence, not value: a "to" of 0 is a real part
        // index and a "critical" of false is a real choice, so both are written. An empty size or
        // a fuse of 0 is left out.
        JsonValue::Object o{{"part", JsonValue::i64(c.part)}};
        if (c.to) o.emplace("to", JsonValue::i64(*c.to));
        if (c.critical) o.emplace("critical", *c.critical);
        if (c.lengthM) o.emplace("lengthM", JsonValue::f64(*c.lengthM));
        if (!c.size.empty()) o.emplace("size", c.size);
        if (c.fuseA > 0) o.emplace("fuseA", JsonValue::f64(c.fuseA));
        choices.emplace_back(std::move(o));
    }
    const WiringSettings& w = plan.wiring;
    JsonValue::Object wiring{{"series", w.series == wiring::WireSeries::awg ? "awg" : "metric"},
                             {"insulationRatingC", JsonValue::i64(w.conditions.insulationRatingC)},
                             {"engineSpace", w.conditions.engineSpace},
                             {"bundledConductors", JsonValue::i64(w.conditions.bundledConductors)},
                             {"endAllowanceM", JsonValue::f64(w.endAllowanceM)},
                             {"lfpLowestV", JsonValue::f64(w.lfpLowestV)},
                             {"agmLowestV", JsonValue::f64(w.agmLowestV)},
                             {"circuits", std::move(choices)}};
    return orvane::platform::writeCanonicalJson(JsonValue::Object{
        {"format", std::string(kFormat)},
        {"wiring", std::move(wiring)},
        {"version", JsonValue::i64(kVersion)},
        {"profile", vanProfileJson(plan.profile)},
        {"settings", std::move(settings)},
        {"ownParts", std::move(ownList)},
        {"parts", std::move(parts)},
    });
}

namespace {

// Needs plan.parts to be complete, because the circuits' part indices are checked against its
// size. Failures stay in the reader, and the caller discards the plan, so values stored after a
// failure do not matter.
void readWiring(JsonRecordReader& reader, const nlohmann::json& root, BuildPlan& plan) {
    const nlohmann::json* w = reader.object(root, "", "wiring");
    if (!w) return;
    WiringSettings& out = plan.wiring;
    const std::string series = reader.string(*w, "wiring", "series");
    if (!reader.failed() && series != "awg" && series != "metric") {
        reader.fail("wiring.series", "must be \"awg\" or \"metric\"");
    }
    out.series = series == "metric" ? wiring::WireSeries::metric : wiring::WireSeries::awg;
    const long long rating = reader.integer(*w, "wiring", "insulationRatingC", 60, 200);
    // The range alone is too wide: 100 lies between 60 and 200 but has no column in the table, so
    // it is refused here.
    if (!reader.failed() && !wiring::insulationColumn(static_cast<int>(rating))) {
        reader.fail("wiring.insulationRatingC", "must be one of 60, 75, 80, 90, 105, 125 and 200");
    }
    out.conditions.insulationRatingC = static_cast<int>(rating);
    out.conditions.engineSpace = reader.boolean(*w, "wiring", "engineSpace");
    out.conditions.bundledConductors = static_cast<int>(reader.integer(*w, "wiring", "bundledConductors", 1, 1000));
    out.endAllowanceM = reader.number(*w, "wiring", "endAllowanceM", 0, 10);
    out.lfpLowestV = reader.number(*w, "wiring", "lfpLowestV", 1, 1000);
    out.agmLowestV = reader.number(*w, "wiring", "agmLowestV", 1, 1000);
    const nlohmann::json* circuits = reader.array(*w, "wiring", "circuits");
    if (!circuits) return;
    // With three parts the valid indices are 0 to 2. With none this is -1, and the limit passed
    // below is raised to 0 to keep the range well formed; index 0 then gets through the range
    // check and is refused by the separate test.
    const long long lastPart = static_cast<long long>(plan.parts.size()) - 1;
    for (std::size_t i = 0; i < circuits->size() && !reader.failed(); ++i) {
        const std::string at = JsonRecordReader::element("wiring.circuits", i);
        const nlohmann::json& entry = (*circuits)[i];
        CircuitChoice c;
        c.part = static_cast<int>(reader.integer(entry, at, "part", 0, std::max(lastPart, 0LL)));
        if (!reader.failed() && lastPart < 0) reader.fail(JsonRecordReader::member(at, "part"), "the plan has no parts");
        if (reader.has(entry, "to")) c.to = static_cast<int>(reader.integer(entry, at, "to", 0, std::max(lastPart, 0LL)));
        if (reader.has(entry, "critical")) c.critical = reader.boolean(entry, at, "critical");
        if (reader.has(entry, "lengthM")) c.lengthM = reader.number(entry, at, "lengthM", 0, 1000);
        if (reader.has(entry, "size")) c.size = reader.string(entry, at, "size");
        if (reader.has(entry, "fuseA")) c.fuseA = reader.number(entry, at, "fuseA", 0, 10000);
        out.choices.push_back(std::move(c));
    }
}

}  // namespace

std::optional<BuildPlan> read(std::string_view text, const PartsCatalog& catalog, const std::string& file,
                              JsonProblem& problem) {
    // Set before parsing, since the parser is given only the text and the problem to fill in.
    problem.file = file;
    const auto doc = PositionedJson::parse(text, problem);
    if (!doc) return std::nullopt;
    JsonRecordReader reader(*doc, file);
    const nlohmann::json& root = doc->root();
    if (!root.is_object()) reader.fail("", "a plan file holds one JSON object");

    const std::string format = reader.string(root, "", "format");
    if (!reader.failed() && format != kFormat) {
        reader.fail("format", fmt::format("\"{}\" is not a plan (\"{}\")", format, kFormat));
    }
    // The upper limit is far above kVersion so that a newer file, say version 2, passes the range
    // check and gets the message below that names both versions.
    const long long version = reader.integer(root, "", "version", 1, 1'000'000'000);
    if (!reader.failed() && version > kVersion) {
        reader.fail("version", fmt::format("version {} is from a newer Trailwick 3D; this one reads version {}",
                                           version, kVersion));
    }

    BuildPlan plan;
    if (const nlohmann::json* profile = reader.object(root, "", "profile")) {
        plan.profile = readVanProfile(reader, *profile, "profile");
    }
    if (const nlohmann::json* settings = reader.object(root, "", "settings")) {
        plan.settings.currency = reader.string(*settings, "settings", "currency");
        for (const SettingsField& f : kSettingsFields) {
            plan.settings.*f.member = reader.number(*settings, "settings", f.name, f.minimum, f.maximum);
        }
    }
    if (const nlohmann::json* own = reader.array(root, "", "ownParts")) {
        for (std::size_t i = 0; i < own->size() && !reader.failed(); ++i) {
            const std::string at = JsonRecordReader::element("ownParts", i);
            PartSpec spec = readPartSpec(reader, (*own)[i], at);
            // Stops before the id checks, which would otherwise run on a part that was not fully
            // read.
            if (reader.failed()) break;
            // An own part is found before a catalog one, so one with a shipped id would silently
            // replace the shipped part for every placement naming it.
            if (catalog.isShipped(spec.id)) {
                reader.fail(JsonRecordReader::member(at, "id"),
                            fmt::format("own part \"{}\" has the id of the shipped part \"{}\"", spec.name,
                                        catalog.find(spec.id)->name));
            } else if (ownPart(plan, spec.id)) {
                reader.fail(JsonRecordReader::member(at, "id"), fmt::format("\"{}\" is listed twice", spec.id));
            }
            plan.ownParts.push_back(std::move(spec));
        }
    }
    if (const nlohmann::json* parts = reader.array(root, "", "parts")) {
        for (std::size_t i = 0; i < parts->size() && !reader.failed(); ++i) {
            const std::string at = JsonRecordReader::element("parts", i);
            const nlohmann::json& entry = (*parts)[i];
            PlacedPart placed;
            placed.partId = reader.string(entry, at, "part");
            if (reader.failed()) break;
            const PartSpec* base = basePart(plan, catalog, placed.partId);
            if (!base) {
                reader.fail(JsonRecordReader::member(at, "part"),
                            fmt::format("no part \"{}\" in the catalog or the plan's own parts", placed.partId));
                break;
            }
            // Starts from the whole base part and overwrites only the members present in the
            // edits, the reverse of what write() leaves out. An unedited figure of a shipped part
            // therefore follows the catalog in use.
            placed.spec = *base;
            placed.positionM = readVec3(reader, entry, at, "positionM", kPositionLimitM);
            placed.quarterTurns = static_cast<int>(reader.integer(entry, at, "quarterTurns", 0, 3));
            if (const nlohmann::json* edits = reader.object(entry, at, "edits")) {
                const std::string editsAt = JsonRecordReader::member(at, "edits");
                for (const PartNumberField& field : partNumberFields()) {
                    if (reader.has(*edits, field.name)) {
                        placed.spec.*field.member =
                            reader.number(*edits, editsAt, field.name, field.minimum, field.maximum);
                    }
                }
                if (reader.has(*edits, "name")) placed.spec.name = reader.string(*edits, editsAt, "name");
            }
            plan.parts.push_back(std::move(placed));
        }
    }
    // Plans written before circuits could be chosen have no "wiring": the defaults.
    if (!reader.failed() && reader.has(root, "wiring")) readWiring(reader, root, plan);
    // The one exit for every failure after parsing; the partly filled plan is dropped here.
    if (reader.failed()) {
        problem = *reader.problem();
        return std::nullopt;
    }
    return plan;
}

bool save(const std::filesystem::path& path, const BuildPlan& plan, const PartsCatalog& catalog, std::string& error) {
    const auto text = write(plan, catalog);
    // The text is complete before the path is touched, so a plan that cannot be written leaves an
    // existing file as it was.
    if (!text) {
        error = path.string() + ": a figure of the plan is not a finite number; not written";
        return false;
    }
    return writeFileAtomically(path, *text, error);
}

std::optional<BuildPlan> load(const std::filesystem::path& path, const PartsCatalog& catalog, JsonProblem& problem) {
    std::string error;
    const auto text = readWholeFile(path, error);
    if (!text) {
        // A file that could not be read has no line, column or member to point to, so only the
        // path and the error are given.
        problem = {path.string(), 0, 0, "", error};
        return std::nullopt;
    }
    return read(*text, catalog, path.string(), problem);
}

}  // namespace trailwick::plan::PlanFile
