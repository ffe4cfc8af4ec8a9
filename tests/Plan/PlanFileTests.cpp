/*
 * Checks that a plan survives being written as JSON and read back, in memory and through a file on
 * disk, and that bad input is refused with the place and the reason. The tests start from the
 * default plan or from a richer one, turn it into text with the shipped catalogue, and hand that
 * text, whole or damaged in one spot, to the reader with the same catalogue. A refusal is judged
 * by the JsonProblem the reader fills in. Tests that touch the disk work in a temporary folder of
 * their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/AtomicFile.h"
#include "Trailwick3D/Plan/PlanFile.h"

using namespace plan_test;

namespace {

// Binary mode keeps the bytes as they are on disk, so comparisons are exact. A file that cannot be
// opened gives an empty string, not an error.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the next line
// can already read the file. Existing content is truncated.
void writeAll(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Changes only the first match, so a pattern that recurs, such as "edits":{}, hits parts[0]. A
// pattern that is not found fails the test here; otherwise the row would go on with undamaged text
// and fail for a misleading reason.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

/// The default plan with an own part, a turned part and edits, written pretty
/// enough (one member per line) that line numbers mean something.
BuildPlan richPlan() {
    BuildPlan plan = defaultPlan();
    PartSpec own;
    own.id = "my-shelf";
    own.name = "My shelf";
    own.category = PartCategory::storage;
    own.dryMassKg = 3.3;
    own.sizeM = {0.6, 0.3, 0.02};
    plan.ownParts.push_back(own);
    // The placed part carries its own copy of the spec beside the id, and the last figure is one
    // quarter turn.
    plan.parts.push_back({"my-shelf", own, {2.1, -0.7, 1.4}, 1});
    plan.parts[3].spec.fillLevel01 = 0.1 + 0.2;  // not a short decimal: 0.30000000000000004
    plan.parts[0].spec.dryMassKg = 101.7;
    plan.settings.fixingsAllowance01 = 0.05;
    // Like the fill level above, this has no short decimal form: a writer that rounded its digits
    // would break the exact comparison after reading.
    plan.settings.safetyBuffer01 = 1.0 / 3.0 / 10.0;
    plan.wiring.series = trailwick::wiring::WireSeries::metric;
    plan.wiring.conditions = {90, true, 4};
    // The first choice sets its optional members, one of them to 0, which must not come back as
    // unset; the second leaves them unset.
    plan.wiring.choices = {{2, 0, true, 1.0 / 3.0, "10 mm²", 0}, {1, std::nullopt, std::nullopt, std::nullopt, "", 25}};
    return plan;
}

}  // namespace

TEST(PlanFile, RoundTripsExactly) {
    const BuildPlan plan = richPlan();
    const auto text = PlanFile::write(plan, shippedCatalog());
    ASSERT_TRUE(text);
    JsonProblem problem;
    const auto back = PlanFile::read(*text, shippedCatalog(), "plan.json", problem);
    ASSERT_TRUE(back) << problem.text();
    // Compares whole plans with no tolerance, so a double that comes back one bit off should show
    // here.
    EXPECT_EQ(*back, plan);
    EXPECT_EQ(PlanFile::write(*back, shippedCatalog()), text);  // the same bytes again
}

TEST(PlanFile, SavesAtomicallyAndLoadsBack) {
    TemporaryFolder folder;
    const auto path = folder.path() / "van.plan.json";
    std::string error;
    ASSERT_TRUE(PlanFile::save(path, richPlan(), shippedCatalog(), error)) << error;
    JsonProblem problem;
    const auto back = PlanFile::load(path, shippedCatalog(), problem);
    ASSERT_TRUE(back) << problem.text();
    EXPECT_EQ(*back, richPlan());
    // Nothing but the file is left in the folder.
    int entries = 0;
    // A temporary file left beside the target by the save would make the count 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(PlanFile, RefusesToReplaceWhatIsNotARegularFile) {
    TemporaryFolder folder;
    const auto dir = folder.path() / "a-folder";
    std::filesystem::create_directory(dir);
    std::string error;
    // Calls the writer directly, below PlanFile::save, with a folder standing where the file
    // should go.
    EXPECT_FALSE(writeFileAtomically(dir, "{}", error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(PlanFile, AFailedWriteLeavesTheSavedFileAsItWas) {
    TemporaryFolder folder;
    const auto path = folder.path() / "van.plan.json";
    writeAll(path, "saved");
    BuildPlan plan = defaultPlan();
    // JSON has no way to write infinity, so the save has to fail. The text "saved" need not be a
    // plan: it only marks the old bytes.
    plan.parts[0].positionM.x = std::numeric_limits<double>::infinity();
    std::string error;
    EXPECT_FALSE(PlanFile::save(path, plan, shippedCatalog(), error));
    EXPECT_EQ(readAll(path), "saved");
}

TEST(PlanFile, BadFilesAreRefusedWithWhereAndWhyAndLeaveTheFileUnchanged) {
    // The text is compact, with no space after a colon, and the patterns below rely on that to
    // match.
    const std::string good = *PlanFile::write(defaultPlan(), shippedCatalog());
    // A row passes when its expected text occurs somewhere in the full message. In the first row
    // the place 2:16 counts from 1: on the second line, two spaces, "version", the colon, a space,
    // the 1 and a comma fill columns 1 to 15, so the second comma is at 16. The control character
    // row expects the escape spelled out as \x1B, so a name from a file cannot send raw control
    // codes to a terminal.
    struct Row {
        const char* name;
        std::string text;
        std::string expected;  // in JsonProblem::text()
    } rows[] = {
        {"not JSON", "{\"format\": \"trailwick3d-plan\",\n  \"version\": 1,,}", "plan.json:2:16: not JSON"},
        {"not a plan", replaced(good, "\"trailwick3d-plan\"", "\"something-else\""),
         "format: \"something-else\" is not a plan"},
        {"a newer version", replaced(good, "\"version\":1", "\"version\":2"), "version: version 2 is from a newer"},
        {"an unknown part id", replaced(good, "\"part\":\"roof-fan\"", "\"part\":\"roof-fan-9000\""),
         "parts[7].part: no part \"roof-fan-9000\""},
        {"a negative mass in an edit", replaced(good, "\"edits\":{}", "\"edits\":{\"dryMassKg\":-4}"),
         "parts[0].edits.dryMassKg: -4 is outside 0 to 20000"},
        {"a fill above 100 %", replaced(good, "\"edits\":{}", "\"edits\":{\"fillLevel01\":1.5}"),
         "parts[0].edits.fillLevel01: 1.5 is outside 0 to 1"},
        {"a number too large to be finite", replaced(good, "\"x\":3.54", "\"x\":1e999"), "not JSON"},
        {"a missing member", replaced(good, ",\"quarterTurns\":0", ""), "parts[0].quarterTurns: missing"},
        {"a missing profile figure", replaced(good, "\"wheelbaseM\":4.325,", ""), "profile.wheelbaseM: missing"},
        {"a wrong type", replaced(good, "\"brakingG\":0.8", "\"brakingG\":\"hard\""),
         "settings.brakingG: must be a number"},
        {"a quarter turn out of range", replaced(good, "\"quarterTurns\":0", "\"quarterTurns\":4"),
         "parts[0].quarterTurns: 4 is outside 0 to 3"},
        {"an own part with a shipped id",
         replaced(good, "\"ownParts\":[]",
                  "\"ownParts\":[{\"id\":\"roof-fan\",\"name\":\"Mine\",\"category\":\"climate\",\"zone\":\"roof\","
                  "\"dryMassKg\":1,\"sizeM\":{\"x\":0,\"y\":0,\"z\":0}}]"),
         "ownParts[0].id: own part \"Mine\" has the id of the shipped part \"Roof fan\""},
        {"a control character in a name", replaced(good, "\"part\":\"roof-fan\"", "\"part\":\"fan\\u001b[2J\""),
         "no part \"fan\\x1B[2J\""},
        {"a number below a double's range", replaced(good, "\"x\":3.54", "\"x\":-1e400"),
         "not JSON: number overflow parsing '-1e400'"},
        {"a wire series of another kind", replaced(good, "\"series\":\"awg\"", "\"series\":\"swg\""),
         "wiring.series: must be \"awg\" or \"metric\""},
        {"an insulation rating the tables lack", replaced(good, "\"insulationRatingC\":105", "\"insulationRatingC\":100"),
         "wiring.insulationRatingC: must be one of"},
        {"a circuit choice for a part the plan lacks",
         replaced(good, "\"circuits\":[]", "\"circuits\":[{\"part\":99}]"), "wiring.circuits[0].part: 99 is outside"},
        {"nesting past the reader's limit",
         replaced(good, "\"ownParts\":[]", "\"ownParts\":" + std::string(100000, '[')),
         "not JSON: nested deeper than 64 levels"},
    };
    TemporaryFolder folder;
    const auto saved = folder.path() / "saved.plan.json";
    for (const Row& row : rows) {
        // A fresh problem for each row, so that a message from the row before cannot satisfy this
        // one.
        JsonProblem problem;
        EXPECT_FALSE(PlanFile::read(row.text, shippedCatalog(), "plan.json", problem)) << row.name;
        EXPECT_NE(problem.text().find(row.expected), std::string::npos) << row.name << ": " << problem.text();
        // Opening a bad file and saving nothing leaves the saved one as it was.
        writeAll(saved, good);
        const auto bad = folder.path() / "bad.plan.json";
        writeAll(bad, row.text);
        // The same text again, now through the file. Only the refusal is checked here, as the
        // message was checked above.
        EXPECT_FALSE(PlanFile::load(bad, shippedCatalog(), problem)) << row.name;
        EXPECT_EQ(readAll(saved), good) << row.name;
    }
}

TEST(PlanFile, AProblemSaysItsLineAndColumn) {
    // The member's place: the fill's value sits on line 5.
    std::string good = *PlanFile::write(defaultPlan(), shippedCatalog());
    std::string text = replaced(good, "\"parts\":[", "\n\n\"parts\":\n[\n");
    text = replaced(text, "\"edits\":{}", "\"edits\":{\"fillLevel01\":7}");
    JsonProblem problem;
    ASSERT_FALSE(PlanFile::read(text, shippedCatalog(), "p.json", problem));
    EXPECT_EQ(problem.member, "parts[0].edits.fillLevel01");
    EXPECT_EQ(problem.line, 5u);
    // The exact column depends on what is written before the value, so only a place past the
    // line's start is required.
    EXPECT_GT(problem.column, 1u);
}

TEST(PlanFile, APartPlacedOutsideTheVanIsNotRefused) {
    BuildPlan plan = defaultPlan();
    // Finite coordinates are accepted wherever they lie, unlike quarterTurns or fillLevel01, which
    // the reader holds to a range.
    plan.parts[0].positionM = {40, 10, -3};
    JsonProblem problem;
    EXPECT_TRUE(PlanFile::read(*PlanFile::write(plan, shippedCatalog()), shippedCatalog(), "p.json", problem))
        << problem.text();
}
