// `orvane sound render CUE [--variant N] [--space SPACE] FILE.wav` writes one
// foley cue as the app would play it (dry variant, low-pass, room reverb,
// offline), so a person can listen to every cue and space.

#include <cstdio>
#include <string>

#include "OrvaneNextKit/Media/Foley/SoundFab3FoleySynthesis.h"
#include "OrvaneNextKit/Media/Foley/SoundFabPlaybackChain.h"
#include "Platform/Audio/WavFile.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/VerbFiles.h"

namespace orvane::tool {

namespace {

// Long enough for the medium room to ring down below hearing.
constexpr double kTailSeconds = 1.0;

// Built on each call instead of being a constant, because the cue and space names come from
// allCases. A case added to either enum then shows up in the help without a change here. Callers
// need c_str() or a string parameter, since this returns a std::string.
std::string usageText() {
    std::string text =
        "usage: orvane sound render CUE [--variant N] [--space SPACE] FILE.wav\n"
        "  writes the cue as played: its variant N (0-3, default 0) through the low-pass\n"
        "  and room reverb of SPACE (default studioIndoor), plus 1 s of reverb tail,\n"
        "  as a stereo 44.1 kHz 32-bit float WAV file ('-' writes it to standard output)\n"
        "cues:  ";
    for (auto cue : allCases<SoundFab3FoleyCue>()) text += std::string(rawValue(cue)) + " ";
    text += "\nspaces: ";
    for (auto space : allCases<SoundFabAcousticSpace>()) text += std::string(rawValue(space)) + " ";
    text += "\n";
    return text;
}

std::optional<int> parseVariant(const std::string& text) {
    // Exactly one character is accepted, so "2" gives 2 while "02", "-1" and "10" are refused by
    // length. The upper bound follows kFoleyVariantsPerCue, but the error text in runRender spells
    // out 0 to 3 and has to be changed along with it.
    if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + kFoleyVariantsPerCue) return std::nullopt;
    return text[0] - '0';
}

int runRender(const ParsedArguments& parsed) {
    const std::string usage = usageText();
    // "render" is still the first positional argument here, so the cue is at index 1 and the
    // output file at index 2.
    if (parsed.positional.size() != 3) return usageError("sound render needs a CUE and an output FILE.wav", usage);
    const auto cue = fromRaw<SoundFab3FoleyCue>(parsed.positional[1]);
    if (!cue) return usageError("unknown cue '" + parsed.positional[1] + "'", usage);
    int variant = 0;
    if (auto text = parsed.option("--variant")) {
        const auto value = parseVariant(*text);
        if (!value) return usageError("--variant must be 0, 1, 2 or 3", usage);
        variant = *value;
    }
    // Variant and space start at their defaults and are replaced only by a value that parsed; a
    // bad value ends the command before any sound is made.
    SoundFabAcousticSpace space = SoundFabAcousticSpace::studioIndoor;
    if (auto text = parsed.option("--space")) {
        const auto value = fromRaw<SoundFabAcousticSpace>(*text);
        if (!value) return usageError("unknown space '" + *text + "'", usage);
        space = *value;
    }

    auto dry = makeVariantBuffer(*cue, variant);
    // A missing dry buffer skips the chain and leaves wet null, so one check below covers a
    // failure in either stage.
    auto wet = dry ? renderThroughSoundFabChain(dry, space, kTailSeconds) : nullptr;
    if (!wet) {
        std::fprintf(stderr, "orvane: could not render %s\n", parsed.positional[1].c_str());
        return 1;
    }
    const std::string& out = parsed.positional[2];
    std::string error;
    const auto bytes = platform::wavFileBytes(*wet, &error);
    // The WAV bytes are complete in memory before the output is opened for writing, so a failed
    // conversion does not touch the file.
    if (!bytes || !writeFileOrStdout(out, *bytes, &error)) {
        std::fprintf(stderr, "orvane: cannot write %s: %s\n", orvane::tool::outputName(out).c_str(), error.c_str());
        return 1;
    }
    // Success prints nothing, so with '-' standard output holds only the WAV data.
    return 0;
}

const orvane::tool::VerbSyntax kSyntax{{"render"}, {"--variant", "--space"}, {}};

int runSound(const Arguments& args) {
    const ParsedArguments parsed = parseArguments(args, kSyntax);
    if (parsed.has("--help")) {
        // Help is tested before the parse error, so it wins when the parser reports both.
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) return usageError(parsed.error, usageText());
    if (parsed.positional.empty() || parsed.positional[0] != "render") {
        return usageError(parsed.positional.empty() ? "sound needs a subcommand" : "unknown subcommand '" +
                                                                                       parsed.positional[0] + "'",
                          usageText());
    }
    return runRender(parsed);
}

const Verb verb{"sound", "render foley cues through the playback chain to WAV", kSyntax, runSound};

}  // namespace

}  // namespace orvane::tool
