/*
 * Builds the layer drawn over the plan window: a notice line and the sheets that ask something.
 * Whether a sheet shows is read from the document or the path chooser, and the buttons call back
 * into those same two objects, so the view keeps no flags of its own to fall out of step. The
 * half-typed path is the exception: it lives in the build context's state. The callbacks capture
 * the view, which must therefore outlive the elements it returns.
 */
#include "Trailwick3D/PlanWindow/PlanDocumentView.h"

#include "Platform/Text/PrintableText.h"

namespace trailwick::plan {

namespace ui = orvane::platform::ui;
using ui::Color;
using ui::Element;
using ui::Font;
using ui::HorizontalAlignment;
using ui::items;
using ui::VerticalAlignment;

namespace {

// Under the control pill's row on the trailing side, clear of the title
// bar, the telemetry row, the plan's side panel and the dock.
constexpr float kNoticeTop = 126;
constexpr float kNoticeWidth = 520;
constexpr float kNoticeInset = 14;

// The prominent style marks the button that goes ahead, Save or Open; the other buttons on the
// sheets keep the plain border.
Element sheetButton(std::string title, std::function<void()> action, bool prominent = false) {
    return ui::button(ui::text(std::move(title)).withFont(Font::body().semibold()), std::move(action),
                      prominent ? ui::ButtonStyle::borderedProminent : ui::ButtonStyle::bordered);
}

}  // namespace

// The stack places only the notice: a fixed spacer holds it below the top rows, the spacer inside
// the row pushes it to the trailing side, and the last spacer takes the height left over. The
// sheets hang on this same layer, so they are attached even when there is no notice to show.
Element PlanDocumentView::body(ui::BuildContext& ctx) {
    const std::vector<ui::SheetDetent> medium{ui::SheetDetent::medium};
    Element layer = ui::vstack(
        0, HorizontalAlignment::center,
        items(ui::spacer().frameFixed(std::nullopt, kNoticeTop),
              ui::hstack(0, VerticalAlignment::top, items(ui::spacer(), noticeLine())).paddingH(kNoticeInset),
              ui::spacer()));
    // One sheet shows at a time; the question before work is left behind comes first.
    layer.sheet("planSave",
                {[this] { return document_.savingQuestion().has_value(); },
                 [this](const bool& shown) {
                     // A sheet put away without one of its buttons counts as Cancel. The second
                     // test matters after a button has answered: with no question left, the
                     // sheet's closing must not give another answer.
                     if (!shown && document_.savingQuestion())
                         document_.answerSaveQuestion(PlanDocument::SaveAnswer::cancel);
                 }},
                medium, [this](ui::SheetContext&) { return saveQuestionSheet(); });
    // No guard is needed here, since hiding this sheet carries no answer: the flag simply follows
    // the sheet.
    layer.sheet("planNew",
                {[this] { return document_.choosingProfile(); },
                 [this](const bool& shown) { document_.setChoosingProfile(shown); }},
                medium, [this](ui::SheetContext&) { return newPlanSheet(); });
    // The pointer may be null, and the lambdas below and typedPathSheet use it without testing, so
    // this is the check they rely on.
    if (typedPath_) {
        layer.sheet("planPath",
                    {[this] { return typedPath_->question().has_value(); },
                     [this](const bool& shown) {
                         // Submitting a path also ends in the sheet closing, so only a question
                         // still open is cancelled.
                         if (!shown && typedPath_->question()) typedPath_->cancel();
                     }},
                    medium, [this, &ctx](ui::SheetContext&) { return typedPathSheet(ctx); });
    }
    return layer;
}

// Gives an empty element when there is nothing to say; otherwise the whole label is the button, so
// a press anywhere on it dismisses the notice.
Element PlanDocumentView::noticeLine() {
    const auto& notice = document_.notice();
    if (!notice) return ui::empty();
    Element line = ui::label(notice->text, notice->problem ? "exclamationmark.triangle.fill" : "checkmark.circle.fill")
                       .withFont(Font::caption().semibold())
                       .foregroundColor(notice->problem ? Color::yellow : Color::white)
                       .withLineLimit(3)
                       .paddingEdges(ui::EdgeInsets::symmetric(14, 8))
                       .backgroundFill(ui::Fill::of(Color::black.opacity(0.6f)), ui::Shape::roundedRectangle(12))
                       .frameFlexible(std::nullopt, kNoticeWidth, std::nullopt, std::nullopt);
    // Pressing it puts it away.
    return ui::button(
               std::move(line), [this] { document_.dismissNotice(); }, ui::ButtonStyle::plain)
        .accessibility("Dismiss notice");
}

// Lists the shipped profiles, one button each. The name goes through printableText before it is
// drawn, while the id is shown and handed back unchanged, because startNewPlan looks for the
// profile by it.
Element PlanDocumentView::newPlanSheet() {
    std::vector<Element> rows;
    for (const auto& profile : document_.profiles()) {
        Element row = ui::vstack(2, HorizontalAlignment::leading,
                                 items(ui::text(orvane::platform::printableText(profile.name)).withFont(Font::body()),
                                       ui::text(profile.id).withFont(Font::caption()).foregroundColor(Color::gray)))
                          .fullWidth(ui::Alignment::leading());
        // The id is copied into the callback, which runs long after the loop's reference has gone.
        rows.push_back(ui::button(std::move(row), [this, id = profile.id] { document_.startNewPlan(id); }));
    }
    Element content = ui::list(items(ui::section("Start an empty plan on", std::move(rows))));
    return ui::navigation("New Plan", std::move(content),
                          ui::button(ui::text("Cancel"), [this] { document_.setChoosingProfile(false); }),
                          std::nullopt);
}

// Asks for a path in a text field, worded for saving or opening by the kind of the chooser's
// question. The text is kept as state under a fixed key, so it survives the view being evaluated
// again between key presses.
Element PlanDocumentView::typedPathSheet(ui::BuildContext& ctx) {
    auto& typed = ctx.state<std::string>("planTypedPath", std::string());
    const auto& question = typedPath_->question();
    // The sheet can be built without a question; the wording then falls back to opening a file,
    // and the title to "Plan File".
    const bool save = question && question->kind == orvane::platform::FileChooserRequest::Kind::save;
    const std::string folder = question && !question->folder.empty() ? question->folder.string() : std::string();
    // The reference captured is to the state held by the context, not to a local, because the
    // button runs after this function has returned. The path is copied out before the field is
    // cleared, and cleared before submitting, so the next question starts with an empty field.
    auto submit = [this, &typed] {
        const std::string path = typed.get();
        typed.set(std::string());
        typedPath_->submit(path);
    };
    Element content =
        ui::vstack(
            10, HorizontalAlignment::leading,
            items(ui::text("No file dialog is available on this desktop. Type the plan file's path" +
                           (folder.empty() ? std::string(".")
                                           : " (a name alone is in " + orvane::platform::printableText(folder) + ")."))
                      .withFont(Font::subheadline())
                      .withLineLimit(3),
                  ui::textField(save ? "Path to save the plan as, such as ~/Vans/weekender.plan.json"
                                     : "Path of the plan file to open",
                                typed.binding()),
                  ui::hstack(10, VerticalAlignment::center,
                             items(ui::spacer(),
                                   sheetButton("Cancel",
                                               [this, &typed] {
                                                   // Cleared here too, or an abandoned path would turn
                                                   // up in the next question.
                                                   typed.set(std::string());
                                                   typedPath_->cancel();
                                               }),
                                   sheetButton(save ? "Save" : "Open", submit, true)))))
            .paddingAll(16);
    return ui::navigation(question ? question->title : std::string("Plan File"), std::move(content), std::nullopt,
                          std::nullopt);
}

// Words one sheet for the three things that can wait on an answer. With a plan shown as van and
// Then::open, the title is "Unsaved Plan", the question asks to save van first, and the line below
// says the other plan takes its place.
Element PlanDocumentView::saveQuestionSheet() {
    using Answer = PlanDocument::SaveAnswer;
    using Then = PlanDocument::Then;
    // Without a question the closing text is used, so building the sheet never reads an empty
    // optional.
    const Then then = document_.savingQuestion().value_or(Then::close);
    const std::string name = "\u201C" + document_.displayName() + "\u201D";
    const std::string question =
        then == Then::close ? "Save the changes to " + name + " before closing?" : "Save " + name + " first?";
    const std::string consequence = then == Then::close ? "Without saving, the file stays as it was last saved."
                                    : then == Then::open
                                        ? "Opening another plan puts it in this one's place in the window."
                                        : "A new plan takes this one's place in the window.";
    Element content =
        ui::vstack(
            12, HorizontalAlignment::leading,
            items(
                ui::text(question).withFont(Font::headline()).withLineLimit(2),
                ui::text(consequence).withFont(Font::subheadline()).foregroundColor(Color::gray),
                ui::hstack(
                    10, VerticalAlignment::center,
                    items(sheetButton("Don't Save", [this] { document_.answerSaveQuestion(Answer::dontSave); }),
                          ui::spacer(), sheetButton("Cancel", [this] { document_.answerSaveQuestion(Answer::cancel); }),
                          sheetButton(
                              "Save", [this] { document_.answerSaveQuestion(Answer::save); }, true)))))
            .paddingAll(16);
    return ui::navigation(then == Then::close ? "Unsaved Changes" : "Unsaved Plan", std::move(content), std::nullopt,
                          std::nullopt);
}

}  // namespace trailwick::plan
