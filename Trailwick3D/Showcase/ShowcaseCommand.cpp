/*
 * Collects the clip's arguments, judges their combination and runs one render in the foreground.
 * takeArgument() stores one value per call, and commandLineProblem() is meant for when all
 * arguments are in. run() checks the path and inputs, opens the plan, turns its figures into the
 * caption and hands everything to a ShowcaseExport, whose thread renders while this one waits for
 * its end or a signal. Reasons for failure go to stderr, the success line to stdout.
 */
#include "Trailwick3D/Showcase/ShowcaseCommand.h"

#include <fmt/format.h>
#include <pthread.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Platform/Core/Settings.h"
#include "Platform/Files/OutputFile.h"
#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Showcase/ShowcaseCaption.h"
#include "Trailwick3D/Showcase/ShowcaseExport.h"
#include "Trailwick3D/Showcase/ShowcaseOrbit.h"

namespace trailwick::showcase {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "trailwick3d: %s\n", line.c_str()); }

std::string sizeNames() {
    std::string names;
    for (const VideoSize& size : kVideoSizes) {
        names += fmt::format("{}{}x{} ({})", names.empty() ? "" : ", ", size.width, size.height, size.use);
    }
    return names;
}

// Case does not matter, so "Clip.MP4" passes. A bare ".mp4" does not: std::filesystem takes a
// leading dot as part of the stem and finds no extension. The cast is there because tolower() is
// undefined for negative char values.
bool endsInMp4(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mp4" && path.stem() != "";
}

std::string secondsRange() { return fmt::format("a number of seconds from {:g} to {:g}", kLeastSeconds, kMostSeconds); }

}  // namespace

// True means the argument was one of these three, not that its value was good, so the caller has
// to look at `error` as well. `i` moves on only when a value follows.
bool ShowcaseCommand::takeArgument(int argc, char** argv, int& i, std::string& error) {
    const std::string_view arg = argv[i];
    if (arg != "--showcase" && arg != "--seconds" && arg != "--video-size") return false;
    if (i + 1 >= argc) {
        error = arg == "--showcase"  ? "--showcase needs a file name ending in .mp4"
                : arg == "--seconds" ? "--seconds needs " + secondsRange()
                                     : "--video-size needs one of " + sizeNames();
        return true;
    }
    const std::string value = argv[++i];
    if (arg == "--showcase") {
        output_ = value;
        if (!endsInMp4(output_)) {
            error = fmt::format("--showcase writes an MPEG-4 video: give a file name ending in .mp4, not '{}'",
                                orvane::platform::printableText(value));
        }
    } else if (arg == "--seconds") {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // The whole value has to be a number: "12s" stops at the "s" and is refused. The range is
        // tested in the negated form because strtod() also reads "nan", for which every comparison
        // is false.
        if (value.empty() || *end != '\0' || !(seconds >= kLeastSeconds && seconds <= kMostSeconds)) {
            error = fmt::format("--seconds needs {}, not '{}'", secondsRange(), orvane::platform::printableText(value));
        } else {
            seconds_ = seconds;
        }
    } else {
        for (const VideoSize& size : kVideoSizes) {
            // Compared as text with the listed sizes, so a capital X or a leading zero does not
            // match.
            if (value == fmt::format("{}x{}", size.width, size.height)) size_ = size;
        }
        if (!size_) {
            error = fmt::format("--video-size needs one of {}, not '{}'", sizeNames(),
                                orvane::platform::printableText(value));
        }
    }
    return true;
}

std::string ShowcaseCommand::commandLineProblem(const plan::PlanCommand& planCommand, bool billOfMaterials) const {
    if (!requested()) {
        // Without --showcase the other two options are refused rather than silently ignored.
        if (seconds_) return "--seconds goes with --showcase FILE.mp4";
        if (size_) return "--video-size goes with --showcase FILE.mp4 (--size is the window's)";
        return {};
    }
    if (planCommand.runsAlone()) return "--showcase goes without --report, --plan-code and --new-plan";
    if (billOfMaterials) return "--showcase goes without --bom: run trailwick3d once for each";
    return {};
}

int ShowcaseCommand::run(const plan::PlanCommand& planCommand, const BuildSheetInputs& inputs,
                         const plan::PlanResources& resources) const {
    const std::string shownPath = orvane::platform::printableText(output_.string());
    // Tested before the plan is opened, so that a bad path is reported at once. The export tests
    // it again when its thread starts.
    if (auto why = orvane::platform::whyNotWritable(output_)) {
        say(fmt::format("cannot write {}: {}", shownPath, *why));
        say("no video written");
        return 1;
    }
    std::vector<std::string> problems = inputs.problems();
    if (!problems.empty()) {
        // Every input problem is said, not just the first, so that they can be put right in one
        // go.
        for (const auto& p : problems) say(p);
        say("no video written");
        return 1;
    }
    const auto plan = planCommand.openNamedPlan(inputs, resources);
    if (!plan) {
        say("no video written");
        return 1;
    }
    std::string error;
    const auto tables = resources.loadWireTables(error);
    if (!tables) {
        say("cannot size the plan's circuits: " + error);
        return 1;
    }
    plan::PlanFigurePass pass;
    // The pass gets the address of the tables, which are declared before it and so outlive it.
    pass.setWireTables(&*tables);

    ShowcaseRequest request;
    request.output = output_;
    // The first listed size is the default, and usage() names it as such, so the order of
    // kVideoSizes matters.
    const VideoSize size = size_.value_or(kVideoSizes[0]);
    request.width = size.width;
    request.height = size.height;
    request.frameCount = frameCount(seconds_.value_or(kDefaultSeconds));
    request.plan = *plan;
    // The figures are computed here, before the render starts; the job only receives finished
    // texts.
    request.caption = captionItems(pass.compute(*plan));
    request.encoder = orvane::platform::Settings::current().hevcEncoder;

    // Ctrl+C or a TERM stops the render, and its temporary file goes with
    // it: the signals are blocked before the render's threads start (they
    // inherit the mask) and taken here, on this thread, while it renders.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // The earlier mask is kept in `before`, to be put back once the job has ended.
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    // A person at a terminal sees the frames go by; a script sees only the result.
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    // The callback runs on the render's thread, so it captures its flag by value and touches
    // nothing else here. The "\r" rewrites the same terminal line for each frame.
    ShowcaseExport job(std::move(request), [showProgress](const ShowcaseExport::Progress& p) {
        if (showProgress) std::fprintf(stderr, "\rtrailwick3d: rendering frame %d of %d", p.framesDone, p.frameCount);
    });
    bool interrupted = false;
    while (job.state() == ShowcaseExport::State::running) {
        const timespec tick{0, 50'000'000};
        // This doubles as the loop's sleep: it returns the signal's number, or -1 after 50 ms
        // without one, and then the job's state is looked at again.
        if (sigtimedwait(&stops, nullptr, &tick) > 0) {
            interrupted = true;
            // This only asks the render to stop; wait() below is what lets it clean up first.
            job.cancel();
            break;
        }
    }
    const ShowcaseExport::State state = job.wait();
    // Unblocked only after the job has ended, so a second Ctrl+C during the clean-up stays pending
    // until here instead of cutting it short.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // Ends the progress line. wait() returns after the last callback has, so no progress text can
    // follow.
    if (showProgress) std::fputc('\n', stderr);
    // The job's state decides, not the signal: one that arrives while the file is being finished
    // can come too late, and the video is then reported as written.
    if (state != ShowcaseExport::State::completed) {
        say(interrupted ? std::string("interrupted") : job.error());
        say("no video written");
        return 1;
    }
    // `request` was moved into the job, so the frame count is read back from there.
    std::printf("trailwick3d: wrote the showcase video to %s (%dx%d, %d frames at %d a second, %s)\n",
                shownPath.c_str(), size.width, size.height, job.request().frameCount, kFramesPerSecond,
                job.encoderName().c_str());
    // Output is buffered, so a failed write, to a full disk for instance, may show only at the
    // flush; it also gives 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

std::string ShowcaseCommand::usage() {
    const auto name = [](const VideoSize& size) {
        return fmt::format("{}x{} ({})", size.width, size.height, size.use);
    };
    // Names four sizes by index, so kVideoSizes needs at least four entries, and a fifth would not
    // be listed here.
    return fmt::format(
        "  --showcase FILE.mp4  render a slow orbit of the van, captioned with the plan's figures\n"
        "                     (the default plan without --plan), as HEVC video at {} frames a second\n"
        "  --seconds N        the clip's length, {:g} to {:g} (default {:g})\n"
        "  --video-size WxH   the clip's size in pixels (default {}x{}): {},\n"
        "                     {}, {}, {}\n",
        kFramesPerSecond, kLeastSeconds, kMostSeconds, kDefaultSeconds, kVideoSizes[0].width, kVideoSizes[0].height,
        name(kVideoSizes[0]), name(kVideoSizes[1]), name(kVideoSizes[2]), name(kVideoSizes[3]));
}

}  // namespace trailwick::showcase
