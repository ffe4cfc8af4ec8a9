// orvane say: reads a text aloud with the speech facility, or writes the
// speech to a WAV file so it can be checked without speakers.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Platform/Audio/WavFile.h"
#include "Platform/Speech/SpeechSynthesizer.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/VerbFiles.h"

namespace {

namespace tool = orvane::tool;
namespace platform = orvane::platform;

// Builds one utterance from the command line and then takes one of two paths: render it to WAV
// bytes, or play it through a synthesizer. Text, rate and language are settled before the paths
// part, so both speak the same utterance. The --wav path returns before a synthesizer is made, so
// nothing is played there. The playing path starts the speech and then polls until it ends or a
// time limit passes.
const char* const kUsage =
    "usage: orvane say TEXT... [--rate R] [--language TAG] [--wav FILE]\n"
    "\n"
    "Reads TEXT (several words are joined with single spaces) aloud and waits\n"
    "until it has been spoken. On a machine without an audio device the speech\n"
    "goes nowhere.\n"
    "--rate      0 slowest, 0.5 normal, 1 fastest (default 0.51, as replies).\n"
    "--language  a language tag (default en-US); unknown ones use the default voice.\n"
    "--wav       writes the speech to FILE ('-': standard output; 32-bit float\n"
    "            WAV, mono) instead of playing it, and prints its length (on\n"
    "            standard error for '-').\n";

// The first list is empty because this verb has no subcommand: every positional argument is a word
// to speak. All three options take a value.
const orvane::tool::VerbSyntax kSyntax{{}, {"--rate", "--language", "--wav"}, {}};

int runSay(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.positional.empty()) return tool::usageError("say needs a TEXT", kUsage);
    platform::SpeechUtterance utterance;
    for (const auto& word : args.positional) {
        // The test looks at the text gathered so far, not at the word's index: "a" and "b" give "a
        // b", and an empty first word adds no leading space.
        if (!utterance.text.empty()) utterance.text.push_back(' ');
        utterance.text += word;
    }
    utterance.rate = 0.51f;
    if (auto rate = args.option("--rate")) {
        char* end = nullptr;
        const float value = std::strtof(rate->c_str(), &end);
        // The end pointer must reach the terminator, so "0.5x" is refused. An empty value needs
        // its own test because strtof stops at its terminator at once, and isfinite is needed
        // because a NaN would pass both range comparisons.
        if (rate->empty() || *end != '\0' || !std::isfinite(value) || value < 0.0f || value > 1.0f) {
            return tool::usageError("--rate must be a number from 0 to 1", kUsage);
        }
        utterance.rate = value;
    }
    if (auto language = args.option("--language")) utterance.language = *language;

    if (auto wav = args.option("--wav")) {
        // The length reported below is frames divided by sample rate: 44100 frames at 22050 Hz
        // print as 2.00 s.
        const auto buffer = platform::renderSpeech(utterance);
        if (!buffer) {
            std::fputs("orvane: no speech was made (espeak-ng voice data missing, or nothing to say)\n", stderr);
            return 1;
        }
        std::string error;
        const auto bytes = platform::wavFileBytes(*buffer, &error);
        // Both steps report through the same error string, and the short circuit keeps the write
        // from running without bytes.
        if (!bytes || !tool::writeFileOrStdout(*wav, *bytes, &error)) {
            std::fprintf(stderr, "orvane: cannot write %s: %s\n", tool::outputName(*wav).c_str(), error.c_str());
            return 1;
        }
        // With the speech itself on standard output, the note goes beside it.
        std::fprintf(*wav == "-" ? stderr : stdout, "wrote %s: %u samples at %.0f Hz (%.2f s)\n",
                     *wav == "-" ? "standard output" : wav->c_str(), buffer->frameLength(), buffer->format().sampleRate,
                     buffer->frameLength() / buffer->format().sampleRate);
        return 0;
    }

    auto synthesizer = platform::makeSpeechSynthesizer();
    // A note on where the speech goes, not a result: standard error.
    std::fprintf(stderr, "speaking with %s\n", synthesizer->backendName().c_str());
    synthesizer->speak(utterance);
    // A steady clock keeps changes of the system time from moving the limit. The loop ends at
    // whichever comes first, the end of the speech or five minutes, and both lead to status 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (synthesizer->isSpeaking() && std::chrono::steady_clock::now() < deadline) {
        // The pause keeps the wait from using a whole core, at the cost of noticing the end of the
        // speech about 20 ms late.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

const tool::Verb verb{"say", "read a text aloud, or write the speech to a WAV file", kSyntax, runSay};

}  // namespace
