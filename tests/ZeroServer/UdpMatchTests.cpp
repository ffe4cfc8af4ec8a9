/*
 * Runs UDP matches over the loopback interface after checking how endpoints are parsed. Four
 * sessions, each attached to its own socket, broadcast until each holds the other three in its
 * interpolator. All matches share one MainQueue, which the test itself runs between frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include "OrvaneNextKit/Sync/ZeroServer/OrvaneZeroServerSession.h"
#include "Platform/Network/UdpPeerMatch.h"

using namespace orvane;
using orvane::platform::MainQueue;
using orvane::platform::UdpPeerMatch;
using namespace std::chrono_literals;

TEST(UdpPeerMatch, EndpointsAreValidated) {
    EXPECT_EQ(platform::splitEndpoint("127.0.0.1:7000"), std::make_pair(std::string("127.0.0.1"), std::string("7000")));
    EXPECT_EQ(platform::splitEndpoint("[::1]:9"), std::make_pair(std::string("::1"), std::string("9")));
    // A port must be all digits and at most 65535, and an IPv6 address needs brackets to set its
    // colons apart from the one before the port.
    for (const char* bad : {"", "host", "host:", "host:99999", "::1:80", "h:8x"}) {
        EXPECT_FALSE(platform::splitEndpoint(bad)) << bad;
    }
    MainQueue queue;
    std::string error;
    EXPECT_EQ(UdpPeerMatch::bind("256.1.1.1:0", queue, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(UdpPeerMatch, FourSessionsSeeEachOtherOverLoopback) {
    MainQueue queue;
    constexpr int kPlayers = 4;
    std::vector<std::shared_ptr<UdpPeerMatch>> matches;
    std::vector<std::shared_ptr<OrvaneZeroServerSession>> sessions;
    for (int i = 0; i < kPlayers; ++i) {
        std::string error;
        // Port 0 lets the system pick a free port, so endpoints are known only once each socket is
        // bound. That is why the player lists are set in a second loop.
        auto match = UdpPeerMatch::bind("127.0.0.1:0", queue, &error);
        ASSERT_NE(match, nullptr) << error;
        matches.push_back(match);
    }
    for (int i = 0; i < kPlayers; ++i) {
        std::vector<std::string> others;
        for (int j = 0; j < kPlayers; ++j) {
            if (j != i) others.push_back(matches[static_cast<std::size_t>(j)]->localEndpoint());
        }
        std::string error;
        ASSERT_TRUE(matches[static_cast<std::size_t>(i)]->setPlayers(others, &error)) << error;
        auto session = std::make_shared<OrvaneZeroServerSession>(ZeroServerMatchMode::dominoesMatch4P);
        session->attachMatch(matches[static_cast<std::size_t>(i)]);
        sessions.push_back(session);
    }

    // A datagram from outside the match never reaches the session.
    const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<std::uint16_t>(std::stoi(matches[0]->localEndpoint().substr(10))));
    // As long as a real state packet, so its length does not give it away.
    const char junk[48] = "not a state packet";
    ::sendto(raw, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    ::close(raw);

    auto allSeeEachOther = [&] {
        for (int i = 0; i < kPlayers; ++i) {
            if (sessions[static_cast<std::size_t>(i)]->interpolator.activePeerSlots().size() != kPlayers - 1) return false;
        }
        return true;
    };
    // UDP may lose datagrams, so the state is sent again each frame; 300 frames of 16 ms bound the
    // wait to about 4.8 s.
    for (int frame = 0; frame < 300 && !allSeeEachOther(); ++frame) {
        for (int i = 0; i < kPlayers; ++i) {
            // The player's index serves as both slot and x position, which lets the final check
            // tie each slot to its sender.
            sessions[static_cast<std::size_t>(i)]->broadcastState(static_cast<std::uint8_t>(i), {float(i), 0, 0}, 0, 0,
                                                                  {}, 0, i, static_cast<std::uint32_t>(frame * 16));
        }
        // The condition is never true, so the 16 ms limit ends the run.
        queue.runUntil([] { return false; }, 16ms);
    }
    ASSERT_TRUE(allSeeEachOther());
    for (int i = 0; i < kPlayers; ++i) {
        auto slots = sessions[static_cast<std::size_t>(i)]->interpolator.activePeerSlots();
        EXPECT_EQ(std::count(slots.begin(), slots.end(), i), 0) << "a session does not hear itself";
        for (auto slot : slots) {
            // A sender's x is the same in every frame and its velocity is zero, so the render time
            // does not matter.
            EXPECT_EQ(sessions[static_cast<std::size_t>(i)]->interpolator.samplePeer(slot, 0)->position.x, float(slot));
        }
    }
    EXPECT_GE(matches[0]->strangerDatagrams(), 1u);
}
