// `orvane bridge send` against a bridge hosted in this process.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "OrvaneNextKit/Sync/Bridge/OrvaneBonjourBridge.h"
#include "tests/Bridge/BridgeTestSupport.h"
#include "tests/Bridge/LoopbackServiceDiscovery.h"
#include "tests/Tools/RunTool.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::testing::bridgeBlueprint;
using orvane::testing::runOrvane;

namespace {

// Each test gives the command-line tool the address of a live bridge and then looks at both sides:
// the exit status and text of the tool, and what the host handler put in received. SetUp starts
// the host on a loopback port and stores that port in address. The bridge works on queue, so the
// tests run the queue after each tool call before they judge received.
class BridgeSendVerb : public ::testing::Test {
 protected:
    void SetUp() override {
        bridge =
            std::make_unique<OrvaneBonjourBridge>(std::make_shared<orvane::testing::LoopbackServiceDiscovery>(), queue);
        bridge->startHost("Verb Van", [this](const Orvane3DBlueprint& b) { received.push_back(b); });
        // The next line reads the port through listener, so a host that failed to start has to end
        // SetUp here.
        ASSERT_TRUE(bridge->listener);
        address = "127.0.0.1:" + std::to_string(bridge->listener->port());
        // Process id and test name together keep parallel runs and the tests of one run out of
        // each other's folder.
        folder =
            std::filesystem::temp_directory_path() / ("orvane-bridge-verb-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // tool gets the path.
    std::string writeFile(const std::string& name, const std::string& text) {
        const auto path = (folder / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // Declared before bridge and so destroyed after it, because the bridge is built on this queue.
    platform::MainQueue queue;
    std::unique_ptr<OrvaneBonjourBridge> bridge;
    std::vector<Orvane3DBlueprint> received;
    std::string address;
    std::filesystem::path folder;
};

TEST_F(BridgeSendVerb, EveryFormOfTheBlueprintArrivesOnce) {
    const auto blueprint = bridgeBlueprint("Tool Van");
    const auto code = OrvaneUGCShareCodec::encode(blueprint);
    const std::vector<std::pair<const char*, std::string>> forms = {
        {"share code", code.shareCode},
        {"deep link", code.deepLinkURL + "&source=chat"},
        {"blueprint file", writeFile("van.json", *blueprint.toJSON())},
        {"file holding a code", writeFile("van.code", code.shareCode + "\n")},
    };
    for (const auto& [name, argument] : forms) {
        // Counting from here makes the wait below end on this form's arrival, not on an earlier
        // one.
        const auto before = received.size();
        const auto result = runOrvane({"bridge", "send", argument, address});
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
        EXPECT_NE(result.out.find("sent \"Tool Van\""), std::string::npos) << name << ": " << result.out;
        ASSERT_TRUE(queue.runUntil([&] { return received.size() > before; }, 10s)) << name;
        EXPECT_EQ(received.back(), blueprint) << name;
    }
    // The predicate is never true, so this runs the queue for the full 50 ms; a form delivered
    // twice would then make the count 5 instead of 4.
    queue.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(received.size(), forms.size());
}

TEST_F(BridgeSendVerb, ProblemsAreReportedWithTheirExitStatus) {
    const auto unshareable = writeFile("blank.json", *bridgeBlueprint("  ").toJSON());
    // A port that was free a moment ago and on which nothing listens.
    const auto closedPort = [] {
        // The port in the zeroed address is 0, so bind takes a free one, and getsockname reads
        // back which.
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any);
        socklen_t length = sizeof any;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&any), &length);
        ::close(s);
        return "127.0.0.1:" + std::to_string(ntohs(any.sin_port));
    }();
    const auto code = OrvaneUGCShareCodec::encode(bridgeBlueprint("Tool Van")).shareCode;
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Status 1 is for a well-formed command that could not be carried out, status 2 for a command
    // line that is itself wrong.
    const std::vector<Row> rows = {
        {"nothing listens", {"bridge", "send", code, closedPort}, 1, "cannot send to"},
        {"not a code or file", {"bridge", "send", "OV3D-nonsense", address}, 1, "neither a share code"},
        {"blueprint that may not be shared", {"bridge", "send", unshareable, address}, 1, "may not be shared"},
        {"no port", {"bridge", "send", code, "127.0.0.1"}, 2, "is not HOST:PORT"},
        {"missing address", {"bridge", "send", code}, 2, "usage:"},
        {"unknown command", {"bridge", "shout"}, 2, "unknown bridge command"},
        {"name outside host", {"bridge", "browse", "--name", "x"}, 2, "--name belongs to bridge host"},
    };
    for (const auto& row : rows) {
        const auto result = runOrvane(row.args);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.name << ": " << result.err;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << row.name << ": " << result.err;
    }
    // Two rows name the live bridge, so a wrongly sent message gets time to show up.
    queue.runUntil([] { return false; }, 50ms);
    EXPECT_TRUE(received.empty());
}

}  // namespace
