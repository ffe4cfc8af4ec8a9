#pragma once
// A link given to trailwick3d at start (what the desktop hands over for the
// `trailwick3d:` and `orvane-3d:` schemes it registers). Every link of either
// scheme opens the app; a blueprint link of either applies its code, held to
// the same sharing limits as a code shared from the app; anything else is
// explained, so that the window can say it where the user looks.

#include <string>
#include <string_view>

#include "Trailwick3D/TrailwickStore.h"

namespace trailwick {

struct StartLinkResult {
    /// The link's blueprint was applied to the store.
    bool applied = false;
    /// What the user should be told (empty when all went as asked): why the
    /// link was not applied, or which of its values were clamped.
    std::string notice;
};

/// Whether `argument` is a link trailwick3d takes (either scheme, any
/// spelling of the scheme's case, or anything else with "://").
bool isStartLink(std::string_view argument);

/// Applies `link` to `store` when it is a blueprint link whose code
/// verifies and keeps to the sharing limits.
StartLinkResult applyStartLink(TrailwickStore& store, const std::string& link);

}  // namespace trailwick
