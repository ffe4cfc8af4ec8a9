// `trailwick3d --showcase` as a person runs it, judged by someone else's
// tools: ffprobe says what the file holds, ffmpeg takes a frame out of it,
// that frame is held against a screenshot of the window at the same orbit
// angle, and Tesseract reads its caption back against the plan's report.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../Plan/PlanTestSupport.h"
#include "Platform/Image/PngFile.h"
#include "Platform/Ocr/TextRecognizer.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/Showcase/ShowcaseOrbit.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Video/MediaProbe.h"

namespace {

namespace fs = std::filesystem;
using orvane::testing::quoted;

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program without a display, one pixel a point unless asked, the
// software encoder whatever the machine has, settings of the test's own.
ProgramRun trailwick3d(const fs::path& home, const std::string& arguments) {
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY ORVANE_UI_SCALE=1 ORVANE_HEVC_ENCODER=libx265 XDG_CONFIG_HOME=" +
        quoted(home / "config") + " XDG_DATA_HOME=" + quoted(home / "data") +
        " '" ORVANE_BINARY_DIR "/bin/trailwick3d' " + arguments + " 2>" + quoted(home / "stderr");
    auto [out, status] = orvane::testing::runCommand(command);
    return {status, out, slurp(home / "stderr")};
}

// The default plan with a heavy crate behind the rear axle: over its rating.
fs::path writeOverloadedPlan(const fs::path& dir) {
    using namespace trailwick::plan;
    BuildPlan plan = plan_test::defaultPlan();
    PartSpec ballast;
    ballast.id = "own-ballast";
    ballast.name = "Ballast";
    ballast.dryMassKg = 800;
    ballast.sizeM = {0.5, 0.5, 0.4};
    plan.ownParts.push_back(ballast);
    PlacedPart placed;
    placed.partId = ballast.id;
    placed.spec = ballast;
    placed.positionM = {4.2, 0, 0.2};
    plan.parts.push_back(placed);
    const fs::path file = dir / "overloaded.plan.json";
    std::string error;
    EXPECT_TRUE(PlanFile::save(file, plan, plan_test::shippedCatalog(), error)) << error;
    return file;
}

// The default plan, with the 40 l fridge standing at `positionM` when given.
fs::path writeDefaultPlan(const fs::path& file, std::optional<trailwick::plan::Vec3> fridgeAtM = std::nullopt) {
    using namespace trailwick::plan;
    BuildPlan plan = plan_test::defaultPlan();
    if (fridgeAtM) {
        const PartSpec* fridge = plan_test::shippedCatalog().find("fridge-12v-40l");
        EXPECT_TRUE(fridge);
        if (!fridge) return file;
        PlacedPart placed;
        placed.partId = fridge->id;
        placed.spec = *fridge;
        placed.positionM = *fridgeAtM;
        plan.parts.push_back(placed);
    }
    std::string error;
    EXPECT_TRUE(PlanFile::save(file, plan, plan_test::shippedCatalog(), error)) << error;
    return file;
}

// What the caption must say, from the plan's report.
std::vector<std::string> captionFromReport(const nlohmann::json& report) {
    const auto& front = report["axles"]["front"]["rated"];
    const auto& rear = report["axles"]["rear"]["rated"];
    std::string power;
    for (const auto& season : report["energy"]["seasons"]) {
        if (season["season"] != "winter") continue;
        power = season["covered"].get<bool>()
                    ? "Power covered in winter"
                    : fmt::format("Power {:.1f} days in winter", season["autonomyDays"].get<double>());
    }
    return {
        fmt::format("Added {:.0f} kg", report["mass"]["addedKg"].get<double>()),
        fmt::format("Front axle {:.0f} / {:.0f} kg", front["loadKg"].get<double>(), front["ratingKg"].get<double>()),
        fmt::format("Rear axle {:.0f} / {:.0f} kg", rear["loadKg"].get<double>(), rear["ratingKg"].get<double>()),
        power, fmt::format("Water {:.1f} days", report["water"]["days"].get<double>())};
}

std::string withoutSpaces(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
}

// Straight R, G, B of a decoded frame or a screenshot, rows top to bottom.
struct Rgb {
    int width = 0, height = 0;
    std::vector<int> values;
};

Rgb rgbOf(const orvane::platform::CanvasImage& image) {
    Rgb out{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto p = image.pixelBGRA(x, y);  // opaque: premultiplied is straight
            out.values.insert(out.values.end(), {p[2], p[1], p[0]});
        }
    }
    return out;
}

Rgb rgbOf(const orvane::platform::RgbaImage& image) {
    Rgb out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        out.values.insert(out.values.end(), {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]});
    }
    return out;
}

// Over the rows from `fromRow` to `toRow` and the columns from `fromColumn` on.
double meanDifference(const Rgb& a, const Rgb& b, int fromRow, int toRow, int fromColumn) {
    double sum = 0;
    std::size_t count = 0;
    for (int y = fromRow; y < toRow; ++y) {
        const std::size_t begin = (static_cast<std::size_t>(y) * a.width + fromColumn) * 3;
        const std::size_t end = static_cast<std::size_t>(y + 1) * a.width * 3;
        for (std::size_t i = begin; i < end; ++i) sum += std::abs(a.values[i] - b.values[i]);
        count += end - begin;
    }
    return sum / static_cast<double>(count);
}

// The lower third of a frame, where the caption stands.
orvane::platform::CanvasImage lowerThird(const orvane::platform::CanvasImage& frame) {
    const int top = (2 * frame.height() + 2) / 3;
    std::vector<std::uint8_t> rgba;
    for (int y = top; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const auto p = frame.pixelBGRA(x, y);
            rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
        }
    }
    return *orvane::platform::CanvasImage::fromRGBA(rgba, frame.width(), frame.height() - top, false);
}

struct Clip {
    const char* name;
    std::string arguments;
    bool overloadedPlan;
    int width, height, frames;
};

void PrintTo(const Clip& clip, std::ostream* out) { *out << clip.name; }

class ShowcaseClip : public ::testing::TestWithParam<Clip> {};

}  // namespace

TEST_P(ShowcaseClip, HoldsTheSizeAndFramesAskedAndItsCaptionReadsBack) {
    const Clip& clip = GetParam();
    orvane::testing::TempFolder home;
    const std::string plan = clip.overloadedPlan ? " --plan " + quoted(writeOverloadedPlan(home.path())) : "";
    const fs::path file = home.path() / "van.mp4";
    const ProgramRun run = trailwick3d(home.path(), "--showcase " + quoted(file) + " " + clip.arguments + plan);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("wrote the showcase video"), std::string::npos) << run.out;

    const auto facts = orvane::testing::probeVideo(file);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codecName, "hevc");
    EXPECT_EQ(facts->codecTag, "hvc1");
    EXPECT_EQ(facts->width, clip.width);
    EXPECT_EQ(facts->height, clip.height);
    EXPECT_EQ(facts->frameRate, "30/1");
    EXPECT_EQ(facts->frameCount, clip.frames);

    const ProgramRun report = trailwick3d(home.path(), "--report --json" + plan);
    ASSERT_TRUE(report.exitCode == 0 || report.exitCode == 3) << report.err;
    const auto frame = orvane::testing::decodeFrame(file, clip.frames / 2, home.path());
    ASSERT_TRUE(frame);
    const auto read = orvane::platform::sharedTextRecognizer().recognize(lowerThird(*frame), {});
    ASSERT_TRUE(read.succeeded()) << read.error;
    std::string text;
    for (const auto& line : read.lines) text += line.text + "\n";
    for (const std::string& item : captionFromReport(nlohmann::json::parse(report.out))) {
        // Spaces around a slash come and go in a reading; the characters may not.
        EXPECT_NE(withoutSpaces(text).find(withoutSpaces(item)), std::string::npos) << item << "\nread:\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShowcaseClip,
    ::testing::Values(Clip{"LandscapeDraftForASecond", "--video-size 640x360 --seconds 1", false, 640, 360, 30},
                      Clip{"PortraitByDefaultWithAPlan", "--seconds 0.1", true, 1080, 1920, 3},
                      Clip{"Landscape", "--video-size=1920x1080 --seconds=0.2", false, 1920, 1080, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's screenshot at frame 15's orbit angle, 640x360 pixels like the
// draft clip, in plan mode without its marks so that it draws the plan's
// build as the clip does: its interface covers the top fifth, the bottom and
// the plan panel's leading quarter, so the two are held together between the
// top panels and the caption, right of the plan panel.
TEST(ShowcaseCommand, TheMiddleFrameIsTheWindowsPictureAtItsOrbitAngle) {
    orvane::testing::TempFolder home;
    const fs::path file = home.path() / "van.mp4";
    const fs::path shot = home.path() / "van.png";
    const ProgramRun clip =
        trailwick3d(home.path(), "--showcase " + quoted(file) + " --video-size 640x360 --seconds 1");
    ASSERT_EQ(clip.exitCode, 0) << clip.err;
    const int middle = 15;
    const ProgramRun screenshot =
        trailwick3d(home.path(), fmt::format("--screenshot {} --plan-mode --without-marks --orbit-yaw {} --size "
                                             "1280x720 --scale 0.5",
                                             quoted(shot), trailwick::showcase::yawDegAtFrame(middle)));
    ASSERT_EQ(screenshot.exitCode, 0) << screenshot.err;
    const auto window = orvane::platform::readPng(shot);
    ASSERT_TRUE(window);
    const auto frame = orvane::testing::decodeFrame(file, middle, home.path());
    const auto first = orvane::testing::decodeFrame(file, 0, home.path());
    ASSERT_TRUE(frame && first);
    const Rgb picture = rgbOf(*window);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 360);
    const int fromRow = 360 / 5, toRow = 240;  // below the top panels, above the caption
    const int fromColumn = 640 / 4;            // right of the plan panel
    EXPECT_LE(meanDifference(rgbOf(*frame), picture, fromRow, toRow, fromColumn), 3.0);
    // The first frame, 6 degrees short of it, is told apart: the angle is what matches.
    EXPECT_GT(meanDifference(rgbOf(*first), picture, fromRow, toRow, fromColumn), 3.0);
}

// A part the scene has no model of, added to the plan: the clip draws it,
// and where it stands. The fridge goes on the roof, in the camera's sight,
// at the rear and then at the front; each middle frame is held against the
// plan without it. The orbit's camera at frame 15 has the cab to the right.
TEST(ShowcaseCommand, APartOnlyThePlanHasShowsInTheClipWhereItStands) {
    orvane::testing::TempFolder home;
    const int middle = 15;
    auto middleFrame = [&](const std::string& name, const fs::path& plan) -> Rgb {
        const fs::path file = home.path() / (name + ".mp4");
        const ProgramRun run = trailwick3d(home.path(), "--showcase " + quoted(file) + " --plan " + quoted(plan) +
                                                            " --video-size 640x360 --seconds 1");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto frame = orvane::testing::decodeFrame(file, middle, home.path());
        return frame ? rgbOf(*frame) : Rgb{};
    };
    const Rgb without = middleFrame("without", writeDefaultPlan(home.path() / "default.plan.json"));
    ASSERT_EQ(without.width, 640);
    struct Changed {
        int pixels = 0;
        double meanColumn = 0;
    };
    auto changedFrom = [&](const Rgb& with) {
        Changed changed;
        // Above the caption, which is the same in both.
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < with.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * with.width + x) * 3;
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(with.values[i + c] - without.values[i + c]);
                if (d < 90) continue;  // well above the encoder's noise
                ++changed.pixels;
                changed.meanColumn += x;
            }
        }
        if (changed.pixels > 0) changed.meanColumn /= changed.pixels;
        return changed;
    };
    const Rgb rear = middleFrame("rear", writeDefaultPlan(home.path() / "rear.plan.json", {{5.7, 0.0, 2.5}}));
    const Rgb front = middleFrame("front", writeDefaultPlan(home.path() / "front.plan.json", {{2.9, 0.0, 2.5}}));
    ASSERT_EQ(rear.values.size(), without.values.size());
    ASSERT_EQ(front.values.size(), without.values.size());
    const Changed atRear = changedFrom(rear), atFront = changedFrom(front);
    EXPECT_GT(atRear.pixels, 60) << "the fridge at the rear of the roof is drawn";
    EXPECT_GT(atFront.pixels, 60) << "the fridge at the front of the roof is drawn";
    EXPECT_GT(atFront.meanColumn, atRear.meanColumn + 20) << "each where it stands, the front nearer the cab";
}

TEST(ShowcaseCommand, RefusesATargetThatIsNotAFileAndKeepsTheOldClip) {
    orvane::testing::TempFolder home;
    const fs::path folder = home.path() / "folder.mp4";
    fs::create_directory(folder);
    const fs::path fifo = home.path() / "fifo.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path old = home.path() / "old.mp4";
    std::ofstream(old) << "the clip from before";
    struct Row {
        const char* name;
        std::string arguments;
        std::string says;
    };
    const Row rows[] = {
        {"a folder", "--showcase " + quoted(folder), "cannot write .*folder.mp4: it is a directory"},
        {"a FIFO", "--showcase " + quoted(fifo), "cannot write .*fifo.mp4: it is a FIFO"},
        {"a plan that cannot be read", "--showcase " + quoted(old) + " --plan " + quoted(home.path() / "none.json"),
         "none.json"},
    };
    for (const Row& row : rows) {
        const ProgramRun run = trailwick3d(home.path(), row.arguments + " --video-size 360x640 --seconds 0.1");
        EXPECT_EQ(run.exitCode, 1) << row.name << "\n" << run.err;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(row.says))) << row.name << "\n" << run.err;
        EXPECT_NE(run.err.find("no video written"), std::string::npos) << row.name << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << row.name;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(slurp(old), "the clip from before");
}

// Ctrl+C while it renders: the render stops, its temporary goes, and the
// clip from before stays. The signal is sent once the temporary beside the
// target shows that writing has begun; two minutes of clip cannot be done
// by then.
TEST(ShowcaseCommand, AnInterruptLeavesTheOldClipAndNoTemporary) {
    orvane::testing::TempFolder home;
    const fs::path clip = home.path() / "van.mp4";
    std::ofstream(clip) << "the clip from before";
    orvane::testing::ChildProcess child(
        "env",
        {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "ORVANE_HEVC_ENCODER=libx265",
         "XDG_CONFIG_HOME=" + (home.path() / "config").string(), "XDG_DATA_HOME=" + (home.path() / "data").string(),
         ORVANE_BINARY_DIR "/bin/trailwick3d", "--showcase", clip.string(), "--video-size", "360x640", "--seconds",
         "120"},
        true, true);
    ASSERT_TRUE(child.started());
    auto entries = [&] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.path())) ++n;
        return n;
    };
    const std::size_t before = entries();
    // A hang guard only: the temporary appears as soon as the encoder starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (entries() == before && !child.exited() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(entries(), before) << "no temporary beside the target";
    ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
    const auto run = orvane::testing::finishRun(child);
    EXPECT_EQ(run.exitCode, 1);
    const std::string err = child.errorOutput();
    EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
    EXPECT_NE(err.find("no video written"), std::string::npos) << err;
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(slurp(clip), "the clip from before");
    EXPECT_EQ(entries(), before) << "the temporary is gone";
}
