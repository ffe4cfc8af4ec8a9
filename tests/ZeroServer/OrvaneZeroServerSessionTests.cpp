/*
 * Exercises a session's send, bot and receive paths without a network. Sending goes through a
 * recording match that keeps a copy of the bytes, so they can be decoded and compared with the
 * packet broadcastState returned. Bot steps and received packets both raise packetsReceived and
 * end in the session's interpolator, which is where the later tests look.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OrvaneNextKit/Sync/ZeroServer/OrvaneZeroServerSession.h"

using namespace orvane;

namespace {
// Records what the session sends; stands in for a transport in these unit tests.
class RecordingMatch : public platform::PeerMatch {
public:
    std::vector<std::string> others;
    std::vector<std::vector<std::uint8_t>> sent;
    std::weak_ptr<platform::PeerMatchDelegate> delegate;
    std::vector<std::string> players() const override { return others; }
    bool sendDataToAllPlayersUnreliable(std::span<const std::uint8_t> data) override {
        // Copies the bytes, because the span only borrows the sender's buffer.
        sent.emplace_back(data.begin(), data.end());
        return false;  // an error report must not matter
    }
    void setDelegate(std::weak_ptr<platform::PeerMatchDelegate> d) override { delegate = std::move(d); }
};
}  // namespace

TEST(OrvaneZeroServerSession, BroadcastCountsAndTicksWithOrWithoutPlayers) {
    // Held by shared_ptr because the match keeps only a weak_ptr to its delegate, which must still
    // lock to this session below.
    auto session = std::make_shared<OrvaneZeroServerSession>(ZeroServerMatchMode::golfMatchPlay1v1);
    auto packet = session->broadcastState(0, {1, 2, 3}, 0.5f, 0, {1, 0}, 4, 5, 6);
    EXPECT_EQ(session->packetsSent, 1);
    EXPECT_EQ(session->localTick, 1u);
    EXPECT_EQ(packet.tick, 1u);
    EXPECT_EQ(packet.modeRaw, 2);

    auto match = std::make_shared<RecordingMatch>();
    session->attachMatch(match);
    EXPECT_EQ(match->delegate.lock(), session);
    session->broadcastState(0, {}, 0, 0, {}, 0, 0, 0);
    EXPECT_TRUE(match->sent.empty()) << "no other players: nothing sent";
    match->others = {"peer"};
    auto third = session->broadcastState(0, {}, 0, 0, {}, 0, 0, 0);
    ASSERT_EQ(match->sent.size(), 1u);
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary(match->sent[0]), third);
    // All three broadcasts count: one without a match, one without other players and one whose
    // send returned false.
    EXPECT_EQ(session->packetsSent, 3);

    // The tick is raised before it is stamped on the packet, so the largest 32-bit value wraps to
    // 0.
    session->localTick = 0xFFFFFFFF;
    EXPECT_EQ(session->broadcastState(0, {}, 0, 0, {}, 0, 0, 0).tick, 0u);
}

TEST(OrvaneZeroServerSession, BotBackfillCirclesItsAnchor) {
    OrvaneZeroServerSession session(ZeroServerMatchMode::dominoesMatch4P);
    const Float3 anchor{10, 1, -4};
    for (std::uint8_t slot : {0, 3}) {
        auto bot = session.stepBotBackfill(slot, anchor, 0, 77);
        EXPECT_EQ(bot.tick, 1u);
        EXPECT_EQ(bot.timestampMs, 0u);
        // The circle has radius 3.5 and each slot is shifted by 1.5 rad. Slot 3 at time 0 has
        // angle 4.5, so x is about 10 - 0.74 = 9.26.
        EXPECT_NEAR(bot.posX, 10 + 3.5f * std::cos(1.5f * slot), 1e-5f);
        EXPECT_EQ(bot.posY, 1.0f);
        EXPECT_NEAR(bot.posZ, -4 + 3.5f * std::sin(1.5f * slot), 1e-5f);
        EXPECT_EQ(bot.scoreValue, 77);
    }
    EXPECT_EQ(session.packetsReceived, 2);
    EXPECT_EQ(session.interpolator.activePeerSlots(), (std::vector<std::uint8_t>{0, 3}));
    auto later = session.stepBotBackfill(0, anchor, 2.5f, 0);
    // Time 2.5 gives tick 50 and 2500 ms, which is 20 ticks per second, yet time 0 above gave tick
    // 1.
    EXPECT_EQ(later.tick, 50u);
    EXPECT_EQ(later.timestampMs, 2500u);
    // Out-of-range times are clamped instead of overflowing the conversions.
    EXPECT_EQ(session.stepBotBackfill(5, anchor, -3, 0).timestampMs, 0u);
    // 4294967040 is the largest float below 2^32; 4294967295 would round up to 2^32 and not fit
    // the timestamp.
    EXPECT_EQ(session.stepBotBackfill(6, anchor, 1e12f, 0).timestampMs, 4294967040u);
}

TEST(OrvaneZeroServerSession, ReceiveIngestsValidPacketsOnly) {
    OrvaneZeroServerSession session(ZeroServerMatchMode::keepDefense4P);
    RecordingMatch match;
    ZeroServerStatePacket packet(ZeroServerMatchMode::keepDefense4P, 3, 1, {1, 2, 3}, 0, 0, {}, 0, 0, 10);
    const auto bytes = packet.encodeBinary();
    // The peer slot comes from the packet (3), not from the sender's name.
    session.match(match, bytes, "someone-else");
    // Has the right length but the wrong magic, so the length check alone would let it through.
    std::vector<std::uint8_t> garbage(48, 0xAB);
    session.match(match, garbage, "x");
    session.match(match, std::span(bytes.data(), 47), "x");
    EXPECT_EQ(session.packetsReceived, 1);
    EXPECT_EQ(session.interpolator.activePeerSlots(), std::vector<std::uint8_t>{3});
}
