// trailwick3d as a script runs it: each row is one command line with the
// exit code it must end with, whether it prints anything on standard output,
// and what standard error must say. 0: done as asked; 1: something was not
// done (an output not written, a link not applied, no display); 2: a usage
// error (a bad value, modes that cannot go together, an option the mode
// would ignore).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "tests/Stores/Support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// What one run of the app leaves behind for the tests to judge. runApp fills it once the command
// has ended, and the tests compare its three values with what a command line should give, quoting
// the captured text when they differ.
struct AppRun {
    // Stays -1 when the command did not exit normally. No row expects that value, so such a run
    // fails its exit code check.
    int exitCode = -1;
    std::string out, err;
};

// Reads a whole file as bytes, without translation. A file that cannot be opened gives an empty
// string and no error, so output that was never written and output that was written empty look the
// same to the callers.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `arguments` go to a shell as written; `stdoutTo` is the redirection of
// standard output (the run's own file unless a row says otherwise);
// `environment` is options of env(1) (-u NAME).
AppRun runApp(const fs::path& dir, const std::string& arguments, const std::string& stdoutTo = "",
              const std::string& environment = "") {
    // Each run in the same folder uses these two files again, so runs sharing a folder must follow
    // one another and not overlap.
    const fs::path out = dir / "stdout", err = dir / "stderr";
    // The command changes into the folder first, so relative names such as shot.png or
    // missing.plan.json are looked up there and not where the tests were started. The options in
    // `environment` come before the NAME=value pairs because env reads its options first. Settings
    // and data go under the same folder, which keeps the user's own out of the run and lets later
    // runs in that folder find what earlier ones left. The paths stand in single quotes, so the
    // folder's path must not contain one.
    const std::string command = "cd '" + dir.string() + "' && env " + environment + " XDG_CONFIG_HOME='" +
                                (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "data").string() +
                                "' ORVANE_UI_SCALE=1 '" + ORVANE_BINARY_DIR + "/bin/trailwick3d' " + arguments + " " +
                                (stdoutTo.empty() ? "> '" + out.string() + "'" : stdoutTo) + " 2> '" + err.string() +
                                "'";
    // A run whose output is redirected elsewhere does not create this file; without the removal it
    // would read back what the run before it printed. Standard error needs no such step, as its
    // redirection empties the file on each run.
    fs::remove(out);
    // Waits for the shell to finish, so both files are complete when they are read below.
    const int status = std::system(command.c_str());
    AppRun run;
    // std::system returns a wait status, not the exit code itself: on Linux an exit code of 2
    // arrives as 512, and WEXITSTATUS turns it back into 2.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Empty when `stdoutTo` sent the output elsewhere, because the file was removed above and not
    // made again.
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

// A share code of a blueprint with `nodes` placed objects and `waterGal`.
std::string codeOf(std::size_t nodes, double waterGal) {
    // The node list starts empty and is filled below; the water value goes in as given, with no
    // range check here, so a caller can ask for one the van does not hold, such as 99.
    orvane::Orvane3DBlueprint blueprint{
        1, orvane::BlueprintSceneKind::roomLayout, "Test van", "clear", {{"waterGal", waterGal}}, {}, {}};
    // Lays the crates out in rows of 16 so that no two share a position: crate 17 gets 1 and 1,
    // and crate 256, the last of 257, gets 0 and 16. The division is done on integers before the
    // conversion to float, which keeps the row number whole.
    for (std::size_t i = 0; i < nodes; ++i) blueprint.nodes.push_back({"crate", float(i % 16), float(i / 16), 0, 0, 1});
    // The code comes from the kit's codec and not from a fixed string, so its checksum fits
    // whatever contents were asked for and a refusal can be put down to the contents.
    return orvane::OrvaneUGCShareCodec::encode(blueprint).shareCode;
}

// The code the app's own share sheet made of a build with a 400 Ah battery.
const std::string kValidCode =
    "OV3D-37B46319-NY3LCsIwEEX_5a4jVHFjdkI3gutupItpM31gmpQkRWvpvzsG3FwO8zh3Q2epj9AbWusXI9SRjbwrPEdnoBG8n-60-"
    "iVBwXnDcvLY_tuGjYxjS5ahjwrvnCt0IUmvknvoi_AH-nDaa4WZAk2cOOTOhpLgeh2gz0UhpXPgyOlWirq1TCHLB56oko_Ru6xPY_rVoSKH_Qs";

// What a row expects of standard output: only whether there is any, not what it says.
enum class Output { empty, printed };

// One command line and what it must lead to. The table fills the fields by position, so their
// order matters, and the last two have defaults so that most rows can leave them out.
struct Row {
    const char* name;
    // Shell text, so links are put in single quotes there: a bare question mark would be open to
    // file name matching.
    std::string arguments;
    int exitCode;
    Output out;
    // An ECMAScript regular expression, matched anywhere in the text. A dot does not match a line
    // break, so a pattern that spans lines uses (.|\n)*, and literal parentheses need a backslash.
    std::string errPattern;  // searched in stderr; empty: nothing is required of it
    // Setting this also switches off the check of `out`, since the output no longer reaches the
    // file that is read back.
    std::string stdoutTo = "";
    std::string environment = "";
};

// Runs the table from top to bottom and holds each run against its row.
TEST(TrailwickCommandLine, EachCommandLineEndsAsItShould) {
    // One folder serves all the rows, so settings and data carry over from row to row. The rows
    // for "--plan last" expect that no plan has been kept yet, so a row that makes the app keep
    // one must not come before them.
    orvane::testing::TempFolder dir;
    // One node more than the 256 allowed, with a water value inside the van's range, so the node
    // count is what the app has to object to.
    const std::string bigCode = codeOf(257, 10);
    // A value that is adjusted still counts as done: 99 gallons is brought down to 45 and
    // reported, yet the row expects exit code 0 and printed figures. Too many nodes, in contrast,
    // must give 1 and no figures.
    const Row rows[] = {
        // No display to open the window on: said at once, not waited on.
        {"no display", "", 1, Output::empty, "no display.*--headless.*--screenshot", "",
         "-u DISPLAY -u WAYLAND_DISPLAY"},

        // Links of either scheme.
        {"the app's own link opens it", "--headless --frames 1 'trailwick3d:foo'", 0, Output::printed, ""},
        {"a blueprint link of the app's scheme applies its code",
         "--headless --frames 1 'trailwick3d://blueprint?code=" + kValidCode + "'", 0, Output::printed, ""},
        {"a blueprint link of the share scheme applies its code",
         "--headless --frames 1 'orvane-3d://blueprint?code=" + kValidCode + "'", 0, Output::printed, ""},
        {"a code that does not verify prints no figures",
         "--headless --frames 1 'orvane-3d://blueprint?code=OV3D-00000000-AAAA'", 1, Output::empty,
         "does not verify(.|\n)*no figures printed"},
        {"a share link that is not a blueprint", "--headless --frames 1 'orvane-3d://nonsense'", 1, Output::empty,
         "not a blueprint link"},
        {"a blueprint over the node limit", "--headless --frames 1 'orvane-3d://blueprint?code=" + bigCode + "'", 1,
         Output::empty, "257 nodes, more than the 256"},
        {"a value out of the van's range is said",
         "--headless --frames 1 'orvane-3d://blueprint?code=" + codeOf(0, 99) + "'", 0, Output::printed,
         "water 99 gal set to 45"},
        {"two links", "--headless 'trailwick3d:a' 'trailwick3d:b'", 2, Output::empty, "one link at a time"},

        // Modes that cannot go together, and options a mode would ignore.
        {"headless and screenshot", "--headless --screenshot shot.png", 2, Output::empty,
         "--headless and --screenshot cannot be used together"},
        {"build sheet and screenshot", "--build-sheet sheet.pdf --screenshot shot.png", 2, Output::empty,
         "--build-sheet and --screenshot cannot be used together"},
        {"sheet with headless", "--headless --sheet share", 2, Output::empty, "--sheet does nothing with --headless"},
        {"size with headless", "--headless --size 1000x700", 2, Output::empty, "--size does nothing with --headless"},
        {"frames with a build sheet", "--build-sheet sheet.pdf --frames 3", 2, Output::empty,
         "--frames does nothing with --build-sheet"},
        {"plan mode with headless", "--headless --plan-mode", 2, Output::empty,
         "--plan-mode does nothing with --headless: it applies to the window and --screenshot"},
        {"plan mode with a build sheet", "--build-sheet sheet.pdf --plan-mode", 2, Output::empty,
         "--plan-mode does nothing with --build-sheet"},
        {"plan mode given a value", "--screenshot shot.png --plan-mode=yes", 2, Output::empty,
         "--plan-mode takes no value"},
        {"the marks left out of no plan mode", "--screenshot shot.png --without-marks", 2, Output::empty,
         "--without-marks does nothing without --plan-mode"},
        {"the marks left out of a report", "--headless --plan-mode --without-marks", 2, Output::empty,
         "--plan-mode does nothing with --headless"},

        // Plans: one the window cannot open is refused before it opens.
        {"a plan file that is not there", "--screenshot shot.png --plan missing.plan.json --plan-mode", 1,
         Output::empty, "missing.plan.json"},
        {"the last plan before the window kept one", "--screenshot shot.png --plan last --plan-mode", 1,
         Output::empty, "--plan last: the window has kept no plan yet"},
        {"the last plan's report before the window kept one", "--plan last --report", 1, Output::empty,
         "--plan last: the window has kept no plan yet"},
        {"the last plan's bill of materials before the window kept one", "--plan last --bom bom.csv", 1,
         Output::empty, "--plan last: the window has kept no plan yet"},
        {"the last plan's sheet before the window kept one", "--build-sheet sheet.pdf --plan last", 1, Output::empty,
         "--plan last: the window has kept no plan yet"},
        {"the last plan's showcase before the window kept one", "--showcase clip.mp4 --plan last", 1, Output::empty,
         "--plan last: the window has kept no plan yet"},

        // The showcase clip and the camera's angle.
        {"a showcase without its file", "--showcase", 2, Output::empty, "--showcase needs a file name ending in .mp4"},
        {"a showcase that is not MPEG-4", "--showcase van.mov", 2, Output::empty, "ending in .mp4, not 'van.mov'"},
        {"a video size not offered", "--showcase van.mp4 --video-size 1280x720", 2, Output::empty,
         "--video-size needs one of 1080x1920 \\(portrait\\), 1920x1080 \\(landscape\\).*not '1280x720'"},
        {"no seconds", "--showcase van.mp4 --seconds 0", 2, Output::empty,
         "--seconds needs a number of seconds from 0.1 to 120, not '0'"},
        {"seconds in words", "--showcase van.mp4 --seconds ten", 2, Output::empty, "--seconds needs .*, not 'ten'"},
        {"seconds without a showcase", "--headless --seconds 2", 2, Output::empty,
         "--seconds goes with --showcase FILE.mp4"},
        {"a video size without a showcase", "--screenshot shot.png --video-size 640x360", 2, Output::empty,
         "--video-size goes with --showcase FILE.mp4 \\(--size is the window's\\)"},
        {"showcase and screenshot", "--showcase van.mp4 --screenshot shot.png", 2, Output::empty,
         "--showcase and --screenshot cannot be used together"},
        {"the window's size with a showcase", "--showcase van.mp4 --size 1000x700", 2, Output::empty,
         "--size does nothing with --showcase"},
        {"frames with a showcase", "--showcase van.mp4 --frames 3", 2, Output::empty,
         "--frames does nothing with --showcase"},
        {"a showcase with a report", "--showcase van.mp4 --report", 2, Output::empty,
         "--showcase goes without --report"},
        {"a showcase with a bill of materials", "--showcase van.mp4 --plan van.plan.json --bom van.csv", 2,
         Output::empty, "--showcase goes without --bom"},
        {"a showcase with a blueprint link",
         "--showcase van.mp4 'trailwick3d://blueprint?code=" + kValidCode + "'", 2, Output::empty,
         "--showcase takes its plan from --plan .*not a blueprint link"},
        {"an orbit angle past a turn", "--screenshot shot.png --orbit-yaw 400", 2, Output::empty,
         "--orbit-yaw needs degrees from -360 to 360, not '400'"},
        {"an orbit angle headless", "--headless --orbit-yaw 30", 2, Output::empty,
         "--orbit-yaw does nothing with --headless"},
        {"an orbit angle with a showcase", "--showcase van.mp4 --orbit-yaw 30", 2, Output::empty,
         "--orbit-yaw does nothing with --showcase"},

        // Output that could not be written.
        {"figures into a full disk", "--headless --frames 1", 1, Output::empty, "cannot write standard output",
         ">/dev/full"},
        {"figures with standard output closed", "--headless --frames 1", 1, Output::empty,
         "cannot write standard output", ">&-"},
        {"help into a full disk", "--help", 1, Output::empty, "cannot write standard output", ">/dev/full"},

        // Options.
        {"a size below the window's minimum", "--screenshot shot.png --size 16x16", 2, Output::empty,
         "--size needs WxH from 960x680 to 8192x8192 points, not '16x16'"},
        {"a size without its value", "--screenshot shot.png --size", 2, Output::empty, "--size needs a value"},
        {"a screenshot that is not a PNG", "--screenshot x.jpg", 2, Output::empty, "ending in .png \\(or '-'\\), not 'x.jpg'"},
        {"an option's value after =", "--headless --frames=5", 0, Output::printed, ""},
        {"a flag given a value", "--headless=yes", 2, Output::empty, "--headless takes no value"},
        {"an unknown option", "--fast", 2, Output::empty, "unknown option '--fast'"},
        {"the version", "--version", 0, Output::printed, ""},
        {"the help", "--help", 0, Output::printed, ""},
    };
    // The checks are EXPECT and not ASSERT, so one failing row does not hide the results of the
    // rows after it; the row's name in each message tells which it was.
    for (const Row& row : rows) {
        const AppRun run = runApp(dir.path(), row.arguments, row.stdoutTo, row.environment);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.name << "\nstderr: " << run.err;
        if (row.stdoutTo.empty()) {
            // Compares two truths: a row expecting printed output has false on the right, so the
            // check passes only if the text is not empty.
            EXPECT_EQ(run.out.empty(), row.out == Output::empty) << row.name << "\nstdout: " << run.out;
        }
        if (!row.errPattern.empty()) {
            EXPECT_TRUE(std::regex_search(run.err, std::regex(row.errPattern))) << row.name << "\nstderr: " << run.err;
        }
        // Every usage error must also direct the reader to the help, whatever its own message
        // says, so this is checked here and not repeated in the patterns.
        if (row.exitCode == 2) {
            EXPECT_NE(run.err.find("trailwick3d --help"), std::string::npos) << row.name << ": no pointer to the help";
        }
    }
}

// The size range is written out both here and in the table's row for a size of 16x16. If the app's
// limits change, both texts have to change with them.
TEST(TrailwickCommandLine, TheHelpAndTheErrorsGiveTheSameSizes) {
    orvane::testing::TempFolder dir;
    const AppRun help = runApp(dir.path(), "--help");
    EXPECT_NE(help.out.find("from 960x680 to 8192x8192 points"), std::string::npos) << help.out;
    const AppRun version = runApp(dir.path(), "--version");
    // regex_match must cover the whole output, unlike the searches above: "trailwick3d 1.2.3" and
    // a line break passes, while a missing third number or an extra line fails.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("trailwick3d [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

// The table only asks that an applied link exits with 0 and prints something; this test checks
// that the value carried by the code is the one in the figures, for both schemes.
TEST(TrailwickCommandLine, AppliedLinksReachTheFigures) {
    orvane::testing::TempFolder dir;
    for (const char* scheme : {"trailwick3d", "orvane-3d"}) {
        const AppRun run = runApp(
            dir.path(), std::string("--headless --frames 1 '") + scheme + "://blueprint?code=" + kValidCode + "'");
        // The spaces may be any number from one up, so column alignment can change. The line break
        // right after 400 makes the value exact: 4000 or 400.5 would not match.
        EXPECT_TRUE(std::regex_search(run.out, std::regex("batteryAh +400\n"))) << scheme << "\n" << run.out;
    }
}

}  // namespace
