// orvane physics MODEL SCENARIO.json — steps one of the kit's physics models
// from a small JSON scenario and prints its trajectory as CSV, so the models
// can be plotted and checked by eye.

#include <fmt/format.h>

#include <cstdio>
#include <vector>

#include "OrvaneNextKit/Physics/CoopSharedCargo.h"
#include "OrvaneNextKit/Physics/LayoutOverlapCritic.h"
#include "OrvaneNextKit/Physics/SubmarineFloodingSim.h"
#include "OrvaneNextKit/Physics/VerletCableSolver.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/physics/PhysicsScenario.h"

namespace orvane::tool::physics {

namespace {

// --help prints this with std::fputs, which takes it as plain text; passed as a fmt format string,
// the JSON braces would be read as replacement fields. The defaults it quotes are typed by hand,
// so a changed fallback in the run functions has to be changed here too.
const char* const kUsage =
    "usage: orvane physics cargo|cable|flood|critic SCENARIO.json|-\n"
    "Steps a physics model for \"seconds\" (default 3) at \"dt\" (default 1/60) and prints CSV.\n"
    "Unknown members, numbers the model cannot use and out-of-range indices are refused.\n"
    "  cargo  {\"cargo\":\"Carrara Marble Slab\",\"start\":[0,2,0],\"gravity\":9.81,\"floorY\":0,\n"
    "          "
    "\"current\":[0,0],\"handles\":[{\"slot\":0,\"anchor\":[1,0,0],\"hand\":[1,2,0],\"grip\":900,\"grabbing\":true}]}\n"
    "  cable  {\"nodes\":16,\"start\":[0,0,0],\"end\":[0,-4,0],\"totalLength\":4.5,\"anchor\":[0,0,0],\n"
    "          \"payload\":[0.5,-4,0] or null,\"current\":[0.4,0],\"gravity\":9.81}\n"
    "  flood  {\"depth\":150,\"breach\":0,\"pump\":false,\"seal\":[2],\"seconds\":60,\"dt\":0.05}\n"
    "  critic {\"viewport\":[0,0,100,100],\"boxes\":[{\"id\":\"a\",\"frame\":[0,0,10,10]}]}\n"
    "         (prints the report; exit status 1 when it finds issues)\n";

// Positions, currents and gravities beyond these are no scene the models are
// made for; their float arithmetic turns into inf and nan long before.
constexpr double kPositionLimit = 1e6;
// Bounds gravity on both sides of zero as well as each component of a current, so a scenario may
// let things fall upwards.
constexpr double kForceLimit = 1e3;
// Every time step prints one row per node, so this bounds the output of a step as well as the size
// of the cable.
constexpr int kMaxCableNodes = 100000;
// Bounds the indices accepted for "breach" and "seal" (0 to 3). The CSV header and row in runFlood
// spell out four columns and have to change along with it.
constexpr int kCompartments = 4;

// Rounds to the nearest whole step: 3 s at 1/60 gives 180, and 0.1 s at 0.033 (about 3.03) gives
// 3. The caller must pass a dt that has already been range-checked, because it is the divisor. The
// limit is tested before the cast, which keeps the quotient well inside int. Zero seconds gives 0
// steps, and the callers then print only the starting state.
int stepsFor(Members& m, float defaultSeconds, float dt) {
    const float seconds = m.number("seconds", defaultSeconds, 0, 1e6);
    if (seconds / dt > 1e7f) throw ScenarioError("\"seconds\" and \"dt\" must give at most 10^7 steps");
    return static_cast<int>(seconds / dt + 0.5f);
}

// Reads and checks the whole scenario before the first row is printed, so a refused one leaves no
// partial CSV on stdout.
int runCargo(const nlohmann::json& s) {
    Members m(s, "");
    const std::string name = m.text("cargo", "Carrara Marble Slab");
    const auto type = fromRaw<FragileCargoType>(name);
    if (!type) throw ScenarioError("unknown cargo \"" + name + "\"");
    const Float3 start = m.vector3("start", {0, 2, 0}, kPositionLimit);
    const float gravity = m.number("gravity", 9.81f, -kForceLimit, kForceLimit);
    std::vector<CoopGrabHandle> handles;
    // Without "handles" the vector stays empty and the body is stepped with no one holding it.
    if (const auto* list = m.array("handles")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = "handles[" + std::to_string(i) + "]";
            // Members keeps only a reference to the JSON object. That works here because the
            // element belongs to the scenario, which run() holds until the model has finished.
            Members h(requireObject((*list)[i], where), where);
            // The range 0 to 255 is what makes the cast to uint8_t lossless. A braced list is
            // evaluated left to right, so of several bad members the first in this order is the
            // one reported.
            handles.push_back({static_cast<std::uint8_t>(h.whole("slot", 0, 0, 255)),
                               h.vector3("anchor", {0, 0, 0}, kPositionLimit),
                               h.vector3("hand", {0, 2, 0}, kPositionLimit), h.number("grip", 600, 0, 1e6),
                               h.flag("grabbing", true)});
            // Has to follow every accessor call on h: a member not yet asked for would count as
            // unknown.
            h.finish();
        }
    }
    const float floorY = m.number("floorY", 0, -kPositionLimit, kPositionLimit);
    const Float2 current = m.vector2("current", {0, 0}, kForceLimit);
    // The body steps 2 to 33 ms at a time; it would quietly clamp anything else.
    const float dt = m.number("dt", 1.0f / 60, 0.002, 0.033);
    const int steps = stepsFor(m, 3, dt);
    m.finish();
    CoopSharedCargoBody body(*type, start, gravity);
    fmt::print("t,x,y,z,vx,vy,vz,pitch,yaw,roll,integrity,valueUSD,cracks,shattered\n");
    // Row 0 is the state before any step, so 180 steps print 181 rows. Time is computed as i * dt
    // rather than summed, which keeps rounding errors from piling up. A failed output ends the
    // loop early instead of computing rows nobody receives.
    for (int i = 0; i <= steps && !outputFailed(); ++i) {
        if (i > 0) body.step(handles, floorY, current, dt);
        fmt::print("{:.4f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.4f},{},{},{}\n", i * dt,
                   body.position.x, body.position.y, body.position.z, body.velocity.x, body.velocity.y, body.velocity.z,
                   body.pitchRad, body.yawRad, body.rollRad, body.integrity01, body.currentValueUSD, body.crackCount,
                   body.isShattered ? 1 : 0);
    }
    return 0;
}

int runCable(const nlohmann::json& s) {
    Members m(s, "");
    // The solver needs both ends and a node between them.
    const int count = m.whole("nodes", 16, 3, kMaxCableNodes);
    VerletCableSolver cable(count, m.vector3("start", {0, 0, 0}, kPositionLimit),
                            m.vector3("end", {0, -4, 0}, kPositionLimit));
    // Read only when present; otherwise the cable keeps the length it was constructed with, and
    // the fallback of 4 is not used.
    if (s.contains("totalLength")) cable.setTotalLength(m.number("totalLength", 4, 0.001, kPositionLimit));
    // The default depends on the constructed cable, which is why the solver is built before the
    // remaining members are read.
    const Float3 anchor = m.vector3("anchor", cable.nodes.front(), kPositionLimit);
    const auto payload = m.optionalVector3("payload", kPositionLimit);
    const Float2 current = m.vector2("current", {0, 0}, kForceLimit);
    const float gravity = m.number("gravity", 9.81f, -kForceLimit, kForceLimit);
    const float dt = m.number("dt", 1.0f / 60, 0.0001, 1);
    const int steps = stepsFor(m, 3, dt);
    m.finish();
    fmt::print("t,node,x,y,z\n");
    // Prints one row per node and time: the default 16 nodes and 180 steps give 181 * 16 = 2896
    // rows.
    for (int i = 0; i <= steps && !outputFailed(); ++i) {
        if (i > 0) cable.step(anchor, payload, current, gravity, dt);
        for (std::size_t n = 0; n < cable.nodes.size(); ++n) {
            const auto& p = cable.nodes[n];
            fmt::print("{:.4f},{},{:.5f},{:.5f},{:.5f}\n", i * dt, n, p.x, p.y, p.z);
        }
    }
    return 0;
}

int runFlood(const nlohmann::json& s) {
    Members m(s, "");
    SubmarineFloodingSim sim(m.number("depth", 150, 0, 11000));
    const std::optional<int> breach = m.optionalWhole("breach", 0, kCompartments - 1);
    // The breach is opened once before the first step, and its index is also handed to each step
    // in the loop below.
    if (breach) sim.triggerHullBreach(*breach);
    if (const auto* list = m.array("seal")) {
        for (const auto& k : *list) {
            // The type test comes first because get() on a non-number throws the library's own
            // exception, not a ScenarioError. Comparing as 64 bits before narrowing matters too:
            // 4294967296 cut down to a 32-bit int would pass as compartment 0.
            if (!k.is_number_integer() || k.get<std::int64_t>() < 0 || k.get<std::int64_t>() >= kCompartments) {
                throw ScenarioError("\"seal\" must hold compartment numbers from 0 to " +
                                    std::to_string(kCompartments - 1));
            }
            sim.sealBulkhead(k.get<int>());
        }
    }
    const bool pump = m.flag("pump", false);
    // The simulation steps 1 to 50 ms at a time.
    const float dt = m.number("dt", 0.05f, 0.001, 0.05);
    // The defaults of 60 s at 0.05 s make 1200 steps.
    const int steps = stepsFor(m, 60, dt);
    m.finish();
    fmt::print("t,depth,c0,c1,c2,c3,oxygen,hull\n");
    for (int i = 0; i <= steps && !outputFailed(); ++i) {
        if (i > 0) sim.step(breach, pump, dt);
        const auto& c = sim.compartmentFlood01;
        fmt::print("{:.3f},{:.3f},{:.4f},{:.4f},{:.4f},{:.4f},{:.2f},{:.4f}\n", i * dt, sim.depthMeters, c[0], c[1],
                   c[2], c[3], sim.oxygenSecondsRemaining, sim.hullIntegrity01);
    }
    return 0;
}

LayoutRect rect(Members& m, const char* key) {
    const auto v = m.numbers(key, 4, -kPositionLimit, kPositionLimit, "[x,y,width,height]");
    return {v[0], v[1], v[2], v[3]};
}

// The one model without time steps: it audits the layout once, and the exit status carries the
// verdict.
int runCritic(const nlohmann::json& s) {
    Members m(s, "");
    std::vector<LayoutBox> boxes;
    if (const auto* list = m.array("boxes")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = "boxes[" + std::to_string(i) + "]";
            Members b(requireObject((*list)[i], where), where);
            boxes.push_back({b.text("id", ""), rect(b, "frame")});
            b.finish();
        }
    }
    const LayoutRect viewport = rect(m, "viewport");
    m.finish();
    const auto report = LayoutOverlapCritic::audit(boxes, viewport);
    fmt::print("kind,first,second\n");
    // The ids are the scenario's.
    using platform::printableText;
    for (const auto& [a, b] : report.overlappingPairs)
        fmt::print("overlap,{},{}\n", printableText(a), printableText(b));
    for (const auto& id : report.outOfBoundsIDs) fmt::print("outOfBounds,{},\n", printableText(id));
    // The leading # sets the summary apart from the three-column rows, so a reader of the CSV can
    // skip it.
    fmt::print("# checked {} boxes, {}\n", report.checkedBoxes, report.isClean() ? "clean" : "issues found");
    // A script can stop on a layout with issues.
    return report.isClean() ? 0 : 1;
}

const orvane::tool::VerbSyntax kSyntax{{"cargo", "cable", "flood", "critic"}, {}, {}};

// Help is answered before the parse error is looked at, so --help works even beside a bad
// argument.
int run(const Arguments& args) {
    auto parsed = parseArguments(args, kSyntax);
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) return usageError(parsed.error, kUsage);
    if (parsed.positional.size() != 2) return usageError("expected a model and a scenario file", kUsage);
    const std::string& model = parsed.positional[0];
    // Checked before the input is read, so a misspelt model is reported without first waiting on
    // standard input.
    if (model != "cargo" && model != "cable" && model != "flood" && model != "critic") {
        return usageError("unknown model '" + model + "'", kUsage);
    }
    const std::string& source = parsed.positional[1];
    const auto scenario = readJsonOrSay(source);
    if (!scenario) return 1;
    try {
        requireObject(*scenario, "the scenario");
        if (model == "cargo") return runCargo(*scenario);
        if (model == "cable") return runCable(*scenario);
        if (model == "flood") return runFlood(*scenario);
        // Only "critic" can get here, given the check above; a new model needs its name there, in
        // kSyntax and in this chain.
        return runCritic(*scenario);
    } catch (const ScenarioError& e) {
        // The reason may name a member of the scenario.
        std::fprintf(stderr, "orvane: %s: %s\n", inputName(source).c_str(), platform::printableText(e.what()).c_str());
        return 1;
    }
}

Verb verb{"physics", "step a physics-kit model from a JSON scenario and print CSV", kSyntax, run};

}  // namespace

}  // namespace orvane::tool::physics
