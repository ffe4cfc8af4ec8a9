/*
 * Builds the window's first plan session from the resources on disk, the settings and the store.
 * Only a profile that fails to load ends the work with null; other failures add a sentence to
 * problems and the start goes on with less. The plan is adjusted before the session takes it, so
 * those values are no undo steps.
 */
#include "Trailwick3D/PlanWindow/PlanSessionStart.h"

#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanRatings.h"
#include "Trailwick3D/Plan/StorePlanSync.h"

namespace trailwick::plan {

std::unique_ptr<PlanSession> startPlanSession(const PlanResources& resources, const TrailwickStore& store,
                                              std::vector<std::string>& problems, const BuildSheetInputs* inputs) {
    std::string error;
    const auto profile = resources.loadProfile(kDefaultProfileId, error);
    if (!profile) {
        problems.push_back("Plan mode is off: " + error);
        return nullptr;
    }
    PartsCatalog catalog = resources.loadCatalog(problems);
    std::optional<wiring::WireTables> wireTables = resources.loadWireTables(error);
    if (!wireTables) problems.push_back("The plan has no wiring figures: " + error);
    // Needs the catalog, so it comes before the move into the session.
    std::optional<BuildPlan> plan = makeDefaultPlan(*profile, catalog, error);
    if (!plan) {
        problems.push_back("The plan starts empty: " + error);
        plan = makeEmptyPlan(*profile);
    }
    if (inputs) applySheetInputs(*plan, *inputs);
    // The store may already differ from its defaults (a link applied at start).
    planFollowsStore(store, *plan);
    return std::make_unique<PlanSession>(std::move(catalog), std::move(wireTables), std::move(*plan));
}

}  // namespace trailwick::plan
