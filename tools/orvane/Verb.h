#pragma once
// The `orvane` tool's verbs. Each verb lives in its own file under
// tools/orvane/<group>/ and registers itself with a static Verb object:
//
//   static orvane::tool::Verb verb{"share", "encode and decode share codes", runShare};
//
// The verb receives the arguments after its name and returns the exit code:
// 0 success, 1 a failure the user asked about (e.g. a code that does not
// verify), 2 bad usage.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane::tool {

using Arguments = std::vector<std::string>;

struct Verb {
    Verb(std::string name, std::string summary, std::function<int(const Arguments&)> run);
    std::string name;
    std::string summary;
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
};

/// `valued` names options that take a value ("--out"), `bare` names flags
/// ("--json"). "--help" and "-h" are always accepted as flags. A lone "-" is
/// positional (standard input).
ParsedArguments parseArguments(const Arguments& args, const std::set<std::string>& valued,
                               const std::set<std::string>& bare);

/// Prints "orvane: <message>" and the usage text to stderr; returns 2.
int usageError(const std::string& message, const std::string& usage);

/// Reads a whole file, or standard input for "-". Nothing on failure.
std::optional<std::string> readInput(const std::string& path);

}  // namespace orvane::tool
