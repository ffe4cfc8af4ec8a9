/*
 * Holds the fixed reward table and converts single rewards to and from JSON. The table is the
 * source of locked definitions, while the JSON pair carries a reward together with its unlocked
 * state. Applications travel as raw ids built from a maker prefix, so writer and reader must be
 * given the same prefix for a reward to come back equal.
 */
#include "OrvaneNextKit/Ecosystem/Portfolio/CrossAppReward.h"

#include <nlohmann/json.hpp>

#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"

namespace orvane {

namespace {

using A = OrvaneAppID;

// Builds a locked reward. Source and target have the same type, so swapping them compiles without
// complaint: the application where the reward is earned comes first.
CrossAppReward row(const char* id, A source, A target, const char* milestone, const char* title,
                   const char* requirement) {
    return CrossAppReward{id, source, target, milestone, title, requirement, false};
}

}  // namespace

// Builds the table once, on the first call, and hands every caller the same constant copy. The
// array length is fixed by crossAppRewardCount: an extra row fails to compile, but a missing one
// compiles and leaves a reward with empty strings at the end, so change the two together. The last
// row spells out its milestone key, which must stay equal to sharedFirstBlueprintMilestone.
const std::array<CrossAppReward, crossAppRewardCount>& crossAppRewardDefinitions() {
    // A title names the application the finish is for (the pass's badge), so
    // that it reads true on the discovery card of either application, the
    // one where it is earned or the one where it is used.
    // clang-format off
    static const std::array<CrossAppReward, crossAppRewardCount> table{{
        row("rw_roomcraft_cozy_garland", A::roomCraft3D, A::lumenYard, "furnished_first_room",
            "Cozy Room Garland for Lumen Yard", "Furnish your first room in RoomCraft 3D"),
        row("rw_lumenyard_twinkle_ornaments", A::lumenYard, A::giftGrove, "synced_first_light_show",
            "Twinkle Ornament Set for Gift Grove", "Sync a light show to music in Lumen Yard"),
        row("rw_giftgrove_festive_throw", A::giftGrove, A::roomCraft3D, "decorated_gift_tree",
            "Festive Sofa Throw for RoomCraft 3D", "Decorate a gift tree room with friends in Gift Grove"),
        row("rw_galebench_comet_trail", A::galeBench, A::orbitForge, "ran_first_wind_test",
            "Comet Trail Skin for Orbit Forge", "Run your first wind tunnel test in Gale Bench"),
        row("rw_orbitforge_moonphase_dial", A::orbitForge, A::calibreWorks, "held_stable_orbit",
            "Moon-Phase Dial for Calibre Works", "Keep a star system in stable orbit in Orbit Forge"),
        row("rw_calibre_engraved_plate", A::calibreWorks, A::quotePress, "assembled_first_calibre",
            "Engraved Brass Plate for Quote Press", "Assemble a watch calibre in Calibre Works"),
        row("rw_quotepress_lettered_tiles", A::quotePress, A::dominoDen, "printed_first_plate",
            "Lettered Tile Set for Domino Den", "Print your first quote plate in Quote Press"),
        row("rw_reeftank_coral_tower", A::reefTank, A::bastionLine, "planted_living_tank",
            "Coral Tower Skin for Bastion Line", "Aquascape a living tank in Reef Tank"),
        row("rw_millhouse_machined_board", A::millHouse, A::duelGrid, "cut_first_cnc_part",
            "Machined Steel Board for Duel Grid", "Cut your first part in Mill House CNC"),
        row("rw_bastion_signal_flare_sky", A::bastionLine, A::nightOwlSky, "held_arena_ten_waves",
            "Signal Flare Sky for Night Owl Sky", "Hold the arena for ten waves in Bastion Line"),
        row("rw_fairway_flagstick_beacon", A::fairwayLab, A::syncHarbor, "sank_first_hole_in_one",
            "Flagstick Beacon for Sync Harbor", "Sink a hole in one in Fairway Lab"),
        row("rw_universal_blueprint_pioneer", A::roomCraft3D, A::galeBench, "shared_first_blueprint",
            "Studio Blueprint Pioneer Badge", "Share or import any 3D Blueprint code"),
    }};
    // clang-format on
    return table;
}

// The seven member names are repeated as literals in fromJSON; renaming one here alone makes each
// written reward unreadable there. An empty result comes straight from the canonical writer.
std::optional<std::string> CrossAppReward::toJSON(std::string_view makerPrefix) const {
    using platform::JsonValue;
    JsonValue::Object record;
    record.emplace("id", JsonValue(id));
    record.emplace("sourceApp", JsonValue(rawValue(sourceApp, makerPrefix)));
    record.emplace("targetApp", JsonValue(rawValue(targetApp, makerPrefix)));
    record.emplace("milestoneKey", JsonValue(milestoneKey));
    record.emplace("rewardTitle", JsonValue(rewardTitle));
    record.emplace("requirementText", JsonValue(requirementText));
    record.emplace("isUnlocked", JsonValue(isUnlocked));
    return platform::writeCanonicalJson(JsonValue(std::move(record)));
}

// Reads in three stages, each giving up with nothing: the text must parse to an object, the seven
// members must be present with their types, and both raw ids must name applications. The result is
// not compared with the reward table, so an unknown id or a changed title still reads.
std::optional<CrossAppReward> CrossAppReward::fromJSON(std::string_view text, std::string_view makerPrefix) {
    namespace json = platform::json;
    auto record = json::parse(text);
    // Comes first because the member lookups below dereference the record.
    if (!record || !record->is_object()) return std::nullopt;
    auto id = json::requireString(*record, "id");
    auto source = json::requireString(*record, "sourceApp");
    auto target = json::requireString(*record, "targetApp");
    auto milestone = json::requireString(*record, "milestoneKey");
    auto title = json::requireString(*record, "rewardTitle");
    auto requirement = json::requireString(*record, "requirementText");
    auto unlocked = json::requireBool(*record, "isUnlocked");
    // isUnlocked is required like the rest: a record without it is rejected and does not fall back
    // to the field's default of false.
    if (!id || !source || !target || !milestone || !title || !requirement || !unlocked) return std::nullopt;
    auto sourceApp = appIDFromRaw(*source, makerPrefix);
    auto targetApp = appIDFromRaw(*target, makerPrefix);
    // A well-typed string is not enough; one unrecognised application, source or target, rejects
    // the reward.
    if (!sourceApp || !targetApp) return std::nullopt;
    // Values are matched to fields by position, so this list must follow the declaration order of
    // the struct; swapping two strings would go unnoticed by the compiler.
    return CrossAppReward{*id, *sourceApp, *targetApp, *milestone, *title, *requirement, *unlocked};
}

}  // namespace orvane
