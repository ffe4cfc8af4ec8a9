#pragma once
// A verb's command line: what it accepts (also read by shell completion),
// the parser, and the usage errors it reports (exit 2).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane::tool {

using Arguments = std::vector<std::string>;

/// What a verb accepts, for its argument parser and for shell completion
/// (generated at build time from every verb's `VERB --list-syntax`).
struct VerbSyntax {
    std::vector<std::string> commands;  // first words: "encode", "decode"
    std::set<std::string> valued;       // options with a value: "--app"
    std::set<std::string> bare;         // flags: "--json"
};

/// Parsed command line of one verb: positional words, options with a value
/// and bare flags. Unknown options are an error.
struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;
    std::string error;  // empty when parsing succeeded

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> option(const std::string& name) const;

    /// The first option or flag given that is not in `allowed`, for a
    /// command that uses only some of its verb's options.
    std::optional<std::string> firstOutside(const std::set<std::string>& allowed) const;
};

/// parseArguments with the options and flags of `syntax`.
ParsedArguments parseArguments(const Arguments& args, const VerbSyntax& syntax);

/// `valued` names options that take a value ("--out"), `bare` names flags
/// ("--json"). "--help" and "-h" are always accepted as flags. A lone "-" is
/// positional (standard input).
ParsedArguments parseArguments(const Arguments& args, const std::set<std::string>& valued,
                               const std::set<std::string>& bare);

/// Prints "orvane: <message>" and the usage text to stderr; returns 2.
int usageError(const std::string& message, const std::string& usage);

/// Usage error for an option the command does not use, when one was given:
/// "COMMAND does not use OPTION". Nothing when every option is allowed.
std::optional<int> rejectOptionsOutside(const ParsedArguments& args, const std::set<std::string>& allowed,
                                        const std::string& command, const std::string& usage);

}  // namespace orvane::tool
