// The Debian package as a person installs it: unpacked into a throw-away
// root (the package.make fixture), its programs run from there with a clean
// environment and no display, and its desktop files checked by the
// desktop's own validators. Tests that need a missing tool skip and say so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Image/PngFile.h"
#include "tests/Blueprints/BlueprintFixtures.h"
#include "tests/Tools/RunTool.h"

namespace fs = std::filesystem;
using orvane::testing::runProgram;
using orvane::testing::ToolResult;

namespace {

// ORVANE_PACKAGE_DIR is a macro, so the directory is fixed when the test is compiled. Two of its
// subfolders are read: root, the unpacked tree, and deb, the archive lintian gets.
const fs::path kPackageDir = ORVANE_PACKAGE_DIR;
const fs::path kRoot = kPackageDir / "root";
const fs::path kUsr = kRoot / "usr";
// Stem of the desktop entry, metainfo and icon file names, and the value the entry's Icon key must
// have, so a change of id has to reach all of them together.
constexpr const char* kAppId = "com.orvane.trailwick3d";

// Tries each PATH folder in turn and asks whether this user may execute the file there. Empty
// entries are skipped, and an unset PATH counts as no folders, so the answer is then false.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a home folder of its own and removes it afterwards. Tests start the installed
// programs through run(), which adds the environment built here.
class InstalledPackage : public ::testing::Test {
 protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test body from running, but TearDown still
        // runs; home_ is then empty and nothing is removed.
        if (!onPath("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed, so no package was made";
        ASSERT_TRUE(fs::is_directory(kUsr)) << "the package.make fixture left no unpacked package in " << kRoot;
        // The process id keeps test processes that run side by side apart. Tests in one process
        // reuse the name, which works because TearDown removes the folder each time.
        home_ = fs::temp_directory_path() / ("trailwick-package-" + std::to_string(::getpid()));
        fs::create_directories(home_);
    }
    void TearDown() override {
        if (!home_.empty()) fs::remove_all(home_);
    }

    /// What a fresh desktop session gives a program: its own home, no
    /// display (captures render offscreen), nothing from the build.
    std::vector<std::string> environment(bool verbose = false) const {
        const char* path = std::getenv("PATH");
        std::vector<std::string> env{
            "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
            "HOME=" + home_.string(),
            "XDG_CONFIG_HOME=" + (home_ / "config").string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(),
            "LANG=C.UTF-8",
        };
        // The screenshot test needs this, because it looks for the model loading messages on
        // stderr.
        if (verbose) env.push_back("ORVANE_VERBOSE=1");
        // A sanitizer run checks the installed program as it checks the
        // tests: same options, suppressions and resident libraries.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LD_PRELOAD"}) {
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        }
        return env;
    }

    // Uses the full path into the unpacked tree, so a program of the same name on PATH can't be
    // tested by mistake.
    ToolResult run(const std::string& program, const std::vector<std::string>& args, bool verbose = false) const {
        const auto env = environment(verbose);
        return runProgram((kUsr / "bin" / program).string(), args, "", &env);
    }

    fs::path home_;
};

// ---------------------------------------------------------------------------
// The installed tree
// ---------------------------------------------------------------------------

TEST_F(InstalledPackage, LaysOutTheStandardTree) {
    const std::string id = kAppId;
    const char* const files[] = {
        "bin/trailwick3d",
        "bin/orvane",
        "lib/orvane/orvane-hevc-writer.so",
        "share/trailwick3d/FabAssets/fab_tw_sprinter_shell.usdz",
        "share/trailwick3d/FabAssets/fab_tw_galley_pod.usdz",
        "share/trailwick3d/FabAssets/fab_tw_solar_rack.usdz",
        "share/trailwick3d/trailwick3d.png",
        "share/man/man1/trailwick3d.1.gz",
        "share/man/man1/orvane.1.gz",
        "share/bash-completion/completions/orvane",
        "share/bash-completion/completions/trailwick3d",
        "share/doc/trailwick3d/copyright",
        "share/doc/trailwick3d/changelog.gz",
    };
    for (const char* file : files) EXPECT_TRUE(fs::is_regular_file(kUsr / file)) << file;
    EXPECT_TRUE(fs::is_regular_file(kUsr / "share/applications" / (id + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(kUsr / "share/metainfo" / (id + ".metainfo.xml")));
    EXPECT_TRUE(fs::is_regular_file(kUsr / "share/icons/hicolor/scalable/apps" / (id + ".svg")));
    // The folder name is a promise about the picture: 48x48 must hold a PNG of 48 by 48 pixels. A
    // failed read ends the test, since the size checks dereference the icon.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const auto icon = orvane::platform::readPng(kUsr / "share/icons/hicolor" / dir / "apps" / (id + ".png"));
        ASSERT_TRUE(icon) << dir;
        EXPECT_EQ(icon->width, size) << dir;
        EXPECT_EQ(icon->height, size) << dir;
    }
    for (const char* program : {"trailwick3d", "orvane"}) {
        EXPECT_EQ(fs::status(kUsr / "bin" / program).permissions() & fs::perms::others_exec, fs::perms::others_exec)
            << program;
    }
}

// ---------------------------------------------------------------------------
// Running the installed programs
// ---------------------------------------------------------------------------

TEST_F(InstalledPackage, AppStepsTheModelHeadless) {
    const auto r = run("trailwick3d", {"--headless", "--frames", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("totalBuildMassKg"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("offGridDays"), std::string::npos) << r.out;
}

TEST_F(InstalledPackage, ScreenshotLoadsTheModelsFromTheInstalledShareFolder) {
    const fs::path shot = home_ / "window.png";
    const auto r = run("trailwick3d", {"--screenshot", shot.string(), "--size", "960x680", "--frames", "2"},
                       /*verbose=*/true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto image = orvane::platform::readPng(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->height, 680);
    const fs::path models = kUsr / "share/trailwick3d/FabAssets";
    for (const char* model : {"fab_tw_sprinter_shell", "fab_tw_galley_pod", "fab_tw_solar_rack"}) {
        // The whole path is part of the expected message, so a model found in some other folder
        // than the unpacked share folder fails the test.
        const std::string loaded =
            std::string("model ") + model + " loaded from " + (models / (std::string(model) + ".usdz")).string();
        EXPECT_NE(r.err.find(loaded), std::string::npos) << "expected \"" << loaded << "\" in:\n" << r.err;
    }
}

// A verb from its own program, and one built into the dispatcher.
TEST_F(InstalledPackage, ToolDecodesAShareCodeAndAnLzfseFile) {
    // The share code is made in this process by the linked codec and read by the installed
    // program, so the two have to agree on the format.
    const std::string code = orvane::OrvaneUGCShareCodec::encode(orvane::testing::exampleVan()).shareCode;
    const auto r = run("orvane", {"share", "decode", "orvane-3d://blueprint?code=" + code});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, orvane::testing::kExampleVanJSON + "\n");

    const fs::path text = home_ / "van.json", packed = home_ / "van.lzfse", unpacked = home_ / "van.out";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the encoder opens it.
    std::ofstream(text) << orvane::testing::kExampleVanJSON;
    EXPECT_EQ(run("orvane", {"lzfse", "encode", text.string(), packed.string()}).exitCode, 0);
    const auto decoded = run("orvane", {"lzfse", "decode", packed.string(), unpacked.string()});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    std::ifstream in(unpacked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), orvane::testing::kExampleVanJSON);
}

TEST_F(InstalledPackage, ToolWritesAClipThroughTheInstalledVideoModule) {
    const fs::path clip = home_ / "reel.mp4";
    const auto r = run("orvane", {"reel", "export", "--frames", "2", "--size", "64x112", "--out", clip.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // ASSERT here, because file_size throws on a missing file. The clip is not decoded; it only
    // has to be non-empty.
    ASSERT_TRUE(fs::is_regular_file(clip)) << r.err;
    EXPECT_GT(fs::file_size(clip), 0u);
}

// ---------------------------------------------------------------------------
// What the desktop reads
// ---------------------------------------------------------------------------

TEST_F(InstalledPackage, DesktopEntryValidatesAndHandlesBothLinkSchemes) {
    const fs::path entry = kUsr / "share/applications" / (std::string(kAppId) + ".desktop");
    const std::string text = readText(entry);
    // The newlines on both sides make these whole-line matches: a longer Exec line or an extra
    // scheme at the end of MimeType would fail.
    EXPECT_NE(text.find("\nExec=trailwick3d %u\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\nIcon=") + kAppId + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMimeType=x-scheme-handler/orvane-3d;x-scheme-handler/trailwick3d;\n"), std::string::npos)
        << text;
    // The text checks come first so that they still count on a machine without the validator.
    if (!onPath("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    const auto r = runProgram("desktop-file-validate", {entry.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // No error, warning or hint of any kind, categories included.
    EXPECT_EQ(r.out + r.err, "");
}

TEST_F(InstalledPackage, MetainfoValidates) {
    if (!onPath("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    const fs::path metainfo = kUsr / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml");
    // --no-net keeps the check off the network. --pedantic asks for the finest remarks too, but
    // unlike the desktop entry's check this one doesn't require empty output: the exit code
    // decides.
    const auto r = runProgram("appstreamcli", {"validate", "--no-net", "--pedantic", metainfo.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Every option and verb the installed programs list for --help is in their
// installed manual pages, which render without a complaint from man.
TEST_F(InstalledPackage, ManualPagesSayWhatTheHelpSays) {
    if (!onPath("man")) GTEST_SKIP() << "man is not installed";
    auto env = environment();
    // Fixes the width man formats to, so line breaks don't depend on the terminal.
    env.push_back("MANWIDTH=80");
    for (const char* program : {"trailwick3d", "orvane"}) {
        const auto help = run(program, {"--help"});
        ASSERT_EQ(help.exitCode, 0) << program;
        // -l reads the page from the given file instead of searching the system's manual, and
        // --warnings has groff report its warnings, which the empty stderr check then catches.
        const auto page = runProgram(
            "man",
            {"--warnings", "-E", "UTF-8", "-l", (kUsr / "share/man/man1" / (std::string(program) + ".1.gz")).string()},
            "", &env);
        ASSERT_EQ(page.exitCode, 0) << program << page.err;
        EXPECT_EQ(page.err, "") << program;
        // Every option the help names ("--scale", ...).
        std::vector<std::string> mentions;
        // From "--frames N" this takes "--frames", as the name ends at the first character that is
        // neither a lower-case letter nor a hyphen. When an option ends the text, end is npos and
        // substr takes all that is left.
        for (std::size_t at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at + 2)) {
            const std::size_t end = help.out.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
            mentions.push_back(help.out.substr(at, end - at));
        }
        if (std::string(program) == "orvane") {
            // Each verb the help lists has its own section with its own usage.
            std::istringstream lines(help.out);
            std::string line;
            bool verbs = false;
            while (std::getline(lines, line)) {
                if (line == "verbs:") {
                    verbs = true;
                } else if (verbs && line.empty()) {
                    break;
                } else if (verbs) {
                    // Verb lines are indented by two. In a line such as "  share decode" the next
                    // space is at 7, so 7 - 2 = 5 characters give "share"; with no further space
                    // the rest of the line is taken.
                    const std::string verb = line.substr(2, line.find(' ', 2) - 2);
                    // The newline makes this match only where the verb ends a line of the page, as
                    // in a heading, not in the middle of running text.
                    mentions.push_back("orvane " + verb + "\n");
                    const auto verbHelp = run("orvane", {verb, "--help"});
                    // Takes the first help line without its first seven characters, then at most
                    // twenty of what remains, so a long usage line that the page wraps can still
                    // be found.
                    mentions.push_back(verbHelp.out.substr(7, verbHelp.out.find('\n') - 7).substr(0, 20));
                }
            }
            // Guards the scan itself: had the help's layout changed so that little was gathered,
            // the search below would pass having checked almost nothing.
            ASSERT_GT(mentions.size(), 10u) << help.out;
        }
        // The help's closing paragraphs are the page's own sections, the
        // environment and files from the one settings table.
        for (const char* section : {"\nEXIT STATUS\n", "\nENVIRONMENT\n", "\nFILES\n", "ORVANE_CLOUD_KV",
                                    "settings.json"}) {
            mentions.emplace_back(section);
        }
        if (std::string(program) == "trailwick3d") mentions.emplace_back("ORVANE_UI_SCALE");
        for (const auto& mention : mentions) {
            EXPECT_NE(page.out.find(mention), std::string::npos) << program << ": \"" << mention << "\"";
        }
    }
}

TEST_F(InstalledPackage, LintianFindsNoErrors) {
    if (!onPath("lintian")) GTEST_SKIP() << "lintian is not installed";
    std::vector<fs::path> debs;
    for (const auto& entry : fs::directory_iterator(kPackageDir / "deb")) {
        if (entry.path().extension() == ".deb") debs.push_back(entry.path());
    }
    // Exactly one archive: an older one left beside it would make the choice arbitrary, and
    // front() needs a non-empty list.
    ASSERT_EQ(debs.size(), 1u);
    const auto r = runProgram("lintian", {"--fail-on", "error", debs.front().string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("E: "), std::string::npos) << r.out;
}

}  // namespace
