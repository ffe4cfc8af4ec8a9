// Zero-server multiplayer costs. Targets: encode + decode of a packet < 20 ns,
// samplePeer with a full history < 100 ns; and how many packets per second
// one session receives and ingests over loopback UDP.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "OrvaneNextKit/Sync/ZeroServer/OrvaneZeroServerSession.h"
#include "Platform/Network/UdpPeerMatch.h"
#include "bench/Support/AllocationCounter.h"

using namespace orvane;

namespace {

void BM_PacketEncodeDecode(benchmark::State& state) {
    ZeroServerStatePacket packet(ZeroServerMatchMode::keepDefense4P, 2, 99, {1, 2, 3}, 0.5f, 0.1f, {3, 4}, 7, 8, 9);
    for (auto _ : state) {
        auto bytes = packet.encodeBinary();
        benchmark::DoNotOptimize(bytes);
        auto decoded = ZeroServerStatePacket::decodeBinary(bytes);
        benchmark::DoNotOptimize(decoded);
        // Changing the tick gives every iteration a different packet, so the compiler cannot reuse
        // one encoded result for the whole loop.
        packet.tick++;
    }
}

void BM_SamplePeerFullHistory(benchmark::State& state) {
    PeerSnapshotInterpolator interpolator;
    // Sixteen snapshots of peer 1 go in, oldest first, with last arguments 16, 32 and so on up to
    // 256. The render time of 24 falls halfway between the first two.
    for (std::uint32_t tick = 1; tick <= 16; ++tick) {
        interpolator.ingest(ZeroServerStatePacket(ZeroServerMatchMode::keepDefense4P, 1, tick, {float(tick), 0, 0}, 0,
                                                  0, {1, 0}, 0, 0, tick * 16));
    }
    // The oldest bracket is the worst case: every pair is tested.
    const std::uint32_t renderTime = 24;
    const auto before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(interpolator.samplePeer(1, renderTime));
    // This is the total over the whole run, not a figure per sample, so even a single allocation
    // stays visible.
    state.counters["allocs"] = static_cast<double>(bench::allocationCount() - before);
}

void BM_LoopbackReceiveAndIngest(benchmark::State& state) {
    platform::MainQueue queue;
    std::string error;
    // Port 0 lets the system choose a free port, so each side's address is known only after its
    // bind. That is why both sockets are bound before either is given the other as its player.
    auto receiver = platform::UdpPeerMatch::bind("127.0.0.1:0", queue, &error);
    auto sender = platform::UdpPeerMatch::bind("127.0.0.1:0", queue, &error);
    receiver->setPlayers({sender->localEndpoint()}, &error);
    sender->setPlayers({receiver->localEndpoint()}, &error);
    auto session = std::make_shared<OrvaneZeroServerSession>(ZeroServerMatchMode::dominoesMatch4P);
    session->attachMatch(receiver);

    // Declared before the thread that reads it: locals are destroyed in reverse order, so the
    // jthread joins while the flag and the sender still exist. The join returns only because the
    // flag is cleared after the timed loop.
    std::atomic<bool> running = true;
    std::jthread blaster([&] {
        ZeroServerStatePacket packet(ZeroServerMatchMode::dominoesMatch4P, 1, 0, {}, 0, 0, {}, 0, 0, 0);
        while (running) {
            packet.tick++;
            const auto bytes = packet.encodeBinary();
            sender->sendDataToAllPlayersUnreliable(bytes);
            if (packet.tick % 64 == 0) std::this_thread::yield();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // The sender is already running by now, so packets counted before this point are subtracted.
    const auto received0 = session->packetsReceived;
    // One iteration is one drain, however many packets wait in the queue, so the time per
    // iteration says little. The result to read is packets/s: 50,000 packets in 0.5 s give
    // 100,000.
    for (auto _ : state) queue.drain();
    running = false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["packets/s"] = static_cast<double>(session->packetsReceived - received0) / seconds;
}

}  // namespace

BENCHMARK(BM_PacketEncodeDecode);
BENCHMARK(BM_SamplePeerFullHistory);
BENCHMARK(BM_LoopbackReceiveAndIngest)->MinTime(1.0);
BENCHMARK_MAIN();
