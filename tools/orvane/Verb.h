#pragma once
// The `orvane` tool's verbs. Each verb lives in its own file under
// tools/orvane/<group>/ and registers itself with a static Verb object:
//
//   static orvane::tool::Verb verb{"share", "encode and decode share codes", runShare};
//
// The verb receives the arguments after its name and returns the exit code:
// 0 success, 1 a failure the user asked about (e.g. a code that does not
// verify), 2 bad usage. Whatever the verb returns, a failed write to standard
// output turns a success into 1, and an exception that escapes a verb is a
// message and 1, never an abort.

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

struct Verb {
    Verb(std::string name, std::string summary, std::function<int(const Arguments&)> run);
    Verb(std::string name, std::string summary, VerbSyntax syntax, std::function<int(const Arguments&)> run);
    std::string name;
    std::string summary;
    VerbSyntax syntax;
    /// Runs the verb, then flushes standard output and checks that every
    /// write to it went through.
    std::function<int(const Arguments&)> run;
};

/// Every registered verb, by name.
const std::map<std::string, const Verb*>& verbs();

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

/// How a path is named in messages: "standard input" for "-", otherwise the
/// path with its control characters escaped (platform::printableText).
std::string inputName(const std::string& path);

/// No limit on the bytes an input may hold.
inline constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();

/// Reads a whole file, or standard input for "-". Nothing on failure, with
/// the reason in `why` ("it does not exist", "it is a directory",
/// "permission denied", "it is larger than N bytes", ...). At most one byte
/// past `maxBytes` is read.
std::optional<std::string> readInput(const std::string& path, std::string* why = nullptr,
                                     std::size_t maxBytes = kAnySize);

/// Why the file at `path` cannot be opened for reading, or nothing when it
/// can (for readers that open the file themselves).
std::optional<std::string> whyUnreadable(const std::string& path);

/// readInput that says "orvane: cannot read PATH: REASON" on stderr on failure.
std::optional<std::string> readInputOrSay(const std::string& path, std::size_t maxBytes = kAnySize);

/// Parses one JSON document (platform::json::readDocument); nothing when it
/// does not read, with the place and the reason in `why` ("line 3, column 7: ...").
std::optional<nlohmann::json> parseJson(std::string_view text, std::string* why);

/// Reads PATH and parses it as JSON; on failure says why on stderr, naming
/// the file ("orvane: PATH is not valid JSON: line 3, column 7: ...").
std::optional<nlohmann::json> readJsonOrSay(const std::string& path, std::size_t maxBytes = kAnySize);

/// Writes `bytes` to the file at `path`, or to standard output for "-".
/// False on failure, with the reason in `why`.
bool writeFileOrStdout(const std::string& path, std::string_view bytes, std::string* why);

/// Prints one JSON document and a newline on standard output. A text that is
/// not valid UTF-8 is refused with a message on stderr (false).
bool printJson(const nlohmann::json& document);

/// Whether a write to standard output has failed (a long verb stops early).
bool outputFailed();

}  // namespace orvane::tool
