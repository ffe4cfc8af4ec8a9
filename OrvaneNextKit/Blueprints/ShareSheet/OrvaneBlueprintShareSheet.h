#pragma once
// The modal sheet in which the user shares the current scene as a share code
// or a live-room invite, or imports a friend's code. The blueprint is encoded
// once, when the sheet is made, so a sheet that stays open keeps sharing the
// scene as it was when it opened. Sharing and importing count as shared
// blueprints in the portfolio graph.
//
// Made anew at each presentation (the code, the import text and the banner do
// not survive a close). Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "OrvaneNextKit/Blueprints/BlueprintSharePackage.h"
#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/CloudflareRoomInvite.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Element.h"

namespace orvane {

class OrvanePortfolioGraph;

class OrvaneBlueprintShareSheet {
 public:
    using ImportHandler = std::function<void(const Orvane3DBlueprint&)>;

    /// Shares into the process-wide portfolio graph.
    OrvaneBlueprintShareSheet(OrvaneAppID appID, Orvane3DBlueprint currentBlueprint, ImportHandler onImport);
    /// Shares into `graph`, which must outlive the sheet.
    OrvaneBlueprintShareSheet(OrvaneAppID appID, Orvane3DBlueprint currentBlueprint, ImportHandler onImport,
                              OrvanePortfolioGraph& graph);

    platform::ui::Element body(platform::ui::BuildContext& ctx, const platform::ui::SheetContext& sheet);

    static constexpr const char* kTitle = "3D Blueprint Share";
    static constexpr const char* kRejectedBanner = "Invalid or incomplete OV3D share code.";
    /// Under the banner when the rejected text holds white space or a line
    /// break inside (a code wrapped by a mail program): how to mend it.
    static constexpr const char* kJoinLinesHint = "The code holds white space or a line break: join it into one line.";

    const BlueprintSharePackage& package() const { return package_; }
    /// The room of the current blueprint, named after the application's first three characters.
    CloudflareRoomInvite invite() const;
    const std::string& importText() const { return importText_; }
    const std::optional<std::string>& statusBanner() const { return statusBanner_; }
    const std::optional<std::string>& importHint() const { return importHint_; }

    /// Whether the import text holds anything besides white space and line breaks.
    bool canImport() const;
    /// Imports the text: true (and the blueprint handed on) when it decoded.
    bool runImport();

 private:
    OrvanePortfolioGraph& graph() const;
    void recordShare() const;

    platform::ui::Element shareSection(platform::ui::BuildContext& ctx);
    platform::ui::Element roomSection() const;
    platform::ui::Element importSection(platform::ui::BuildContext& ctx, const platform::ui::SheetContext& sheet);

    OrvaneAppID appID_;
    Orvane3DBlueprint currentBlueprint_;
    ImportHandler onImport_;
    OrvanePortfolioGraph* graph_ = nullptr;  // none: the process-wide graph, reached on first use
    BlueprintSharePackage package_;
    std::string importText_;
    std::optional<std::string> statusBanner_;
    std::optional<std::string> importHint_;
};

}  // namespace orvane
