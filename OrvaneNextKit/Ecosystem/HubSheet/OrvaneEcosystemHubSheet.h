#pragma once
// The ecosystem hub: today's three studio contracts, the live-ops season's
// drops and the walk-in portals into the portfolio's applications. Showing
// it refreshes the live-ops catalog; ticking a contract off gives the glass
// confirmation. Made anew for each presentation, so every showing starts
// with three open contracts; nothing ticked here is stored or credited.
//
// Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/DailyStudioContract.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/EcosystemPortalDestination.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsRefreshTask.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneLiveOpsCatalog.h"
#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Element.h"

namespace orvane {

class OrvaneEcosystemHubSheet {
 public:
    /// The instant the sheet takes as "now" for the seed day and contracts.
    using DateSource = std::function<std::chrono::system_clock::time_point()>;
    /// The walk-in portals to list.
    using PortalSource = std::function<std::vector<EcosystemPortalDestination>()>;

    /// On the shared catalog and sound engine, the system clock and the
    /// configured portal table.
    OrvaneEcosystemHubSheet(OrvaneAppID currentApp, platform::ui::Color accent);
    /// On the given catalog, sound engine, clock and portals (which must
    /// outlive the sheet). An empty source falls back to its default.
    OrvaneEcosystemHubSheet(OrvaneAppID currentApp, platform::ui::Color accent, OrvaneLiveOpsCatalog& liveOps,
                            OrvaneSoundFab3Foley& sound, DateSource now, PortalSource portals = {});

    OrvaneEcosystemHubSheet(const OrvaneEcosystemHubSheet&) = delete;
    OrvaneEcosystemHubSheet& operator=(const OrvaneEcosystemHubSheet&) = delete;

    platform::ui::Element body(platform::ui::BuildContext& ctx, const platform::ui::SheetContext& sheet);

    static constexpr const char* title = "Orvane Ecosystem";
    static constexpr const char* contractsHeaderPrefix = "Daily Studio Contracts \u00B7 ";
    static constexpr const char* dropsHeaderPrefix = "Seasonal LiveOps Drops \u00B7 ";
    static constexpr const char* portalsHeader = "Walk-In Ecosystem Portals";

    const OrvaneAppID currentApp;
    const platform::ui::Color accent;

    /// Today's contracts as the sheet holds them (empty until it appears).
    const std::vector<DailyStudioContract>& contracts() const { return contracts_; }
    /// How this showing's live-ops refresh has ended so far.
    LiveOpsRefreshOutcome liveOpsRefreshOutcome() const { return refresh_->outcome(); }

 private:
    platform::ui::Element contractsSection(platform::ui::BuildContext& ctx);
    platform::ui::Element dropsSection();
    platform::ui::Element portalsSection();
    void toggleContract(std::size_t index);

    OrvaneLiveOpsCatalog& liveOps_;
    OrvaneSoundFab3Foley& sound_;
    DateSource now_;
    PortalSource portals_;
    std::vector<DailyStudioContract> contracts_;
    // Shared with the disappearance callback, which may run after the sheet
    // object has gone, so that closing the sheet always cancels the refresh.
    std::shared_ptr<LiveOpsRefreshTask> refresh_ = std::make_shared<LiveOpsRefreshTask>();
};

}  // namespace orvane
