/*
 * Builds the sheet's element tree and handles its share and import actions. The constructor
 * encodes the blueprint into package_, and every later drawing reads that stored result, while the
 * room invite is computed anew whenever its section is drawn. Typed text travels through the
 * field's binding into importText_, from there through the codec in runImport, and the outcome
 * comes back as the handler call and statusBanner_. Actions change the members first and then
 * invalidate the build context, so that body draws the new state.
 */
#include "OrvaneNextKit/Blueprints/ShareSheet/OrvaneBlueprintShareSheet.h"

#include <utility>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneCloudflareRoomLink.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "Platform/Text/PrintableText.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane {

namespace ui = platform::ui;
using ui::Color;
using ui::Element;
using ui::Font;
using ui::HorizontalAlignment;
using ui::VerticalAlignment;

// The encode call reads the member currentBlueprint_, because the parameter of nearly the same
// name has already been moved from. This relies on currentBlueprint_ being declared before
// package_ in the class: members are initialised in declaration order, whatever the order written
// here.
OrvaneBlueprintShareSheet::OrvaneBlueprintShareSheet(OrvaneAppID appID, Orvane3DBlueprint currentBlueprint,
                                                     ImportHandler onImport)
    : appID_(appID),
      currentBlueprint_(std::move(currentBlueprint)),
      onImport_(std::move(onImport)),
      package_(OrvaneUGCShareCodec::encode(currentBlueprint_)) {}

OrvaneBlueprintShareSheet::OrvaneBlueprintShareSheet(OrvaneAppID appID, Orvane3DBlueprint currentBlueprint,
                                                     ImportHandler onImport, OrvanePortfolioGraph& graph)
    : OrvaneBlueprintShareSheet(appID, std::move(currentBlueprint), std::move(onImport)) {
    // A delegating constructor cannot initialise members in its own list, so the graph is set
    // here, after the other constructor has left graph_ null.
    graph_ = &graph;
}

// Resolved at each call, so a sheet that was given its own graph never touches the shared one.
OrvanePortfolioGraph& OrvaneBlueprintShareSheet::graph() const {
    return graph_ ? *graph_ : OrvanePortfolioGraph::shared();
}

void OrvaneBlueprintShareSheet::recordShare() const { graph().recordBlueprintShared(appID_); }

CloudflareRoomInvite OrvaneBlueprintShareSheet::invite() const {
    // The first three user-perceived characters, so a name that starts with
    // an accented letter is not cut inside it.
    std::string prefix;
    const auto characters = platform::characters(displayName(appID_));
    // A name of fewer than three characters is used whole, and an empty one gives an empty prefix.
    // The loop joins complete characters, so the prefix may be longer than three bytes.
    for (std::size_t i = 0; i < characters.size() && i < 3; ++i) prefix += characters[i];
    return OrvaneCloudflareRoomLink::makeInvite(prefix, currentBlueprint_);
}

// Drives only the enabled state of the load button. runImport does not repeat this test and leaves
// the verdict on the text to the decoder.
bool OrvaneBlueprintShareSheet::canImport() const {
    return !platform::trimmedWhitespaceAndNewlines(importText_).empty();
}

// Decodes importText_ exactly as typed, without trimming it first. A failure changes nothing but
// the banner: no share is counted and the handler is not called. The codec does not apply the
// sharing limits when decoding, so a handler can receive a blueprint beyond the node count or
// coordinate bound that encode checks.
bool OrvaneBlueprintShareSheet::runImport() {
    auto blueprint = OrvaneUGCShareCodec::decode(importText_);
    if (!blueprint) {
        // The text stays as typed, for correction.
        statusBanner_ = kRejectedBanner;
        return false;
    }
    // Counted before the handler runs, so the import is recorded even when no handler was given.
    recordShare();
    if (onImport_) onImport_(*blueprint);
    // The title is the sender's: shown with its control characters escaped.
    statusBanner_ = "Loaded \"" + platform::printableText(blueprint->title) + "\"!";
    return true;
}

// -----------------------------------------------------------------------------

Element OrvaneBlueprintShareSheet::shareSection(ui::BuildContext& ctx) {
    const std::string sizeLine = "Compact " + std::to_string(package_.compressedBytes) +
                                 "-byte share code \u2014 send by message or AirDrop so anyone can open your exact "
                                 "3D setup.";
    auto code = ui::text(package_.shareCode)
                    .withFont(Font::caption2().monospaced())
                    .withLineLimit(3)
                    .paddingAll(10)
                    .fullWidth(ui::Alignment::leading())
                    .backgroundFill(ui::Fill::of(Color::secondary.opacity(0.12f)), ui::Shape::roundedRectangle(10));
    // The item carries the raw title, while the heading below shows the escaped one. The code
    // comes from package_, so what is shared is the same text as the one displayed, even where the
    // three-line limit cuts the display short.
    auto share = ui::shareButton(ui::label("Share Code", "square.and.arrow.up").fullWidth(),
                                 ui::ShareItem{ui::ShareItem::Kind::text, package_.shareCode, currentBlueprint_.title},
                                 [this, &ctx] {
                                     // Counted at the tap, whether or not the user goes on to share.
                                     recordShare();
                                     ctx.invalidate();
                                 })
                     .buttonStyled(ui::ButtonStyle::borderedProminent);
    return ui::section(
        "Share This 3D Scene",
        ui::items(
            ui::vstack(8, HorizontalAlignment::leading,
                       ui::items(ui::text(platform::printableText(currentBlueprint_.title)).withFont(Font::headline()),
                                 ui::text(sizeLine).withFont(Font::caption()).foregroundColor(Color::secondary),
                                 std::move(code), std::move(share)))));
}

Element OrvaneBlueprintShareSheet::roomSection() const {
    // Fetched once for the whole section, so the room code shown and the address behind the button
    // come from the same invite.
    const CloudflareRoomInvite room = invite();
    auto column = ui::vstack(
        2, HorizontalAlignment::leading,
        ui::items(ui::text(room.roomCode).withFont(Font::headline().bold().monospaced()).foregroundColor(Color::cyan),
                  ui::text("Share for 3-second Safari preview & cross-device sync").withFont(Font::caption2())));
    auto inviteButton =
        ui::shareButton(ui::label("Invite", "globe"), ui::ShareItem{ui::ShareItem::Kind::url, room.previewURL, {}})
            .buttonStyled(ui::ButtonStyle::bordered);
    return ui::section(
        "Instant Cloudflare 3s Browser Room Link",
        ui::items(ui::hstack(12, VerticalAlignment::center, ui::items(std::move(column), std::move(inviteButton)))));
}

Element OrvaneBlueprintShareSheet::importSection(ui::BuildContext& ctx, const ui::SheetContext& sheet) {
    auto field =
        ui::textField("Paste OV3D-... share code", ui::Binding<std::string>{[this] { return importText_; },
                                                                            [this, &ctx](const std::string& text) {
                                                                                // The text must be stored before the redraw is
                                                                                // requested: the redraw evaluates canImport again,
                                                                                // which is how the load button becomes enabled or
                                                                                // disabled while the user types.
                                                                                importText_ = text;
                                                                                ctx.invalidate();
                                                                            }})
            .withFont(Font::caption().monospaced());
    auto load = ui::button(
                    ui::text("Load 3D Scene"),
                    [this, &ctx, dismiss = sheet.dismiss] {
                        // The result is kept so that the redraw happens either way but only a
                        // successful import closes the sheet. After a rejection the sheet stays
                        // open with the banner and the typed text. The dismiss function may be
                        // empty, hence the test before the call.
                        const bool imported = runImport();
                        ctx.invalidate();
                        if (imported && dismiss) dismiss();
                    },
                    ui::ButtonStyle::borderedProminent)
                    .disable(!canImport());
    return ui::section("Import a Friend's 3D Code", ui::items(std::move(field), std::move(load)));
}

Element OrvaneBlueprintShareSheet::body(ui::BuildContext& ctx, const ui::SheetContext& sheet) {
    std::vector<Element> sections;
    sections.push_back(shareSection(ctx));
    sections.push_back(roomSection());
    sections.push_back(importSection(ctx, sheet));
    // Absent until the first import attempt. Each later attempt overwrites the banner, but editing
    // the text does not clear it, so an old verdict stays visible until the next try.
    if (statusBanner_) {
        sections.push_back(ui::section(
            "", ui::items(ui::text(*statusBanner_)
                              .withFont(Font::caption().semibold())
                              .foregroundColor(Color::cyan)
                              .revealedWhenShown())));
    }
    // The closure takes its own copy of the dismiss function, because it runs at a later tap and
    // must not depend on the sheet reference passed to body.
    auto done = ui::button(ui::text("Done").withFont(Font::body().semibold()), [dismiss = sheet.dismiss] {
        if (dismiss) dismiss();
    });
    return ui::navigation(kTitle, ui::list(std::move(sections)), std::nullopt, std::move(done));
}

}  // namespace orvane
