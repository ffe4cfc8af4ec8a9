/*
 * Turns a verb's words into a ParsedArguments in one left-to-right pass, and turns misuse into
 * exit code 2. A parse error is stored as text rather than printed, so the caller checks `error`
 * before relying on the other fields and passes it to usageError. A command that takes only part
 * of its verb's syntax narrows it afterwards with rejectOptionsOutside.
 */
#include "tools/orvane/VerbArguments.h"

#include <cstdio>

#include "Platform/Text/PrintableText.h"

namespace orvane::tool {

std::optional<std::string> ParsedArguments::option(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> ParsedArguments::firstOutside(const std::set<std::string>& allowed) const {
    // Options are checked before flags, and both in sorted order, so the name returned need not be
    // the first one typed.
    for (const auto& [name, value] : options) {
        if (!allowed.count(name)) return name;
    }
    // "--help" is exempt because parseArguments accepts it whatever the syntax lists.
    for (const auto& name : flags) {
        if (name != "--help" && !allowed.count(name)) return name;
    }
    return std::nullopt;
}

ParsedArguments parseArguments(const Arguments& args, const VerbSyntax& syntax) {
    return parseArguments(args, syntax.valued, syntax.bare);
}

ParsedArguments parseArguments(const Arguments& args, const std::set<std::string>& valued,
                               const std::set<std::string>& bare) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            parsed.positional.insert(parsed.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only a double dash can carry an inline value: "--app=a=b" splits at the first "=" into
        // "--app" and "a=b", while "-x=1" stays one name.
        if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        if (name == "--help" || name == "-h") {
            parsed.flags.insert("--help");
        } else if (valued.count(name)) {
            if (inlineValue) {
                parsed.options[name] = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next word is the value whatever it looks like, even "--json" or "--".
                // Advancing `i` keeps it from being parsed again, and a repeated option keeps its
                // last value.
                parsed.options[name] = args[++i];
            } else {
                parsed.error = name + " needs a value";
                return parsed;
            }
        } else if (bare.count(name) && !inlineValue) {
            parsed.flags.insert(name);
        } else {
            // A flag given a value ends here too: "--json=1" is reported as unknown option --json.
            parsed.error = "unknown option " + name;
            return parsed;
        }
    }
    return parsed;
}

int usageError(const std::string& message, const std::string& usage) {
    // The message may quote the words it could not use.
    std::fprintf(stderr, "orvane: %s\n%s", platform::printableText(message).c_str(), usage.c_str());
    return 2;
}

std::optional<int> rejectOptionsOutside(const ParsedArguments& args, const std::set<std::string>& allowed,
                                        const std::string& command, const std::string& usage) {
    if (auto stray = args.firstOutside(allowed)) return usageError(command + " does not use " + *stray, usage);
    return std::nullopt;
}

}  // namespace orvane::tool
