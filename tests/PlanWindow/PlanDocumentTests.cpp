// The plan as a document: saving to its file or under a name the dialog
// gives, opening a file (and refusing one that cannot be read, the plan in
// the window untouched), a new plan on a profile, the window title, and the
// question asked before closing over unsaved changes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "PlanTestSupport.h"
#include "ScriptedFileChooser.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/PlanWindow/PlanDocument.h"

namespace {

using namespace trailwick::plan;
using orvane::platform::FileChooserAnswer;
using orvane::platform::FileChooserRequest;
using plan_test::defaultPlan;
using plan_test::shippedCatalog;
using plan_test::sourceResources;
using plan_test::TemporaryFolder;
using plan_window_test::ScriptedFileChooser;

// Gives the file's text for exact comparison with what PlanFile::write produces. A file that
// cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ostringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// The chooser opens no dialog: it keeps the question, counts it in asked, and the test gives the
// answer when it wants to. The document is built on the session and the chooser, so both are
// declared before it and outlive it.
class PlanDocumentTest : public ::testing::Test {
 protected:
    TemporaryFolder folder;
    PlanSession session{shippedCatalog(), std::nullopt, defaultPlan()};
    ScriptedFileChooser chooser;
    PlanDocument document{session, sourceResources(), chooser};
    int changes = 0;
    void SetUp() override {
        // Set here so that changes counts only what the document reports once the fixture is
        // complete.
        document.onChange = [this] { ++changes; };
    }
    std::filesystem::path file(const char* name) const { return folder.path() / name; }
};

TEST_F(PlanDocumentTest, SaveWithoutAFileAsksForANameThenWritesThePlanThere) {
    ASSERT_TRUE(session.rotatePart(0, 1));
    EXPECT_EQ(document.windowTitle(), "*Untitled plan \u2014 Trailwick 3D");
    // The two flags are Ctrl and Shift. The return value tells whether the document took the key,
    // and it is true although nothing has been saved yet.
    EXPECT_TRUE(document.handleShortcut("s", true, false));
    ASSERT_TRUE(chooser.question);
    EXPECT_EQ(chooser.question->kind, FileChooserRequest::Kind::save);
    EXPECT_EQ(chooser.question->suggestedName, "Untitled plan.plan.json");
    EXPECT_EQ(chooser.question->filters.front().patterns, (std::vector<std::string>{"*.plan.json"}));
    EXPECT_TRUE(document.isAsking());
    EXPECT_FALSE(session.file()) << "nothing is written before the answer";

    // No file thread is in use, so the write is done inside this call and the checks can follow
    // directly.
    chooser.answer(FileChooserAnswer::chosen(file("Weekender.plan.json")));
    EXPECT_EQ(session.file(), file("Weekender.plan.json"));
    EXPECT_FALSE(session.hasUnsavedChanges());
    EXPECT_EQ(document.windowTitle(), "Weekender \u2014 Trailwick 3D");
    // The whole text is compared, so the file must hold exactly what the plan serialises to.
    EXPECT_EQ(readAll(file("Weekender.plan.json")), *PlanFile::write(session.plan(), shippedCatalog()));
    EXPECT_GT(changes, 0);

    // With a file, Ctrl+S writes at once; Ctrl+Shift+S asks again, offering the name.
    ASSERT_TRUE(session.rotatePart(0, 1));
    EXPECT_EQ(document.windowTitle(), "*Weekender \u2014 Trailwick 3D");
    document.handleShortcut("s", true, false);
    // Still the one question from the first save: a plan with a file is written without asking.
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_FALSE(session.hasUnsavedChanges());
    EXPECT_EQ(readAll(file("Weekender.plan.json")), *PlanFile::write(session.plan(), shippedCatalog()));
    document.handleShortcut("s", true, true);
    EXPECT_EQ(chooser.asked, 2);
    EXPECT_EQ(chooser.question->suggestedName, "Weekender.plan.json");
    EXPECT_EQ(chooser.question->folder, folder.path());
    chooser.answer(FileChooserAnswer::cancelled());
    EXPECT_EQ(session.file(), file("Weekender.plan.json"));
}

TEST_F(PlanDocumentTest, APlaceThatCannotTakeTheFileIsRefusedAndThePlanKeepsItsState) {
    std::filesystem::create_directory(file("a folder.plan.json"));
    ::mkfifo(file("fifo.plan.json").c_str(), 0600);
    // A folder, a pipe and a path whose parent folder is missing. Opening a pipe for writing
    // normally blocks until something reads it, so saveTo has to turn it down without waiting on
    // it.
    for (const char* name : {"a folder.plan.json", "fifo.plan.json", "no such folder/x.plan.json"}) {
        SCOPED_TRACE(name);
        // The rotation gives each round a change to lose. As no save succeeds, the session stays
        // untitled and unsaved from one row to the next.
        ASSERT_TRUE(session.rotatePart(0, 1));
        EXPECT_FALSE(document.saveTo(file(name)));
        EXPECT_TRUE(session.hasUnsavedChanges());
        EXPECT_FALSE(session.file());
        ASSERT_TRUE(document.notice());
        EXPECT_TRUE(document.notice()->problem);
        EXPECT_NE(document.notice()->text.find("Not saved"), std::string::npos);
    }
    // The refused save must not have replaced the folder with a file.
    EXPECT_TRUE(std::filesystem::is_directory(file("a folder.plan.json")));
}

TEST_F(PlanDocumentTest, OpenReadsTheChosenFileAndAFileThatCannotBeReadChangesNothing) {
    BuildPlan other = defaultPlan();
    // One part fewer than the plan in the window, so a successful open cannot be mistaken for an
    // unchanged plan.
    other.parts.pop_back();
    std::string error;
    ASSERT_TRUE(PlanFile::save(file("other.plan.json"), other, shippedCatalog(), error)) << error;
    // The first 100 characters of a good file give broken JSON, while the next file is valid JSON
    // of another format. The two fail at different stages of reading.
    std::ofstream(file("cut short.plan.json")) << readAll(file("other.plan.json")).substr(0, 100);
    std::ofstream(file("not a plan.plan.json")) << "{\"format\":\"something else\",\"version\":1}";
    ::mkfifo(file("fifo.plan.json").c_str(), 0600);  // read, it would hold the window until a writer came

    ASSERT_TRUE(session.rotatePart(0, 1));
    const BuildPlan before = session.plan();
    // A file name to choose, and a piece of text the notice must contain once reading it has
    // failed.
    struct Row {
        const char* name;
        const char* says;
    };
    for (const Row& row :
         {Row{"cut short.plan.json", "cut short.plan.json:"}, Row{"not a plan.plan.json", "not a plan.plan.json"},
          Row{"missing.plan.json", "missing.plan.json"}, Row{"fifo.plan.json", "not a regular file"}}) {
        SCOPED_TRACE(row.name);
        // The window's plan is changed and has no file, so Ctrl+O first raises the save question,
        // and only the answer brings up the chooser. A failed open leaves the changes in place,
        // which is why each row goes through the same two steps.
        document.handleShortcut("o", true, false);
        document.answerSaveQuestion(PlanDocument::SaveAnswer::dontSave);  // the changes are not in a file
        ASSERT_EQ(chooser.question->kind, FileChooserRequest::Kind::open);
        chooser.answer(FileChooserAnswer::chosen(file(row.name)));
        EXPECT_EQ(session.plan(), before) << "the plan in the window is untouched";
        EXPECT_TRUE(session.canUndo()) << "and so is its history";
        EXPECT_TRUE(session.hasUnsavedChanges());
        ASSERT_TRUE(document.notice());
        EXPECT_TRUE(document.notice()->problem);
        EXPECT_NE(document.notice()->text.find(row.says), std::string::npos) << document.notice()->text;
    }

    document.handleShortcut("o", true, false);
    document.answerSaveQuestion(PlanDocument::SaveAnswer::dontSave);
    chooser.answer(FileChooserAnswer::chosen(file("other.plan.json")));
    // A successful open replaces everything at once: the plan, its file, the saved state and the
    // undo history. The title takes the file's name without .plan.json.
    EXPECT_EQ(session.plan(), other);
    EXPECT_EQ(session.file(), file("other.plan.json"));
    EXPECT_FALSE(session.hasUnsavedChanges());
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(document.windowTitle(), "other \u2014 Trailwick 3D");
}

TEST_F(PlanDocumentTest, ANewPlanStartsEmptyOnTheChosenProfile) {
    // The untouched default plan is nothing to lose, so the choice of profile comes up with no
    // save question before it.
    document.handleShortcut("n", true, false);
    EXPECT_TRUE(document.choosingProfile());
    std::vector<std::string> ids;
    for (const auto& p : document.profiles()) ids.push_back(p.id);
    // The profiles are offered in the order in which the resources list their ids.
    EXPECT_EQ(ids, sourceResources().profileIds());
    ASSERT_GE(ids.size(), 2u);
    EXPECT_FALSE(document.profiles().back().name.empty());
    const std::string id = ids.back();
    ASSERT_TRUE(document.startNewPlan(id));
    EXPECT_FALSE(document.choosingProfile());
    EXPECT_EQ(session.plan().profile.id, id);
    EXPECT_TRUE(session.plan().parts.empty());
    EXPECT_FALSE(session.file());
    EXPECT_EQ(document.windowTitle(), "Trailwick 3D") << "an untouched new plan is no document yet";

    // An unknown id is refused before the session is touched, so the plan started above stays.
    EXPECT_FALSE(document.startNewPlan("no-such-van"));
    EXPECT_EQ(session.plan().profile.id, id);
}

TEST_F(PlanDocumentTest, OpeningOrStartingAnotherPlanOverWorkInNoFileAsksFirst) {
    using Then = PlanDocument::Then;
    using Answer = PlanDocument::SaveAnswer;
    // Nothing to lose: no question.
    document.handleShortcut("o", true, false);
    EXPECT_FALSE(document.savingQuestion());
    // The dialog has to be answered before the next shortcut, because an open one blocks a second.
    chooser.answer(FileChooserAnswer::cancelled());

    ASSERT_TRUE(session.rotatePart(0, 1));
    document.handleShortcut("o", true, false);
    // The question remembers what was asked for, so that the answer can carry on with it. Cancel
    // drops both the question and the action behind it.
    EXPECT_EQ(document.savingQuestion(), Then::open);
    EXPECT_EQ(chooser.asked, 1) << "no dialog before the answer";
    document.answerSaveQuestion(Answer::cancel);
    EXPECT_FALSE(document.savingQuestion());
    EXPECT_EQ(chooser.asked, 1);

    // Save an untitled plan: the name first, then the file to open.
    document.handleShortcut("o", true, false);
    // Saving an untitled plan needs a name, so one answer leads to two dialogs in turn. With the
    // open cancelled earlier, the save is the second question and the open that follows it the
    // third.
    document.answerSaveQuestion(Answer::save);
    ASSERT_EQ(chooser.question->kind, FileChooserRequest::Kind::save);
    chooser.answer(FileChooserAnswer::chosen(file("kept.plan.json")));
    EXPECT_EQ(session.file(), file("kept.plan.json"));
    ASSERT_EQ(chooser.asked, 3);
    EXPECT_EQ(chooser.question->kind, FileChooserRequest::Kind::open);
    chooser.answer(FileChooserAnswer::cancelled());

    // Don't Save goes on to the profiles; the named file keeps what it had.
    ASSERT_TRUE(session.rotatePart(0, 1));
    // The plan now has a file, and a change that is not in it raises the same question as work in
    // no file does.
    document.handleShortcut("n", true, false);
    EXPECT_EQ(document.savingQuestion(), Then::newPlan);
    EXPECT_FALSE(document.choosingProfile());
    document.answerSaveQuestion(Answer::dontSave);
    EXPECT_TRUE(document.choosingProfile());
    ASSERT_TRUE(document.startNewPlan("transit-148-high-roof"));

    // An untitled plan the autosave brought back is work too, unchanged or not.
    document.noteKeptWork();
    // The plan just started is empty and unchanged, so without the call above this shortcut would
    // go straight to the profiles.
    document.handleShortcut("n", true, false);
    EXPECT_EQ(document.savingQuestion(), Then::newPlan);
}

TEST_F(PlanDocumentTest, OtherKeysAreNotTheDocumentsAndADialogOpenTakesNoSecond) {
    // Plain S, Ctrl+Z and Ctrl+Shift+O are reported as not taken, which leaves them to whoever
    // called.
    EXPECT_FALSE(document.handleShortcut("s", false, false));
    EXPECT_FALSE(document.handleShortcut("z", true, false));
    EXPECT_FALSE(document.handleShortcut("o", true, true));
    document.handleShortcut("o", true, false);
    // The open dialog has no answer yet, so this request is dropped and the count stays at one.
    document.handleShortcut("s", true, true);
    EXPECT_EQ(chooser.asked, 1);
}

// An answer to the question at closing and what must follow from it: whether the window may close,
// and whether the change ends up in the file and in the session.
TEST_F(PlanDocumentTest, ClosingOverUnsavedChangesToANamedFileAsksFirst) {
    struct Row {
        const char* name;
        PlanDocument::SaveAnswer answer;
        bool closes;
        bool fileHasTheChange;
        bool windowHasTheChange;
    };
    const Row rows[] = {
        {"save", PlanDocument::SaveAnswer::save, true, true, true},
        {"don't save", PlanDocument::SaveAnswer::dontSave, true, false, false},
        {"cancel", PlanDocument::SaveAnswer::cancel, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own session and document, but the file is shared. The saveTo below
        // writes the default plan over it, so the change saved by the first row cannot reach the
        // later ones.
        PlanSession s{shippedCatalog(), std::nullopt, defaultPlan()};
        PlanDocument d{s, sourceResources(), chooser};
        EXPECT_TRUE(d.requestClose()) << "an untitled plan is kept by the autosave";
        ASSERT_TRUE(d.saveTo(file("van.plan.json")));
        EXPECT_TRUE(d.requestClose()) << "nothing unsaved";
        ASSERT_TRUE(s.rotatePart(0, 1));
        const BuildPlan changed = s.plan();
        // A refusal here means that the question is now up. The caller is expected to try again
        // after the answer, as the checks below do.
        EXPECT_FALSE(d.requestClose());
        EXPECT_TRUE(d.askingToClose());
        d.answerSaveQuestion(row.answer);
        EXPECT_FALSE(d.askingToClose());
        EXPECT_EQ(d.closeConfirmed(), row.closes);
        // Once closing is confirmed, a repeated request passes without another question. After a
        // cancel it asks again, and the end of the loop has to answer that second question.
        EXPECT_EQ(d.requestClose(), row.closes);
        JsonProblem problem;
        EXPECT_EQ(*PlanFile::load(file("van.plan.json"), shippedCatalog(), problem) == changed, row.fileHasTheChange);
        // Don't Save also takes the change out of the session, so the plan in the window no longer
        // equals the changed one.
        EXPECT_EQ(s.plan() == changed, row.windowHasTheChange);
        if (!row.closes) d.answerSaveQuestion(PlanDocument::SaveAnswer::cancel);
    }
}

TEST_F(PlanDocumentTest, OnAFileThreadTheWindowGoesOnAndChangesMadeMeanwhileStayUnsaved) {
    orvane::platform::MainQueue queue;
    // From here a true result from saveTo or openFile means only that the work has started. Its
    // outcome arrives through the queue, which runUntil works off on this thread. The document
    // outlives this local queue, so the test waits for each piece of work before it ends.
    document.useFileThread(queue);
    ASSERT_TRUE(session.rotatePart(0, 1));
    // The plan as it is when the save starts. The file must match this copy and not the plan as
    // edited later.
    const BuildPlan written = session.plan();
    ASSERT_TRUE(document.saveTo(file("threaded.plan.json")));
    EXPECT_TRUE(document.isBusy());
    EXPECT_FALSE(document.openFile(file("threaded.plan.json"))) << "one file at a time";
    // An edit while the file is written is not in it.
    ASSERT_TRUE(session.rotatePart(1, 1));
    // The sixty seconds are only an upper limit; the wait ends as soon as the document is no
    // longer busy.
    ASSERT_TRUE(queue.runUntil([&] { return !document.isBusy(); }, std::chrono::seconds(60)));
    EXPECT_EQ(session.file(), file("threaded.plan.json"));
    EXPECT_TRUE(session.hasUnsavedChanges());
    JsonProblem problem;
    EXPECT_EQ(PlanFile::load(file("threaded.plan.json"), shippedCatalog(), problem), written);
    // The saved state belongs to the plan that was written, not to the one present when the write
    // finished, so one undo reaches it.
    ASSERT_TRUE(session.undo());
    EXPECT_FALSE(session.hasUnsavedChanges()) << "undoing the edit is back at the file";

    // Reading goes the same way; a file that cannot be read still changes nothing.
    const BuildPlan before = session.plan();
    // Accepted although the file does not exist, since that is found out on the file thread. The
    // failure comes later, as a notice.
    ASSERT_TRUE(document.openFile(file("missing.plan.json")));
    ASSERT_TRUE(queue.runUntil([&] { return !document.isBusy(); }, std::chrono::seconds(60)));
    EXPECT_EQ(session.plan(), before);
    ASSERT_TRUE(document.notice());
    EXPECT_TRUE(document.notice()->problem);
    ASSERT_TRUE(document.saveTo(file("threaded.plan.json")));
    ASSERT_TRUE(queue.runUntil([&] { return !document.isBusy(); }, std::chrono::seconds(60)));
    // Moving the part to where it already is leaves the plan equal to before, so the comparison
    // after opening still holds.
    ASSERT_TRUE(session.movePart(0, session.plan().parts[0].positionM));
    ASSERT_TRUE(document.openFile(file("threaded.plan.json")));
    ASSERT_TRUE(queue.runUntil([&] { return !document.isBusy(); }, std::chrono::seconds(60)));
    EXPECT_EQ(session.plan(), before);
    // The first rotation was still in the history before this open, so an empty history shows that
    // it was replaced and not kept.
    EXPECT_FALSE(session.canUndo()) << "opened with a history of its own";
}

TEST_F(PlanDocumentTest, TheTitleShowsANameFromOutsideWithItsControlCharactersEscaped) {
    // An escape byte is allowed in a file name, so the save goes through. Only the title has to
    // show it in another form.
    ASSERT_TRUE(document.saveTo(file("van\x1b[31m.plan.json")));
    EXPECT_EQ(document.windowTitle().find('\x1b'), std::string::npos) << document.windowTitle();
}

}  // namespace
