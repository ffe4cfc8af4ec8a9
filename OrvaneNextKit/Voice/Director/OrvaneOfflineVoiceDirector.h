#pragma once
// The observable object behind the hands-free voice feature. It runs a
// phrase through the intent parser, publishes the phrase, the reply, the
// resolution and a status line, counts the command in the portfolio graph,
// hands the resolution to the caller and can read the reply aloud.
//
// There is no speech recognition: "listening" is a mode of the sheet only,
// and phrases arrive as text from its quick-command buttons.
//
// Main thread only. The synthesiser speaks on its own thread; only the calls
// into it are made here.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Voice/VoiceAppDomain.h"
#include "OrvaneNextKit/Voice/VoiceCommandResolution.h"
#include "Platform/Core/Published.h"
#include "Platform/Speech/SpeechSynthesizer.h"

namespace orvane {

class OrvanePortfolioGraph;

class OrvaneOfflineVoiceDirector {
public:
    using ResolutionHandler = std::function<void(const VoiceCommandResolution&)>;

    static constexpr std::string_view readyNote = "100% On-Device Voice Ready";
    static constexpr std::string_view listeningNote = "Tap any quick command below to execute hands-free.";
    /// Replies are read slightly faster than normal, in American English.
    static constexpr float speechRate = 0.51f;
    static constexpr std::string_view speechLanguage = "en-US";

    /// A director on the platform's synthesiser and the shared portfolio graph.
    OrvaneOfflineVoiceDirector(OrvaneAppID appID, VoiceAppDomain domain);
    /// A director on the given synthesiser and graph (the graph must outlive it).
    OrvaneOfflineVoiceDirector(OrvaneAppID appID, VoiceAppDomain domain,
                               std::unique_ptr<platform::SpeechSynthesizer> synthesizer, OrvanePortfolioGraph& graph);
    ~OrvaneOfflineVoiceDirector();
    OrvaneOfflineVoiceDirector(const OrvaneOfflineVoiceDirector&) = delete;
    OrvaneOfflineVoiceDirector& operator=(const OrvaneOfflineVoiceDirector&) = delete;

    // Published; written only by the operations below. Subscribers hear
    // each assignment before it lands.
    platform::Published<bool> isListening{false};
    platform::Published<std::string> liveTranscript;
    platform::Published<std::string> lastReply;
    platform::Published<std::optional<VoiceCommandResolution>> lastResolution;
    platform::Published<std::string> statusNote{std::string(readyNote)};

    /// Every published property above, for views that follow them.
    std::vector<platform::PublishedProperty*> publishedProperties() {
        return {&isListening, &liveTranscript, &lastReply, &lastResolution, &statusNote};
    }

    const OrvaneAppID appID;
    const VoiceAppDomain domain;
    platform::SpeechSynthesizer& synthesizer() { return *synthesizer_; }

    /// Parses the phrase, publishes the result, records the command in the
    /// portfolio graph (matched or not), calls `onResolved` and then, when
    /// asked, speaks the reply. Never fails.
    VoiceCommandResolution executePhrase(std::string_view phrase, bool speakReply,
                                         const ResolutionHandler& onResolved = {});

    /// Reads `text` aloud, cutting off anything still being read. An empty
    /// text does nothing at all.
    void speak(std::string_view text);

    /// Shows the listening hint; the handler is neither kept nor called.
    void startListening(const ResolutionHandler& onResolved);

    void stopListening();

    /// "Executed offline in 0.04 ms": the parse time with two decimals.
    static std::string executedNote(double parseMs);

private:
    std::unique_ptr<platform::SpeechSynthesizer> synthesizer_;
    OrvanePortfolioGraph& graph_;
};

}  // namespace orvane
