// The TCP facility on its own: chunk bounds, end of stream, errors as data,
// and silence after cancel.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Tcp/MainQueueHandOff.h"
#include "Platform/Tcp/Tcp.h"
#include "tests/Bridge/BridgeTestSupport.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::testing::LoopbackClient;
using platform::MainQueue;
using platform::TcpConnection;
using platform::TcpError;
using platform::TcpState;

namespace {

// A ceiling, not a delay: it limits waits whose condition should come true, so a callback that
// never comes fails an expectation instead of hanging the test. Waits that expect nothing to
// happen use 20 or 50 ms instead.
constexpr auto kPatience = 10s;

// The arguments of one receive callback, kept so that a test can check them after the callback has
// returned.
struct Chunk {
    std::string content;
    bool isComplete = false;
    std::optional<TcpError> error;
};

/// A listener on a free port whose accepted connections are kept and started.
class TcpServer : public ::testing::Test {
 protected:
    // Port 0 lets the system pick a free port, which the tests then read back with port(). The
    // handler is set before the listener starts, so no connection can come in while there is none.
    void SetUp() override {
        TcpError error;
        listener = platform::makeTcpListener(0, &error);
        ASSERT_TRUE(listener) << error.description;
        listener->setNewConnectionHandler([this](std::shared_ptr<TcpConnection> c) {
            c->start(queue);
            accepted.push_back(std::move(c));
        });
        listener->start(queue);
    }

    // Waits for one connection more than there are now. The client connects first, which succeeds
    // without the queue running; the handler then runs inside this wait. Run the queue between
    // connecting and calling this, and the connection may already be counted in `before`, so the
    // wait would time out.
    std::shared_ptr<TcpConnection> acceptOne() {
        const auto before = accepted.size();
        EXPECT_TRUE(queue.runUntil([&] { return accepted.size() > before; }, kPatience));
        return accepted.empty() ? nullptr : accepted.back();
    }

    // Turns the asynchronous receive into a blocking call by running the queue until the callback
    // has filled `chunk`. The optional tells "not called yet" apart from a valid empty chunk, such
    // as the one at end of stream. A timeout fails the expectation and yields an empty Chunk.
    Chunk receive(TcpConnection& connection, std::size_t minimum, std::size_t maximum) {
        std::optional<Chunk> chunk;
        connection.receive(minimum, maximum,
                           [&](std::vector<std::uint8_t> content, bool isComplete, const std::optional<TcpError>& e) {
                               chunk = Chunk{std::string(content.begin(), content.end()), isComplete, e};
                           });
        EXPECT_TRUE(queue.runUntil([&] { return chunk.has_value(); }, kPatience));
        return chunk.value_or(Chunk{});
    }

    // Declared first so that it is destroyed last: the listener and the accepted connections were
    // started on this queue and go before it.
    MainQueue queue;
    std::shared_ptr<platform::TcpListener> listener;
    std::vector<std::shared_ptr<TcpConnection>> accepted;
};

struct BoundsRow {
    const char* name;
    std::vector<std::string> writes;  // written one after another
    std::size_t minimum;
    std::size_t maximum;
    std::string expected;
};

class TcpChunkBounds : public TcpServer, public ::testing::WithParamInterface<BoundsRow> {};

// The client stays open throughout, so neither the end flag nor an error may come with the chunk.
TEST_P(TcpChunkBounds, ChunkHoldsBetweenMinimumAndMaximum) {
    const auto& row = GetParam();
    LoopbackClient client(listener->port());
    auto server = acceptOne();
    ASSERT_TRUE(server);
    for (const auto& w : row.writes) ASSERT_TRUE(client.send(w));
    const auto chunk = receive(*server, row.minimum, row.maximum);
    EXPECT_EQ(chunk.content, row.expected);
    EXPECT_FALSE(chunk.isComplete);
    EXPECT_FALSE(chunk.error);
}

// With 8 bytes sent and a maximum of 4, the chunk is "abcd". With a minimum of 8, the 3 bytes of
// the first write are not enough, and the chunk comes once the next 5 make 8. The last argument
// turns each name into part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, TcpChunkBounds,
                         ::testing::Values(BoundsRow{"CappedAtMaximum", {"abcdefgh"}, 1, 4, "abcd"},
                                           BoundsRow{
                                               "WaitsForMinimumAcrossWrites", {"abc", "defgh"}, 8, 16, "abcdefgh"},
                                           BoundsRow{"OneByteChunks", {"xyz"}, 1, 1, "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TcpServer, EndOfStreamIsReportedAndStaysReported) {
    LoopbackClient client(listener->port());
    auto server = acceptOne();
    ASSERT_TRUE(client.send("bye"));
    client.close();
    // The tail shorter than the minimum still arrives, with the end flag.
    auto tail = receive(*server, 10, 100);
    EXPECT_EQ(tail.content, "bye");
    EXPECT_TRUE(tail.isComplete);
    // Asking again after the end must give an answer too, empty and flagged, and not wait for a
    // minimum of 1 that can no longer be met.
    auto after = receive(*server, 1, 100);
    EXPECT_EQ(after.content, "");
    EXPECT_TRUE(after.isComplete);
    EXPECT_FALSE(after.error);
}

TEST_F(TcpServer, MessagesArriveWholeAndInOrder) {
    auto outgoing = platform::makeTcpConnection("127.0.0.1", listener->port());
    std::vector<TcpState> states;
    outgoing->setStateHandler([&](TcpState s, const std::optional<TcpError>&) { states.push_back(s); });
    outgoing->start(queue);
    std::string big(200'000, 'v');
    int completions = 0;
    // An error adds 100, so a failed send can never bring the total to the 2 that is awaited
    // below. Both sends are issued before the queue has run, so they also cover data handed over
    // before the connection is ready.
    outgoing->send({big.begin(), big.end()}, [&](const std::optional<TcpError>& e) { completions += e ? 100 : 1; });
    outgoing->send({'!'}, [&](const std::optional<TcpError>& e) { completions += e ? 100 : 1; });
    auto server = acceptOne();
    std::string got;
    // 200,001 bytes at no more than 65,536 a chunk take at least four receives. Each one runs the
    // queue, which also drives the sending side.
    while (got.size() < big.size() + 1) {
        auto chunk = receive(*server, 1, 65536);
        ASSERT_FALSE(chunk.isComplete || chunk.error);
        got += chunk.content;
    }
    EXPECT_EQ(got, big + "!");
    ASSERT_TRUE(queue.runUntil([&] { return completions == 2; }, kPatience));
    EXPECT_EQ(states, (std::vector<TcpState>{TcpState::preparing, TcpState::ready}));
}

TEST_F(TcpServer, SendingToAClosedPeerIsAnErrorNotASignal) {
    LoopbackClient client(listener->port());
    auto server = acceptOne();
    client.close();
    // Seeing the end of stream first makes sure that the client's close has arrived before the
    // first send.
    EXPECT_TRUE(receive(*server, 1, 16).isComplete);
    std::optional<TcpError> lastError;
    int completions = 0;
    // The first write may still be taken by the kernel; one after the reset is not.
    for (int i = 0; i < 5; ++i) {
        server->send({'h', 'i'}, [&](const std::optional<TcpError>& e) {
            ++completions;
            if (e) lastError = e;
        });
        // Each send is completed before the next is issued, which leaves time for the peer's reset
        // to arrive between them.
        queue.runUntil([&] { return completions == i + 1; }, kPatience);
    }
    ASSERT_TRUE(lastError);
    // Either code is right, depending on whether the write meets the reset itself or a connection
    // already shut by it.
    EXPECT_TRUE(lastError->code == EPIPE || lastError->code == ECONNRESET) << lastError->description;
}

TEST_F(TcpServer, ConnectingToAClosedPortFails) {
    // Read while the listener is still open; once it is cancelled, nothing listens on this port
    // and a connection to it is refused.
    const auto port = listener->port();
    listener->cancel();
    // The predicate never holds, so the queue simply runs for 20 ms and work left by the cancel
    // can finish.
    queue.runUntil([] { return false; }, 20ms);
    auto outgoing = platform::makeTcpConnection("127.0.0.1", port);
    std::optional<TcpError> failure;
    outgoing->setStateHandler([&](TcpState s, const std::optional<TcpError>& e) {
        if (s == TcpState::failed) failure = e;
    });
    outgoing->start(queue);
    ASSERT_TRUE(queue.runUntil([&] { return failure.has_value(); }, kPatience));
    EXPECT_EQ(failure->code, ECONNREFUSED);
}

TEST_F(TcpServer, NothingRunsAfterCancel) {
    LoopbackClient client(listener->port());
    auto server = acceptOne();
    bool called = false;
    // This receive is still pending when cancel() comes, and the bytes sent afterwards would
    // satisfy its minimum of 1. Its callback must stay silent all the same.
    server->receive(1, 16, [&](auto, bool, const auto&) { called = true; });
    server->cancel();
    client.send("late");
    queue.runUntil([] { return false; }, 50ms);
    EXPECT_FALSE(called);
    // The end of stream seen by the client shows that cancel() closed the socket and did not
    // merely mute the callbacks.
    client.read(1, 10000);
    EXPECT_TRUE(client.sawEndOfStream());
}

}  // namespace

// The hand-off both socket kinds post through: nothing before start, and a
// job already on the queue when cancel() comes is dropped, not run.
TEST(MainQueueHandOff, PostsOnlyBetweenAttachAndCancel) {
    MainQueue queue;
    auto handOff = std::make_shared<platform::MainQueueHandOff>();
    std::vector<std::string> ran;
    handOff->post([&] { ran.push_back("before attach"); });
    // A job posted before attach is dropped, not saved up for the queue that is attached later.
    EXPECT_EQ(queue.pendingCount(), 0u);
    ASSERT_TRUE(handOff->attach(queue));
    handOff->post([&] { ran.push_back("attached, run"); });
    queue.drain();
    handOff->post([&] { ran.push_back("queued, then cancelled"); });
    // Only the call that does the cancelling returns true; a repeat is harmless and returns false.
    EXPECT_TRUE(handOff->cancel());
    EXPECT_FALSE(handOff->cancel());
    handOff->post([&] { ran.push_back("after cancel"); });
    queue.drain();
    EXPECT_EQ(ran, std::vector<std::string>{"attached, run"});
    // Cancelling is final: a hand-off that was cancelled cannot be attached again.
    EXPECT_FALSE(handOff->attach(queue));
}
