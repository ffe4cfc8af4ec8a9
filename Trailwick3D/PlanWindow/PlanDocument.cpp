/*
 * Carries out the save, open, new and close commands on a plan session, asking first where work
 * would be left behind. A command that must ask is remembered in asking_ and resumed by proceed()
 * once the answer, and any save it calls for, has gone through. File work runs in place or, once a
 * queue is given, on a file thread whose result is posted back, so the session is changed on the
 * queue's side and not by that thread. busy_ admits one file job at a time, and callbacks that
 * arrive late check a shared alive flag before they touch the document.
 */
#include "Trailwick3D/PlanWindow/PlanDocument.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Plan/AtomicFile.h"
#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanFile.h"

namespace trailwick::plan {

namespace {

using orvane::platform::FileChooserAnswer;
using orvane::platform::FileChooserRequest;
using orvane::platform::printableText;

// An unset or empty HOME gives an empty path.
std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path();
}

}  // namespace

PlanDocument::PlanDocument(PlanSession& session, PlanResources resources, orvane::platform::FileChooser& chooser)
    : session_(session), resources_(std::move(resources)), chooser_(chooser) {
    for (const auto& id : resources_.profileIds()) {
        std::string error;
        // A profile that does not load is left out of the list, and its error is dropped.
        if (const auto profile = resources_.loadProfile(id, error)) profiles_.push_back({id, profile->name});
    }
}

// Dialog answers and posted results hold their own copy of this flag, so one that arrives later
// returns before it uses the dead document.
PlanDocument::~PlanDocument() { *alive_ = false; }

void PlanDocument::changed() {
    if (onChange) onChange();
}

// --- the commands ---------------------------------------------------------------

FileChooserRequest PlanDocument::request(FileChooserRequest::Kind kind) const {
    FileChooserRequest r;
    r.kind = kind;
    r.title = kind == FileChooserRequest::Kind::save ? "Save Plan" : "Open Plan";
    r.suggestedName = displayName() + std::string(kExtension);
    // The current file's folder comes first, then the folder last saved to or opened from, then
    // the home folder.
    r.folder = session_.file() && session_.file()->has_parent_path() ? session_.file()->parent_path()
               : !lastFolder_.empty()                                ? lastFolder_
                                                                     : homeFolder();
    r.filters = {{"Trailwick plans", {"*" + std::string(kExtension)}}, {"All files", {"*"}}};
    r.parentWindow = parentWindow;
    return r;
}

void PlanDocument::save() {
    if (session_.file()) {
        saveTo(*session_.file());
        return;
    }
    saveAs();
}

void PlanDocument::saveAs() { saveAsThen({}); }

// `then` runs only after a save that succeeded. A cancelled or unavailable dialog drops it, so a
// command waiting on the save does not go ahead.
void PlanDocument::saveAsThen(std::function<void()> then) {
    if (chooser_.isAsking()) return;
    chooser_.choose(request(FileChooserRequest::Kind::save),
                    [this, alive = alive_, then = std::move(then)](FileChooserAnswer answer) {
                        if (!*alive) return;
                        if (answer.outcome == FileChooserAnswer::Outcome::chosen) {
                            saveTo(answer.path, then);
                        } else if (answer.outcome == FileChooserAnswer::Outcome::unavailable) {
                            say("No file dialog is available: " + answer.problem, true);
                        }
                        changed();
                    });
    changed();
}

void PlanDocument::open() {
    // Refused while a dialog or the save question is up, so that a second command cannot replace
    // the one being asked about.
    if (chooser_.isAsking() || asking_) return;
    if (wouldLoseWork()) {
        asking_ = Then::open;
        changed();
        return;
    }
    chooseFileToOpen();
}

void PlanDocument::chooseFileToOpen() {
    if (chooser_.isAsking()) return;
    chooser_.choose(request(FileChooserRequest::Kind::open), [this, alive = alive_](FileChooserAnswer answer) {
        if (!*alive) return;
        if (answer.outcome == FileChooserAnswer::Outcome::chosen) {
            openFile(answer.path);
        } else if (answer.outcome == FileChooserAnswer::Outcome::unavailable) {
            say("No file dialog is available: " + answer.problem, true);
        }
        changed();
    });
    changed();
}

void PlanDocument::askForNewPlan() {
    if (chooser_.isAsking() || asking_) return;
    if (wouldLoseWork()) {
        asking_ = Then::newPlan;
        changed();
        return;
    }
    setChoosingProfile(true);
}

// A plan without a file also counts while keptWork_ is set, even when the session reports no
// unsaved changes. Saving, opening, starting a new plan or declining to save clears the flag.
bool PlanDocument::wouldLoseWork() const { return session_.hasUnsavedChanges() || (!session_.file() && keptWork_); }

// True means the key was one of the shortcuts, even if the command then declined to run, for
// instance because a dialog was open. Shift is accepted only with "s", where it means Save As.
bool PlanDocument::handleShortcut(std::string_view keyName, bool control, bool shift) {
    if (!control) return false;
    if (keyName == "s") {
        shift ? saveAs() : save();
        return true;
    }
    if (shift) return false;
    if (keyName == "o") {
        open();
        return true;
    }
    if (keyName == "n") {
        askForNewPlan();
        return true;
    }
    return false;
}

// Until this is called, saveTo and openFile do their work before they return, and their result is
// the real outcome.
void PlanDocument::useFileThread(orvane::platform::MainQueue& queue) { fileQueue_ = queue.link(); }

// With a file thread, true means only that the save has begun; how it ended is reported through
// savedOrNot. False while another file job runs, and `then` is not kept in that case.
bool PlanDocument::saveTo(const std::filesystem::path& path, std::function<void()> then) {
    if (busy_) return false;
    // A copy, because the session's plan may change while the file is being written. The same copy
    // goes to savedTo, so the session learns exactly what the file holds.
    const BuildPlan written = session_.committedPlan();
    auto text = PlanFile::write(written, session_.catalog());
    if (!text) return savedOrNot(path, written, path.string() + ": a figure of the plan is not a finite number", then);
    if (!fileQueue_) {
        std::string error;
        writeFileAtomically(path, *text, error);
        return savedOrNot(path, written, error, then);
    }
    busy_ = true;
    // busy_ is cleared by the result the earlier thread posted as its last step, so that thread is
    // finished or about to be and this join is short.
    if (fileThread_.joinable()) fileThread_.join();
    fileThread_ = std::jthread([this, queue = *fileQueue_, alive = alive_, path, text = std::move(*text), written,
                                then = std::move(then)]() mutable {
        std::string error;
        writeFileAtomically(path, text, error);
        queue.post([this, alive, path, written = std::move(written), error, then = std::move(then)] {
            if (!*alive) return;
            // Cleared before savedOrNot, because `then` may go on to another file command, which
            // would be refused while busy.
            busy_ = false;
            savedOrNot(path, written, error, then);
        });
    });
    changed();
    return true;
}

bool PlanDocument::savedOrNot(const std::filesystem::path& path, const BuildPlan& written, const std::string& error,
                              const std::function<void()>& then) {
    // A failure leaves the session as it was and does not call `then`, so a close waiting on the
    // save does not happen.
    if (!error.empty()) {
        say("Not saved: " + error, true);
        changed();
        return false;
    }
    session_.savedTo(path, written);
    keptWork_ = false;
    lastFolder_ = path.parent_path();
    say("Saved " + path.filename().string(), false);
    // Comes after the session has been told of the save, so the resumed command finds the plan
    // already saved.
    if (then) then();
    changed();
    return true;
}

// Returns as saveTo does: with a file thread, true means the reading has begun, and openedOrNot
// handles the outcome.
bool PlanDocument::openFile(const std::filesystem::path& path) {
    if (busy_) return false;
    if (!fileQueue_) {
        JsonProblem problem;
        auto plan = PlanFile::load(path, session_.catalog(), problem);
        return openedOrNot(path, std::move(plan), problem);
    }
    busy_ = true;
    if (fileThread_.joinable()) fileThread_.join();
    // The catalog is only read, and outlives the thread (the document joins it).
    fileThread_ = std::jthread([this, queue = *fileQueue_, alive = alive_, path, &catalog = session_.catalog()] {
        JsonProblem problem;
        auto plan = PlanFile::load(path, catalog, problem);
        queue.post([this, alive, path, plan = std::move(plan), problem]() mutable {
            if (!*alive) return;
            busy_ = false;
            openedOrNot(path, std::move(plan), problem);
        });
    });
    changed();
    return true;
}

bool PlanDocument::openedOrNot(const std::filesystem::path& path, std::optional<BuildPlan> plan,
                               const JsonProblem& problem) {
    if (!plan) {
        say("Cannot open the plan: " + problem.text(), true);
        changed();
        return false;
    }
    // Runs before the session takes the plan, so whatever it adjusts belongs to the plan as
    // opened.
    if (prepareOpened) prepareOpened(*plan);
    session_.open(std::move(*plan), path);
    keptWork_ = false;
    lastFolder_ = path.parent_path();
    say("Opened " + path.filename().string(), false);
    changed();
    return true;
}

// If the profile does not load, the current plan stays and the choice of van is left as it was.
bool PlanDocument::startNewPlan(std::string_view profileId) {
    std::string error;
    const auto profile = resources_.loadProfile(profileId, error);
    if (!profile) {
        say("Cannot start a plan on that van: " + error, true);
        changed();
        return false;
    }
    BuildPlan plan = makeEmptyPlan(*profile);
    if (prepareOpened) prepareOpened(plan);
    session_.open(std::move(plan), std::nullopt);
    keptWork_ = false;
    // Set directly and not through setChoosingProfile, so listeners hear of the finished change
    // once, at the end.
    choosingProfile_ = false;
    say("New plan on the " + profile->name, false);
    changed();
    return true;
}

// --- what the window shows ----------------------------------------------------------

std::string PlanDocument::displayName() const { return printableText(session_.name()); }

std::string PlanDocument::windowTitle() const {
    // A new plan nobody has touched is no document yet: the window is the app's.
    if (!session_.file() && !session_.hasUnsavedChanges()) return std::string(kAppName);
    // A changed plan named "Camper" gives "*Camper", a dash and the app's name; the star goes once
    // the session has no unsaved changes.
    return (session_.hasUnsavedChanges() ? "*" : "") + displayName() + " \u2014 " + std::string(kAppName);
}

// Replaces the notice before it and leaves calling changed() to the caller. Problems go to stderr
// as well.
void PlanDocument::say(std::string text, bool problem) {
    // Escaped once: a reason escaped already (a file's problem) stays as it reads.
    if (!orvane::platform::isSafeToShow(text)) text = printableText(text);
    if (problem) std::fprintf(stderr, "trailwick3d: %s\n", text.c_str());
    notice_ = Notice{std::move(text), problem};
}

void PlanDocument::dismissNotice() {
    notice_.reset();
    changed();
}

void PlanDocument::setChoosingProfile(bool shown) {
    // Without a real change there is no notification.
    if (shown == choosingProfile_) return;
    choosingProfile_ = shown;
    changed();
}

// --- the question before work would be left behind ---------------------------------

bool PlanDocument::requestClose() {
    // Set by proceed() after the question was answered. The close is not carried out there; the
    // window has to ask again and gets true here.
    if (closeConfirmed_) return true;
    // An untitled plan is kept by the autosave; a named file would be left behind.
    if (!session_.file() || !session_.hasUnsavedChanges()) return true;
    asking_ = Then::close;
    changed();
    return false;
}

void PlanDocument::answerSaveQuestion(SaveAnswer answer) {
    if (!asking_) return;
    const Then then = *asking_;
    // Cleared before the answer is acted on, so a failed save or a cancelled dialog leaves no
    // question behind; the command must then be given again.
    asking_.reset();
    switch (answer) {
        case SaveAnswer::save:
            if (session_.file()) {
                saveTo(*session_.file(), [this, then] { proceed(then); });
            } else {
                saveAsThen([this, then] { proceed(then); });
            }
            break;
        case SaveAnswer::dontSave:
            // Only a close puts the file's plan back. For open and new the changed plan stays in
            // the session until another replaces it, so cancelling the file dialog still leaves it
            // there.
            if (then == Then::close && session_.file()) {
                // The file's own plan is what the next start reopens, not
                // the changes the person chose not to keep.
                JsonProblem problem;
                // If the file does not load, the session keeps its plan and the close goes ahead.
                if (auto plan = PlanFile::load(*session_.file(), session_.catalog(), problem)) {
                    if (prepareOpened) prepareOpened(*plan);
                    session_.open(std::move(*plan), session_.file());
                }
            }
            keptWork_ = false;
            proceed(then);
            break;
        case SaveAnswer::cancel:
            break;
    }
    changed();
}

void PlanDocument::proceed(Then then) {
    switch (then) {
        case Then::close:
            closeConfirmed_ = true;
            break;
        case Then::open:
            // Goes straight to the dialog: after "don't save" the session may still have unsaved
            // changes, and open() would ask the same question again.
            chooseFileToOpen();
            break;
        case Then::newPlan:
            setChoosingProfile(true);
            break;
    }
}

}  // namespace trailwick::plan
