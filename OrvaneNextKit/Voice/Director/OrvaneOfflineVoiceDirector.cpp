/*
 * Runs a text phrase through the intent parser and spreads the result to the published properties,
 * the portfolio graph, the caller's handler and the speech synthesiser. executePhrase does this in
 * a fixed order, and speak can also be called alone.
 */
#include "OrvaneNextKit/Voice/Director/OrvaneOfflineVoiceDirector.h"

#include <cstdio>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Voice/OrvaneVoiceIntentParser.h"

namespace orvane {

OrvaneOfflineVoiceDirector::OrvaneOfflineVoiceDirector(OrvaneAppID appID, VoiceAppDomain domain)
    : OrvaneOfflineVoiceDirector(appID, domain, platform::makeSpeechSynthesizer(), OrvanePortfolioGraph::shared()) {}

OrvaneOfflineVoiceDirector::OrvaneOfflineVoiceDirector(OrvaneAppID appID, VoiceAppDomain domain,
                                                       std::unique_ptr<platform::SpeechSynthesizer> synthesizer,
                                                       OrvanePortfolioGraph& graph)
    : appID(appID),
      domain(domain),
      synthesizer_(synthesizer ? std::move(synthesizer) : platform::makeNullSpeechSynthesizer()),
      graph_(graph) {}

OrvaneOfflineVoiceDirector::~OrvaneOfflineVoiceDirector() = default;

std::string OrvaneOfflineVoiceDirector::executedNote(double parseMs) {
    char text[64];
    // snprintf limits the text to the buffer and rounds to two decimals: 1.236 becomes 1.24.
    std::snprintf(text, sizeof text, "Executed offline in %.2f ms", parseMs);
    return text;
}

VoiceCommandResolution OrvaneOfflineVoiceDirector::executePhrase(std::string_view phrase, bool speakReply,
                                                                 const ResolutionHandler& onResolved) {
    liveTranscript = std::string(phrase);
    VoiceCommandResolution resolution = OrvaneVoiceIntentParser::parse(phrase, domain);
    lastResolution = resolution;
    lastReply = resolution.spokenReply;
    statusNote = executedNote(resolution.parseMs);
    // Every phrase counts, matched or not.
    graph_.recordVoiceCommand(appID);
    // Runs after the properties are set, so the handler already sees the new state. An empty
    // handler is skipped because calling it would throw. The handler and the speech use the local
    // resolution, which later changes to lastResolution do not affect.
    if (onResolved) onResolved(resolution);
    if (speakReply) speak(resolution.spokenReply);
    return resolution;
}

void OrvaneOfflineVoiceDirector::speak(std::string_view text) {
    if (text.empty()) return;
    // Stops the current reply first, so the new one replaces it.
    if (synthesizer_->isSpeaking()) synthesizer_->stopSpeaking();
    synthesizer_->speak({std::string(text), speechRate, std::string(speechLanguage)});
}

void OrvaneOfflineVoiceDirector::startListening(const ResolutionHandler&) { statusNote = std::string(listeningNote); }

void OrvaneOfflineVoiceDirector::stopListening() { isListening = false; }

}  // namespace orvane
