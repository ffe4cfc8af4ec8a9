// orvane physics MODEL SCENARIO.json — steps one of the kit's physics models
// from a small JSON scenario and prints its trajectory as CSV, so the models
// can be plotted and checked by eye.

#include <cstdio>
#include <fmt/format.h>
#include <vector>

#include "OrvaneNextKit/Physics/CoopSharedCargo.h"
#include "OrvaneNextKit/Physics/LayoutOverlapCritic.h"
#include "OrvaneNextKit/Physics/SubmarineFloodingSim.h"
#include "OrvaneNextKit/Physics/VerletCableSolver.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/physics/PhysicsScenario.h"

namespace orvane::tool::physics {

namespace {

const char* const kUsage =
    "usage: orvane physics cargo|cable|flood|critic SCENARIO.json|-\n"
    "Steps a physics model for \"seconds\" (default 3) at \"dt\" (default 1/60) and prints CSV.\n"
    "  cargo  {\"cargo\":\"Carrara Marble Slab\",\"start\":[0,2,0],\"gravity\":9.81,\"floorY\":0,\n"
    "          \"current\":[0,0],\"handles\":[{\"slot\":0,\"anchor\":[1,0,0],\"hand\":[1,2,0],\"grip\":900,\"grabbing\":true}]}\n"
    "  cable  {\"nodes\":16,\"start\":[0,0,0],\"end\":[0,-4,0],\"totalLength\":4.5,\"anchor\":[0,0,0],\n"
    "          \"payload\":[0.5,-4,0] or null,\"current\":[0.4,0],\"gravity\":9.81}\n"
    "  flood  {\"depth\":150,\"breach\":0,\"pump\":false,\"seal\":[2],\"seconds\":60,\"dt\":0.05}\n"
    "  critic {\"viewport\":[0,0,100,100],\"boxes\":[{\"id\":\"a\",\"frame\":[0,0,10,10]}]}  (prints the report)\n";

int stepsFor(const nlohmann::json& scenario, float defaultSeconds, float dt) {
    const float seconds = number(scenario, "seconds", defaultSeconds);
    if (!(seconds >= 0) || !(dt > 0) || seconds / dt > 1e7f) throw ScenarioError("\"seconds\" and \"dt\" must give 0 to 10^7 steps");
    return static_cast<int>(seconds / dt + 0.5f);
}

int runCargo(const nlohmann::json& s) {
    const std::string name = text(s, "cargo", "Carrara Marble Slab");
    const auto type = fromRaw<FragileCargoType>(name);
    if (!type) throw ScenarioError("unknown cargo \"" + name + "\"");
    CoopSharedCargoBody body(*type, vector3(s, "start", {0, 2, 0}), number(s, "gravity", 9.81f));
    std::vector<CoopGrabHandle> handles;
    if (auto it = s.find("handles"); it != s.end()) {
        if (!it->is_array()) throw ScenarioError("\"handles\" must be an array");
        for (const auto& h : *it) {
            handles.push_back({static_cast<std::uint8_t>(number(h, "slot", 0)), vector3(h, "anchor", {0, 0, 0}),
                               vector3(h, "hand", {0, 2, 0}), number(h, "grip", 600), flag(h, "grabbing", true)});
        }
    }
    const float floorY = number(s, "floorY", 0);
    const Float2 current = vector2(s, "current", {0, 0});
    const float dt = number(s, "dt", 1.0f / 60);
    const int steps = stepsFor(s, 3, dt);
    fmt::print("t,x,y,z,vx,vy,vz,pitch,yaw,roll,integrity,valueUSD,cracks,shattered\n");
    for (int i = 0; i <= steps; ++i) {
        if (i > 0) body.step(handles, floorY, current, dt);
        fmt::print("{:.4f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.4f},{},{},{}\n", i * dt,
                   body.position.x, body.position.y, body.position.z, body.velocity.x, body.velocity.y,
                   body.velocity.z, body.pitchRad, body.yawRad, body.rollRad, body.integrity01,
                   body.currentValueUSD, body.crackCount, body.isShattered ? 1 : 0);
    }
    return 0;
}

int runCable(const nlohmann::json& s) {
    const int count = static_cast<int>(number(s, "nodes", 16));
    if (count < 1 || count > 100000) throw ScenarioError("\"nodes\" must be 1 to 100000");
    VerletCableSolver cable(count, vector3(s, "start", {0, 0, 0}), vector3(s, "end", {0, -4, 0}));
    if (s.contains("totalLength")) cable.setTotalLength(number(s, "totalLength", 4));
    const Float3 anchor = vector3(s, "anchor", cable.nodes.front());
    const auto payload = optionalVector3(s, "payload");
    const Float2 current = vector2(s, "current", {0, 0});
    const float gravity = number(s, "gravity", 9.81f);
    const float dt = number(s, "dt", 1.0f / 60);
    const int steps = stepsFor(s, 3, dt);
    fmt::print("t,node,x,y,z\n");
    for (int i = 0; i <= steps; ++i) {
        if (i > 0) cable.step(anchor, payload, current, gravity, dt);
        for (std::size_t n = 0; n < cable.nodes.size(); ++n) {
            const auto& p = cable.nodes[n];
            fmt::print("{:.4f},{},{:.5f},{:.5f},{:.5f}\n", i * dt, n, p.x, p.y, p.z);
        }
    }
    return 0;
}

int runFlood(const nlohmann::json& s) {
    SubmarineFloodingSim sim(number(s, "depth", 150));
    std::optional<int> breach;
    if (s.contains("breach") && !s["breach"].is_null()) {
        breach = static_cast<int>(number(s, "breach", 0));
        sim.triggerHullBreach(*breach);
    }
    if (auto it = s.find("seal"); it != s.end()) {
        if (!it->is_array()) throw ScenarioError("\"seal\" must be an array of compartment numbers");
        for (const auto& k : *it) {
            if (!k.is_number_integer()) throw ScenarioError("\"seal\" must hold whole numbers");
            sim.sealBulkhead(k.get<int>());
        }
    }
    const bool pump = flag(s, "pump", false);
    const float dt = number(s, "dt", 0.05f);
    const int steps = stepsFor(s, 60, dt);
    fmt::print("t,depth,c0,c1,c2,c3,oxygen,hull\n");
    for (int i = 0; i <= steps; ++i) {
        if (i > 0) sim.step(breach, pump, dt);
        const auto& c = sim.compartmentFlood01;
        fmt::print("{:.3f},{:.3f},{:.4f},{:.4f},{:.4f},{:.4f},{:.2f},{:.4f}\n", i * dt, sim.depthMeters, c[0], c[1],
                   c[2], c[3], sim.oxygenSecondsRemaining, sim.hullIntegrity01);
    }
    return 0;
}

LayoutRect rect(const nlohmann::json& s, const char* key) {
    const auto* v = s.contains(key) ? &s[key] : nullptr;
    if (v == nullptr || !v->is_array() || v->size() != 4) throw ScenarioError(std::string("\"") + key + "\" must be [x,y,width,height]");
    for (const auto& n : *v) {
        if (!n.is_number()) throw ScenarioError(std::string("\"") + key + "\" must hold numbers");
    }
    return {(*v)[0].get<double>(), (*v)[1].get<double>(), (*v)[2].get<double>(), (*v)[3].get<double>()};
}

int runCritic(const nlohmann::json& s) {
    std::vector<LayoutBox> boxes;
    if (auto it = s.find("boxes"); it != s.end()) {
        if (!it->is_array()) throw ScenarioError("\"boxes\" must be an array");
        for (const auto& b : *it) boxes.push_back({text(b, "id", ""), rect(b, "frame")});
    }
    const auto report = LayoutOverlapCritic::audit(boxes, rect(s, "viewport"));
    fmt::print("kind,first,second\n");
    for (const auto& [a, b] : report.overlappingPairs) fmt::print("overlap,{},{}\n", a, b);
    for (const auto& id : report.outOfBoundsIDs) fmt::print("outOfBounds,{},\n", id);
    fmt::print("# checked {} boxes, {}\n", report.checkedBoxes, report.isClean() ? "clean" : "issues found");
    return 0;
}

int run(const Arguments& args) {
    auto parsed = parseArguments(args, {}, {});
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) return usageError(parsed.error, kUsage);
    if (parsed.positional.size() != 2) return usageError("expected a model and a scenario file", kUsage);
    const std::string& model = parsed.positional[0];
    auto input = readInput(parsed.positional[1]);
    if (!input) {
        std::fprintf(stderr, "orvane: cannot read %s\n", parsed.positional[1].c_str());
        return 1;
    }
    auto scenario = nlohmann::json::parse(*input, nullptr, false);
    if (scenario.is_discarded() || !scenario.is_object()) {
        std::fprintf(stderr, "orvane: %s is not a JSON object\n", parsed.positional[1].c_str());
        return 1;
    }
    try {
        if (model == "cargo") return runCargo(scenario);
        if (model == "cable") return runCable(scenario);
        if (model == "flood") return runFlood(scenario);
        if (model == "critic") return runCritic(scenario);
    } catch (const ScenarioError& e) {
        std::fprintf(stderr, "orvane: scenario: %s\n", e.what());
        return 1;
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "orvane: scenario: %s\n", e.what());
        return 1;
    }
    return usageError("unknown model '" + model + "'", kUsage);
}

Verb verb{"physics", "step a physics-kit model from a JSON scenario and print CSV", run};

}  // namespace

}  // namespace orvane::tool::physics
