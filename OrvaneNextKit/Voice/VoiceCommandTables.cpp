/*
 * Holds the phrases, keyword rules and replies of every voice domain and hands them out by
 * reference. The tables are built once, on the first lookup, and are read-only from then on. A
 * domain is turned into its declared position, which selects the entry; quickCommands is a
 * narrower view of the same entry for callers that need only the button phrases. Text is held as
 * views of string literals, so a phrase or reply stays valid even when copied out of its table.
 */
#include "OrvaneNextKit/Voice/VoiceCommandTables.h"

#include <array>

namespace orvane::voice_tables {

namespace {

// One table per domain, in the domain's declared order. Every quick command
// resolves to the rule at its own position, and no earlier rule's keyword
// occurs in it.
// clang-format off
std::array<VoiceDomainTable, caseCount<VoiceAppDomain>()> buildTables() {
    // Position alone ties an entry to its domain; the name above it is only a comment. trailwick
    // has index 15, so it must stay sixteenth, and swapped entries would still compile. One entry
    // too many fails to compile, while one too few leaves the last table empty. Keywords are
    // lower-case and may be parts of words: "colo" finds "Change colours" as well as "color".
    // Check a new keyword against the later phrases of its domain: "line" in lumenYard's first
    // rule would take "Dim the roofline" from the third. Hint lines repeat the quick commands, so
    // change both together.
    return {{
        // roomCraft
        {{"Rotate the sofa", "Measure the wall", "Switch floor finish"},
         "Say rotate the sofa, measure the wall, or switch floor finish.",
         {{{"sofa", "couch", "rotate"}, "rotate_sofa", "sofaYaw", "Rotating the sofa a quarter turn toward the window."},
          {{"measure", "wall", "tape"}, "measure_wall", "wallLength", "Measuring the selected wall from corner to corner."},
          {{"floor", "finish", "oak"}, "cycle_floor", "floorFinish", "Switching the floor to the next finish sample."}}},
        // lumenYard
        {{"Start the light show", "Sync to the beat", "Dim the roofline", "Change colours"},
         "Say start the light show, sync to the beat, dim the roofline, or change colours.",
         {{{"show", "start", "play"}, "start_show", "lightShow", "Starting the holiday light show from the first cue."},
          {{"beat", "sync", "music"}, "sync_beat", "beatSync", "Locking the light cues to the music's beat."},
          {{"dim", "roof", "bright"}, "dim_roofline", "roofline", "Dimming the roofline strings to half brightness."},
          {{"colo", "palette"}, "cycle_palette", "palette", "Cycling the string lights to the next colour palette."}}},
        // giftGrove
        {{"Add a gift", "Light the tree", "Invite a friend"},
         "Say add a gift, light the tree, or invite a friend.",
         {{{"gift", "present", "wrap"}, "add_gift", "giftCount", "Placing a wrapped gift under the tree."},
          {{"light", "tree", "star"}, "light_tree", "treeLights", "Switching on the tree lights and the topper star."},
          {{"invite", "friend", "share"}, "invite_friend", "roomInvite", "Creating a room invitation for a friend."}}},
        // galeBench
        {{"Raise wind speed", "Show smoke lines", "Reset the rig"},
         "Say raise wind speed, show smoke lines, or reset the rig.",
         {{{"wind", "speed", "faster"}, "raise_wind", "windSpeed", "Raising the tunnel wind speed by five metres per second."},
          {{"smoke", "stream", "lines"}, "toggle_smoke", "smokeLines", "Showing smoke streamlines over the model."},
          {{"reset", "rig", "zero"}, "reset_rig", "rigState", "Resetting the rig and zeroing the balance."}}},
        // calibreWorks
        {{"Wind the mainspring", "Check the beat rate", "Open the case back"},
         "Say wind the mainspring, check the beat rate, or open the case back.",
         {{{"wind", "spring", "crown"}, "wind_mainspring", "powerReserve", "Winding the mainspring to full power reserve."},
          {{"beat", "rate", "amplitude"}, "check_rate", "beatRate", "Measuring the balance beat rate and amplitude."},
          {{"case", "open", "back"}, "open_caseback", "caseBack", "Opening the case back to show the movement."}}},
        // orbitForge
        {{"Add a planet", "Speed up time", "Show orbits"},
         "Say add a planet, speed up time, or show orbits.",
         {{{"planet", "moon", "add"}, "add_planet", "planetCount", "Adding a rocky planet on a stable orbit."},
          {{"time", "speed", "faster"}, "speed_time", "timeScale", "Speeding up simulated time tenfold."},
          {{"orbit", "path", "trail"}, "toggle_orbits", "orbitPaths", "Showing the orbit paths of every body."}}},
        // quotePress
        {{"New quote plate", "Make the font bigger", "Export for print"},
         "Say new quote plate, make the font bigger, or export for print.",
         {{{"new", "plate", "quote"}, "new_plate", "plate", "Starting a fresh quote plate."},
          {{"font", "bigger", "size"}, "grow_font", "fontSize", "Stepping the quote font up one size."},
          {{"export", "print", "pdf"}, "export_print", "printFile", "Preparing a print-ready export of the plate."}}},
        // dominoDen
        {{"Topple the first domino", "Add a row", "Slow motion"},
         "Say topple the first domino, add a row, or slow motion.",
         {{{"topple", "push", "domino"}, "topple", "chainStart", "Tipping the first domino."},
          {{"row", "line", "add"}, "add_row", "rowCount", "Adding a row of twenty dominoes."},
          {{"slow", "motion"}, "slow_motion", "timeScale", "Switching to quarter-speed slow motion."}}},
        // millHouse
        {{"Start the spindle", "Load the toolpath", "Check the feeds"},
         "Say start the spindle, load the toolpath, or check the feeds.",
         {{{"spindle", "start"}, "start_spindle", "spindle", "Spinning the spindle up to eighteen thousand rpm."},
          {{"toolpath", "load", "path"}, "load_toolpath", "toolpath", "Loading the next toolpath onto the stock."},
          {{"feed", "speed", "chip"}, "check_feeds", "feedRate", "Checking the feed rate against the chip load."}}},
        // reefTank
        {{"Add a plant", "Check water quality", "Feed the fish"},
         "Say add a plant, check water quality, or feed the fish.",
         {{{"plant", "moss", "add"}, "add_plant", "plantCount", "Planting a stem of rotala in the midground."},
          {{"water", "quality", "nitrate"}, "check_water", "waterQuality", "Reading nitrate, pH and temperature."},
          {{"feed", "fish", "food"}, "feed_fish", "feeding", "Dropping a pinch of flakes for the fish."}}},
        // fairwayLab
        {{"Move the pin", "Add a bunker", "Take a putt"},
         "Say move the pin, add a bunker, or take a putt.",
         {{{"pin", "flag", "hole"}, "move_pin", "pinPosition", "Moving the pin to the back of the green."},
          {{"bunker", "sand", "hazard"}, "add_bunker", "hazards", "Adding a greenside bunker."},
          {{"putt", "swing", "shot"}, "take_putt", "stroke", "Lining up the putt with the current break."}}},
        // bastionLine
        {{"Build a tower", "Start the wave", "Upgrade the wall"},
         "Say build a tower, start the wave, or upgrade the wall.",
         {{{"tower", "build", "turret"}, "build_tower", "towerCount", "Placing a tower at the nearest open pad."},
          {{"wave", "start", "spawn"}, "start_wave", "wave", "Sending the next wave into the arena."},
          {{"upgrade", "wall", "repair"}, "upgrade_wall", "wallLevel", "Reinforcing the arena wall by one level."}}},
        // cargoCrew
        {{"Load the crate", "Balance the hold", "Call the crew"},
         "Say load the crate, balance the hold, or call the crew.",
         {{{"crate", "load", "cargo"}, "load_crate", "crateCount", "Loading the next crate onto the pallet."},
          {{"balance", "hold", "trim"}, "balance_hold", "holdBalance", "Shifting cargo to balance the hold."},
          {{"crew", "call", "team"}, "call_crew", "crewReady", "Calling the crew to their stations."}}},
        // cableSpan
        {{"Tighten the cable", "Add a support", "Test the load"},
         "Say tighten the cable, add a support, or test the load.",
         {{{"tight", "tension", "cable"}, "tighten_cable", "cableTension", "Tightening the main cable by one notch."},
          {{"support", "pylon", "anchor"}, "add_support", "supportCount", "Adding a support pylon at midspan."},
          {{"load", "test", "weight"}, "test_load", "loadTest", "Rolling a test load across the span."}}},
        // deepHull
        {{"Seal the hatch", "Start the pumps", "Surface now"},
         "Say seal the hatch, start the pumps, or surface now.",
         {{{"hatch", "seal", "door"}, "seal_hatch", "hatch", "Sealing the forward hatch."},
          {{"pump", "bilge", "drain"}, "start_pumps", "pumps", "Starting the bilge pumps at full rate."},
          {{"surface", "blow", "ballast"}, "surface", "ballast", "Blowing ballast to surface."}}},
        // trailwick
        {{"Drop Murphy bed", "Check axle weight", "Toggle solar clouds", "Fill water tank"},
         "Say drop Murphy bed, check axle weight, toggle solar clouds, or fill water tank.",
         {{{"bed", "murphy"}, "toggle_murphy_bed", "murphyBed", "Lowering hydraulic Murphy bed to check galley walkway."},
          {{"axle", "weight", "payload"}, "check_axle", "axleBalance", "Evaluating front-to-rear GVWR axle load distribution."},
          {{"cloud", "solar", "watt"}, "toggle_clouds", "solarClouds", "Toggling rooftop cumulus cloud cover to inspect live MPPT harvest."},
          {{"water", "tank"}, "toggle_water", "waterTank", "Updating fresh-water tank load and rear leaf-spring sag."}}},
        // nightOwlSky
        {{"Move the moon", "Show the stars", "Fade to dawn"},
         "Say move the moon, show the stars, or fade to dawn.",
         {{{"moon", "lunar"}, "move_moon", "moonPhase", "Moving the moon to its next phase."},
          {{"star", "milky", "galaxy"}, "toggle_stars", "starField", "Showing the star field and the Milky Way."},
          {{"dawn", "sunrise", "fade"}, "fade_dawn", "timeOfDay", "Fading the sky toward dawn."}}},
        // shardStudio
        {{"Shatter the vase", "Add more shards", "Replay in slow motion"},
         "Say shatter the vase, add more shards, or replay in slow motion.",
         {{{"shatter", "break", "smash"}, "shatter", "fracture", "Shattering the selected object."},
          {{"shard", "piece", "more"}, "more_shards", "shardCount", "Raising the shard count for the next break."},
          {{"replay", "slow", "motion"}, "replay_slow", "replay", "Replaying the fracture at quarter speed."}}},
        // patinaLab
        {{"Add rust", "Age the paint", "Wash it clean"},
         "Say add rust, age the paint, or wash it clean.",
         {{{"rust", "corrode", "oxid"}, "add_rust", "rust", "Letting rust creep along the edges."},
          {{"age", "paint", "fade"}, "age_paint", "paintAge", "Ageing the paint by five years of sun."},
          {{"wash", "clean", "reset"}, "wash_clean", "weathering", "Washing the surface back to clean."}}},
    }};
}
// clang-format on

}  // namespace

// Gives the parser what it needs for one domain: the rules to try and the hint line to answer with
// when none matches. The domain has to be settled first, since the same word can mean different
// things: "wind" gives raise_wind in galeBench but wind_mainspring in calibreWorks. Within a table
// the earliest matching rule decides, so "add a domino row" in dominoDen gives topple, because
// "domino" belongs to the first rule and "row" to the second. No rule uses "unknown" as its
// action, which is kept for phrases that match nothing.
const VoiceDomainTable& table(VoiceAppDomain domain) {
    // Built on the first call and kept until the program ends, so the vectors are allocated only
    // once and the references returned below stay good between calls. C++ runs the initialisation
    // of a local static exactly once even when threads race for it, and const keeps the tables
    // from changing afterwards, so later lookups need no lock of their own. If building throws,
    // for instance for lack of memory, the static stays uninitialised and the next call tries
    // again.
    static const auto tables = buildTables();
    // position turns the domain into its place in the declared order, 0 for roomCraft to 18 for
    // patinaLab, which is also the order of buildTables. The array index is not range-checked, so
    // domain must be one of the declared cases and not an arbitrary number cast to the enum.
    return tables[position(domain)];
}

}  // namespace orvane::voice_tables

namespace orvane {

// The way in for code outside the parser, such as the voice sheet, which makes one button for each
// phrase. Phrases come back in button order with their capitals; "Surface now" reaches its rule
// only if the parser ignores case, because the keyword is "surface". lumenYard and trailwick have
// four phrases, the other domains three.
const std::vector<std::string_view>& quickCommands(VoiceAppDomain domain) {
    // Returns a reference into the static table, not a copy, so a caller may loop over it directly
    // or keep it without freeing anything.
    return voice_tables::table(domain).quickCommands;
}

}  // namespace orvane
