#pragma once
// A rigid crate of fragile cargo carried together by several players. Each
// grabbing handle pulls its anchor on the crate towards the player's hand
// with a grip-capped damped spring; the crate falls, drifts with a current,
// rests on a flat floor and cracks when it lands too hard. Metres, y up,
// 32-bit floats throughout.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "Platform/Core/RawEnum.h"
#include "Platform/Math/SimdTypes.h"

namespace orvane {

enum class FragileCargoType {
    unstablePlasmaCore,
    abyssalRelicVault,
    blackBoxRecorder,
    marbleIslandSlab,
};

template <>
struct RawEnumNames<FragileCargoType> {
    static constexpr std::array<std::string_view, 4> names{
        "Unstable Plasma Core", "Abyssal Relic Vault", "Deep-Sea Flight Recorder", "Carrara Marble Slab"};
};

/// The identity of a cargo type is its raw value.
constexpr std::string_view id(FragileCargoType cargo) { return rawValue(cargo); }

float massKg(FragileCargoType cargo);
int initialValueUSD(FragileCargoType cargo);
float fractureThreshold(FragileCargoType cargo);
Float3 halfExtentsM(FragileCargoType cargo);
/// One scalar rotational inertia for all axes: 0.45 × mass.
float rotationalInertia(FragileCargoType cargo);
/// Landing speed above which an impact damages the cargo: 0.45 × fracture threshold.
float impactThreshold(FragileCargoType cargo);

/// One player's hold on the crate.
struct CoopGrabHandle {
    std::uint8_t playerSlot;
    Float3 localAnchor;
    Float3 handTargetWorld;
    float gripStrengthN;
    bool isGrabbing;

    bool operator==(const CoopGrabHandle&) const = default;
};

struct CoopSharedCargoBody {
    FragileCargoType cargo;
    Float3 position;
    Float3 velocity{0, 0, 0};
    float pitchRad = 0;
    float rollRad = 0;
    float yawRad = 0;
    Float3 angularVel{0, 0, 0};  // x: pitch rate, y: yaw rate, z: roll rate
    float integrity01 = 1;
    int currentValueUSD;
    int crackCount = 0;
    bool isShattered = false;
    float gravityMPS2;

    CoopSharedCargoBody(FragileCargoType cargo, Float3 startPos, float gravityMPS2);

    /// Crate frame to world: translation × Ry(yaw) × Rx(pitch) × Rz(roll).
    Float4x4 worldTransform() const;

    /// One time step (clamped to 2…33 ms; NaN takes 2 ms).
    void step(std::span<const CoopGrabHandle> handles, float floorY, Float2 currentForceXZ, float dt);

    /// Damage of one impact at `impulseSpeed` m/s.
    void applyImpactDamage(float impulseSpeed);

    bool operator==(const CoopSharedCargoBody&) const = default;
};

}  // namespace orvane
