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
//
// Beside this registry: VerbArguments.h (the command line), VerbFiles.h
// (inputs and outputs), VerbJson.h and StandardOutput.h.

#include <functional>
#include <map>
#include <string>

#include "tools/orvane/VerbArguments.h"

namespace orvane::tool {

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

}  // namespace orvane::tool
