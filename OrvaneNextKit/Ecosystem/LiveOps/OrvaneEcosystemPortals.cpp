/*
 * Expands a compile-time table of portal rows into owning destination records. Each row stores
 * only a slug and display strings; the deep link and the preview address are built from the slug
 * when the list is asked for. Each call builds a fresh vector, so a changed hub host shows up in
 * the next list.
 */
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneEcosystemPortals.h"

#include <array>

#include "Platform/Core/Settings.h"

namespace orvane::OrvaneEcosystemPortals {

namespace {

struct PortalRow {
    std::string_view slug;
    std::string_view title;
    std::string_view doorwayPitch;
    std::string_view icon;
    std::string_view accentHex;
};

// The array length is fixed by `destinationCount`: a surplus row does not compile, but a missing
// one leaves a row of empty strings at the end. Change the constant together with the rows.
constexpr std::array<PortalRow, destinationCount> kRows{{
    {"roomcraft", "RoomCraft 3D", "Walk through your next apartment before the movers arrive", "sofa.fill",
     "#60A5FA"},
    {"lumenyard", "Lumen Yard", "Step into a backyard light show pulsing to your playlist", "sparkles", "#FACC15"},
    {"calibreworks", "Calibre Works", "Open the case back and wind a hand-built watch movement", "clock.fill",
     "#A78BFA"},
    {"trailwick", "Trailwick 3D", "Climb aboard the 170\" Sprinter solar campervan", "bus.fill", "#FB923C"},
    {"orbitforge", "Orbit Forge", "Light a young star and set its new planets into orbit", "globe.americas.fill",
     "#38BDF8"},
    {"reeftank", "Reef Tank", "Dive into a planted reef tank and trim it leaf by leaf", "drop.fill", "#2DD4BF"},
    {"fairwaylab", "Fairway Lab", "Walk onto the tee of a par three you sculpted yourself", "flag.fill", "#4ADE80"},
    {"shardstudio", "Shard Studio", "Swing the hammer and watch a marble bust shatter into shards", "hammer.fill",
     "#F472B6"},
    {"nightowlsky", "Night Owl Sky", "Step outside under a moonlit sky lit for your next night shoot",
     "moon.stars.fill", "#818CF8"},
}};

std::string_view withoutTrailingSlashes(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return base;
}

}  // namespace

std::vector<EcosystemPortalDestination> allDestinations(std::string_view hubHost) {
    // The path added below starts with "/", so a host ending in "/" would give a double slash.
    const std::string host(withoutTrailingSlashes(hubHost));
    std::vector<EcosystemPortalDestination> out;
    out.reserve(kRows.size());
    for (const auto& row : kRows) {
        const std::string slug(row.slug);
        out.push_back({slug, std::string(row.title), std::string(row.doorwayPitch), std::string(row.icon),
                       std::string(row.accentHex), slug + "3d://open", host + "/app/" + slug + "3d"});
    }
    return out;
}

std::vector<EcosystemPortalDestination> allDestinations() {
    return allDestinations(platform::Settings::current().hubHost);
}

}  // namespace orvane::OrvaneEcosystemPortals
