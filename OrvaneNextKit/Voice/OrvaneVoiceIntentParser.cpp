/*
 * Finds the first rule whose keyword occurs in a phrase and builds the resolution from it, or from
 * the domain's hint line if there is none. The time spent is stored in the resolution.
 */
#include "OrvaneNextKit/Voice/OrvaneVoiceIntentParser.h"

#include <chrono>
#include <string>

#include "OrvaneNextKit/Voice/VoiceCommandTables.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane::OrvaneVoiceIntentParser {

namespace {

const voice_tables::VoiceRule* firstMatchingRule(const std::string& lowered,
                                                 const voice_tables::VoiceDomainTable& table) {
    for (const auto& rule : table.rules) {
        for (std::string_view keyword : rule.keywords) {
            // Rules are tried in table order, so a more specific rule must stand before a general
            // one. Only the phrase is lowered, so keywords must be lower-case already. An empty
            // keyword would match every phrase.
            if (lowered.find(keyword) != std::string::npos) return &rule;
        }
    }
    return nullptr;
}

}  // namespace

VoiceCommandResolution parse(std::string_view transcript, VoiceAppDomain domain) {
    // Monotonic: the time is shown to the user and must not jump with the
    // wall clock.
    const auto start = std::chrono::steady_clock::now();

    const std::string lowered = platform::lowercased(transcript);
    const auto& table = voice_tables::table(domain);
    const voice_tables::VoiceRule* rule = firstMatchingRule(lowered, table);

    // Keeps the transcript as given, not its lowered form. The slot value stays empty unless a
    // rule fills it.
    VoiceCommandResolution resolution{std::string(transcript), domain, {}, {}, {}, 0.0f, 0.0};
    if (rule != nullptr) {
        resolution.actionID = rule->actionID;
        resolution.slotValue = rule->slotValue;
        resolution.spokenReply = rule->spokenReply;
        resolution.confidence = matchConfidence;
    } else {
        resolution.actionID = "unknown";
        resolution.spokenReply = table.hintLine;
        resolution.confidence = fallbackConfidence;
    }

    const auto end = std::chrono::steady_clock::now();
    // The floating-point duration keeps fractions of a millisecond: 250 microseconds give 0.25.
    resolution.parseMs = std::chrono::duration<double, std::milli>(end - start).count();
    return resolution;
}

}  // namespace orvane::OrvaneVoiceIntentParser
