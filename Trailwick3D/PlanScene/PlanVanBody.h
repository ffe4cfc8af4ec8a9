#pragma once
// A van's body built from a profile's figures, for a plan whose van is not
// the one the scene's model shows (and for the view from above, which needs
// the cargo area as a floor plan): the cargo floor, the far wall, the roof,
// the bulkhead and the rear wall round its door openings, the cab, the
// wheels on the profile's wheelbase and tracks, and a frame round each door
// opening. Cut away on the sliding-door side, as the scene's van is.

#include "Platform/Scene/SceneNode.h"
#include "Trailwick3D/Plan/VanProfile.h"

namespace trailwick::plan_scene {

class PlanVanBody {
 public:
    explicit PlanVanBody(plan::VanProfile profile);

    const orvane::platform::NodeHandle& root() const { return root_; }
    const plan::VanProfile& profile() const { return profile_; }
    /// Seen from above, only the floor plan is left: the floor, the
    /// underbody, the wheels and the door frames (walls, roof and cab off).
    void setSeenFromAbove(bool above);

    // --- for the tests -------------------------------------------------------
    /// The walls, the roof and the cab.
    const orvane::platform::NodeHandle& upper() const { return upper_; }
    const orvane::platform::NodeHandle& wheels() const { return wheels_; }
    const orvane::platform::NodeHandle& doorFrames() const { return doorFrames_; }

 private:
    plan::VanProfile profile_;
    orvane::platform::NodeHandle root_ = orvane::platform::SceneNode::make("plan van body");
    orvane::platform::NodeHandle upper_ = orvane::platform::SceneNode::make("plan van walls and roof");
    orvane::platform::NodeHandle wheels_ = orvane::platform::SceneNode::make("plan van wheels");
    orvane::platform::NodeHandle doorFrames_ = orvane::platform::SceneNode::make("plan van doors");
};

}  // namespace trailwick::plan_scene
