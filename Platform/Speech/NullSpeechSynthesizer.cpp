// The synthesiser of a machine without espeak-ng's voice data: every call is
// accepted and nothing is ever heard.

#include "Platform/Speech/SpeechSynthesizer.h"

namespace orvane::platform {

namespace {

class NullSpeechSynthesizer final : public SpeechSynthesizer {
public:
    std::string backendName() const override { return "null (no speech engine)"; }
    bool isSpeaking() const override { return false; }
    void speak(const SpeechUtterance&) override {}
    void stopSpeaking() override {}
};

}  // namespace

std::unique_ptr<SpeechSynthesizer> makeNullSpeechSynthesizer() { return std::make_unique<NullSpeechSynthesizer>(); }

}  // namespace orvane::platform
