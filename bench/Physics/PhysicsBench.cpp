// One step of each physics-kit model, with allocations per step.
// Targets: cargo with four handles < 150 ns, 32-node cable < 1 µs,
// flooding < 50 ns, audit of 256 boxes < 100 µs (only the report allocates).

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>

#include "OrvaneNextKit/Physics/CoopSharedCargo.h"
#include "OrvaneNextKit/Physics/LayoutOverlapCritic.h"
#include "OrvaneNextKit/Physics/SubmarineFloodingSim.h"
#include "OrvaneNextKit/Physics/VerletCableSolver.h"
#include "bench/Support/AllocationCounter.h"

using namespace orvane;

namespace {

template <class Body>
void countAllocations(benchmark::State& state, Body&& body) {
    // The counter is read once on either side of the whole loop, so setup done before this call is
    // not counted. The difference is averaged: 6 allocations over 3 iterations show as 2 per step.
    const auto before = bench::allocationCount();
    for (auto _ : state) body();
    state.counters["allocs/step"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_CargoFourHandles(benchmark::State& state) {
    // One body lives through the whole loop, so each iteration steps on from the state the last
    // one left.
    CoopSharedCargoBody body(FragileCargoType::abyssalRelicVault, {0, 1, 0}, 9.81f);
    // The handles mirror each other in x, but the first pair has 1.6 and the second 1.5 in its
    // second triple, so the input is not fully symmetric.
    const std::array<CoopGrabHandle, 4> handles{{
        {0, {0.7f, 0.4f, 0.5f}, {0.8f, 1.6f, 0.6f}, 900, true},
        {1, {-0.7f, 0.4f, 0.5f}, {-0.8f, 1.6f, 0.6f}, 900, true},
        {2, {0.7f, 0.4f, -0.5f}, {0.8f, 1.5f, -0.6f}, 900, true},
        {3, {-0.7f, 0.4f, -0.5f}, {-0.8f, 1.5f, -0.6f}, 900, true},
    }};
    countAllocations(state, [&] {
        body.step(handles, 0, {0.2f, 0}, 1.0f / 60);
        benchmark::DoNotOptimize(body);
    });
}

void BM_Cable32Nodes(benchmark::State& state) {
    VerletCableSolver cable(32, {0, 0, 0}, {0, -6, 0});
    Float3 payload{0.5f, -5.5f, 0};
    countAllocations(state, [&] {
        cable.step({0, 0, 0}, payload, {0.3f, 0.1f}, 9.81f, 1.0f / 60);
        benchmark::DoNotOptimize(cable.nodes.data());
    });
}

void BM_Flooding(benchmark::State& state) {
    SubmarineFloodingSim sim(180);
    // The breach is triggered once, before counting starts; the loop then measures stepping alone.
    sim.triggerHullBreach(1);
    countAllocations(state, [&] {
        sim.step(1, true, 1.0f / 60);
        benchmark::DoNotOptimize(sim);
    });
}

std::vector<LayoutBox> scatteredBoxes(int count) {
    // The fixed seed gives the same boxes on every run with a given standard library, so timings
    // and the pairs counter stay comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> where(0, 1800), size(20, 160);
    std::vector<LayoutBox> boxes;
    for (int i = 0; i < count; ++i) {
        // Braced initialisers evaluate left to right, which fixes the order of the four draws.
        // Scaling keeps the second value between 0 and 990 and the fourth between 6 and 48.
        boxes.push_back({"label_" + std::to_string(i), {where(rng), where(rng) * 0.55, size(rng), size(rng) * 0.3}});
    }
    return boxes;
}

void BM_Audit256Boxes(benchmark::State& state) {
    const auto boxes = scatteredBoxes(256);
    for (auto _ : state) benchmark::DoNotOptimize(LayoutOverlapCritic::audit(boxes, {0, 0, 1920, 1080}));
    // This extra audit runs after the timed loop, just to show how many overlapping pairs the
    // input holds.
    state.counters["pairs"] = static_cast<double>(LayoutOverlapCritic::audit(boxes, {0, 0, 1920, 1080}).overlappingPairs.size());
}

}  // namespace

BENCHMARK(BM_CargoFourHandles);
BENCHMARK(BM_Cable32Nodes);
BENCHMARK(BM_Flooding);
BENCHMARK(BM_Audit256Boxes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
