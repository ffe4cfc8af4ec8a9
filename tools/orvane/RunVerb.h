#pragma once
// Running a registered verb from a command line, the same way in a verb
// program and in the dispatcher, which runs its built-in verbs itself.

#include "tools/orvane/Verb.h"

namespace orvane::tool {

/// Runs `verb` on the words of `argv` after its name (argv[1]), with a
/// closed standard stream reserved first (reserveStandardStreams). The
/// settings are read first, so that a file that cannot be used is said by
/// every verb, whether or not it needs a setting.
int runVerbCommandLine(const Verb& verb, int argc, char** argv);

}  // namespace orvane::tool
