/*
 * Draws the hub as a list of three sections: the day's contracts, the live drops and the portals
 * to other destinations. Contracts are made when the sheet appears and held in contracts_, where
 * taps flip their completed flag; drops and the season title are read from the live catalogue at
 * each drawing, and portals are asked from a source function. Appearing also starts a catalogue
 * refresh, which disappearing cancels. The clock and the portal list are injected as functions, so
 * both can be replaced without touching the drawing code.
 */
#include "OrvaneNextKit/Ecosystem/HubSheet/OrvaneEcosystemHubSheet.h"

#include <string>
#include <utility>

#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneDailyContractEngine.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneEcosystemPortals.h"
#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "Platform/Http/WebAddress.h"
#include "Platform/Text/PrintableText.h"

namespace orvane {

namespace ui = platform::ui;
using ui::Color;
using ui::EdgeInsets;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::FontWeight;
using ui::HorizontalAlignment;
using ui::items;
using ui::Shape;
using ui::VerticalAlignment;

// The rows' texts take the free width themselves, standing in for the
// flexible space between them and what follows: beside a spacer a text would
// be offered only half of that width and wrap long before it must.

namespace {
constexpr float kBadgeFillOpacity = 0.2f;
// A fixed width for the symbols, so that the portal texts start at the same x position in every
// row however wide the symbol is.
constexpr float kPortalIconWidth = 30;
}  // namespace

// The trailing empty braces are an empty portal source and the call leaves no clock of its own:
// both fall back to the defaults chosen by the constructor below.
OrvaneEcosystemHubSheet::OrvaneEcosystemHubSheet(OrvaneAppID app, Color accentColor)
    : OrvaneEcosystemHubSheet(app, accentColor, OrvaneLiveOpsCatalog::shared(), OrvaneSoundFab3Foley::shared(), {}) {}

// An empty now or portals function is replaced by the system clock or the full destination list.
// The rest of the class can therefore call now_ and portals_ without testing them, since calling
// an empty std::function throws.
OrvaneEcosystemHubSheet::OrvaneEcosystemHubSheet(OrvaneAppID app, Color accentColor, OrvaneLiveOpsCatalog& liveOps,
                                                 OrvaneSoundFab3Foley& sound, DateSource now, PortalSource portals)
    : currentApp(app),
      accent(accentColor),
      liveOps_(liveOps),
      sound_(sound),
      now_(now ? std::move(now) : DateSource([] { return std::chrono::system_clock::now(); })),
      portals_(portals ? std::move(portals) : PortalSource([] { return OrvaneEcosystemPortals::allDestinations(); })) {}

Element OrvaneEcosystemHubSheet::body(ui::BuildContext& ctx, const ui::SheetContext& sheet) {
    ctx.observed("hub.liveOps", liveOps_);

    // Each appearance starts from the day's three open contracts.
    ctx.onAppear("hub.contracts", [this, &ctx] {
        // Replaces the whole list, so ticks made during an earlier appearance are dropped. Until
        // this has run for the first time contracts_ is empty and the section shows its header
        // alone.
        contracts_ = OrvaneDailyContractEngine::contractsForToday(currentApp, now_());
        // The drawing in progress may already have used the old list, so another one is needed to
        // show the new contracts.
        ctx.invalidate();
    });

    // The refresh lives exactly while the sheet is shown: closing it cancels
    // a request still waiting for the network.
    ctx.task("hub.liveOpsRefresh", [this, refresh = refresh_](ui::TaskHandle) {
        *refresh = liveOps_.refreshFromCloudflare(OrvaneLiveOpsCatalog::defaultEndpoint());
    });
    // Holds a copy of the same handle that the task above assigns through, so cancelling reaches
    // the refresh the task started. It captures the handle rather than the sheet, so it needs no
    // other member.
    ctx.onDisappear("hub.liveOpsRefresh", [refresh = refresh_] { refresh->cancel(); });

    Element done = ui::button(ui::text("Done"), sheet.dismiss);
    return ui::navigation(title, ui::list(items(contractsSection(ctx), dropsSection(), portalsSection())), std::nullopt,
                          std::move(done));
}

// Only this section takes the build context, because its rows are the ones whose taps change what
// the sheet itself draws.
Element OrvaneEcosystemHubSheet::contractsSection(ui::BuildContext& ctx) {
    std::vector<Element> rows;
    rows.reserve(contracts_.size());
    // Counted by index because the tap handler has to name its contract later, when the reference
    // used for drawing may no longer be valid.
    for (std::size_t i = 0; i < contracts_.size(); ++i) {
        const DailyStudioContract& contract = contracts_[i];
        Element mark = ui::symbol(contract.completed ? "checkmark.circle.fill" : "circle")
                           .foregroundColor(contract.completed ? Color::mint : Color::secondary);
        Element label = ui::hstack(8, VerticalAlignment::center,
                                   items(std::move(mark),
                                         ui::text(contract.title)
                                             .withFont(Font::subheadline())
                                             .foregroundColor(Color::white)
                                             .fullWidth(ui::Alignment::leading()),
                                         ui::text("+" + std::to_string(contract.rewardPoints) + " XP")
                                             .withFont(Font::caption().bold().monospacedDigit())
                                             .foregroundColor(accent)));
        // Captures the index, not the contract: a new appearance replaces the contents of
        // contracts_, and a kept reference would then dangle. The flag is flipped before the
        // redraw is requested, so the new mark and colour appear.
        rows.push_back(ui::button(std::move(label), [this, i, &ctx] {
            toggleContract(i);
            ctx.invalidate();
        }));
    }
    // The day is read at every drawing: past midnight UTC the header names the
    // new day while the contracts stay those made when the sheet appeared.
    return ui::section(contractsHeaderPrefix + OrvaneDailyChallengeSeed::todaySeedID(now_()), std::move(rows));
}

void OrvaneEcosystemHubSheet::toggleContract(std::size_t index) {
    // A tap handler from an earlier drawing can carry an index the current list no longer has.
    // With three contracts, indexes 0 to 2 are accepted and 3 is ignored, without a sound.
    if (index >= contracts_.size()) return;
    // A toggle, so a second tap reopens the contract. Nothing but this flag changes; the sound and
    // haptic cue play in both directions.
    contracts_[index].completed = !contracts_[index].completed;
    sound_.play(SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::successChime);
}

Element OrvaneEcosystemHubSheet::dropsSection() {
    // Read anew at each drawing, so drops that arrive with a refresh show up at the next one. The
    // reference is used only while the rows are built, and no row keeps it.
    const auto& drops = liveOps_.drops.get();
    std::vector<Element> rows;
    rows.reserve(drops.size());
    // Every text of a drop is the server's: shown with its control characters escaped.
    using platform::printableText;
    for (const auto& drop : drops) {
        // The badge takes only the width of its text plus padding, since the title beside it
        // claims the free width. Fill and text share the accent colour, and the low opacity of the
        // fill keeps the text legible on it.
        Element badge = ui::text(printableText(drop.badge))
                            .withFont(Font::system(9, FontWeight::bold))
                            .foregroundColor(accent)
                            .paddingEdges(EdgeInsets{2, 6, 2, 6})
                            .backgroundFill(Fill::of(accent.opacity(kBadgeFillOpacity)), Shape::capsule());
        Element heading = ui::hstack(8, VerticalAlignment::center,
                                     items(ui::text(printableText(drop.title))
                                               .withFont(Font::subheadline().semibold())
                                               .fullWidth(ui::Alignment::leading()),
                                           std::move(badge)));
        rows.push_back(ui::vstack(
            4, HorizontalAlignment::leading,
            items(std::move(heading),
                  ui::text(printableText(drop.subtitle)).withFont(Font::caption()).foregroundColor(Color::secondary))));
    }
    // With no drops the section still appears, as a header with the season title and no rows.
    return ui::section(dropsHeaderPrefix + printableText(liveOps_.seasonTitle.get()), std::move(rows));
}

Element OrvaneEcosystemHubSheet::portalsSection() {
    // Held in a local for the whole loop, because the rows are built from references into this
    // list. The source is called again at every drawing, so a custom one should be cheap and free
    // of side effects.
    const auto portals = portals_();
    std::vector<Element> rows;
    rows.reserve(portals.size());
    for (const auto& portal : portals) {
        // Only the width is fixed; the height is left to the symbol.
        Element icon = ui::symbol(portal.icon)
                           .withFont(Font::title3())
                           .foregroundColor(accent)
                           .frameFixed(kPortalIconWidth, std::nullopt);
        Element words =
            ui::vstack(2, HorizontalAlignment::leading,
                       items(ui::text(portal.title).withFont(Font::subheadline().bold()),
                             ui::text(portal.doorwayPitch).withFont(Font::caption()).foregroundColor(Color::secondary)))
                .fullWidth(ui::Alignment::leading());
        // A preview address that does not parse gets no link rather than one
        // that would hand the desktop something it cannot open.
        Element open = platform::isOpenableWebAddress(portal.webPreviewURL) ? ui::link("Open", portal.webPreviewURL)
                                                                                  .withFont(Font::caption().bold())
                                                                                  .foregroundColor(accent)
                                                                                  .withTint(accent)
                                                                            : ui::empty();
        // Every row is built from three elements, the last being empty when there is no link, so a
        // portal without a usable address still shows its icon, title and pitch.
        rows.push_back(
            ui::hstack(12, VerticalAlignment::center, items(std::move(icon), std::move(words), std::move(open))));
    }
    return ui::section(portalsHeader, std::move(rows));
}

}  // namespace orvane
