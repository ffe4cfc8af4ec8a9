/*
 * Builds the reel sheet's interface and connects it to a render that may outlive it. Pressing the
 * button gathers a request, starts the export and puts the render both in this sheet and in the
 * shared slot. When the outcome arrives, the listener copies it into the receipt or the error text
 * and asks for a redraw, and body() then shows the matching state. A later sheet finds an
 * unfinished or unseen render in the slot and takes it over.
 */
#include "OrvaneNextKit/Media/ReelSheet/OrvaneViralReelSheet.h"

#include <utility>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipExporter.h"

namespace orvane {

namespace ui = platform::ui;
using ui::Color;
using ui::EdgeInsets;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::HorizontalAlignment;
using ui::items;
using ui::Shape;
using ui::VerticalAlignment;

namespace {

constexpr float kStandardPadding = 16;
constexpr float kCardFillOpacity = 0.12f;
constexpr float kCardCornerRadius = 16;

// Adapts the request struct to the exporter's separate arguments. The request is taken by value,
// so its strings and snapshot can be moved on instead of copied.
ViralClipExportTask exportWithTheRealExporter(OrvaneViralReelSheet::ExportRequest r) {
    return OrvaneViralClipExporter::exportVerticalReel(std::move(r.title), std::move(r.subtitle), r.accentRGB,
                                                       std::move(r.snapshot), r.width, r.height, r.fps, r.frameCount,
                                                       std::move(r.outputURL));
}

}  // namespace

// Passes an empty export function, which the other constructor replaces with the real exporter.
OrvaneViralReelSheet::OrvaneViralReelSheet(std::string name, std::string sub, Color accentColor,
                                           SnapshotSource captureSnapshot)
    : OrvaneViralReelSheet(std::move(name), std::move(sub), accentColor, std::move(captureSnapshot), {},
                           OrvaneSoundFab3Foley::shared(), ReelSheetRenderSlot::shared()) {}

OrvaneViralReelSheet::OrvaneViralReelSheet(std::string name, std::string sub, Color accentColor,
                                           SnapshotSource captureSnapshot, ExportFunction exportReel,
                                           OrvaneSoundFab3Foley& sound, ReelSheetRenderSlot& slot)
    : appName(std::move(name)),
      subtitle(std::move(sub)),
      accent(accentColor),
      captureSnapshot_(std::move(captureSnapshot)),
      exportReel_(exportReel ? std::move(exportReel) : ExportFunction(exportWithTheRealExporter)),
      sound_(sound),
      slot_(slot) {
    // A render left running (or finished unseen) by an earlier presentation.
    if (slot_.render) follow(slot_.render);
}

// The listener captures this sheet, and the slot can keep the render alive after it, so leaving
// the listener in place would let it call into a destroyed object.
OrvaneViralReelSheet::~OrvaneViralReelSheet() {
    // The render itself carries on in the slot; only this sheet stops listening.
    if (render_) render_->setListener(nullptr);
}

// Takes over a render without a build context, so no listener can be set yet; body() does that on
// its first call. A render that has already ended will not call a listener again, so its outcome
// is taken here.
void OrvaneViralReelSheet::follow(std::shared_ptr<ReelSheetRender> render) {
    render_ = std::move(render);
    isExporting_ = true;
    if (render_->isFinished()) takeOutcome();
}

// Requires a finished render: the result is dereferenced without a check. Both callers ensure
// this, follow() by testing isFinished() and the listener by running only after the result is
// stored.
void OrvaneViralReelSheet::takeOutcome() {
    const auto& result = render_->result();
    if (result->receipt) {
        receipt_ = *result->receipt;
        errorText_.reset();
    } else {
        errorText_ = reelFailureText(result->failure);
    }
    isExporting_ = false;
    render_->setListener(nullptr);
    // The slot is emptied only if it still holds this render, so another one placed there is kept.
    // Once emptied, the next sheet starts idle and does not show the same outcome twice.
    if (slot_.render == render_) slot_.render.reset();
    // This may drop the last stored reference. When called from the listener, the render's
    // completion still holds one of its own, so the render lives until that call returns.
    render_.reset();
}

// Runs on every build as well as after a start, so the listener always refers to the latest
// context. That context is held by reference and must stay valid until the listener is replaced or
// cleared.
void OrvaneViralReelSheet::listen(ui::BuildContext& ctx) {
    if (!render_) return;
    render_->setListener([this, &ctx] {
        // The outcome is taken first so that the redraw sees the new state. This clears the stored
        // listener while it runs, which works because the render calls a copy of it.
        takeOutcome();
        ctx.invalidate();
    });
}

void OrvaneViralReelSheet::exportNow(ui::BuildContext& ctx) {
    // A second press queued before the button is redrawn as disabled ends here, so one sheet never
    // runs two exports at once.
    if (isExporting_) return;
    isExporting_ = true;
    errorText_.reset();
    std::optional<platform::CanvasImage> snapshot;
    // The view is captured once, before the export starts, so the whole clip uses the same still.
    // Without a source, or if it returns nothing, the request carries no snapshot.
    if (captureSnapshot_) snapshot = captureSnapshot_();
    ExportRequest request{appName,    subtitle, reelAccentRGB,  std::move(snapshot), reelWidth,
                          reelHeight, reelFps,  reelFrameCount, std::nullopt};
    // The outcome comes as a job on the queue and not from inside start(), so a listener set a few
    // lines later on the same thread does not miss it. Storing the render in the slot lets it
    // survive the closing of this sheet.
    render_ = ReelSheetRender::start(exportReel_(std::move(request)), ctx.queue(), sound_);
    slot_.render = render_;
    listen(ctx);
}

Element OrvaneViralReelSheet::body(ui::BuildContext& ctx, const ui::SheetContext& sheet) {
    // Needed here for a render taken over by the constructor, which had no context to redraw.
    listen(ctx);

    std::vector<Element> column;
    column.push_back(ui::symbol("film.stack.fill")
                         .withFont(Font::system(46))
                         .foregroundColor(accent)
                         .paddingEdges(EdgeInsets{12, 0, 0, 0}));
    column.push_back(ui::text(heading).withFont(Font::title3().bold()));
    column.push_back(ui::text(pitch)
                         .withFont(Font::subheadline())
                         .foregroundColor(Color::secondary)
                         .multilineTextAlignment(HorizontalAlignment::center)
                         .paddingH(kStandardPadding));
    // Wrapped so that the padding lies outside the button's chrome.
    Element action = receipt_ ? receiptCard(*receipt_) : renderButton(ctx);
    column.push_back(ui::vstack(0, HorizontalAlignment::center, items(std::move(action))).paddingH(kStandardPadding));
    // A failure leaves the receipt unset, so the text appears below a render button that is
    // enabled again. Starting another export clears it.
    if (errorText_) {
        column.push_back(ui::text(*errorText_)
                             .withFont(Font::caption())
                             .foregroundColor(Color::red)
                             .multilineTextAlignment(HorizontalAlignment::center)
                             .paddingH(kStandardPadding));
    }
    column.push_back(ui::spacer());

    // Done only dismisses the sheet; it does not cancel a running render.
    Element done = ui::button(ui::text("Done"), sheet.dismiss);
    return ui::navigation(appName, ui::vstack(18, HorizontalAlignment::center, std::move(column)), std::move(done),
                          std::nullopt);
}

Element OrvaneViralReelSheet::renderButton(ui::BuildContext& ctx) {
    Element label = isExporting_
                        ? ui::hstack(8, VerticalAlignment::center,
                                     items(ui::spinner().foregroundColor(Color::black), ui::text(renderingTitle)))
                        : ui::label(renderTitle, "record.circle.fill");
    return ui::button(
               std::move(label).withFont(Font::headline().bold()).fullWidth().paddingV(12),
               [this, &ctx] {
                   // The export starts before the redraw is requested, so the rebuilt button
                   // already shows the spinner and is disabled.
                   exportNow(ctx);
                   ctx.invalidate();
               },
               ui::ButtonStyle::borderedProminent)
        .withTint(accent)
        .disable(isExporting_);
}

// Once a receipt exists, this card takes the place of the render button, so another render needs a
// new presentation of the sheet.
Element OrvaneViralReelSheet::receiptCard(const ViralClipExportReceipt& r) const {
    ui::ShareItem file{ui::ShareItem::Kind::file, r.fileURL.string(), appName + " 9:16 Reel"};
    return ui::vstack(
               8, HorizontalAlignment::center,
               items(
                   ui::label(clipReadyTitle, "checkmark.seal.fill")
                       .withFont(Font::headline().bold())
                       .foregroundColor(Color::mint),
                   ui::text(receiptSummaryLine(r))
                       .withFont(Font::caption().monospacedDigit())
                       .foregroundColor(Color::secondary),
                   ui::shareButton(
                       ui::label(shareTitle, "square.and.arrow.up").withFont(Font::headline()).fullWidth().paddingV(10),
                       std::move(file))
                       .buttonStyled(ui::ButtonStyle::borderedProminent)
                       .withTint(accent)))
        .paddingAll(kStandardPadding)
        .backgroundFill(Fill::of(Color::secondary.opacity(kCardFillOpacity)),
                        Shape::roundedRectangle(kCardCornerRadius));
}

}  // namespace orvane
