/*
 * Builds the hands-free voice sheet from the director's current state and sends its taps back to
 * the same director. body stacks the speak button, an optional transcript, the quick commands and
 * the status note, then adds a Done button. The speak button and the quick commands both hand
 * onCommand_ to the director, so either path reports through the one handler. The button closures
 * hold a plain this pointer, so the sheet object must outlive the elements it returns.
 */
#include "OrvaneNextKit/Voice/Sheet/OrvaneHandsFreeVoiceSheet.h"

#include <string>
#include <utility>
#include <vector>

#include "OrvaneNextKit/Voice/VoiceAppDomain.h"

namespace orvane {

namespace ui = platform::ui;
using ui::Color;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::HorizontalAlignment;
using ui::items;
using ui::Shape;

OrvaneHandsFreeVoiceSheet::OrvaneHandsFreeVoiceSheet(OrvaneOfflineVoiceDirector& director,
                                                     OrvaneOfflineVoiceDirector::ResolutionHandler onCommand)
    : director_(director), onCommand_(std::move(onCommand)) {}

Element OrvaneHandsFreeVoiceSheet::body(ui::BuildContext& ctx, const ui::SheetContext& sheet) {
    ctx.observed("director", director_);

    std::vector<Element> column;
    column.push_back(speakButton());
    // An empty transcript drops the whole box, and the reply with it, since transcriptBox draws
    // both.
    if (!director_.liveTranscript.get().empty()) column.push_back(transcriptBox());
    column.push_back(quickCommands(sheet));
    column.push_back(ui::text(director_.statusNote.get()).withFont(Font::caption2()).foregroundColor(Color::secondary));

    Element content = ui::vstack(18, HorizontalAlignment::center, std::move(column)).paddingAll(16);
    // Copies dismiss into the closure, because sheet is only a reference passed for this call
    // while the tap comes later.
    Element done = ui::button(ui::text("Done").withFont(Font::body().semibold()), [this, dismiss = sheet.dismiss] {
        // The director outlives the sheet, so listening is ended here; otherwise its state could
        // carry on after the sheet has gone.
        director_.stopListening();
        dismiss();
    });
    return ui::navigation("Hands-Free Voice", std::move(content), std::nullopt, std::move(done));
}

Element OrvaneHandsFreeVoiceSheet::speakButton() {
    const bool listening = director_.isListening.get();
    Element label =
        ui::vstack(10, HorizontalAlignment::center,
                   items(ui::symbol(listening ? "waveform.circle.fill" : "mic.circle.fill")
                             .withFont(Font::system(64))
                             .foregroundColor(listening ? Color::mint : Color::cyan),
                         ui::text(listening ? "Listening Offline... Tap to Stop" : "Tap to Speak Hands-Free")
                             .withFont(Font::headline())))
            .fullWidth()
            .paddingV(20)
            .backgroundFill(Fill::of(Color::cyan.opacity(0.12f)), Shape::roundedRectangle(18));
    return ui::button(std::move(label), [this] { director_.startListening(onCommand_); });
}

Element OrvaneHandsFreeVoiceSheet::transcriptBox() {
    std::vector<Element> lines;
    lines.push_back(
        ui::text("You said: \"" + director_.liveTranscript.get() + "\"").withFont(Font::subheadline().semibold()));
    if (!director_.lastReply.get().empty()) {
        lines.push_back(ui::text(director_.lastReply.get()).withFont(Font::caption()).foregroundColor(Color::mint));
    }
    return ui::vstack(6, HorizontalAlignment::leading, std::move(lines))
        .fullWidth(ui::Alignment::leading())
        .paddingAll(12)
        .backgroundFill(Fill::of(Color::secondary.opacity(0.12f)), Shape::roundedRectangle(12));
}

Element OrvaneHandsFreeVoiceSheet::quickCommands(const ui::SheetContext& sheet) {
    std::vector<Element> buttons;
    // The orvane:: prefix is needed: inside the class the plain name finds the member
    // quickCommands, which hides the free function that reads the tables.
    for (std::string_view phrase : orvane::quickCommands(director_.domain)) {
        Element label = ui::text(std::string(phrase))
                            .withFont(Font::caption().semibold())
                            .fullWidth()
                            .paddingEdges(ui::EdgeInsets::symmetric(8, 10))
                            .backgroundFill(Fill::of(Color::cyan.opacity(0.16f)), Shape::roundedRectangle(12));
        // phrase is a view, so the closure copies a pointer and a length, not the text. That works
        // because the views point at string literals in the command tables, which last for the
        // whole program.
        buttons.push_back(ui::button(std::move(label), [this, phrase, dismiss = sheet.dismiss] {
            // The toolbar shows the reply as a toast; it is not read aloud here.
            director_.executePhrase(phrase, false, onCommand_);
            dismiss();
        }));
    }
    return ui::vstack(
        8, HorizontalAlignment::leading,
        items(
            ui::text("Quick Offline Voice Commands").withFont(Font::caption().bold()).foregroundColor(Color::secondary),
            ui::grid(2, 10, std::move(buttons))));
}

}  // namespace orvane
