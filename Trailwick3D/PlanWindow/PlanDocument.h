#pragma once
// The plan as a document of the window: Ctrl+S saves it (to its file; a
// plan without one asks for a name), Ctrl+Shift+S saves it under another
// name, Ctrl+O opens a plan file, Ctrl+N starts an empty plan on one of the
// shipped van profiles. Files are the plan format, written whole or not at
// all. A file that cannot be read is refused with its reason on screen and
// the plan in the window stays as it was.
//
// The names come from the desktop's file dialog (Platform/FileChooser),
// which answers later; the window goes on meanwhile. The window title names
// the plan and marks unsaved changes. Closing the window with unsaved
// changes to a named file asks first (Save / Don't Save / Cancel); so does
// opening or starting another plan over work that is in no file (changes,
// or an untitled plan the autosave brought back): the autosave keeps only
// the plan the window has.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/FileChooser/FileChooser.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick::plan {

class PlanDocument {
 public:
    /// The file name plans are offered under, and the dialog's filter.
    static constexpr std::string_view kExtension = ".plan.json";
    static constexpr std::string_view kAppName = "Trailwick 3D";

    PlanDocument(PlanSession& session, PlanResources resources, orvane::platform::FileChooser& chooser);
    ~PlanDocument();
    PlanDocument(const PlanDocument&) = delete;
    PlanDocument& operator=(const PlanDocument&) = delete;

    /// Runs after every change this object makes (the window redraws).
    std::function<void()> onChange;
    /// Applied to every plan read from a file before it opens (the
    /// settings' ratings and seasons, as the rest of the app reads plans).
    std::function<void(BuildPlan&)> prepareOpened;
    /// The window the dialogs belong to, as the portal names it ("x11:…").
    std::string parentWindow;

    // --- the commands -------------------------------------------------------
    void save();
    void saveAs();
    void open();
    /// Shows the choice of profiles for a new plan.
    void askForNewPlan();
    /// Ctrl+S, Ctrl+Shift+S, Ctrl+O, Ctrl+N by the key's name ("s") and
    /// modifiers; false for any other key.
    bool handleShortcut(std::string_view keyName, bool control, bool shift);

    /// Reads and writes files on a thread of their own from now on, the
    /// result handed back on `queue` (a folder on the network must not hold
    /// the window). Until then they are read and written in the call.
    void useFileThread(orvane::platform::MainQueue& queue);
    /// A file is being read or written; other file commands wait for it.
    bool isBusy() const { return busy_; }

    /// Writes the plan to `path` and makes it the plan's file, then runs
    /// `then`. False when refused at once; on a file thread, true means
    /// begun (the outcome is said on screen when it is known).
    bool saveTo(const std::filesystem::path& path, std::function<void()> then = {});
    /// Opens the plan file at `path`; false (the plan in the window
    /// untouched, the reason on screen) when it cannot be used. On a file
    /// thread, true means begun.
    bool openFile(const std::filesystem::path& path);
    /// Starts an empty plan on the shipped profile `id`.
    bool startNewPlan(std::string_view profileId);

    // --- what the window shows --------------------------------------------
    /// "van — Trailwick 3D", with "*" before the name while it has unsaved
    /// changes; "Trailwick 3D" alone for an untitled plan without changes.
    std::string windowTitle() const;
    /// The plan's name as the title shows it ("van" for van.plan.json).
    std::string displayName() const;

    struct Notice {
        std::string text;
        bool problem = false;
        bool operator==(const Notice&) const = default;
    };
    /// The last thing said (a file saved, a file refused); none once dismissed.
    const std::optional<Notice>& notice() const { return notice_; }
    /// Says `text` on screen (and, for a problem, on stderr).
    void say(std::string text, bool problem);
    void dismissNotice();

    /// Whether the choice of profiles is showing, and the profiles offered.
    bool choosingProfile() const { return choosingProfile_; }
    void setChoosingProfile(bool shown);
    struct ProfileChoice {
        std::string id, name;
        bool operator==(const ProfileChoice&) const = default;
    };
    const std::vector<ProfileChoice>& profiles() const { return profiles_; }
    /// A file dialog is open (or the typed path field).
    bool isAsking() const { return chooser_.isAsking(); }

    // --- the question before work would be left behind -----------------------
    /// What waits for the answer.
    enum class Then { close, open, newPlan };
    enum class SaveAnswer { save, dontSave, cancel };
    /// Whether the window may close now. With unsaved changes to a named
    /// file it may not: the question shows, and the answer decides.
    bool requestClose();
    /// The question showing, if one is: what follows its answer.
    std::optional<Then> savingQuestion() const { return asking_; }
    bool askingToClose() const { return asking_ == Then::close; }
    void answerSaveQuestion(SaveAnswer answer);
    /// The question was answered so that the window closes.
    bool closeConfirmed() const { return closeConfirmed_; }
    /// The untitled plan in the window is work the autosave brought back:
    /// replacing it asks first, as unsaved changes do.
    void noteKeptWork() { keptWork_ = true; }

 private:
    orvane::platform::FileChooserRequest request(orvane::platform::FileChooserRequest::Kind kind) const;
    void changed();
    /// Opening or starting another plan now would lose work that is in no file.
    bool wouldLoseWork() const;
    void chooseFileToOpen();
    /// Saves under a name the dialog gives; `then` runs after a save that succeeded.
    void saveAsThen(std::function<void()> then);
    void proceed(Then then);
    bool savedOrNot(const std::filesystem::path& path, const BuildPlan& written, const std::string& error,
                    const std::function<void()>& then);
    bool openedOrNot(const std::filesystem::path& path, std::optional<BuildPlan> plan, const JsonProblem& problem);

    PlanSession& session_;
    PlanResources resources_;
    orvane::platform::FileChooser& chooser_;
    std::vector<ProfileChoice> profiles_;
    std::optional<Notice> notice_;
    std::filesystem::path lastFolder_;
    bool choosingProfile_ = false;
    std::optional<Then> asking_;
    bool closeConfirmed_ = false;
    bool keptWork_ = false;
    // Shared with the dialog's answer, which may arrive after the document is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<orvane::platform::MainQueue::Link> fileQueue_;
    bool busy_ = false;
    std::jthread fileThread_;  // last: a write under way finishes before the rest goes
};

}  // namespace trailwick::plan
