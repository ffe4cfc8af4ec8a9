#pragma once
// What one parse of a phrase produced. Built only by OrvaneVoiceIntentParser.

#include <string>

#include "OrvaneNextKit/Voice/VoiceAppDomain.h"

namespace orvane {

struct VoiceCommandResolution {
    std::string transcript;   // the phrase exactly as given: not lower-cased, not trimmed
    VoiceAppDomain domain;
    std::string actionID;     // the matched rule's action, or "unknown"
    std::string slotValue;    // the rule's constant slot; empty when nothing matched
    std::string spokenReply;  // the rule's reply, or the domain's hint line
    float confidence;
    double parseMs;           // time spent in the parse, as measured

    bool operator==(const VoiceCommandResolution&) const = default;
};

}  // namespace orvane
