#pragma once
// The sheet through which a person runs offline voice commands: it follows
// the toolbar's voice director, shows the last phrase and reply, and offers
// the domain's quick commands as buttons. Nothing is captured from a
// microphone; the speak button only changes the status line.
//
// Main thread only.

#include <functional>

#include "OrvaneNextKit/Voice/Director/OrvaneOfflineVoiceDirector.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Element.h"

namespace orvane {

class OrvaneHandsFreeVoiceSheet {
 public:
    /// `director` belongs to the toolbar and outlives the sheet; `onCommand`
    /// receives every command resolved from here.
    OrvaneHandsFreeVoiceSheet(OrvaneOfflineVoiceDirector& director,
                              OrvaneOfflineVoiceDirector::ResolutionHandler onCommand);

    platform::ui::Element body(platform::ui::BuildContext& ctx, const platform::ui::SheetContext& sheet);

 private:
    platform::ui::Element speakButton();
    platform::ui::Element transcriptBox();
    platform::ui::Element quickCommands(const platform::ui::SheetContext& sheet);

    OrvaneOfflineVoiceDirector& director_;
    OrvaneOfflineVoiceDirector::ResolutionHandler onCommand_;
};

}  // namespace orvane
