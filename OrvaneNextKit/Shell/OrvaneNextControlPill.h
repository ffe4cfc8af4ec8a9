#pragma once
// The kit's compact toolbar that every application of the portfolio places
// in its main window: five round glass buttons on a translucent capsule,
// each playing an interface sound and opening one of the kit's sheets
// (hands-free voice, reel export, blueprint sharing, the ecosystem hub, the
// studio pass), with short-lived toasts below the row (a voice reply, an
// imported blueprint, what the desktop answered to a copy or a link). It knows nothing of
// the application's model: it calls back through the closures it is given.
//
// A value type, made anew whenever the hosting view is evaluated; its view
// state (the voice director, the sheet flags, the toast) lives in the build
// context under the pill's scope. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Voice/Director/OrvaneOfflineVoiceDirector.h"
#include "OrvaneNextKit/Voice/VoiceAppDomain.h"
#include "OrvaneNextKit/Voice/VoiceCommandResolution.h"
#include "Platform/Canvas/Canvas.h"
#include "Platform/Core/RawEnum.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Element.h"

namespace orvane {

class OrvanePortfolioGraph;

class OrvaneNextControlPill {
 public:
    using MakeBlueprint = std::function<Orvane3DBlueprint()>;
    using ImportHandler = std::function<void(const Orvane3DBlueprint&)>;
    using VoiceHandler = std::function<void(const VoiceCommandResolution&)>;
    /// Supplies a frame of the application's 3D view for the reel.
    using CaptureSnapshot = std::function<std::optional<platform::CanvasImage>()>;

    /// How long a toast stays, on the monotonic clock.
    static constexpr double toastSeconds = 3.4;

    /// Where the pill records and whom it asks for its director; by default
    /// the process's portfolio graph and a director on the platform's speech.
    struct Services {
        OrvanePortfolioGraph* graph = nullptr;
        std::function<std::unique_ptr<OrvaneOfflineVoiceDirector>(OrvaneAppID, VoiceAppDomain)> makeVoiceDirector;
    };

    /// `captureSnapshot` may be empty: the application offers no snapshot.
    OrvaneNextControlPill(OrvaneAppID appID, VoiceAppDomain domain, platform::ui::Color accent,
                          MakeBlueprint makeBlueprint, ImportHandler onImportBlueprint, VoiceHandler onVoiceCommand,
                          CaptureSnapshot captureSnapshot, Services services);
    OrvaneNextControlPill(OrvaneAppID appID, VoiceAppDomain domain, platform::ui::Color accent,
                          MakeBlueprint makeBlueprint, ImportHandler onImportBlueprint, VoiceHandler onVoiceCommand,
                          CaptureSnapshot captureSnapshot)
        : OrvaneNextControlPill(appID, domain, accent, std::move(makeBlueprint), std::move(onImportBlueprint),
                                std::move(onVoiceCommand), std::move(captureSnapshot), Services{}) {}

    platform::ui::Element body(platform::ui::BuildContext& ctx);

    /// The sheets the pill can present, by the names tools use for them.
    enum class Sheet { voice, reel, share, hub, pass };
    /// The spoken label of the button that opens `sheet`.
    static std::string_view accessibilityLabel(Sheet sheet);

 private:
    struct ViewState;
    platform::ui::Element glassIconButton(std::string icon, std::string accessibilityLabel,
                                          std::function<void()> action) const;
    platform::ui::Element buttonRow(const std::shared_ptr<ViewState>& state) const;
    platform::ui::Element presentSheets(platform::ui::Element row, platform::ui::BuildContext& ctx,
                                        const std::shared_ptr<ViewState>& state) const;
    static void flashToast(const std::shared_ptr<ViewState>& state, platform::ui::BuildContext& ctx, std::string text);

    OrvaneAppID appID_;
    VoiceAppDomain domain_;
    platform::ui::Color accent_;
    MakeBlueprint makeBlueprint_;
    ImportHandler onImportBlueprint_;
    VoiceHandler onVoiceCommand_;
    CaptureSnapshot captureSnapshot_;
    Services services_;
};

}  // namespace orvane

template <>
struct orvane::RawEnumNames<orvane::OrvaneNextControlPill::Sheet> {
    static constexpr std::array<std::string_view, 5> names{"voice", "reel", "share", "hub", "pass"};
};
