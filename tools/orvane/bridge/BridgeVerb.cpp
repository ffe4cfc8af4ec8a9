// orvane bridge host|browse|send — the local-network bridge from a shell:
// host and print every blueprint that arrives, list the hosts on the
// network, or push one share code straight to a host's address (for
// networks that block multicast).

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Sync/Bridge/OrvaneBonjourBridge.h"
#include "Platform/Network/UdpPeerMatch.h"
#include "Platform/Tcp/Tcp.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"

namespace orvane::tool {

namespace {

const char* const kUsage =
    "usage: orvane bridge host [--name LABEL] [--seconds S]\n"
    "       orvane bridge browse [--seconds S]\n"
    "       orvane bridge send CODE-OR-BLUEPRINT HOST:PORT\n"
    "\n"
    "host    advertises this machine as \"_orvane-sync._tcp\" under LABEL (default:\n"
    "        the host name) and prints the JSON of every blueprint received,\n"
    "        until interrupted or S seconds have passed.\n"
    "browse  prints the hosts found on the local network whenever the list\n"
    "        changes, for S seconds (default 5).\n"
    "send    connects to HOST:PORT and sends one share code. The first argument\n"
    "        is a share code, a deep link, or a blueprint JSON file ('-' reads\n"
    "        standard input). Exit status 1 when it cannot be sent.\n";

// Set by the signal handler and read by the loop in runMainLoop. Nothing sets it back to false, so
// after one interrupt a further loop in the same process would end at once.
std::atomic<bool> interrupted{false};

// Does no more than store the flag, since a signal handler may not print, allocate or take locks.
// The shutdown itself happens in the command after the loop has seen the flag.
void onSignal(int) { interrupted = true; }

// strtol skips leading spaces and accepts a sign, so "+5" passes, while "5s" stops at the 's' and
// is refused. The empty text needs its own test because its end pointer already stands on the
// terminator. A number too large for long is clamped to the limit of the type, which the range
// test then refuses.
std::optional<long> wholeNumber(const std::string& text, long lo, long hi) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return std::nullopt;
    return v;
}

/// Drains the main queue until interrupted or `seconds` pass (forever when 0).
void runMainLoop(long seconds) {
    // Replacing the default action lets Ctrl-C end the loop instead of the process, so that the
    // caller still cancels its subscriptions and stops the bridge.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The steady clock keeps the run length unaffected by changes of the system time. With 0
    // seconds the deadline has passed at once, but the condition below ignores it unless seconds
    // is above 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // runUntil needs a limit of its own, so "forever" means 8760 hours. That equals 31536000 s,
    // the largest --seconds the commands accept, so the limit does not cut a permitted run short.
    platform::MainQueue::main().runUntil(
        [&] { return interrupted.load() || (seconds > 0 && std::chrono::steady_clock::now() >= deadline); },
        std::chrono::hours(24 * 365));
}

// The caller keeps the subscription and cancels it before stopping the bridge, so a status
// published by stop() is not printed.
platform::Subscription printStatuses(OrvaneBonjourBridge& bridge) {
    return bridge.lastStatus.subscribe([](const std::string& status) {
        // A status may hold a peer's blueprint title.
        fmt::print("status: {}\n", platform::printableText(status));
        // Output to a pipe is buffered in blocks; without the flush a reader would see a line long
        // after the event.
        std::fflush(stdout);
    });
}

std::string defaultLabel() {
    // The zeroed buffer and the length of one less keep the name terminated even when it is cut
    // off, which gethostname does not promise.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "Orvane Device";
    return name;
}

int host(const ParsedArguments& args) {
    if (!args.positional.empty()) return usageError("bridge host takes no further words", kUsage);
    // 0, the default, stands for no time limit, so it is allowed here.
    const auto seconds = wholeNumber(args.option("--seconds").value_or("0"), 0, 86400 * 365);
    if (!seconds) return usageError("--seconds needs a whole number", kUsage);
    const std::string label = args.option("--name").value_or(defaultLabel());

    OrvaneBonjourBridge bridge;
    // Subscribed before startHost, so that a status explaining a failed start is printed too.
    auto statuses = printStatuses(bridge);
    bridge.startHost(label, [](const Orvane3DBlueprint& blueprint) {
        fmt::print("received: {}\n", platform::printableJson(blueprint.toJSON().value_or("")));
        std::fflush(stdout);
    });
    // startHost returns nothing to test; a missing listener is the sign that hosting did not
    // begin.
    if (!bridge.listener) return 1;  // the status line says why
    fmt::print("port: {}\n", bridge.listener->port());
    std::fflush(stdout);
    runMainLoop(*seconds);
    statuses.cancel();
    bridge.stop();
    return 0;
}

int browse(const ParsedArguments& args) {
    if (!args.positional.empty()) return usageError("bridge browse takes no further words", kUsage);
    // The lower bound is 1 because runMainLoop takes 0 as no limit.
    const auto seconds = wholeNumber(args.option("--seconds").value_or("5"), 1, 86400 * 365);
    if (!seconds) return usageError("--seconds needs a whole number from 1", kUsage);
    OrvaneBonjourBridge bridge;
    auto statuses = printStatuses(bridge);
    // Each change prints the whole list again, not the difference, and an empty list prints
    // nothing.
    auto peers = bridge.discoveredPeers.subscribe([](const std::vector<BonjourPeerSummary>& list) {
        for (const auto& peer : list) fmt::print("peer: {}\n", platform::printableText(peer.name));
        std::fflush(stdout);
    });
    bridge.startBrowsing(nullptr);
    runMainLoop(*seconds);
    statuses.cancel();
    peers.cancel();
    bridge.stop();
    return 0;
}

// Tries the argument itself as a share code first, so a text that decodes is not looked up as a
// file. Otherwise it is read as input, and the content may again be a code or else blueprint JSON.
// Empty when the input cannot be read or fits neither form.
std::optional<Orvane3DBlueprint> blueprintFrom(const std::string& argument) {
    if (auto decoded = OrvaneUGCShareCodec::decode(argument)) return decoded;
    const auto text = readInput(argument, nullptr, Orvane3DBlueprint::maxDocumentBytes);
    if (!text) return std::nullopt;
    if (auto decoded = OrvaneUGCShareCodec::decode(*text)) return decoded;
    return Orvane3DBlueprint::fromJSON(*text);
}

int send(const ParsedArguments& args) {
    if (args.positional.size() != 2) return usageError("bridge send takes CODE-OR-BLUEPRINT and HOST:PORT", kUsage);
    // The address is checked before the blueprint is read, so a mistyped one is reported without
    // consuming standard input.
    const auto endpoint = platform::splitEndpoint(args.positional[1]);
    if (!endpoint) return usageError("'" + args.positional[1] + "' is not HOST:PORT", kUsage);
    const auto blueprint = blueprintFrom(args.positional[0]);
    if (!blueprint) {
        std::fprintf(stderr, "orvane: '%s' is neither a share code nor a blueprint file\n",
                     platform::printableText(args.positional[0]).c_str());
        return 1;
    }
    const auto package = OrvaneUGCShareCodec::encode(*blueprint);
    // A blueprint that fails the codec's validation stops here, before a connection is opened,
    // with the notes as the explanation.
    if (!package.isValid) {
        std::fprintf(stderr, "orvane: this blueprint may not be shared:\n");
        for (const auto& note : package.validationNotes) {
            std::fprintf(stderr, "  %s\n", platform::printableText(note).c_str());
        }
        return 1;
    }

    auto& queue = platform::MainQueue::main();
    auto connection =
        platform::makeTcpConnection(endpoint->first, static_cast<std::uint16_t>(std::stoi(endpoint->second)));
    std::optional<platform::TcpError> failure;
    bool done = false;
    // Just the failed state ends the wait here; success is known from the send completion below.
    // The handler is set before start() so that an early failure is not missed.
    connection->setStateHandler([&](platform::TcpState state, const std::optional<platform::TcpError>& error) {
        if (state == platform::TcpState::failed) {
            failure = error;
            done = true;
        }
    });
    connection->start(queue);
    std::vector<std::uint8_t> message(package.shareCode.begin(), package.shareCode.end());
    message.push_back('\n');
    // Taken after the newline is added and before the vector is moved away, so a code of 40
    // characters is reported as 41 B.
    const auto size = message.size();
    // A completion without an error leaves failure alone, so one already noted by the state
    // handler is kept.
    connection->send(std::move(message), [&](const std::optional<platform::TcpError>& error) {
        if (error) failure = error;
        done = true;
    });
    // This call also drives the queue the connection was started on. If neither handler has set
    // done within 30 s, the timeout becomes the reported failure.
    if (!queue.runUntil([&] { return done; }, std::chrono::seconds(30))) {
        failure = platform::TcpError{ETIMEDOUT, "no answer within 30 s"};
    }
    connection->cancel();
    if (failure) {
        std::fprintf(stderr, "orvane: cannot send to %s: %s\n", platform::printableText(args.positional[1]).c_str(),
                     platform::printableText(failure->description).c_str());
        return 1;
    }
    fmt::print("sent \"{}\" ({} B) to {}\n", platform::printableText(blueprint->title), size,
               platform::printableText(args.positional[1]));
    return 0;
}

const orvane::tool::VerbSyntax kSyntax{{"host", "browse", "send"}, {"--name", "--seconds"}, {}};

int run(const Arguments& arguments) {
    const auto args = parseArguments(arguments, kSyntax);
    // Help is looked at before the syntax error, so --help prints the usage even beside a faulty
    // word.
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.error.empty()) return usageError(args.error, kUsage);
    if (args.positional.empty()) return usageError("bridge needs a command: host, browse or send", kUsage);
    const std::string command = args.positional.front();
    // A copy without the command word, so that each command counts just its own words: "send CODE
    // HOST:PORT" leaves two.
    ParsedArguments rest = args;
    rest.positional.erase(rest.positional.begin());
    // Tested before the command is matched, so an unknown command given with --name gets this
    // message.
    if (command != "host" && rest.options.count("--name")) return usageError("--name belongs to bridge host", kUsage);
    if (command == "host") return host(rest);
    if (command == "browse") return browse(rest);
    if (command == "send") {
        if (!rest.options.empty()) return usageError("bridge send takes no options", kUsage);
        return send(rest);
    }
    return usageError("unknown bridge command '" + command + "'", kUsage);
}

const Verb verb{"bridge", "host, browse for, or send to a local-network blueprint bridge", kSyntax, run};

}  // namespace

}  // namespace orvane::tool
