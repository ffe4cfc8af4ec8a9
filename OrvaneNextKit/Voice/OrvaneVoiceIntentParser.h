#pragma once
// Turns one phrase into a VoiceCommandResolution for a given domain: a fixed,
// ordered keyword match against the domain's rules on the phrase's full
// Unicode default lower-case form. No network, no model, no state; safe on
// any thread.

#include <string_view>

#include "OrvaneNextKit/Voice/VoiceAppDomain.h"
#include "OrvaneNextKit/Voice/VoiceCommandResolution.h"

namespace orvane::OrvaneVoiceIntentParser {

/// Confidence of every resolution produced by a rule.
inline constexpr float matchConfidence = 0.94f;
/// Confidence when no rule matched.
inline constexpr float fallbackConfidence = 0.4f;

/// The earliest rule of `domain` with a keyword inside the lowered phrase
/// wins (keywords match inside longer words too); otherwise action "unknown"
/// with the domain's hint line. Never fails. `parseMs` is measured on a
/// monotonic clock around the whole parse.
VoiceCommandResolution parse(std::string_view transcript, VoiceAppDomain domain);

}  // namespace orvane::OrvaneVoiceIntentParser
