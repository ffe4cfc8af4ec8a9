#include "tools/orvane/director/VoiceRunCommand.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "OrvaneNextKit/Voice/Director/OrvaneOfflineVoiceDirector.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/StoreReport.h"

namespace orvane::tool {

int runVoiceDirector(const ParsedArguments& args, VoiceAppDomain domain) {
    if (args.positional.empty()) {
        std::fputs("orvane: voice run needs a PHRASE (see orvane voice --help)\n", stderr);
        return 2;
    }
    std::string phrase;
    for (const auto& word : args.positional) {
        if (!phrase.empty()) phrase.push_back(' ');
        phrase += word;
    }
    const bool speakReply = args.has("--speak");
    limitCloudWaits();
    OrvaneOfflineVoiceDirector director(OrvaneAppID::brightmoor3D, domain);
    const auto resolution = director.executePhrase(phrase, speakReply);
    // The phrase is the caller's, and the reply and status may repeat it.
    using orvane::platform::printableText;
    std::printf("transcript:  %s\n", printableText(director.liveTranscript.get()).c_str());
    std::printf("action:      %s\n", printableText(resolution.actionID).c_str());
    std::printf("reply:       %s\n", printableText(director.lastReply.get()).c_str());
    std::printf("status:      %s\n", printableText(director.statusNote.get()).c_str());
    // The command ran and is counted in the local store whatever the cloud
    // store did; a store that did not take it is said, not failed on.
    reportDelivery(platform::currentStores(), "studio profile");
    if (speakReply) {
        std::printf("speech:      %s\n", director.synthesizer().backendName().c_str());
        std::fflush(stdout);
        // The process must outlive the reply; a generous bound keeps a stuck device from hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (director.synthesizer().isSpeaking() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return 0;
}

}  // namespace orvane::tool
