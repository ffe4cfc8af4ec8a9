// orvane room: the room code and addresses the share sheet offers for a
// blueprint.
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneCloudflareRoomLink.h"
#include "Platform/Text/PrintableText.h"
#include "Platform/Unicode/Unicode.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;

// Reads a blueprint document, makes a room invite from it and prints the invite's three fields as
// text lines or as one JSON object. runRoom does the work in order: parse the arguments, read the
// JSON, turn it into a blueprint, build the invite, print. Each step returns early on failure, so
// standard output gets a result only once a blueprint has been accepted. The Verb object at the
// end carries runRoom and the same kSyntax that runRoom parses with.
const char* const kUsage =
    "usage: orvane room invite BLUEPRINT.json [--prefix TEXT] [--json]\n"
    "\n"
    "Prints the room code, preview address and relay address of the blueprint\n"
    "in BLUEPRINT.json (\"-\" reads standard input). Nothing is sent anywhere.\n"
    "--prefix  the text the letters come from (default: the first three\n"
    "          characters of this application's name, \"Bri\").\n"
    "--json    prints the three as one JSON object.\n";

// Counts in the elements platform::characters returns, not in bytes, so the limit of three is not
// a byte offset into the name. A shorter name is used whole, and an empty one gives an empty
// prefix.
std::string defaultPrefix() {
    const auto characters = orvane::platform::characters(orvane::displayName(orvane::OrvaneAppID::brightmoor3D));
    std::string prefix;
    for (std::size_t i = 0; i < characters.size() && i < 3; ++i) prefix += characters[i];
    return prefix;
}

const orvane::tool::VerbSyntax kSyntax{{"invite"}, {"--prefix"}, {"--json"}};

int runRoom(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The subcommand word is itself a positional argument, so "room invite a.json" arrives as two:
    // "invite" and "a.json".
    if (args.positional.size() != 2 || args.positional[0] != "invite") {
        return tool::usageError("room needs: invite BLUEPRINT.json", kUsage);
    }
    const std::string& source = args.positional[1];
    const auto document = tool::readJsonOrSay(source, orvane::Orvane3DBlueprint::maxDocumentBytes);
    if (!document) return 1;
    std::string why;
    const auto blueprint = orvane::Orvane3DBlueprint::fromJsonValue(*document, &why);
    if (!blueprint) {
        std::fprintf(stderr, "orvane: %s is not a blueprint: %s\n", tool::inputName(source).c_str(),
                     orvane::platform::printableText(why).c_str());
        return 1;
    }
    // Only a missing --prefix selects the default; an empty value given by the user is passed on
    // as it is.
    const auto invite =
        orvane::OrvaneCloudflareRoomLink::makeInvite(args.option("--prefix").value_or(defaultPrefix()), *blueprint);
    if (args.has("--json")) {
        return tool::printJson({{"roomCode", invite.roomCode},
                                {"previewURL", invite.previewURL},
                                {"relayWebSocketURL", invite.relayWebSocketURL}})
                   ? 0
                   : 1;
    }
    std::printf("room:     %s\n", invite.roomCode.c_str());
    std::printf("preview:  %s\n", invite.previewURL.c_str());
    std::printf("relay:    %s\n", invite.relayWebSocketURL.c_str());
    return 0;
}

const tool::Verb verb{"room", "room code and addresses of a blueprint", kSyntax, runRoom};

}  // namespace
