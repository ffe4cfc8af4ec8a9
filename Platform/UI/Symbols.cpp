/*
 * Looks up icon names in one constant table. findSymbol does a binary search by name, and
 * symbolCodepoint builds on it to give a glyph for any name, falling back to the placeholder. The
 * search relies on the table staying in byte order: an entry in the wrong place can make itself or
 * other names impossible to find, without any error. Nothing here changes at run time, so the
 * calls need no order.
 */
#include "Platform/UI/Symbols.h"

#include <algorithm>
#include <array>

namespace orvane::platform::ui {

namespace {

// Kept sorted by name (a test checks it). The names the app and the kit draw
// come first in spirit; the rest are common symbols free for new views.
constexpr std::array kTable = {
    SymbolMapping{"airplane", "flight", 0xE539},
    SymbolMapping{"antenna.radiowaves.left.and.right", "sensors", 0xE51E},
    SymbolMapping{"archivebox.fill", "archive", 0xE149},
    SymbolMapping{"arrow.clockwise", "refresh", 0xE5D5},
    SymbolMapping{"arrow.left", "arrow_back", 0xE5C4},
    SymbolMapping{"arrow.triangle.2.circlepath", "sync", 0xE627},
    SymbolMapping{"arrow.up.right.square", "open_in_new", 0xE89E},
    SymbolMapping{"battery.100", "battery_full", 0xE1A4},
    SymbolMapping{"battery.100.bolt", "battery_charging_full", 0xE1A3},
    SymbolMapping{"bed.double.fill", "king_bed", 0xEA45},
    SymbolMapping{"bicycle", "pedal_bike", 0xEB29},
    SymbolMapping{"bolt.fill", "bolt", 0xEA0B},
    SymbolMapping{"building.2.fill", "apartment", 0xEA40},
    SymbolMapping{"bus.fill", "airport_shuttle", 0xEB3C},
    SymbolMapping{"cable.connector", "cable", 0xEFE6},
    SymbolMapping{"camera.fill", "photo_camera", 0xE412},
    SymbolMapping{"car.fill", "directions_car", 0xE531},
    SymbolMapping{"cart.fill", "shopping_cart", 0xE8CC},
    SymbolMapping{"checkmark", "check", 0xE5CA},
    SymbolMapping{"checkmark.circle.fill", "check_circle", 0xE86C},
    SymbolMapping{"checkmark.seal.fill", "verified", 0xEF76},
    SymbolMapping{"chevron.down", "expand_more", 0xE5CF},
    SymbolMapping{"chevron.left", "chevron_left", 0xE5CB},
    SymbolMapping{"chevron.right", "chevron_right", 0xE5CC},
    SymbolMapping{"chevron.up", "keyboard_arrow_up", 0xE316},
    SymbolMapping{"circle", "radio_button_unchecked", 0xE836},
    SymbolMapping{"clock", "schedule", 0xE8B5},
    SymbolMapping{"clock.fill", "watch_later", 0xE924},
    SymbolMapping{"cloud.fill", "filter_drama", 0xE3DD},
    SymbolMapping{"cloud.sun.fill", "wb_cloudy", 0xE42D},
    SymbolMapping{"cpu", "memory", 0xE322},
    SymbolMapping{"crown.fill", "workspace_premium", 0xE7AF},
    SymbolMapping{"cube.fill", "view_in_ar", 0xE9FE},
    SymbolMapping{"cup.and.saucer.fill", "coffee", 0xEFEF},
    SymbolMapping{"diamond.fill", "diamond", 0xEAD5},
    SymbolMapping{"doc.on.clipboard", "content_paste", 0xE14F},
    SymbolMapping{"doc.on.doc", "content_copy", 0xE14D},
    SymbolMapping{"door.left.hand.open", "meeting_room", 0xEB4F},
    SymbolMapping{"drop.fill", "water_drop", 0xE798},
    SymbolMapping{"envelope", "email", 0xE0BE},
    SymbolMapping{"exclamationmark.triangle.fill", "warning", 0xE002},
    SymbolMapping{"ferry.fill", "directions_boat", 0xE532},
    SymbolMapping{"figure.hiking", "hiking", 0xE50A},
    SymbolMapping{"film.fill", "movie", 0xE02C},
    SymbolMapping{"film.stack.fill", "video_library", 0xE04A},
    SymbolMapping{"flag.fill", "flag", 0xE153},
    SymbolMapping{"flame.fill", "local_fire_department", 0xEF55},
    SymbolMapping{"flask.fill", "science", 0xEA4B},
    SymbolMapping{"folder", "folder_open", 0xE2C8},
    SymbolMapping{"fork.knife", "restaurant", 0xE56C},
    SymbolMapping{"gamecontroller.fill", "sports_esports", 0xEA28},
    SymbolMapping{"gearshape.2.fill", "miscellaneous_services", 0xF10C},
    SymbolMapping{"gearshape.fill", "settings", 0xE8B8},
    SymbolMapping{"gift.fill", "card_giftcard", 0xE8F6},
    SymbolMapping{"globe", "public", 0xE80B},
    SymbolMapping{"globe.americas.fill", "public", 0xE80B},
    SymbolMapping{"hammer.fill", "construction", 0xEA3C},
    SymbolMapping{"heart.fill", "favorite", 0xE87D},
    SymbolMapping{"house.fill", "home", 0xE88A},
    SymbolMapping{"info.circle", "info", 0xE88E},
    SymbolMapping{"leaf.fill", "eco", 0xEA35},
    SymbolMapping{"link", "link", 0xE157},
    SymbolMapping{"lock.circle", "lock_outline", 0xE899},
    SymbolMapping{"lock.fill", "lock", 0xE897},
    SymbolMapping{"map.fill", "map", 0xE55B},
    SymbolMapping{"mic.circle.fill", "mic", 0xE029},
    SymbolMapping{"mic.fill", "mic", 0xE029},
    SymbolMapping{"minus", "remove", 0xE15B},
    SymbolMapping{"moon.stars.fill", "nights_stay", 0xEA46},
    SymbolMapping{"mountain.2.fill", "terrain", 0xE564},
    SymbolMapping{"music.note", "music_note", 0xE405},
    SymbolMapping{"paintbrush.fill", "brush", 0xE3AE},
    SymbolMapping{"pause.fill", "pause", 0xE034},
    SymbolMapping{"person.3.fill", "groups", 0xF233},
    SymbolMapping{"photo", "photo", 0xE410},
    SymbolMapping{"play.fill", "play_arrow", 0xE037},
    SymbolMapping{"plus", "add", 0xE145},
    SymbolMapping{"printer.fill", "print", 0xE8AD},
    SymbolMapping{"qrcode", "qr_code_2", 0xE00A},
    SymbolMapping{"questionmark", "question_mark", 0xEB8B},
    SymbolMapping{"record.circle.fill", "radio_button_checked", 0xE837},
    SymbolMapping{"safari", "explore", 0xE87A},
    SymbolMapping{"sailboat.fill", "sailing", 0xE502},
    SymbolMapping{"shield.lefthalf.filled", "shield", 0xE9E0},
    SymbolMapping{"shippingbox.fill", "inventory_2", 0xE1A1},
    SymbolMapping{"snowflake", "ac_unit", 0xEB3B},
    SymbolMapping{"sofa.fill", "weekend", 0xE16B},
    SymbolMapping{"sparkles", "auto_awesome", 0xE65F},
    SymbolMapping{"sparkles.rectangle.stack", "auto_awesome_motion", 0xE661},
    SymbolMapping{"sparkles.rectangle.stack.fill", "auto_awesome_motion", 0xE661},
    SymbolMapping{"square.and.arrow.up", "ios_share", 0xE6B8},
    SymbolMapping{"square.grid.2x2.fill", "grid_view", 0xE9B0},
    SymbolMapping{"square.grid.3x3.fill", "apps", 0xE5C3},
    SymbolMapping{"star.fill", "star", 0xE838},
    SymbolMapping{"stop.fill", "stop", 0xE047},
    SymbolMapping{"sun.max.fill", "wb_sunny", 0xE430},
    SymbolMapping{"tent.fill", "cottage", 0xE587},
    SymbolMapping{"timer", "timer", 0xE425},
    SymbolMapping{"tram.fill", "tram", 0xE571},
    SymbolMapping{"trash", "delete", 0xE872},
    SymbolMapping{"tree.fill", "park", 0xEA63},
    SymbolMapping{"trophy.fill", "emoji_events", 0xEA23},
    SymbolMapping{"video.fill", "videocam", 0xE04B},
    SymbolMapping{"wand.and.stars", "auto_awesome", 0xE65F},
    SymbolMapping{"water.waves", "waves", 0xE176},
    SymbolMapping{"waveform", "graphic_eq", 0xE1B8},
    SymbolMapping{"waveform.circle.fill", "graphic_eq", 0xE1B8},
    SymbolMapping{"wifi", "wifi", 0xE63E},
    SymbolMapping{"wind", "air", 0xEFD8},
    SymbolMapping{"wrench.and.screwdriver.fill", "build", 0xE869},
    SymbolMapping{"xmark", "close", 0xE5CD},
    SymbolMapping{"xmark.circle.fill", "cancel", 0xE5C9},
};

}  // namespace

// The span points at the constant array itself, which lives as long as the program, so a caller
// may keep it without copying. Several names can share one glyph, as `globe` and
// `globe.americas.fill` both carry 0xE80B, so a search by code point may find more than one name.
std::span<const SymbolMapping> symbolTable() { return kTable; }

// Matches the whole name exactly, with case and dots counting: `star.fill` is found, but `star`
// and `Star.fill` are not. No suffix is stripped and no near match is tried. An empty result is
// the way to tell that a name is missing, since symbolCodepoint hides it behind the placeholder.
std::optional<SymbolMapping> findSymbol(std::string_view name) {
    // Finds the first entry whose name is not less than `name`, halving the range at each step.
    // Names compare character by character, and a dot comes before letters and digits: `car.fill`
    // stands before `cart.fill`, and `battery.100` before `battery.100.bolt` because a prefix
    // sorts first. New entries must go in by the same rule.
    const auto it = std::lower_bound(kTable.begin(), kTable.end(), name,
                                     [](const SymbolMapping& m, std::string_view n) { return m.name < n; });
    // lower_bound gives the place where the name would stand, not proof that it is there. For
    // `sun` it stops at `sun.max.fill`, whose name differs; for `zebra` it runs past
    // `xmark.circle.fill` to the end, which must not be dereferenced and is therefore tested
    // first.
    if (it == kTable.end() || it->name != name) return std::nullopt;
    // Copies the entry out; its two string views still point at string literals, so they stay
    // valid however long the caller keeps them.
    return *it;
}

// Gives a glyph for every input, so drawing code needs no failure path: `wifi` gives 0xE63E, while
// the unmapped `sun` gives 0xE3AD.
char32_t symbolCodepoint(std::string_view name) {
    const auto mapping = findSymbol(name);
    return mapping ? mapping->codepoint : kPlaceholderSymbolCodepoint;
}

}  // namespace orvane::platform::ui
