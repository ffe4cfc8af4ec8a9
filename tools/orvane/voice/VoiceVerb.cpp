// orvane voice: resolves phrases the way the offline voice feature does.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Voice/OrvaneVoiceIntentParser.h"
#include "Platform/Json/CanonicalJson.h"
#include "Platform/Text/PrintableText.h"
#include "Platform/Unicode/Unicode.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/director/VoiceRunCommand.h"

namespace {

using orvane::VoiceAppDomain;
using orvane::platform::JsonValue;
namespace tool = orvane::tool;

// Resolves phrases against a voice domain, lists quick commands and domains, or passes a phrase to
// the voice director. runVoice parses the arguments, settles the domain, removes the subcommand
// word and then dispatches. The parser accepts the same options for every subcommand, so each
// branch narrows them itself with rejectOptionsOutside. Phrases go through phraseOf, which refuses
// text that is not UTF-8 before it is resolved or run.
const char* const kUsage =
    "usage: orvane voice parse PHRASE... [--domain NAME] [--json]\n"
    "       orvane voice commands [--domain NAME] [--json]\n"
    "       orvane voice run PHRASE... [--domain NAME] [--speak]\n"
    "       orvane voice domains [--json]\n"
    "\n"
    "parse     resolves PHRASE (several words are joined with single spaces)\n"
    "          against the domain's command table and prints the resolution.\n"
    "commands  lists the domain's quick commands, one per line.\n"
    "run       runs PHRASE through the voice director as a tapped command does\n"
    "          (counted in the studio profile) and prints transcript, reply and\n"
    "          status; --speak also reads the reply aloud. Waits at most 5 s for\n"
    "          the cloud store, in all, and says so when it did not answer.\n"
    "domains   lists the voice domains.\n"
    "--domain  a voice domain's name (default: trailwick).\n"
    "--json    prints JSON instead of text (parse, commands, domains).\n"
    "A PHRASE must be UTF-8 text.\n";

// Built from allCases, so the error message for an unknown domain names whatever domains the enum
// holds, separated by ", ".
std::string domainList() {
    std::string names;
    for (auto domain : orvane::allCases<VoiceAppDomain>()) {
        if (!names.empty()) names += ", ";
        names += orvane::rawValue(domain);
    }
    return names;
}

// Confidence is written as a 32-bit value and the parse time as a 64-bit one. The domain is given
// by its raw name, the same spelling --domain accepts.
JsonValue resolutionJson(const orvane::VoiceCommandResolution& r) {
    return JsonValue::Object{
        {"transcript", r.transcript},
        {"domain", std::string(orvane::rawValue(r.domain))},
        {"actionID", r.actionID},
        {"slotValue", r.slotValue},
        {"spokenReply", r.spokenReply},
        {"confidence", JsonValue::f32(r.confidence)},
        {"parseMs", JsonValue::f64(r.parseMs)},
    };
}

/// The words of a PHRASE joined by single spaces; nothing (and a message)
/// when they are not UTF-8, which no command table could match and no JSON
/// could carry.
std::optional<std::string> phraseOf(const std::vector<std::string>& words) {
    std::string phrase;
    for (const auto& word : words) {
        if (!phrase.empty()) phrase.push_back(' ');
        phrase += word;
    }
    // Checking once after joining is enough: the added spaces are ASCII, so they neither break a
    // valid word nor complete a sequence cut off at the end of one.
    if (!orvane::platform::isValidUtf8(phrase)) {
        std::fputs("orvane: the PHRASE is not valid UTF-8 text\n", stderr);
        return std::nullopt;
    }
    return phrase;
}

// Expects the subcommand word to be gone and the domain to be chosen. Misuse goes through
// usageError, while a phrase with bad encoding returns 1 after the message phraseOf has printed.
int parseCommand(const tool::ParsedArguments& args, VoiceAppDomain domain) {
    if (auto code = tool::rejectOptionsOutside(args, {"--domain", "--json"}, "voice parse", kUsage)) return *code;
    if (args.positional.empty()) return tool::usageError("voice parse needs a PHRASE", kUsage);
    const auto phrase = phraseOf(args.positional);
    if (!phrase) return 1;
    const auto r = orvane::OrvaneVoiceIntentParser::parse(*phrase, domain);
    if (args.has("--json")) {
        // If the writer gives no result, an empty object is printed, so the output is still JSON.
        std::printf("%s\n", orvane::platform::writeCanonicalJson(resolutionJson(r)).value_or("{}").c_str());
        return 0;
    }
    std::printf("domain:      %s\n", std::string(orvane::rawValue(r.domain)).c_str());
    std::printf("action:      %s\n", r.actionID.c_str());
    // The slot and the reply may quote the phrase.
    std::printf("slot:        %s\n", orvane::platform::printableText(r.slotValue).c_str());
    std::printf("reply:       %s\n", orvane::platform::printableText(r.spokenReply).c_str());
    // Uses the canonical JSON writer's own float formatting instead of a printf precision.
    std::printf("confidence:  %s\n", orvane::platform::CanonicalJsonWriter::formatFloat(r.confidence)->c_str());
    std::printf("parse time:  %.4f ms\n", r.parseMs);
    return 0;
}

int commandsCommand(const tool::ParsedArguments& args, VoiceAppDomain domain) {
    if (auto code = tool::rejectOptionsOutside(args, {"--domain", "--json"}, "voice commands", kUsage)) return *code;
    if (!args.positional.empty()) return tool::usageError("voice commands takes no PHRASE", kUsage);
    const auto& quick = orvane::quickCommands(domain);
    if (args.has("--json")) {
        JsonValue::Array list;
        for (auto phrase : quick) list.emplace_back(std::string(phrase));
        std::printf("%s\n", orvane::platform::writeCanonicalJson(list)->c_str());
        return 0;
    }
    // The std::string copy gives printf a terminated buffer, and the temporary lives until the
    // call has returned.
    for (auto phrase : quick) std::printf("%s\n", std::string(phrase).c_str());
    return 0;
}

const orvane::tool::VerbSyntax kSyntax{{"parse", "commands", "run", "domains"}, {"--domain"}, {"--json", "--speak"}};

// Checks run from general to specific: syntax, help, presence of a subcommand, domain, then the
// rules of the chosen subcommand.
int runVoice(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.positional.empty()) {
        return tool::usageError("voice needs a command: parse, commands, run or domains", kUsage);
    }
    VoiceAppDomain domain = VoiceAppDomain::trailwick;
    // Resolved before the subcommand is looked at, so an unknown name is reported first even for
    // "domains", which does not take this option at all.
    if (auto name = args.option("--domain")) {
        auto chosen = orvane::fromRaw<VoiceAppDomain>(*name);
        if (!chosen)
            return tool::usageError("unknown voice domain '" + *name + "' (one of: " + domainList() + ")", kUsage);
        domain = *chosen;
    }
    const std::string command = args.positional.front();
    tool::ParsedArguments rest = args;
    // Leaves only the words after the subcommand: "voice parse open map" becomes "open" and "map".
    rest.positional.erase(rest.positional.begin());
    if (command == "parse") return parseCommand(rest, domain);
    if (command == "commands") return commandsCommand(rest, domain);
    if (command == "run") {
        if (auto code = tool::rejectOptionsOutside(rest, {"--domain", "--speak"}, "voice run", kUsage)) return *code;
        // Only the encoding check matters here; the joined phrase is dropped, and the director
        // gets the separate words in rest. An empty list skips the check and is left to the
        // director.
        if (!rest.positional.empty() && !phraseOf(rest.positional)) return 1;
        return tool::runVoiceDirector(rest, domain);
    }
    if (command == "domains") {
        if (auto code = tool::rejectOptionsOutside(rest, {"--json"}, "voice domains", kUsage)) return *code;
        if (!rest.positional.empty()) return tool::usageError("voice domains takes no arguments", kUsage);
        if (rest.has("--json")) {
            nlohmann::json names = nlohmann::json::array();
            for (auto d : orvane::allCases<VoiceAppDomain>()) names.push_back(std::string(orvane::rawValue(d)));
            // A failed print becomes exit status 1, unlike the canonical JSON printed by parse and
            // commands, which return 0 after printing.
            return tool::printJson(names) ? 0 : 1;
        }
        for (auto d : orvane::allCases<VoiceAppDomain>()) std::printf("%s\n", std::string(orvane::rawValue(d)).c_str());
        return 0;
    }
    // Reached only when no branch above returned, so a new subcommand needs a branch here as well
    // as an entry in kSyntax.
    return tool::usageError("unknown voice command '" + command + "'", kUsage);
}

const tool::Verb verb{"voice", "resolve phrases against a voice domain's command table", kSyntax, runVoice};

}  // namespace
