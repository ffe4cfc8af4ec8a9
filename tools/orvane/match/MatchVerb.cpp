// orvane match host|join — a small real zero-server match over UDP: this
// process broadcasts its own state at 60 Hz, backfills empty slots with
// bots, and prints the interpolated positions it would render for everyone.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <sstream>
#include <thread>

#include "OrvaneNextKit/Sync/ZeroServer/OrvaneZeroServerSession.h"
#include "Platform/Network/UdpPeerMatch.h"
#include "tools/orvane/Verb.h"

namespace orvane::tool {

namespace {

const char* const kUsage =
    "usage: orvane match host|join --listen HOST:PORT [--peers HOST:PORT,...] [--slot N] [--slots N]\n"
    "                             [--mode NAME] [--seconds S]\n"
    "  host     plays slot 0 (default)          join   plays --slot (default 1)\n"
    "  --peers  the other players of the match; empty slots below --slots (default 4) get bots\n"
    "  --mode   dominoesMatch4P (default), golfMatchPlay1v1, stormRescueCoop2P, keepDefense4P, workshopReview2P\n"
    "Timestamps are milliseconds since midnight UTC, so peers with synchronised clocks agree.\n";

// How far behind the present peers are sampled; at 60 Hz this is about six broadcasts, which
// leaves room for late packets.
constexpr std::uint32_t kInterpolationDelayMs = 100;

// The modes --mode names, for the parser and for completion.
const std::pair<const char*, ZeroServerMatchMode> kModes[] = {
    {"dominoesMatch4P", ZeroServerMatchMode::dominoesMatch4P},
    {"golfMatchPlay1v1", ZeroServerMatchMode::golfMatchPlay1v1},
    {"stormRescueCoop2P", ZeroServerMatchMode::stormRescueCoop2P},
    {"keepDefense4P", ZeroServerMatchMode::keepDefense4P},
    {"workshopReview2P", ZeroServerMatchMode::workshopReview2P},
};

// Matches the exact spelling, case included; an unknown name gives nothing, which run() turns into
// a usage error.
std::optional<ZeroServerMatchMode> modeNamed(const std::string& name) {
    for (const auto& [n, m] : kModes) {
        if (name == n) return m;
    }
    return std::nullopt;
}

std::vector<std::string> modeNames() {
    std::vector<std::string> names;
    for (const auto& mode : kModes) names.emplace_back(mode.first);
    return names;
}

// Uses the wall clock because a steady clock's starting point differs between machines. The
// remainder stays below 86,400,000 and so fits 32 bits, which milliseconds since the epoch would
// not; one day and 1500 ms gives 1500, and the count returns to 0 at midnight UTC.
std::uint32_t matchClockMs() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(sinceEpoch % 86'400'000);
}

// Parses decimal text and accepts it when nothing follows the digits and the value lies in lo..hi,
// both included. For 1..256, "4" gives 4, while "4x", "0" and an empty text give nothing. A number
// too large for long comes back from strtol as the largest long, which the ranges used here
// refuse.
std::optional<long> wholeNumber(const std::string& text, long lo, long hi) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return std::nullopt;
    return v;
}

const orvane::tool::VerbSyntax kSyntax{{"host", "join"},
                                       {"--listen", "--peers", "--slot", "--slots", "--mode", "--seconds"},
                                       {},
                                       {{"--mode", modeNames()}}};

int run(const Arguments& args) {
    auto parsed = parseArguments(args, kSyntax);
    // Asked before the parse error, so a recognised --help prints the usage and returns 0 even
    // when something else on the line is wrong.
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) return usageError(parsed.error, kUsage);
    if (parsed.positional.size() != 1 || (parsed.positional[0] != "host" && parsed.positional[0] != "join")) {
        return usageError("expected 'host' or 'join'", kUsage);
    }
    const bool hosting = parsed.positional[0] == "host";
    auto listen = parsed.option("--listen");
    if (!listen) return usageError("--listen HOST:PORT is required", kUsage);
    // Defaults pass through the same parser as given values. A slot ends at 255 because it is sent
    // as one byte; the slot count may be 256, as the highest slot is then still 255.
    auto slot = wholeNumber(parsed.option("--slot").value_or(hosting ? "0" : "1"), 0, 255);
    auto slots = wholeNumber(parsed.option("--slots").value_or("4"), 1, 256);
    auto seconds = wholeNumber(parsed.option("--seconds").value_or("10"), 1, 86400);
    auto mode = modeNamed(parsed.option("--mode").value_or("dominoesMatch4P"));
    if (!slot || !slots || !seconds) return usageError("--slot, --slots and --seconds need whole numbers in range", kUsage);
    if (!mode) return usageError("unknown --mode", kUsage);

    std::vector<std::string> peers;
    std::stringstream list(parsed.option("--peers").value_or(""));
    // Empty items are dropped, so "a,,b" gives two peers and a missing --peers gives none.
    for (std::string item; std::getline(list, item, ',');) {
        if (!item.empty()) peers.push_back(item);
    }

    auto& queue = platform::MainQueue::main();
    std::string error;
    auto match = platform::UdpPeerMatch::bind(*listen, queue, &error);
    // Players are set only on a match that was bound; whichever step fails leaves its reason in
    // the same string.
    if (!match || !match->setPlayers(peers, &error)) {
        std::fprintf(stderr, "orvane: %s\n", error.c_str());
        return 1;
    }
    auto session = std::make_shared<OrvaneZeroServerSession>(*mode);
    session->attachMatch(match);
    fmt::print("# {} slot {} on {} with {} peer(s)\n", hosting ? "hosting" : "joined", *slot, match->localEndpoint(),
               peers.size());
    fmt::print("time_s,slot,kind,x,y,z,yaw,score\n");

    // The run length and the pacing use the steady clock, so adjusting the system time changes the
    // timestamps sent but not how long the match lasts.
    const auto start = std::chrono::steady_clock::now();
    const auto frame = std::chrono::microseconds(16'667);
    auto next = start;
    std::vector<std::uint8_t> botSlots;
    for (long i = 0;; ++i) {
        const float t = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        if (t >= static_cast<float>(*seconds)) break;
        const std::uint32_t nowMs = matchClockMs();
        const float phase = 0.8f * t;
        // Moves on a circle of radius 2 at 0.8 radians a second, one lap in about 7.9 s. The pair
        // with 1.6 is the derivative of x and z (2 * 0.8), so it must change along with the radius
        // or the speed. The i / 60 term grows by one every 60 frames.
        session->broadcastState(static_cast<std::uint8_t>(*slot), {2 * std::cos(phase), 0, 2 * std::sin(phase)}, phase,
                                0, {-1.6f * std::sin(phase), 1.6f * std::cos(phase)}, 0, static_cast<std::int32_t>(i / 60),
                                nowMs);
        // Empties the queue given to bind() on this thread, before the peer slots and samples are
        // read below.
        queue.drain();

        // After half a second, bots take the slots nobody on the network plays.
        if (i == 30) {
            const auto heard = session->interpolator.activePeerSlots();
            for (long s = 0; s < *slots; ++s) {
                if (s != *slot && std::find(heard.begin(), heard.end(), s) == heard.end()) {
                    botSlots.push_back(static_cast<std::uint8_t>(s));
                }
            }
        }
        // Runs from frame 30 on; until then the list is empty.
        for (auto s : botSlots) session->stepBotBackfill(s, {0, 0, 0}, static_cast<float>(nowMs) / 1000.0f, 0);

        // Twice a second at 60 frames a second, starting with the first frame.
        if (i % 30 == 0) {
            for (auto s : session->interpolator.activePeerSlots()) {
                if (s == *slot) continue;
                // At clock 50000 this asks for the state at 49900. A slot without a sample for
                // that time gets no row.
                auto sample = session->interpolator.samplePeer(s, nowMs - kInterpolationDelayMs);
                if (!sample) continue;
                const bool bot = std::find(botSlots.begin(), botSlots.end(), s) != botSlots.end();
                fmt::print("{:.2f},{},{},{:.3f},{:.3f},{:.3f},{:.3f},{}\n", t, s, bot ? "bot" : "peer", sample->position.x,
                           sample->position.y, sample->position.z, sample->yaw, sample->score);
            }
            // Output to a pipe or file is buffered in blocks, so without the flush a reader would
            // see rows late.
            std::fflush(stdout);
        }
        // Advances from the planned time rather than from now, so small delays do not add up.
        // After a slow frame the deadline has already passed, the sleep returns at once and the
        // loop catches up.
        next += frame;
        std::this_thread::sleep_until(next);
    }
    fmt::print("# sent {} received {}\n", session->packetsSent, session->packetsReceived);
    return 0;
}

// Stays below kSyntax, which it is built from: objects in one file are initialised in the order
// they are defined.
Verb verb{"match", "play a small zero-server match over UDP and print what each peer renders", kSyntax, run};

}  // namespace

}  // namespace orvane::tool
