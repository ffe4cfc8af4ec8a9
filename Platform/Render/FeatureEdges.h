#pragma once
// The edges of a triangle mesh that can show as a step in the picture: the
// mesh's outline (an edge of one triangle only), its folds (where the two
// triangles' vertex normals part, so shading steps there), and the edges
// between smoothly shaded triangles, which show only where the mesh turns
// away from the eye (its silhouette). Edges
// inside a flat face (a quad's diagonal) are left out. Corners are joined
// by position, so vertices split for normals or uvs do not make outlines.
//
// The edge pass (EdgeSmoothing.h) draws them as lines to smooth the
// pixels they cross.

#include <vector>

#include "Platform/Scene/Geometry.h"

namespace orvane::platform {

struct FeatureEdge {
    Float3 from{0}, to{0};
    /// The faces on either side (the same one twice for an outline edge).
    Float3 normalA{0}, normalB{0};
    /// An outline or a fold: shows whenever a face beside it faces the eye.
    /// Otherwise it shows only on the silhouette (one face towards the eye,
    /// the other away).
    bool always = false;

    bool operator==(const FeatureEdge&) const = default;
};

/// In a mesh without normals, folds are edges whose faces meet at more
/// than this angle.
inline constexpr float kFoldAngleDeg = 15.0f;

std::vector<FeatureEdge> featureEdges(const TriangleMesh& mesh);

}  // namespace orvane::platform
