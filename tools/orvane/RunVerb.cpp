/*
 * Hands the words after argv[1] to the verb and returns its status; argc must be at least 2.
 */
#include "tools/orvane/RunVerb.h"

#include "Platform/Core/Settings.h"
#include "tools/orvane/StandardOutput.h"

namespace orvane::tool {

int runVerbCommandLine(const Verb& verb, int argc, char** argv) {
    reserveStandardStreams();
    orvane::platform::Settings::current();
    const Arguments args(argv + 2, argv + argc);
    return verb.run(args);
}

}  // namespace orvane::tool
