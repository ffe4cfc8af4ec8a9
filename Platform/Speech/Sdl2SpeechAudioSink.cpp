// SDL2 queue output for speech: the synthesiser pushes chunks as it makes
// them and SDL's audio thread plays them out; clearing the queue silences the
// device within one device block (512 frames). On a machine without a sound
// card libasound prints its lookup failures to stderr; unless diagnostics
// are on, those go quiet.

#include <SDL.h>
#include <alsa/asoundlib.h>

#include "Platform/Core/Settings.h"
#include "Platform/Speech/SpeechAudioSink.h"

namespace orvane::platform {

namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class Sdl2SpeechAudioSink final : public SpeechAudioSink {
public:
    explicit Sdl2SpeechAudioSink(SDL_AudioDeviceID device) : device_(device) {}
    ~Sdl2SpeechAudioSink() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string name() const override { return "SDL2 audio"; }

    void write(const std::int16_t* samples, std::size_t count) override {
        SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(std::int16_t)));
    }

    void clear() override { SDL_ClearQueuedAudio(device_); }

    std::size_t queuedSamples() const override { return SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t); }

private:
    SDL_AudioDeviceID device_;
};

class NullSpeechAudioSink final : public SpeechAudioSink {
public:
    std::string name() const override { return "no audio device"; }
    void write(const std::int16_t*, std::size_t) override {}
    void clear() override {}
    std::size_t queuedSamples() const override { return 0; }
};

}  // namespace

std::unique_ptr<SpeechAudioSink> makeSdl2SpeechAudioSink(int sampleRate) {
    if (!Settings::current().verbose) snd_lib_error_set_handler(&quietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;  // queue mode
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<Sdl2SpeechAudioSink>(device);
}

std::unique_ptr<SpeechAudioSink> makeNullSpeechAudioSink() { return std::make_unique<NullSpeechAudioSink>(); }

}  // namespace orvane::platform
