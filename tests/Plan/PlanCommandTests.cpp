// The plan's commands as a script runs them: the built program, its exit
// codes and its output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanFile.h"

using namespace plan_test;

namespace {

// The exit code stays -1 when the program could not be started or did not exit normally, which
// matches none of the codes the tests expect.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

/// Runs trailwick3d with `args` and settings and data in `home`.
ProgramRun trailwick3d(const TemporaryFolder& home, const std::string& args) {
    // Pointing both folders at the temporary one keeps the user's own settings and autosave out of
    // the run. The arguments are pasted in as shell text, so callers quote their own paths.
    const std::string command = "XDG_CONFIG_HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                                home.path().string() + "' '" ORVANE_BINARY_DIR "/bin/trailwick3d' " + args + " 2>'" +
                                (home.path() / "stderr").string() + "'";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    // The output is read to its end before pclose; closing early could cut off a program that is
    // still writing.
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Holds the messages of the latest run only, since each run overwrites the file. Call it before
// starting another.
std::string stderrOf(const TemporaryFolder& home) {
    std::ifstream in(home.path() / "stderr");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PlanCommand, TheDefaultPlansReportPassesEveryCheck) {
    TemporaryFolder home;
    const ProgramRun run = trailwick3d(home, "--report");
    EXPECT_EQ(run.exitCode, 0) << stderrOf(home);
    EXPECT_NE(run.out.find("Every check passes."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Front axle"), std::string::npos);
}

TEST(PlanCommand, JsonNamesTheAxleCornerAndScenarioFigures) {
    TemporaryFolder home;
    const ProgramRun run = trailwick3d(home, "--report --json");
    // Stops here on failure, because parsing empty or partial output would throw and hide the real
    // message.
    ASSERT_EQ(run.exitCode, 0) << stderrOf(home);
    const auto doc = nlohmann::json::parse(run.out);
    // get throws when a value has another type, so a figure that turns into text or goes null
    // fails here as well.
    EXPECT_TRUE(doc["checksPass"].get<bool>());
    EXPECT_GT(doc["axles"]["rear"]["rated"]["loadKg"].get<double>(), 0);
    EXPECT_GT(doc["corners"]["rearRight"]["loadKg"].get<double>(), 0);
    EXPECT_EQ(doc["scenarios"].size(), 3u);
    EXPECT_NEAR(doc["energy"]["useWh"].get<double>(), 2200, 1e-9);
}

// The codes as these tests fix them: 0 when every check passes, 1 when the plan cannot be read, 2
// when the command line is wrong, and 3 when the report was made but a check fails.
TEST(PlanCommand, ExitCodesFollowTheToolsConvention) {
    TemporaryFolder home;
    const auto file = home.path() / "van.plan.json";
    ASSERT_EQ(trailwick3d(home, "--new-plan '" + file.string() + "'").exitCode, 0) << stderrOf(home);
    EXPECT_EQ(trailwick3d(home, "--plan '" + file.string() + "' --report").exitCode, 0) << stderrOf(home);

    // A tank on the roof: a check fails, exit 3 with the warning.
    JsonProblem problem;
    BuildPlan plan = *PlanFile::load(file, shippedCatalog(), problem);
    // Index 3 is the fresh-water tank, which the warning calls #4 because it counts from 1.
    // Reordering the default plan's parts would break both this line and the expected text.
    plan.parts[3].positionM.z = 2.3;
    std::string error;
    ASSERT_TRUE(PlanFile::save(file, plan, shippedCatalog(), error)) << error;
    const ProgramRun warned = trailwick3d(home, "--plan '" + file.string() + "' --report");
    EXPECT_EQ(warned.exitCode, 3);
    EXPECT_NE(warned.out.find("WARNING: #4 Fresh-water tank, 45 gal is outside its zone"), std::string::npos)
        << warned.out;

    EXPECT_EQ(trailwick3d(home, "--plan '" + (home.path() / "missing.json").string() + "' --report").exitCode, 1);
    EXPECT_NE(stderrOf(home).find("missing.json: cannot be read"), std::string::npos) << stderrOf(home);
    // Three faulty command lines: an option without its value, --json without a report to format,
    // and a profile that does not exist.
    EXPECT_EQ(trailwick3d(home, "--plan").exitCode, 2);
    EXPECT_EQ(trailwick3d(home, "--json").exitCode, 2);
    EXPECT_EQ(trailwick3d(home, "--new-plan x.json --profile no-such-van").exitCode, 2);
}

TEST(PlanCommand, NewPlanOnAnotherProfileIsEmptyWithTheNewPlanAllowance) {
    TemporaryFolder home;
    const auto file = home.path() / "transit.plan.json";
    ASSERT_EQ(trailwick3d(home, "--new-plan '" + file.string() + "' --profile transit-148-high-roof").exitCode, 0)
        << stderrOf(home);
    JsonProblem problem;
    const auto plan = PlanFile::load(file, shippedCatalog(), problem);
    ASSERT_TRUE(plan) << problem.text();
    EXPECT_TRUE(plan->parts.empty());
    EXPECT_EQ(plan->profile.id, "transit-148-high-roof");
    EXPECT_EQ(plan->settings.fixingsAllowance01, 0.05);
}

TEST(PlanCommand, TheVanRatingsSettingsReplaceTheDefaultProfilesRatings) {
    TemporaryFolder home;
    // The folder has to exist first, as opening an output stream does not create one.
    std::filesystem::create_directories(home.path() / "orvane");
    std::ofstream(home.path() / "orvane" / "settings.json") << R"({"vanRatings": {"rearAxleRatingKg": 1600}})";
    const ProgramRun run = trailwick3d(home, "--report --json");
    // 1717 kg on a 1600 kg rear axle.
    EXPECT_EQ(run.exitCode, 3) << stderrOf(home);
    // The JSON is still printed in full when the exit code is 3, so a script can read which check
    // failed.
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["axles"]["rear"]["rated"]["ratingKg"].get<double>(), 1600);
    EXPECT_EQ(doc["warnings"][0]["kind"], "overRating");
}

TEST(PlanCommand, APlanCodeOrLinkReportsAsItsFileDoes) {
    TemporaryFolder home;
    const auto file = home.path() / "van.plan.json";
    ASSERT_EQ(trailwick3d(home, "--new-plan '" + file.string() + "'").exitCode, 0) << stderrOf(home);
    const ProgramRun printed = trailwick3d(home, "--plan-code '" + file.string() + "'");
    ASSERT_EQ(printed.exitCode, 0) << stderrOf(home);
    // The output is two lines, the code and then the link. The link keeps its closing line break,
    // so the comparison below also shows that nothing follows it.
    const auto lineBreak = printed.out.find('\n');
    ASSERT_NE(lineBreak, std::string::npos) << printed.out;
    const std::string planCode = printed.out.substr(0, lineBreak);
    const std::string link = printed.out.substr(lineBreak + 1);
    EXPECT_TRUE(planCode.starts_with("TW3P1-")) << planCode;
    EXPECT_EQ(link, "trailwick3d://plan?code=" + planCode + "\n");

    const ProgramRun fromFile = trailwick3d(home, "--plan '" + file.string() + "' --report --json");
    ASSERT_EQ(fromFile.exitCode, 0) << stderrOf(home);
    const ProgramRun fromCode = trailwick3d(home, "--plan '" + planCode + "' --report --json");
    EXPECT_EQ(fromCode.exitCode, 0) << stderrOf(home);
    // The same text to the last byte, so the report must not mention where its plan came from.
    EXPECT_EQ(fromCode.out, fromFile.out);
    // Drops the line break kept above, leaving the bare link to go between the quotes.
    const ProgramRun fromLink = trailwick3d(home, "--plan '" + link.substr(0, link.size() - 1) + "' --report --json");
    EXPECT_EQ(fromLink.exitCode, 0) << stderrOf(home);
    EXPECT_EQ(fromLink.out, fromFile.out);
}

TEST(PlanCommand, ACodeItCannotUseExitsOneSayingWhy) {
    TemporaryFolder home;
    // The length says 8 and only AAAA follows. The hash is made up, so the expected message also
    // shows that the length is checked before the hash.
    EXPECT_EQ(trailwick3d(home, "--plan TW3P1-0123456789ABCDEF-8-AAAA --report").exitCode, 1);
    EXPECT_NE(stderrOf(home).find("the plan code is cut short: 4 of its 8 characters"), std::string::npos)
        << stderrOf(home);
    EXPECT_EQ(trailwick3d(home, "--plan-code '" + (home.path() / "missing.json").string() + "'").exitCode, 1);
    EXPECT_NE(stderrOf(home).find("missing.json: cannot be read"), std::string::npos) << stderrOf(home);
    EXPECT_EQ(trailwick3d(home, "--plan-code").exitCode, 2);
    // The test creates no a.json, so 2 and not 1 shows that the options are refused before a file
    // is looked for.
    EXPECT_EQ(trailwick3d(home, "--plan-code a.json --report").exitCode, 2);
    EXPECT_EQ(trailwick3d(home, "--plan a.json trailwick3d://plan?code=x --report").exitCode, 2);
}

TEST(PlanCommand, LastNamesThePlanTheWindowKept) {
    TemporaryFolder home;
    const auto file = home.path() / "van.plan.json";
    // Another profile than the default, so that a report falling back to the default plan could
    // not pass for the kept one; the last look for the profile's id relies on this.
    ASSERT_EQ(trailwick3d(home, "--new-plan '" + file.string() + "' --profile transit-148-high-roof").exitCode, 0)
        << stderrOf(home);
    EXPECT_EQ(trailwick3d(home, "--plan last --report").exitCode, 1);
    EXPECT_NE(stderrOf(home).find("the window has kept no plan yet"), std::string::npos) << stderrOf(home);

    // The window's autosave is a plan file in the data folder.
    std::filesystem::create_directories(home.path() / "orvane" / "trailwick3d");
    std::filesystem::copy_file(file, home.path() / "orvane" / "trailwick3d" / "autosave.plan.json");
    const ProgramRun fromFile = trailwick3d(home, "--plan '" + file.string() + "' --report --json");
    const ProgramRun fromLast = trailwick3d(home, "--plan last --report --json");
    // Compared with the file's own exit code instead of 0, since what matters is that both ways in
    // agree.
    ASSERT_EQ(fromLast.exitCode, fromFile.exitCode) << stderrOf(home);
    EXPECT_EQ(fromLast.out, fromFile.out);
    EXPECT_NE(fromLast.out.find("transit-148-high-roof"), std::string::npos);

    // A file named last is ./last.
    std::filesystem::copy_file(file, home.path() / "last");
    // The relative path ./last only resolves from inside the folder, hence the change of directory
    // first.
    const std::string here = "cd '" + home.path().string() + "' && ";
    // With the data folder pointing nowhere there is no autosave to find, so success can only come
    // from the file. The raw wait status is 0 just when the program exits with 0.
    EXPECT_EQ(::system((here + "XDG_DATA_HOME=/nonexistent '" ORVANE_BINARY_DIR "/bin/trailwick3d' --plan ./last "
                               "--report >/dev/null 2>&1").c_str()),
              0);
}
