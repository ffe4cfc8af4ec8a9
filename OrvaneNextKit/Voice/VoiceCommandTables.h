#pragma once
// The static command tables behind each voice domain. Only the intent parser
// (and tests that check the tables' shape) read the hint lines and rules;
// applications see a domain's quick commands alone.

#include <string_view>
#include <vector>

#include "OrvaneNextKit/Voice/VoiceAppDomain.h"

namespace orvane::voice_tables {

struct VoiceRule {
    std::vector<std::string_view> keywords;  // lower-case ASCII, tried in order
    std::string_view actionID;
    std::string_view slotValue;
    std::string_view spokenReply;
};

struct VoiceDomainTable {
    std::vector<std::string_view> quickCommands;
    std::string_view hintLine;
    std::vector<VoiceRule> rules;  // tried in order
};

const VoiceDomainTable& table(VoiceAppDomain domain);

}  // namespace orvane::voice_tables
