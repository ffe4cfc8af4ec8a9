#pragma once
// The studio pass: how many cross-application rewards the user has unlocked
// across the portfolio, every reward with its state, and cards that open the
// other applications' store pages. Making the sheet records a visit of the
// current application (which merges the profile and writes it to both
// stores); the sheet shows the snapshot that visit returned and does not
// refresh it while open.
//
// Made anew at each presentation. Main thread only.

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/PortfolioGraphSnapshot.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/Element.h"

namespace orvane {

class OrvanePortfolioGraph;

class OrvaneStudioPassSheet {
 public:
    /// Records the visit in the process-wide portfolio graph.
    explicit OrvaneStudioPassSheet(OrvaneAppID currentApp);
    /// Records the visit in `graph`.
    OrvaneStudioPassSheet(OrvaneAppID currentApp, OrvanePortfolioGraph& graph);

    platform::ui::Element body(platform::ui::BuildContext& ctx, const platform::ui::SheetContext& sheet);

    static constexpr const char* kTitle = "Studio Pass";

    OrvaneAppID currentApp() const { return currentApp_; }
    const PortfolioGraphSnapshot& snapshot() const { return snapshot_; }

 private:
    platform::ui::Element summarySection() const;
    platform::ui::Element rewardsSection() const;
    platform::ui::Element discoverySection() const;

    OrvaneAppID currentApp_;
    PortfolioGraphSnapshot snapshot_;
};

}  // namespace orvane
