// The platform's synthesiser, which chooses between espeak-ng and the silent
// one when it is first used.

#include "Platform/Speech/SpeechSynthesizer.h"

namespace orvane::platform {

namespace {

// Started when it is first asked to speak (or named): bringing up espeak-ng
// and the audio device costs a window's start time, and most sessions never
// speak.
class DeferredSpeechSynthesizer final : public SpeechSynthesizer {
public:
    std::string backendName() const override { return started().backendName(); }
    bool isSpeaking() const override { return backend_ && backend_->isSpeaking(); }
    void speak(const SpeechUtterance& utterance) override { started().speak(utterance); }
    void stopSpeaking() override {
        if (backend_) backend_->stopSpeaking();
    }

private:
    SpeechSynthesizer& started() const {
        if (!backend_) {
            backend_ = makeEspeakSpeechSynthesizer(true);
            if (!backend_) backend_ = makeNullSpeechSynthesizer();
        }
        return *backend_;
    }
    mutable std::unique_ptr<SpeechSynthesizer> backend_;
};

}  // namespace

std::unique_ptr<SpeechSynthesizer> makeSpeechSynthesizer() { return std::make_unique<DeferredSpeechSynthesizer>(); }

}  // namespace orvane::platform
