#pragma once
// The sheet in which the user renders the 9:16 showcase reel (1080 × 1920,
// 60 fps, 90 frames, HEVC) on the device and shares the file. One action:
// render. While the export runs on its own thread the sheet shows a spinner
// and the window keeps drawing; afterwards it shows the receipt card with a
// share button, or the exporter's error in red under a render button that
// can be pressed again.
//
// Made anew for each presentation, so each opening starts idle, except that
// a render still running when the sheet closed carries on: the next opening
// shows it running, or its receipt or error once it has ended.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportReceipt.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportTask.h"
#include "OrvaneNextKit/Media/ReelSheet/ReelSheetRender.h"
#include "Platform/Canvas/Canvas.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Element.h"

namespace orvane {

class OrvaneViralReelSheet {
 public:
    /// Supplies the current 3D view for the reel (possibly nothing).
    using SnapshotSource = std::function<std::optional<platform::CanvasImage>()>;

    /// What the sheet asks of the exporter.
    struct ExportRequest {
        std::string title;
        std::string subtitle;
        std::array<double, 3> accentRGB;
        std::optional<platform::CanvasImage> snapshot;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::int64_t fps = 0;
        std::int64_t frameCount = 0;
        std::optional<std::filesystem::path> outputURL;
    };
    using ExportFunction = std::function<ViralClipExportTask(ExportRequest)>;

    /// On the real exporter, the shared sound engine and the application's
    /// render slot. An empty `captureSnapshot` means the presenter has none.
    OrvaneViralReelSheet(std::string appName, std::string subtitle, platform::ui::Color accent,
                         SnapshotSource captureSnapshot);
    /// On the given exporter, sound engine and slot (which must outlive the
    /// sheet and any render it starts). An empty exporter means the real one.
    OrvaneViralReelSheet(std::string appName, std::string subtitle, platform::ui::Color accent,
                         SnapshotSource captureSnapshot, ExportFunction exportReel, OrvaneSoundFab3Foley& sound,
                         ReelSheetRenderSlot& slot);
    ~OrvaneViralReelSheet();

    OrvaneViralReelSheet(const OrvaneViralReelSheet&) = delete;
    OrvaneViralReelSheet& operator=(const OrvaneViralReelSheet&) = delete;

    platform::ui::Element body(platform::ui::BuildContext& ctx, const platform::ui::SheetContext& sheet);

    // The clip is fixed, whatever the window or the application's accent.
    static constexpr std::array<double, 3> reelAccentRGB{0.08, 0.88, 0.78};
    static constexpr std::int64_t reelWidth = 1080;
    static constexpr std::int64_t reelHeight = 1920;
    static constexpr std::int64_t reelFps = 60;
    static constexpr std::int64_t reelFrameCount = 90;

    static constexpr const char* heading = "Export 9:16 Vertical Reel";
    static constexpr const char* pitch =
        "Renders a crisp 1080\u00D71920 @ 60 fps HEVC video right on your device for TikTok, Instagram Reels, or "
        "YouTube Shorts \u2014 zero cloud upload.";
    static constexpr const char* renderTitle = "Render 9:16 Reel Now";
    static constexpr const char* renderingTitle = "Rendering 60 fps HEVC...";
    static constexpr const char* clipReadyTitle = "CLIP READY";
    static constexpr const char* shareTitle = "Share 9:16 Video";

    const std::string appName;
    const std::string subtitle;
    const platform::ui::Color accent;

    bool isExporting() const { return isExporting_; }
    const std::optional<ViralClipExportReceipt>& receipt() const { return receipt_; }
    const std::optional<std::string>& errorText() const { return errorText_; }

 private:
    void exportNow(platform::ui::BuildContext& ctx);
    /// Follows `render` until it ends; shows its outcome at once if it has.
    void follow(std::shared_ptr<ReelSheetRender> render);
    void takeOutcome();
    void listen(platform::ui::BuildContext& ctx);
    platform::ui::Element renderButton(platform::ui::BuildContext& ctx);
    platform::ui::Element receiptCard(const ViralClipExportReceipt& receipt) const;

    SnapshotSource captureSnapshot_;
    ExportFunction exportReel_;
    OrvaneSoundFab3Foley& sound_;
    ReelSheetRenderSlot& slot_;

    bool isExporting_ = false;
    std::optional<ViralClipExportReceipt> receipt_;
    std::optional<std::string> errorText_;
    std::shared_ptr<ReelSheetRender> render_;  // the render this sheet waits for
};

}  // namespace orvane
