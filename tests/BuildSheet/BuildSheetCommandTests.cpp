// `trailwick3d --build-sheet`: the application binary makes the sheet of its
// store (a share link applied first), with the van's ratings from
// settings.json and flags, and refuses bad input without leaving a file.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"

namespace fs = std::filesystem;

namespace {

// The exit code stays -1 when the process did not exit normally, for example when a signal ended
// it, so it matches no code that the tests expect.
struct Result {
    int exitCode = -1;
    std::string out;  // standard output and standard error
};

class BuildSheetCommand : public ::testing::Test {
 protected:
    // The process id keeps test processes running at the same time apart, and the first remove_all
    // clears what an earlier run with the same id left behind. The config folder has to exist
    // because settings() opens a file in it and a stream creates no folders. The data folder is
    // only named to the app, not created here.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("trailwick-sheet-command-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config" / "orvane");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // text is on disk before the app is started.
    void settings(const std::string& json) { std::ofstream(dir_ / "config" / "orvane" / "settings.json") << json; }

    // The app with settings of this test's own and nothing of the user's.
    Result app(const std::string& arguments) {
        // The two variables apply to this one command and leave the test's own environment alone.
        // `arguments` goes to the shell as it is, so callers quote paths and links themselves.
        // Standard error is merged into standard output, which lets a test look for a message
        // without caring which stream carried it.
        const std::string command = "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' XDG_DATA_HOME='" +
                                    (dir_ / "data").string() + "' '" + ORVANE_BINARY_DIR + "/bin/trailwick3d' " +
                                    arguments + " 2>&1";
        Result result;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::array<char, 4096> buffer;
        // Reads until the app closes its output, before the wait in pclose, so the app cannot
        // block on a full pipe.
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
            result.out.append(buffer.data(), n);
        }
        // Released and closed by hand because the deleter would throw away the status, which holds
        // the exit code. After release() the deleter no longer runs, so the pipe is closed once.
        const int status = pclose(pipe.release());
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Extracts the words of a PDF with the external pdftotext; -layout keeps text that shares a
    // line on the page together, so phrases can be searched for. If nothing can be extracted the
    // result is empty, and a search for expected text fails.
    std::string text(const fs::path& pdf) {
        const std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        std::array<char, 4096> buffer;
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
        return out;
    }

    // Names every entry in the output folder, so a comparison also catches stray files and
    // folders, not just a missing sheet. A set makes the order of the directory listing
    // irrelevant.
    std::set<std::string> outputs() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) names.insert(entry.path().filename().string());
        return names;
    }

    // The path is quoted for the shell, ready to be joined into the arguments of app().
    std::string sheet(const char* name) const { return "'" + (dir_ / "out" / name).string() + "'"; }

    fs::path dir_;
};

}  // namespace

TEST_F(BuildSheetCommand, WritesTheSheetOfTheStoreWithTheRatingsOfSettingsAndFlags) {
    // The settings give the curb weights, the ratings and the water use, while the crew and gear
    // weights come from flags alone. The margins below come out right only if both sources are
    // combined.
    settings(R"({"vanRatings": {"curbFrontKg": 1500, "curbRearKg": 1250, "frontAxleRatingKg": 1950,
                 "rearAxleRatingKg": 1600, "grossVehicleRatingKg": 3500},
                 "buildSheet": {"waterUseGallonsPerDay": 4}})");
    const Result r =
        app("--build-sheet " + sheet("van.pdf") + " --crew-and-gear-front-kg 160 --crew-and-gear-rear-kg 60");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(outputs(), std::set<std::string>{"van.pdf"});
    // front 1500 + 230.9 + 160 = 1890.9 of 1950: 59 kg, 3.0 % to spare
    // rear 1250 + 271.1 + 60 = 1581.1 of 1600: 19 kg, 1.2 % to spare
    // gross 2750 + 502.1 + 220 = 3472.1 of 3500: 28 kg, 0.8 % to spare
    const std::string warnings[] = {
        "WARNING: Gross vehicle within 5 % of its rating: 28 kg (0.8 %) to spare",
        "WARNING: Rear axle within 5 % of its rating: 19 kg (1.2 %) to spare",
        "WARNING: Front axle within 5 % of its rating: 59 kg (3.0 %) to spare",
    };
    const std::string pdfText = text(dir_ / "out" / "van.pdf");
    // The same wording has to reach both the terminal and the page.
    for (const auto& line : warnings) {
        EXPECT_NE(r.out.find(line), std::string::npos) << "said on stdout: " << line << "\n" << r.out;
        EXPECT_NE(pdfText.find(line), std::string::npos) << "on the sheet: " << line;
    }
    // The margins repeat the figures worked out above with their signs. At 4 gallons per day, 9.0
    // days corresponds to 36 gallons of water.
    for (const char* margin : {"+59 kg", "+3.0 %", "+19 kg", "+1.2 %", "+28 kg", "+0.8 %", "9.0 days"}) {
        EXPECT_NE(pdfText.find(margin), std::string::npos) << margin;
    }
    EXPECT_EQ(pdfText.find("example"), std::string::npos) << "every rating was given";
    // The van itself was rendered (the frame does not apologise).
    EXPECT_EQ(pdfText.find("could not be rendered"), std::string::npos) << r.out;
}

TEST_F(BuildSheetCommand, AShareLinkIsAppliedFirst) {
    const orvane::Orvane3DBlueprint blueprint{
        1, orvane::BlueprintSceneKind::roomLayout, "Sprinter", "clear", {{"waterGal", 8}, {"batteryAh", 600}}, {}, {}};
    // The link is made with the real codec, so its code verifies. It is put in quotes below
    // because the shell would treat its question mark as a wildcard.
    const std::string link = orvane::OrvaneUGCShareCodec::encode(blueprint).deepLinkURL;
    ASSERT_FALSE(link.empty());
    const Result r = app("--build-sheet " + sheet("shared.png") + " '" + link + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(outputs(), std::set<std::string>{"shared.png"});

    // A PNG holds no text to search, so the same link is used again for a PDF whose words can show
    // that the shared build was drawn.
    const Result pdf = app("--build-sheet " + sheet("shared.pdf") + " '" + link + "'");
    ASSERT_EQ(pdf.exitCode, 0) << pdf.out;
    EXPECT_NE(text(dir_ / "out" / "shared.pdf").find("Axle 49/51 \u00B7 396 kg Build \u00B7 488W MPPT"),
              std::string::npos);

    // A link that does not verify makes no sheet of some other build.
    const Result bad = app("--build-sheet " + sheet("bad.pdf") + " 'orvane-3d://blueprint?code=OV3D-00000000-AAAA'");
    EXPECT_EQ(bad.exitCode, 1) << bad.out;
    EXPECT_NE(bad.out.find("no build sheet written"), std::string::npos) << bad.out;
    // The two earlier sheets remain and bad.pdf is absent: the refused link left no file, not even
    // an empty one.
    EXPECT_EQ(outputs(), (std::set<std::string>{"shared.png", "shared.pdf"}));
}

TEST_F(BuildSheetCommand, BadInputIsRefusedClearlyAndNothingIsWritten) {
    { std::ofstream(dir_ / "out" / "kept.pdf") << "the last good sheet"; }
    // One refused call: the settings in force, the arguments, the expected exit code and a
    // fragment that the output must contain. The name only labels failures.
    struct Row {
        const char* name;
        const char* settingsFile;
        std::string arguments;
        int exitCode;
        std::string says;
    };
    // Exit code 2 marks a command line that is wrong in itself: a missing or non-numeric value, a
    // figure without --build-sheet, an unknown file ending. Code 1 marks a well-formed command
    // that cannot be carried out because of a figure's value, the settings file or the target
    // folder. A flag value of 0 therefore gives 1, while "heavy" gives 2.
    const Row rows[] = {
        {"a rating of zero", "{}", "--build-sheet " + sheet("kept.pdf") + " --front-axle-rating-kg 0", 1,
         "Front axle rating (GAWR) (frontAxleRatingKg) is 0 from --front-axle-rating-kg; it must be above 0"},
        {"a negative rating in settings", R"({"vanRatings": {"grossVehicleRatingKg": -3500}})",
         "--build-sheet " + sheet("kept.pdf"), 1, "grossVehicleRatingKg) is -3500 from settings.json"},
        {"a setting that is not a number", R"({"vanRatings": {"rearAxleRatingKg": "2430 kg"}})",
         "--build-sheet " + sheet("kept.pdf"), 1, "\"vanRatings.rearAxleRatingKg\" should be a number"},
        {"a misspelt rating", R"({"vanRatings": {"rearAxleRating": 2430}})", "--build-sheet " + sheet("kept.pdf"), 1,
         "\"vanRatings.rearAxleRating\" is not a figure of the build sheet"},
        {"a settings file that is not JSON", R"({"vanRatings": {)", "--build-sheet " + sheet("kept.pdf"), 1,
         "not valid JSON"},
        {"a flag that is not a number", "{}", "--build-sheet " + sheet("kept.pdf") + " --curb-rear-kg heavy", 2,
         "--curb-rear-kg needs a number, not 'heavy'"},
        {"a flag without its value", "{}", "--build-sheet " + sheet("kept.pdf") + " --curb-rear-kg", 2,
         "--curb-rear-kg needs a value"},
        {"a figure without --build-sheet", "{}", "--headless --curb-rear-kg 1200", 2,
         "--curb-rear-kg is a figure of the build sheet"},
        {"neither PDF nor PNG", "{}", "--build-sheet " + sheet("van.svg"), 2, "ending in .pdf or .png"},
        {"a folder that does not exist", "{}", "--build-sheet '" + (dir_ / "out" / "no" / "van.pdf").string() + "'", 1,
         "the folder " + (dir_ / "out" / "no").string() + " does not exist"},
        {"a folder that is a file", "{}", "--build-sheet '" + (dir_ / "out" / "kept.pdf" / "van.pdf").string() + "'", 1,
         "a part of the path is not a directory"},
    };
    for (const Row& row : rows) {
        // Written anew for each row, so that no bad setting carries over into the next one.
        settings(row.settingsFile);
        const Result r = app(row.arguments);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name << "\n" << r.out;
        EXPECT_NE(r.out.find(row.says), std::string::npos) << row.name << "\n" << r.out;
        // Besides a half-written sheet, this would catch a folder "no" created for the path that
        // does not exist.
        EXPECT_EQ(outputs(), std::set<std::string>{"kept.pdf"}) << row.name;
        // The name alone proves little, since most rows aim at kept.pdf itself. Comparing the
        // content shows that a refused run neither truncated nor replaced the sheet already there.
        std::stringstream kept;
        kept << std::ifstream(dir_ / "out" / "kept.pdf").rdbuf();
        EXPECT_EQ(kept.str(), "the last good sheet") << row.name;
    }
}
