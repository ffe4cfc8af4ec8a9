// orvane share: turns blueprint JSON into a share code and back.
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Json/CanonicalJson.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"

namespace {

using orvane::platform::JsonValue;
namespace codec = orvane::OrvaneUGCShareCodec;
namespace tool = orvane::tool;

// Converts between blueprint JSON and share codes, one subcommand for each direction. runShare
// parses the arguments, removes the subcommand word and hands the rest to encodeCommand or
// decodeCommand. Encoding reads a document, builds a package and prints it in one of three forms;
// decoding takes a code or link and prints the blueprint's JSON. Results go to standard output and
// failure messages to standard error, so the output of one direction can be piped into the other.
const char* const kUsage =
    "usage: orvane share encode [FILE|-] [--json|--code]\n"
    "       orvane share decode [CODE-OR-LINK|-]\n"
    "\n"
    "encode  reads a blueprint's JSON (from FILE, or standard input for '-' or\n"
    "        no FILE) and prints its share package: code, deep link, sizes,\n"
    "        hash prefix, validity and notes. --json prints the package as JSON,\n"
    "        --code prints the code alone on one line (for share decode).\n"
    "        Exit status 0 when the blueprint may be shared, 1 when a sharing\n"
    "        rule fails (the package is still printed) or the input is not a\n"
    "        blueprint.\n"
    "decode  prints the canonical JSON of the blueprint in a share code or a\n"
    "        deep link (from standard input for '-' or no argument). Exit\n"
    "        status 1 when the code does not verify.\n";

// Validity and notes are part of the object, so a package that fails a sharing rule still gives a
// complete JSON result. The notes are copied into their own array first, then moved into the
// object.
JsonValue packageJson(const orvane::BlueprintSharePackage& p) {
    JsonValue::Array notes;
    for (const auto& note : p.validationNotes) notes.emplace_back(note);
    return JsonValue::Object{
        {"shareCode", p.shareCode},
        {"deepLinkURL", p.deepLinkURL},
        {"compressedBytes", JsonValue::i64(p.compressedBytes)},
        {"rawJSONBytes", JsonValue::i64(p.rawJSONBytes)},
        {"sha256Prefix", p.sha256Prefix},
        {"isValid", p.isValid},
        {"validationNotes", std::move(notes)},
    };
}

void printPackage(const orvane::BlueprintSharePackage& p) {
    std::printf("code:       %s\n", p.shareCode.c_str());
    std::printf("deep link:  %s\n", p.deepLinkURL.c_str());
    // The casts match %lld whatever integer type the package uses for its sizes.
    std::printf("payload:    %lld B compressed, %lld B JSON\n", static_cast<long long>(p.compressedBytes),
                static_cast<long long>(p.rawJSONBytes));
    std::printf("sha-256:    %s\n", p.sha256Prefix.c_str());
    std::printf("valid:      %s\n", p.isValid ? "yes" : "no");
    std::printf("notes:\n");
    // A note may name a node kind of the blueprint's.
    for (const auto& note : p.validationNotes) std::printf("  %s\n", orvane::platform::printableText(note).c_str());
}

// Expects the subcommand word to be gone already, so the first positional argument, if there is
// one, is the FILE.
int encodeCommand(const tool::ParsedArguments& args) {
    if (args.positional.size() > 1) return tool::usageError("share encode takes at most one FILE", kUsage);
    // Each flag decides the whole of standard output, so the two cannot be combined. This is
    // checked before any input is read, so a mistaken call does not wait on standard input.
    if (args.has("--json") && args.has("--code")) return tool::usageError("choose one of --json and --code", kUsage);
    // A missing FILE becomes "-", so both ways of asking for standard input follow the same path
    // from here on.
    const std::string source = args.positional.empty() ? "-" : args.positional[0];
    const auto document = tool::readJsonOrSay(source, orvane::Orvane3DBlueprint::maxDocumentBytes);
    if (!document) return 1;
    std::string why;
    const auto blueprint = orvane::Orvane3DBlueprint::fromJsonValue(*document, &why);
    if (!blueprint) {
        // The reason may carry text from the document, so it is made printable before it reaches
        // the terminal.
        std::fprintf(stderr, "orvane: %s is not a blueprint: %s\n", tool::inputName(source).c_str(),
                     orvane::platform::printableText(why).c_str());
        return 1;
    }
    const auto package = codec::encode(*blueprint);
    if (args.has("--json")) {
        std::printf("%s\n", orvane::platform::writeCanonicalJson(packageJson(package))->c_str());
    } else if (args.has("--code")) {
        // A blueprint that may not be shared has no code; say why instead.
        if (package.isValid) {
            std::printf("%s\n", package.shareCode.c_str());
        } else {
            // The notes go to standard error, so a command reading the code from a pipe gets no
            // output instead of a message it would take for a code.
            for (const auto& note : package.validationNotes) {
                std::fprintf(stderr, "orvane: %s\n", orvane::platform::printableText(note).c_str());
            }
        }
    } else {
        printPackage(package);
    }
    // The status follows validity in all three output forms, so a script can test it without
    // reading the text.
    return package.isValid ? 0 : 1;
}

// Takes its text from the argument or from standard input, decodes it, and prints JSON only when
// decoding succeeds. The options are checked before the input is read.
int decodeCommand(const tool::ParsedArguments& args) {
    // Has its own message, placed ahead of the general check below, which would refuse --json as
    // well but without this explanation.
    if (args.has("--json")) return tool::usageError("share decode always prints JSON; drop --json", kUsage);
    // The empty list allows no options here. It is needed because kSyntax is shared by both
    // subcommands, so the parser accepts --code for decode too.
    if (auto code = tool::rejectOptionsOutside(args, {}, "share decode", kUsage)) return *code;
    if (args.positional.size() > 1) return tool::usageError("share decode takes one CODE-OR-LINK", kUsage);
    std::string text = args.positional.empty() ? "-" : args.positional[0];
    if (text == "-") {
        // A code or a link is far smaller than a blueprint file; no more is read.
        const auto input = tool::readInputOrSay("-", orvane::Orvane3DBlueprint::maxDocumentBytes);
        if (!input) return 1;
        // From here on it no longer matters whether the text was typed as an argument or read from
        // standard input.
        text = *input;
    }
    const auto blueprint = codec::decode(text);
    if (!blueprint) {
        std::fprintf(stderr, "orvane: invalid or incomplete OV3D share code\n");
        return 1;
    }
    // A decoded blueprint always has a JSON form: it was read from one.
    std::printf("%s\n", orvane::platform::printableJson(blueprint->toJSON().value_or("")).c_str());
    return 0;
}

const orvane::tool::VerbSyntax kSyntax{{"encode", "decode"}, {}, {"--json", "--code"}};

int runShare(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.positional.empty()) return tool::usageError("share needs a command: encode or decode", kUsage);
    const std::string command = args.positional.front();
    // The parsed arguments are const, so a copy is changed. After the erase, "share encode a.json"
    // leaves just "a.json", which is the form both subcommands index into. The options stay in the
    // copy.
    tool::ParsedArguments rest = args;
    rest.positional.erase(rest.positional.begin());
    if (command == "encode") return encodeCommand(rest);
    if (command == "decode") return decodeCommand(rest);
    return tool::usageError("unknown share command '" + command + "'", kUsage);
}

// kSyntax has to be defined above this object: within one source file, namespace-scope objects
// that need run-time initialisation are set up in order of definition.
const tool::Verb verb{"share", "encode blueprints as share codes and decode them", kSyntax, runShare};

}  // namespace
