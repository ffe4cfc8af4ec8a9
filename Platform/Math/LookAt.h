#pragma once
// The right-handed look-at view matrix the kit's cameras and the shadow
// atlas share: the camera at `eye` looks along its −z axis towards
// `center`, with `up` giving its +y.

#include <cmath>

#include "Platform/Math/SimdTypes.h"

namespace orvane {

// Reciprocal square root refined by one Newton step, as the stereo rig was
// tuned with; starts from the exact value so results match on every CPU.
inline Float3 fastNormalise(Float3 v) {
    const float lengthSquared = glm::dot(v, v);
    float r = 1.0f / std::sqrt(lengthSquared);
    r = r * (1.5f - 0.5f * lengthSquared * r * r);
    return v * r;
}

inline Float4x4 lookAtMatrix(Float3 eye, Float3 center, Float3 up) {
    const Float3 z = fastNormalise(eye - center);
    const Float3 x = fastNormalise(glm::cross(up, z));
    const Float3 y = glm::cross(z, x);
    return Float4x4(Float4{x.x, y.x, z.x, 0}, Float4{x.y, y.y, z.y, 0}, Float4{x.z, y.z, z.z, 0},
                    Float4{-glm::dot(x, eye), -glm::dot(y, eye), -glm::dot(z, eye), 1});
}

}  // namespace orvane
