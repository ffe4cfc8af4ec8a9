#include "Platform/Render/FeatureEdges.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>

namespace orvane::platform {

namespace {

// Positions closer than this (in the mesh's units) are one corner.
constexpr float kWeldDistance = 1e-5f;
// Vertex normals this close are one: the faces are shaded as one surface.
constexpr float kSameNormalCos = 0.9995f;

struct Side {
    Float3 normal{0};
    int faces = 0;
    Float3 secondNormal{0};
    // The vertex normals the first face gives the edge's two ends (in the
    // order of the edge's corners), and whether another face gave others.
    Float3 endNormals[2]{Float3(0), Float3(0)};
    bool normalsSplit = false;
};

}  // namespace

std::vector<FeatureEdge> featureEdges(const TriangleMesh& mesh) {
    const std::size_t count = mesh.positions.size();
    // One index per distinct position.
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::uint32_t> corners;
    std::vector<std::uint32_t> cornerOf(count);
    std::vector<Float3> cornerPosition;
    for (std::size_t i = 0; i < count; ++i) {
        const Float3 p = mesh.positions[i];
        const auto key = std::make_tuple(std::llround(p.x / kWeldDistance), std::llround(p.y / kWeldDistance),
                                         std::llround(p.z / kWeldDistance));
        auto [it, added] = corners.try_emplace(key, static_cast<std::uint32_t>(cornerPosition.size()));
        if (added) cornerPosition.push_back(p);
        cornerOf[i] = it->second;
    }

    // Each edge, in the order first seen, with the faces beside it.
    std::unordered_map<std::uint64_t, std::size_t> edgeIndex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;
    std::vector<Side> sides;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (i[0] >= count || i[1] >= count || i[2] >= count) continue;
        const std::uint32_t c[3] = {cornerOf[i[0]], cornerOf[i[1]], cornerOf[i[2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        const Float3 n =
            glm::cross(cornerPosition[c[1]] - cornerPosition[c[0]], cornerPosition[c[2]] - cornerPosition[c[0]]);
        const float length = glm::length(n);
        if (!(length > 0)) continue;
        const Float3 normal = n / length;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t a = c[k], b = c[(k + 1) % 3];
            std::uint32_t va = i[k], vb = i[(k + 1) % 3];
            if (a > b) {
                std::swap(a, b);
                std::swap(va, vb);
            }
            const Float3 na = va < mesh.normals.size() ? mesh.normals[va] : normal;
            const Float3 nb = vb < mesh.normals.size() ? mesh.normals[vb] : normal;
            const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
            auto [it, added] = edgeIndex.try_emplace(key, sides.size());
            if (added) {
                ends.emplace_back(a, b);
                sides.push_back({normal, 1, normal, {na, nb}, false});
            } else {
                Side& side = sides[it->second];
                if (side.faces == 1) side.secondNormal = normal;
                ++side.faces;
                side.normalsSplit = side.normalsSplit || glm::dot(na, side.endNormals[0]) < kSameNormalCos ||
                                    glm::dot(nb, side.endNormals[1]) < kSameNormalCos;
            }
        }
    }

    const float foldCos = std::cos(glm::radians(kFoldAngleDeg));
    // Within this of flat, two faces are one (a quad's diagonal).
    constexpr float kFlatCos = 0.99995f;
    std::vector<FeatureEdge> edges;
    for (std::size_t e = 0; e < sides.size(); ++e) {
        const Side& side = sides[e];
        FeatureEdge edge{cornerPosition[ends[e].first], cornerPosition[ends[e].second], side.normal, side.secondNormal,
                         true};
        if (side.faces == 2) {
            const float cosine = glm::dot(side.normal, side.secondNormal);
            if (cosine > kFlatCos) continue;
            // A step in shading where the faces' vertex normals part (or,
            // without normals, where the faces fold); a smoothly shaded
            // fold is a silhouette candidate like any other edge.
            edge.always = mesh.normals.empty() ? cosine < foldCos : side.normalsSplit;
        }
        edges.push_back(edge);
    }
    return edges;
}

}  // namespace orvane::platform
