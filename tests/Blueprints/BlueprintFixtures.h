#pragma once
// Blueprints shared by the blueprint and share-code tests.

#include <string>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"

namespace orvane::testing {

/// The small van example: one parameter, one flag, one node.
inline Orvane3DBlueprint exampleVan() {
    return Orvane3DBlueprint{1,
                             BlueprintSceneKind::roomLayout,
                             "Van",
                             "clear",
                             {{"batteryAh", 400}},
                             {{"clouds", false}},
                             {BlueprintPlacedNode{"bed", 1, 0, -2, 90, 1}}};
}

/// Its canonical JSON, 194 bytes.
inline const std::string kExampleVanJSON =
    R"({"flags":{"clouds":false},"kind":"roomLayout","nodes":[{"kind":"bed","scale":1,"x":1,"y":0,"yawDeg":90,"z":-2}],)"
    R"("parameters":{"batteryAh":400},"presetID":"clear","schemaVersion":1,"title":"Van"})";

/// The build the van application shares from a fresh store.
inline Orvane3DBlueprint storeVan() {
    return Orvane3DBlueprint{1,
                             BlueprintSceneKind::roomLayout,
                             "Sprinter 170\" Overland \u00B7 600Ah",
                             "clear",
                             {{"waterGal", 36}, {"batteryAh", 600}, {"sunDeg", 58}},
                             {{"murphyBed", true}, {"clouds", false}},
                             {}};
}

}  // namespace orvane::testing
