// The bridge against the real discovery stack: avahi-daemon on a private
// D-Bus system bus (see AvahiStack.h), checked with the Avahi command-line
// tools. These tests run one at a time: every daemon on the machine shares
// the loopback multicast group and the daemon's PID file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "OrvaneNextKit/Sync/Bridge/OrvaneBonjourBridge.h"
#include "tests/Bridge/AvahiStack.h"
#include "tests/Bridge/BridgeTestSupport.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::testing::AvahiStack;
using orvane::testing::ChildProcess;
using orvane::testing::framedCode;
using orvane::testing::LoopbackClient;

namespace {

// Upper bound for a single wait on a status or on a child's output, not a fixed delay.
constexpr auto kPatience = 20s;

// One AvahiStack serves the whole suite, while each test gets its own queue and bridge. A test
// that stops the daemon therefore affects the next one, which is why SetUp has it started again.
class BridgeOnAvahi : public ::testing::Test {
 protected:
    // Created here rather than as a static object, so that the daemons start only when a test of
    // this suite runs and are stopped by the delete in TearDownTestSuite.
    static void SetUpTestSuite() { stack = new AvahiStack(); }
    static void TearDownTestSuite() {
        delete stack;
        stack = nullptr;
    }

    void SetUp() override {
        // Asked twice because the reason can change: the first check covers a stack that never
        // came up, the second a daemon that ensureRunning failed to restart.
        if (!stack->reason().empty()) GTEST_SKIP() << stack->reason();
        stack->ensureRunning();
        if (!stack->reason().empty()) GTEST_SKIP() << stack->reason();
        // Made last, when the stack has already pointed DBUS_SYSTEM_BUS_ADDRESS at the private bus
        // and its daemon is up.
        bridge = std::make_unique<OrvaneBonjourBridge>(platform::makeAvahiServiceDiscovery(), queue);
    }

    // Compares the whole text, so a status with a different name or count does not end the wait.
    // False means that patience ran out; callers then print the status that was there instead.
    bool waitForStatus(const std::string& status) {
        return queue.runUntil([&] { return bridge->lastStatus.get() == status; }, kPatience);
    }

    /// avahi-browse's parsable, resolved dump of the service type.
    std::string browseWithAvahiTools() {
        // A missing tool gives an empty dump, which makes the callers' searches fail rather than
        // skip the test.
        const auto browse = orvane::testing::findProgram("avahi-browse");
        if (!browse) return "";
        // With --terminate the tool exits after its first full dump, so the 30 seconds only matter
        // if it hangs. --no-db-lookup keeps the raw type "_orvane-sync._tcp" that the tests search
        // for.
        return orvane::testing::runProgram({*browse, "--parsable", "--terminate", "--resolve", "--no-db-lookup",
                                            std::string(OrvaneBonjourBridge::serviceType)},
                                           stack->file("browse.out"), 30s);
    }

    /// An avahi-publish process advertising `name`, once it is established.
    ChildProcess publishWithAvahiTools(const std::string& name, int port) {
        const auto publish = orvane::testing::findProgram("avahi-publish");
        // The port is part of the output file's name, so publishers running side by side need
        // different ports or they would overwrite each other's output.
        ChildProcess child({publish.value_or("/usr/bin/avahi-publish"), "--service", name,
                            std::string(OrvaneBonjourBridge::serviceType), std::to_string(port)},
                           stack->file("publish-" + std::to_string(port) + ".out"));
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. If the
        // program cannot be executed, the child exits with 127 and the wait ends early.
        EXPECT_TRUE(child.waitForOutput("Established under name", kPatience)) << child.output();
        // The advertisement lives as long as the returned object: its destructor sends SIGTERM.
        // Callers must keep it in a variable even if they never use it again.
        return child;
    }

    static AvahiStack* stack;
    // Declared before bridge, so it is destroyed after the bridge that was given it.
    platform::MainQueue queue;
    std::unique_ptr<OrvaneBonjourBridge> bridge;
};

AvahiStack* BridgeOnAvahi::stack = nullptr;

TEST_F(BridgeOnAvahi, HostIsSeenByAvahiBrowseAndTakesACodeOverTcp) {
    std::vector<std::string> received;
    // Collects titles in a list rather than a flag, so that a blueprint delivered twice would
    // show.
    bridge->startHost("Orvane Test Van", [&](const Orvane3DBlueprint& b) { received.push_back(b.title); });
    EXPECT_EQ(bridge->lastStatus.get(), "Starting Bonjour Host (Orvane Test Van)...");
    EXPECT_TRUE(bridge->isHosting.get());
    ASSERT_TRUE(waitForStatus("Hosting Live Sync (Orvane Test Van)")) << bridge->lastStatus.get();
    // Read only after the hosting status has arrived, so that it can be compared with the port
    // Avahi advertises.
    const auto port = bridge->listener->port();

    // A resolved line: =;iface;proto;name;type;domain;host;address;port;txt
    const auto dump = browseWithAvahiTools();
    std::string resolved;
    std::stringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        // avahi-browse writes a space in a name as a backslash and its decimal code, \032. Lines
        // that begin with "=" are resolved and carry an address and port; if several match, the
        // last one is kept.
        if (line.rfind("=;", 0) == 0 && line.find(";Orvane\\032Test\\032Van;_orvane-sync._tcp;") != std::string::npos) {
            resolved = line;
        }
    }
    ASSERT_FALSE(resolved.empty()) << dump;
    std::vector<std::string> fields;
    std::stringstream parts(resolved);
    for (std::string f; std::getline(parts, f, ';');) fields.push_back(f);
    // getline yields no field after a final ';'. With an empty TXT field the line splits into nine
    // parts, and this adds the tenth.
    if (resolved.back() == ';') fields.emplace_back();
    ASSERT_EQ(fields.size(), 10u) << resolved;
    EXPECT_EQ(fields[8], std::to_string(port));
    EXPECT_EQ(fields[9], "") << "no TXT record";

    // Another device reaches the advertised address and port.
    LoopbackClient client(port, fields[7].c_str());
    // Connects to the address taken from the dump, not to a fixed one, so the advertisement itself
    // is put to use.
    ASSERT_TRUE(client.connected()) << fields[7];
    ASSERT_TRUE(client.send(framedCode("Over The Air")));
    ASSERT_TRUE(queue.runUntil([&] { return !received.empty(); }, kPatience));
    EXPECT_EQ(bridge->lastStatus.get(), "Synced live: Over The Air");
    // The condition never holds, so the queue runs for the full 50 ms and a second delivery has
    // time to arrive before the list is compared.
    queue.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(received, std::vector<std::string>{"Over The Air"});
}

TEST_F(BridgeOnAvahi, BrowsingListsEveryPublishedHost) {
    bridge->startBrowsing(nullptr);
    EXPECT_TRUE(bridge->isBrowsing.get());
    EXPECT_EQ(bridge->lastStatus.get(), "Scanning local Wi-Fi...");
    ASSERT_TRUE(waitForStatus("Scanning Wi-Fi for Orvane Mac/iPad...")) << bridge->lastStatus.get();
    // The stack's daemon must know of no other host of this type at this point, or the counts
    // below would be off as well.
    EXPECT_TRUE(bridge->discoveredPeers.get().empty());

    // avahi-publish only advertises; nothing needs to listen on these ports, because the test
    // never connects to the peers.
    auto first = publishWithAvahiTools("Galley Tablet", 41001);
    auto second = publishWithAvahiTools("Cab Laptop", 41002);
    ASSERT_TRUE(waitForStatus("Found 2 Orvane device(s)")) << bridge->lastStatus.get();
    auto peers = bridge->discoveredPeers.get();
    // Sorted by id so that the comparison does not depend on the order in which the two were
    // discovered.
    std::sort(peers.begin(), peers.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    EXPECT_EQ(peers,
              (std::vector<BonjourPeerSummary>{{"Cab Laptop", "Cab Laptop"}, {"Galley Tablet", "Galley Tablet"}}));

    // A device that goes away leaves the list.
    first.stop();
    // stop() has ended and reaped the publisher, and the daemon withdraws a service once the
    // client that registered it is gone.
    ASSERT_TRUE(waitForStatus("Found 1 Orvane device(s)")) << bridge->lastStatus.get();
    EXPECT_EQ(bridge->discoveredPeers.get(), (std::vector<BonjourPeerSummary>{{"Cab Laptop", "Cab Laptop"}}));
}

TEST_F(BridgeOnAvahi, TakenNameIsReplacedByAvahisAlternative) {
    // Must stay in scope to the end: dropping it would free the name that the bridge is meant to
    // find taken.
    auto other = publishWithAvahiTools("Orvane Van", 41003);
    bridge->startHost("Orvane Van", nullptr);
    ASSERT_TRUE(waitForStatus("Hosting Live Sync (Orvane Van #2)")) << bridge->lastStatus.get();
    const auto dump = browseWithAvahiTools();
    // The ';' straight after "Van" matches only the unchanged name, so this shows that the first
    // holder kept it. In the name below, "\0352" is the escape \035 for '#' followed by the digit
    // 2.
    EXPECT_NE(dump.find(";Orvane\\032Van;_orvane-sync._tcp;"), std::string::npos) << dump;
    // avahi-browse writes "#" as \035.
    EXPECT_NE(dump.find(";Orvane\\032Van\\032\\0352;_orvane-sync._tcp;"), std::string::npos) << dump;
}

TEST_F(BridgeOnAvahi, StartHostWhileBrowsingStopsBrowsing) {
    bridge->startBrowsing(nullptr);
    ASSERT_TRUE(waitForStatus("Scanning Wi-Fi for Orvane Mac/iPad..."));
    bridge->startHost("Switching Van", nullptr);
    // Checked before the queue runs again, so browsing has to end within the startHost call
    // itself.
    EXPECT_FALSE(bridge->isBrowsing.get());
    EXPECT_FALSE(bridge->browser);
    ASSERT_TRUE(waitForStatus("Hosting Live Sync (Switching Van)"));
    // Our own advertisement would have been found by a browser still running.
    queue.runUntil([] { return false; }, 200ms);
    // A browser still reporting would have replaced this status with a "Found" one.
    EXPECT_EQ(bridge->lastStatus.get(), "Hosting Live Sync (Switching Van)");
    EXPECT_TRUE(bridge->discoveredPeers.get().empty());
}

TEST_F(BridgeOnAvahi, DaemonGoingAwayStopsTheHost) {
    if (!stack->isPrivate()) GTEST_SKIP() << "the machine's own avahi-daemon is in use; it is not ours to stop";
    bridge->startHost("Short Lived Van", nullptr);
    ASSERT_TRUE(waitForStatus("Hosting Live Sync (Short Lived Van)"));
    // Returns once the daemon has exited. It stays down for the rest of this test, and the next
    // SetUp starts it again.
    stack->stopDaemon();
    // Only the beginning is compared, because the rest of the status is the reason for the
    // failure.
    ASSERT_TRUE(queue.runUntil([&] { return bridge->lastStatus.get().rfind("Host stopped: ", 0) == 0; }, kPatience))
        << bridge->lastStatus.get();
    EXPECT_FALSE(bridge->isHosting.get());
    EXPECT_TRUE(bridge->listener) << "a failed listener stays until stop()";
    bridge->stop();
    EXPECT_FALSE(bridge->listener);
}

// The tool end to end: one process hosts, another finds it, a third sends.
TEST_F(BridgeOnAvahi, ToolHostsIsFoundAndReceives) {
    const std::string tool = std::string(ORVANE_BINARY_DIR) + "/bin/orvane";
    // The 60 seconds have to outlast the browse and send steps below. If an assertion ends the
    // test early, the destructor stops the process.
    ChildProcess host({tool, "bridge", "host", "--name", "Tool Van", "--seconds", "60"}, stack->file("host.out"));
    ASSERT_TRUE(host.waitForOutput("status: Hosting Live Sync (Tool Van)", kPatience)) << host.output();
    const auto hostOutput = host.output();
    const auto portAt = hostOutput.find("port: ");
    ASSERT_NE(portAt, std::string::npos) << hostOutput;
    // "port: " has six characters, and stoi stops at the first character that is not a digit, so
    // the output after the number does no harm.
    const auto port = std::stoi(hostOutput.substr(portAt + 6));

    const auto found =
        orvane::testing::runProgram({tool, "bridge", "browse", "--seconds", "3"}, stack->file("browse-tool.out"), 30s);
    // The line break after the name rules out a longer one such as "Tool Van #2", which a leftover
    // host would cause.
    EXPECT_NE(found.find("peer: Tool Van\n"), std::string::npos) << found;
    EXPECT_NE(found.find("status: Found 1 Orvane device(s)"), std::string::npos) << found;

    const auto blueprint = orvane::testing::bridgeBlueprint("Handed Over");
    const auto sent = orvane::testing::runProgram(
        {tool, "bridge", "send", OrvaneUGCShareCodec::encode(blueprint).shareCode, "127.0.0.1:" + std::to_string(port)},
        stack->file("send.out"), 30s);
    EXPECT_NE(sent.find("sent \"Handed Over\""), std::string::npos) << sent;
    // The host prints the JSON it received, so this compares the complete blueprint after its trip
    // through code and socket, not just the title.
    EXPECT_TRUE(host.waitForOutput("received: " + *blueprint.toJSON(), kPatience)) << host.output();
    EXPECT_TRUE(host.waitForOutput("status: Synced live: Handed Over", kPatience)) << host.output();
}

// A peer's title is shown, never obeyed: the host's and the sender's output
// hold the title's control characters as escapes, none of them raw.
TEST_F(BridgeOnAvahi, ToolHostShowsAPeersTitleWithItsControlCharactersEscaped) {
    const std::string tool = std::string(ORVANE_BINARY_DIR) + "/bin/orvane";
    ChildProcess host({tool, "bridge", "host", "--name", "Tool Van", "--seconds", "60"},
                      stack->file("host-of-a-hostile-title.out"));
    ASSERT_TRUE(host.waitForOutput("status: Hosting Live Sync (Tool Van)", kPatience)) << host.output();
    const auto hostOutput = host.output();
    const auto portAt = hostOutput.find("port: ");
    ASSERT_NE(portAt, std::string::npos) << hostOutput;
    const auto port = std::stoi(hostOutput.substr(portAt + 6));

    // Retitles the terminal, rings, clears the screen (ESC and C1 forms),
    // and starts a forged line of its own.
    const std::string title =
        "Van\x1B]0;owned\x07\x1B[2J\xC2\x9B"
        "2J\x7F\nstatus: forged";
    // The title travels inside the share code, so the command line holds no raw control
    // characters; they reappear when the code is decoded.
    const auto sent = orvane::testing::runProgram(
        {tool, "bridge", "send", OrvaneUGCShareCodec::encode(orvane::testing::bridgeBlueprint(title)).shareCode,
         "127.0.0.1:" + std::to_string(port)},
        stack->file("send-of-a-hostile-title.out"), 30s);
    const std::string shown = "Van\\x1B]0;owned\\x07\\x1B[2J\\u009B2J\\x7F\\nstatus: forged";
    EXPECT_NE(sent.find("sent \"" + shown + "\""), std::string::npos) << sent;
    ASSERT_TRUE(host.waitForOutput("status: Synced live: " + shown + "\n", kPatience)) << host.output();
    // Ends and reaps the host before its file is read, so the output checked below is final.
    host.stop();

    const std::string output = host.output();
    EXPECT_NE(output.find(R"("title":"Van\u001b]0;owned\u0007\u001b[2J\u009b2J\u007f\nstatus: forged")"),
              std::string::npos)
        << "the received JSON escapes them as JSON does: " << output;
    for (const std::string& text : {output, sent}) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Without the cast, a plain char may be signed, and bytes from 0x80 up would count as
            // less than 0x20.
            const auto c = static_cast<unsigned char>(text[i]);
            // UTF-8 writes U+0080 to U+009F as C2 followed by 80 to 9F. The pair C2 A0, a no-break
            // space, is no control character and passes.
            const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7F || c1) << "byte " << i << " is raw: " << text;
        }
        // The loop has to let line breaks through, since the output consists of lines. A title's
        // raw line break would show here as a line of its own; the escaped one has a backslash and
        // an 'n' before "status".
        EXPECT_EQ(text.find("\nstatus: forged"), std::string::npos) << text;
    }
}

// Without a daemon, hosting reports Avahi's own reason and browsing finds
// nothing; neither blocks nor crashes. Rows: no bus at all, and a bus on
// which no avahi-daemon runs.
struct UnavailableRow {
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    bool withBus;
};

class BridgeWithoutAvahi : public ::testing::TestWithParam<UnavailableRow> {};

TEST_P(BridgeWithoutAvahi, HostReportsBonjourUnavailableAndBrowseFindsNothing) {
    const auto dbus = orvane::testing::findProgram("dbus-daemon");
    if (GetParam().withBus && !dbus) GTEST_SKIP() << "dbus-daemon is not installed";
    char pattern[] = "/tmp/orvane-nobus-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    // Holds no process in the row without a bus, and stop() does nothing then.
    ChildProcess bus;
    if (GetParam().withBus) {
        std::ofstream(folder + "/bus.conf") << AvahiStack::busConfig(folder + "/bus");
        bus = ChildProcess({*dbus, "--config-file=" + folder + "/bus.conf", "--nofork", "--nopidfile"},
                           folder + "/bus.log");
        // Waits up to 500 times 10 ms, about five seconds, for the bus to create its socket.
        for (int i = 0; i < 500 && !std::filesystem::exists(folder + "/bus"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!std::filesystem::exists(folder + "/bus")) GTEST_SKIP() << "dbus-daemon could not run: " << bus.output();
    }
    const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Copied at once, because setenv may invalidate the pointer that getenv returned. After this,
    // saved only tells whether the variable was set.
    const std::string restore = saved ? saved : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/bus").c_str(), 1);

    platform::MainQueue queue;
    // Made after the address has been changed. Without a bus, the address names a socket that does
    // not exist; with one, the bus answers but nobody on it offers Avahi's service.
    OrvaneBonjourBridge bridge(platform::makeAvahiServiceDiscovery(), queue);
    bridge.startHost("Lonely Van", nullptr);
    // Read without running the queue, so the failure has to be reported before startHost returns.
    const std::string status = bridge.lastStatus.get();
    EXPECT_EQ(status.rfind("Bonjour unavailable: ", 0), 0u) << status;
    EXPECT_GT(status.size(), std::string("Bonjour unavailable: ").size()) << "Avahi's own reason follows";
    EXPECT_FALSE(bridge.isHosting.get());
    EXPECT_FALSE(bridge.listener);

    bridge.startBrowsing(nullptr);
    EXPECT_TRUE(bridge.isBrowsing.get());
    // Gives a late error or result 100 ms to arrive; the status must still be the one
    // startBrowsing set.
    queue.runUntil([] { return false; }, 100ms);
    EXPECT_TRUE(bridge.discoveredPeers.get().empty());
    EXPECT_EQ(bridge.lastStatus.get(), "Scanning local Wi-Fi...");
    bridge.stop();

    // The variable belongs to the whole process, and later tests and child processes would inherit
    // it. One that was not set is removed again rather than left empty.
    if (saved) {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", restore.c_str(), 1);
    } else {
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    // The bus goes first, so that it no longer uses the folder while its files are removed.
    bus.stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(Machines, BridgeWithoutAvahi,
                         ::testing::Values(UnavailableRow{"NoBus", false}, UnavailableRow{"BusWithoutDaemon", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
