#include "Platform/Scene/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::platform {

namespace {

constexpr float kPi = 3.14159265358979f;

// Sample offsets along one box axis of half extent h: the outer rim of each
// rounded edge is spaced by equal angles, so the shading stays smooth.
std::vector<float> axisSamples(float h, float r, int segments) {
    std::vector<float> samples;
    if (r <= 0.0f) return {-h, h};
    for (int k = segments; k >= 0; --k) {
        samples.push_back(-(h - r) - r * std::tan(kPi / 4 * static_cast<float>(k) / static_cast<float>(segments)));
    }
    for (int k = 0; k <= segments; ++k) {
        const float s = (h - r) + r * std::tan(kPi / 4 * static_cast<float>(k) / static_cast<float>(segments));
        if (s > samples.back()) samples.push_back(s);  // flat part of zero length
    }
    return samples;
}

struct Face {
    int axis;    // 0 x, 1 y, 2 z
    float sign;  // +1 or −1
    Float3 uDir;
    Float3 vDir;
};

// Seen from outside, u runs to the right and v downwards on every face.
constexpr std::array<Face, 6> kFaces{{
    {2, +1, {1, 0, 0}, {0, -1, 0}},
    {0, +1, {0, 0, -1}, {0, -1, 0}},
    {2, -1, {-1, 0, 0}, {0, -1, 0}},
    {0, -1, {0, 0, 1}, {0, -1, 0}},
    {1, +1, {1, 0, 0}, {0, 0, 1}},
    {1, -1, {1, 0, 0}, {0, 0, -1}},
}};

int axisOf(Float3 d) { return d.x != 0 ? 0 : (d.y != 0 ? 1 : 2); }

// Appends the two triangles of quad (a b / c d) — a, b along u; a, c along v —
// wound counter-clockwise around `outward`.
void addQuad(TriangleMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
             bool uvIsCounterClockwise) {
    if (uvIsCounterClockwise) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
    } else {
        mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
    }
}

}  // namespace

// --- box ---------------------------------------------------------------------

BoxGeometry::BoxGeometry(float width, float height, float length, float chamferRadius)
    : width_(width), height_(height), length_(length), chamferRadius_(chamferRadius) {}

void BoxGeometry::setSize(float width, float height, float length, float chamferRadius) {
    width_ = width;
    height_ = height;
    length_ = length;
    chamferRadius_ = chamferRadius;
    touch();
}

TriangleMesh BoxGeometry::makeMesh() const {
    const Float3 half{std::max(width_, 0.0f) / 2, std::max(height_, 0.0f) / 2, std::max(length_, 0.0f) / 2};
    const float r = std::clamp(chamferRadius_, 0.0f, std::min({half.x, half.y, half.z}));
    const Float3 inner = half - Float3{r, r, r};

    TriangleMesh mesh;
    for (const Face& face : kFaces) {
        const int ua = axisOf(face.uDir);
        const int va = axisOf(face.vDir);
        const float uSign = face.uDir[ua];
        const float vSign = face.vDir[va];
        const std::vector<float> us = axisSamples(half[ua], r, kChamferSegments);
        const std::vector<float> vs = axisSamples(half[va], r, kChamferSegments);
        Float3 faceNormal{0, 0, 0};
        faceNormal[face.axis] = face.sign;
        const bool ccw = glm::dot(glm::cross(face.uDir, face.vDir), faceNormal) > 0;

        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (float sv : vs) {
            for (float su : us) {
                // A point of the outer box face, pulled onto the rounded box.
                Float3 q{0, 0, 0};
                q[face.axis] = face.sign * half[face.axis];
                q[ua] = su * uSign;
                q[va] = sv * vSign;
                const Float3 core = glm::clamp(q, -inner, inner);
                Float3 n = faceNormal;
                Float3 p = q;
                if (r > 0) {
                    n = glm::normalize(q - core);
                    p = core + n * r;
                }
                Float3 t = face.uDir - n * glm::dot(face.uDir, n);
                t = glm::normalize(t);
                const float w = glm::dot(glm::cross(n, t), face.vDir) >= 0 ? 1.0f : -1.0f;
                const float u = half[ua] > 0 ? (su + half[ua]) / (2 * half[ua]) : 0.0f;
                const float v = half[va] > 0 ? (sv + half[va]) / (2 * half[va]) : 0.0f;
                mesh.positions.push_back(p);
                mesh.normals.push_back(n);
                mesh.tangents.emplace_back(t, w);
                mesh.uvs.emplace_back(u, v);
            }
        }
        const auto cols = static_cast<std::uint32_t>(us.size());
        for (std::uint32_t j = 0; j + 1 < vs.size(); ++j) {
            for (std::uint32_t i = 0; i + 1 < cols; ++i) {
                const std::uint32_t a = base + j * cols + i;
                addQuad(mesh, a, a + 1, a + cols, a + cols + 1, ccw);
            }
        }
    }
    return mesh;
}

// --- sphere ------------------------------------------------------------------

SphereGeometry::SphereGeometry(float radius) : radius_(radius) {}

void SphereGeometry::setRadius(float radius) {
    radius_ = radius;
    touch();
}

TriangleMesh SphereGeometry::makeMesh() const {
    const float r = std::max(radius_, 0.0f);
    TriangleMesh mesh;
    for (int j = 0; j <= kSegmentsDown; ++j) {
        const float v = static_cast<float>(j) / kSegmentsDown;
        const float phi = v * kPi;
        for (int i = 0; i <= kSegmentsAround; ++i) {
            const float u = static_cast<float>(i) / kSegmentsAround;
            const float theta = u * 2 * kPi;
            // θ = 0 faces +z; u grows towards +x there, v grows downwards.
            const Float3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
            const Float3 t{std::cos(theta), 0, -std::sin(theta)};
            // N × T points up the meridian everywhere, so the bitangent (along
            // growing v) is its opposite.
            const float w = -1.0f;
            mesh.positions.push_back(n * r);
            mesh.normals.push_back(n);
            mesh.tangents.emplace_back(t, w);
            mesh.uvs.emplace_back(u, v);
        }
    }
    const std::uint32_t cols = kSegmentsAround + 1;
    for (std::uint32_t j = 0; j < kSegmentsDown; ++j) {
        for (std::uint32_t i = 0; i < kSegmentsAround; ++i) {
            const std::uint32_t a = j * cols + i;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + cols;
            const std::uint32_t d = c + 1;
            // The pole rows collapse to a point: drop the triangle with zero area.
            if (j != 0) mesh.indices.insert(mesh.indices.end(), {a, c, b});
            if (j + 1 != kSegmentsDown) mesh.indices.insert(mesh.indices.end(), {b, c, d});
        }
    }
    return mesh;
}

}  // namespace orvane::platform
