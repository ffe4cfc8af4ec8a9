#pragma once
// The vector and matrix types of the kit: 32-bit float vectors and 4 × 4
// column-major float matrices (GLM). Physics, audio and graphics use these.
//
// Note for GPU uniform layouts: Float3 is 12 bytes here; where a buffer needs
// the 16-byte slot of a three-vector, use Float4 or explicit padding.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace orvane {

using Float2 = glm::vec2;
using Float3 = glm::vec3;
using Float4 = glm::vec4;
using Float3x3 = glm::mat3;
using Float4x4 = glm::mat4;
using Quatf = glm::quat;

}  // namespace orvane
