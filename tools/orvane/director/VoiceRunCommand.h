#pragma once
// `orvane voice run`: a phrase through the voice director, as a tap in the
// hands-free sheet does it.

#include "OrvaneNextKit/Voice/VoiceAppDomain.h"
#include "tools/orvane/Verb.h"

namespace orvane::tool {

/// Runs the phrase (positional words joined by spaces) through a director of
/// this application; "--speak" reads the reply aloud and waits for it.
int runVoiceDirector(const ParsedArguments& args, VoiceAppDomain domain);

}  // namespace orvane::tool
