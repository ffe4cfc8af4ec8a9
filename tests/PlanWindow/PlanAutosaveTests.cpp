// The plan kept in the data folder: written once the plan has been still
// for a moment (a drag is written once, at its end, however many frames it
// moved), at quit, and read back at the next start; a damaged one is moved
// aside, never deleted. The clock is the test's: no test here waits.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/PlanWindow/PlanAutosave.h"

namespace {

using namespace trailwick::plan;
using namespace std::chrono_literals;
using plan_test::defaultPlan;
using plan_test::shippedCatalog;
using plan_test::TemporaryFolder;
using Clock = PlanAutosave::Clock;

// A file that cannot be opened gives an empty string rather than an exception, so a missing file
// shows up as a failed comparison of texts.
std::string readAll(const std::filesystem::path& p) {
    std::ostringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// Reads the autosaved plan back through the same loader the app's plan files use. A missing or
// unreadable file gives an empty optional, which equals no plan, so a comparison with
// session.plan() also proves that the file was there and could be loaded.
std::optional<BuildPlan> written(const std::filesystem::path& folder) {
    JsonProblem problem;
    return PlanFile::load(PlanAutosave::planFile(folder), shippedCatalog(), problem);
}

// Gives each test a data folder and a session of its own. The folder path is built from the
// temporary home, so home has to be declared first. The tests make their PlanAutosave as a local,
// which therefore goes before the session and the folder it works on.
class PlanAutosaveTest : public ::testing::Test {
 protected:
    TemporaryFolder home;
    std::filesystem::path folder = home.path() / "orvane" / "trailwick3d";  // made by the first write
    PlanSession session{shippedCatalog(), std::nullopt, defaultPlan()};
    Clock::time_point t0 = Clock::time_point() + 1000s;
};

TEST_F(PlanAutosaveTest, AChangeIsWrittenOnceThePlanHasBeenStill) {
    // With alreadyWritten the plan in the session counts as on disk, so the first tick has nothing
    // to do. Without a worker the write is finished when tick returns, which lets the count and
    // the file be checked on the next line.
    PlanAutosave autosave(session, folder, /*alreadyWritten=*/true, /*onWorker=*/false);
    autosave.tick(t0);
    EXPECT_EQ(autosave.writeCount(), 0) << "nothing changed";
    ASSERT_TRUE(session.rotatePart(0, 1));
    autosave.tick(t0 + 10ms);
    // The quiet time runs from the tick that first saw the change, here t0 + 10ms, and not from
    // the rotation itself. One millisecond short of it nothing is written; exactly at kQuiet the
    // write happens.
    autosave.tick(t0 + 10ms + PlanAutosave::kQuiet - 1ms);
    EXPECT_EQ(autosave.writeCount(), 0);
    autosave.tick(t0 + 10ms + PlanAutosave::kQuiet);
    EXPECT_EQ(autosave.writeCount(), 1);
    EXPECT_EQ(written(folder), session.plan());
    autosave.tick(t0 + 60s);
    EXPECT_EQ(autosave.writeCount(), 1) << "written once";

    // A selection or plan mode changes the revision, not the plan.
    session.select(1);
    session.setPlanMode(true);
    // Two ticks are needed: the first can notice the new revision, and the second gives a write
    // that was wrongly pending the time to come due.
    autosave.tick(t0 + 61s);
    autosave.tick(t0 + 70s);
    EXPECT_EQ(autosave.writeCount(), 1);
}

TEST_F(PlanAutosaveTest, ADragOfManyFramesIsWrittenOnceAfterItEnds) {
    PlanAutosave autosave(session, folder, true, false);
    const Vec3 from = session.plan().parts[0].positionM;
    ASSERT_TRUE(session.beginMove(0));
    auto t = t0;
    // Ten seconds of frames, each moving the part.
    for (int frame = 0; frame < 600; ++frame) {
        // Each frame goes 1 mm further from the start, so no two frames leave the same plan. The
        // frames are 16 ms apart, which makes 9.6 seconds in all.
        session.moveTo({from.x + 0.001 * frame, from.y, from.z});
        t += 16ms;
        autosave.tick(t);
    }
    EXPECT_EQ(autosave.writeCount(), 0) << "nothing is written mid-drag";
    session.endMove();
    // The quiet time starts only after the drag's end, so this tick sees the final plan and the
    // next one, kQuiet later, writes it.
    autosave.tick(t);
    autosave.tick(t + PlanAutosave::kQuiet);
    EXPECT_EQ(autosave.writeCount(), 1);
    EXPECT_EQ(written(folder), session.plan());
}

TEST_F(PlanAutosaveTest, ChangesThatNeverStopAreStillWrittenNowAndThen) {
    PlanAutosave autosave(session, folder, true, false);
    auto t = t0;
    const Vec3 from = session.plan().parts[0].positionM;
    int moves = 0;
    // A nudge every half second, each to a new place.
    while (t < t0 + PlanAutosave::kLongest + 1s) {
        ++moves;
        // The side changes with each move while the distance grows: +0.01, -0.02, +0.03 and so on.
        // No position comes twice, and none is the one already written.
        ASSERT_TRUE(session.movePart(0, {from.x + 0.01 * (moves % 2 ? moves : -moves), from.y, from.z}));
        autosave.tick(t);
        t += 500ms;
    }
    EXPECT_EQ(autosave.writeCount(), 1);
    EXPECT_GT(moves, 20);
}

TEST_F(PlanAutosaveTest, AnUndoBackToWhatIsWrittenWritesNothing) {
    PlanAutosave autosave(session, folder, true, false);
    ASSERT_TRUE(session.rotatePart(0, 1));
    autosave.tick(t0);
    // The undo is a further change of the session, yet it leaves the plan equal to the one counted
    // as written. The pending write is dropped because plans are compared, not revisions.
    ASSERT_TRUE(session.undo());
    autosave.tick(t0 + 1ms);
    autosave.tick(t0 + 60s);
    EXPECT_EQ(autosave.writeCount(), 0);
}

TEST_F(PlanAutosaveTest, QuitWritesWhatIsPendingButNotADragInProgress) {
    PlanAutosave autosave(session, folder, true, false);
    // With nothing pending, flush reports success without writing.
    EXPECT_TRUE(autosave.flush());
    EXPECT_EQ(autosave.writeCount(), 0);
    ASSERT_TRUE(session.rotatePart(0, 1));
    // Taken before the drag begins, as this is what flush must write. The part's place in
    // mid-drag, {2, 0, 0}, must not reach the file.
    const BuildPlan turned = session.plan();
    autosave.tick(t0);
    ASSERT_TRUE(session.beginMove(0));
    session.moveTo({2, 0, 0});
    EXPECT_TRUE(autosave.flush());
    EXPECT_EQ(written(folder), turned);
}

TEST_F(PlanAutosaveTest, ThePlanComesBackAtTheNextStartWithTheFileItBelongsTo) {
    {
        PlanAutosave autosave(session, folder, true, false);
        ASSERT_TRUE(session.rotatePart(0, 1));
        std::string error;
        const auto file = home.path() / "van.plan.json";
        ASSERT_TRUE(PlanFile::save(file, session.plan(), shippedCatalog(), error)) << error;
        // From here the session belongs to this file, and the flush below keeps the file's name
        // along with the plan. The second rotation makes the kept plan differ from the saved one,
        // so the two can be told apart after the restart.
        session.savedTo(file);
        ASSERT_TRUE(session.rotatePart(1, 1));  // a change after the save
        ASSERT_TRUE(autosave.flush());
    }
    const BuildPlan last = session.plan();
    auto recovered = PlanAutosave::recover(folder, shippedCatalog(), 0);
    EXPECT_EQ(recovered.notice, "");
    PlanSession next{shippedCatalog(), std::nullopt, defaultPlan()};
    // The recovered state is moved into the session, so its notice has to be checked before this
    // call.
    PlanAutosave::apply(std::move(recovered), next);
    EXPECT_EQ(next.plan(), last);
    EXPECT_EQ(next.file(), home.path() / "van.plan.json");
    EXPECT_TRUE(next.hasUnsavedChanges()) << "the change after the save is still unsaved";
    // The recovered plan lies one undo step above the plan in the file, which is how the new
    // session can tell that it has unsaved changes.
    ASSERT_TRUE(next.undo());
    EXPECT_FALSE(next.hasUnsavedChanges()) << "undo returns to the file as saved";

    // Without a note, or with one that names a file no longer there, the plan opens untitled.
    std::filesystem::remove(home.path() / "van.plan.json");
    auto gone = PlanAutosave::recover(folder, shippedCatalog(), 0);
    ASSERT_TRUE(gone.plan);
    EXPECT_EQ(*gone.plan, last);
    EXPECT_FALSE(gone.file);
    EXPECT_NE(gone.notice.find("without its file"), std::string::npos) << gone.notice;
}

TEST_F(PlanAutosaveTest, ADamagedAutosaveIsMovedAsideWithAStampAndSaid) {
    // One way to spoil the file at the path given, and a piece of text the notice must then
    // contain.
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        const char* says;
    };
    const Row rows[] = {
        {"cut short",
         [](const std::filesystem::path& p) { std::ofstream(p) << "{\"format\":\"trailwick3d-plan\",\"ver"; },
         "autosave.plan.json:1:"},
        {"not JSON", [](const std::filesystem::path& p) { std::ofstream(p) << "\x01\x02garbage"; },
         "autosave.plan.json"},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "not a regular file"},
    };
    // The time is passed in rather than read from a clock, so the name of the file moved aside is
    // known beforehand.
    const std::time_t stamp = 1'799'107'200;  // 2027-01-05 00:00:00 UTC
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, since a file moved aside by an earlier row would hold the
        // same stamped name and push this one to a numbered name.
        TemporaryFolder data;
        const auto path = PlanAutosave::planFile(data.path());
        row.damage(path);
        // Stays empty for the row that puts a folder there, and the comparison of contents is then
        // skipped.
        const std::string before = std::filesystem::is_regular_file(path) ? readAll(path) : "";
        auto recovered = PlanAutosave::recover(data.path(), shippedCatalog(), stamp);
        EXPECT_FALSE(recovered.plan);
        EXPECT_FALSE(recovered.blocked);
        const auto aside = path.string() + ".damaged-20270105T000000Z";
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_TRUE(std::filesystem::exists(aside));
        if (!before.empty()) {
            EXPECT_EQ(readAll(aside), before) << "moved, not changed";
        }
        EXPECT_NE(recovered.notice.find(row.says), std::string::npos) << recovered.notice;
        EXPECT_NE(recovered.notice.find("autosave.plan.json.damaged-20270105T000000Z"), std::string::npos)
            << recovered.notice;
        // The row that is not JSON begins with this byte, so it would appear here if the notice
        // quoted the file's text as it stands.
        EXPECT_EQ(recovered.notice.find('\x01'), std::string::npos) << "text from the file is escaped";

        // A second damaged one in the same second gets a name of its own.
        row.damage(path);
        // The path is free again after the first recovery, so the damage can be repeated. The same
        // stamp then leads to the same name, and the suffix keeps the first file from being
        // overwritten.
        PlanAutosave::recover(data.path(), shippedCatalog(), stamp);
        EXPECT_TRUE(std::filesystem::exists(aside + "-2"));
        EXPECT_TRUE(std::filesystem::exists(aside));
    }
}

TEST_F(PlanAutosaveTest, NothingKeptYetIsNoNotice) {
    // The folder itself does not exist here, as no write has made it. That is an ordinary first
    // start and not a problem to report.
    const auto recovered = PlanAutosave::recover(folder, shippedCatalog(), 0);
    EXPECT_FALSE(recovered.plan);
    EXPECT_EQ(recovered.notice, "");
}

}  // namespace
