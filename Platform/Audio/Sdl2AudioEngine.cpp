// SDL2 output: the default playback device, stereo float32 at 44.1 kHz, in
// blocks of 512 frames. SDL calls back on its own audio thread; the callback
// renders the graph into two channel arrays sized up front and interleaves
// them into SDL's stream. With SDL_AUDIODRIVER=dummy the callback runs at
// real-time pace without hardware.
//
// On a machine without a sound card SDL's ALSA driver makes libasound print
// its lookup failures to stderr; unless diagnostics are on, those go quiet
// (SDL loads the same libasound, so one handler covers both).

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstring>
#include <vector>

#include "Platform/Audio/AudioEngine.h"
#include "Platform/Core/Settings.h"

namespace orvane::platform {

namespace {

constexpr std::uint16_t kDeviceBlockFrames = 512;

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class Sdl2AudioEngine final : public AudioEngine {
public:
    Sdl2AudioEngine() : left_(kMaxRenderBlockFrames), right_(kMaxRenderBlockFrames) {}
    ~Sdl2AudioEngine() override {
        stop();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* backendName() const override { return "sdl2"; }

protected:
    bool openOutput() override {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kEngineSampleRate);
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(kEngineChannelCount);
        want.samples = kDeviceBlockFrames;
        want.callback = &Sdl2AudioEngine::callback;
        want.userdata = this;
        // No allowed changes: SDL converts to whatever the hardware wants.
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void closeOutput() override {
        if (device_ != 0) {
            // Returns only after the callback has finished for good.
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
    }

private:
    static void SDLCALL callback(void* userdata, Uint8* stream, int length) {
        static_cast<Sdl2AudioEngine*>(userdata)->fill(reinterpret_cast<float*>(stream),
                                                      static_cast<std::uint32_t>(length) / (2 * sizeof(float)));
    }

    void fill(float* interleaved, std::uint32_t frames) {
        std::uint32_t done = 0;
        while (done < frames) {
            const std::uint32_t n = std::min<std::uint32_t>(frames - done, kMaxRenderBlockFrames);
            renderBlock(left_.data(), right_.data(), n);
            float* out = interleaved + 2 * std::size_t{done};
            for (std::uint32_t i = 0; i < n; ++i) {
                out[2 * i] = left_[i];
                out[2 * i + 1] = right_[i];
            }
            done += n;
        }
    }

    SDL_AudioDeviceID device_ = 0;
    std::vector<float> left_, right_;  // render thread only, sized once
};

}  // namespace

std::unique_ptr<AudioEngine> makeSdl2AudioEngine() {
    if (!Settings::current().verbose) snd_lib_error_set_handler(&quietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    return std::make_unique<Sdl2AudioEngine>();
}

}  // namespace orvane::platform
