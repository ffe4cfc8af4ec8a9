#pragma once
// The window's plan kept in the person's data folder
// ($XDG_DATA_HOME/orvane/trailwick3d/autosave.plan.json, beside a note of
// the file it belongs to), so that the next start reopens it and
// `--plan last` names it.
//
// Written a moment after the plan stops changing, not on every change: a
// drag moves the plan every frame, and only its end is kept. A run of
// changes that does not stop is still written every `kLongest`. Time comes
// from the caller (`tick(now)` each frame), so tests drive it by hand.
//
// The files are written off the window's thread (AutosaveWriter); only
// the plan's text is made on it.
//
// At start, `recover` reads it back. One that cannot be read is moved
// aside (renamed with a time stamp, never deleted) and said; the window
// then starts from the default plan.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PartsCatalog.h"
#include "Trailwick3D/PlanWindow/AutosaveWriter.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick::plan {

class PlanAutosave {
 public:
    using Clock = std::chrono::steady_clock;
    /// How long the plan stays unchanged before it is written.
    static constexpr Clock::duration kQuiet = std::chrono::milliseconds(1500);
    /// The longest a plan that keeps changing goes unwritten.
    static constexpr Clock::duration kLongest = std::chrono::seconds(20);

    /// The autosave in `folder` (the app's data folder, made when first written).
    static std::filesystem::path planFile(const std::filesystem::path& folder);
    static std::filesystem::path noteFile(const std::filesystem::path& folder);
    /// $XDG_DATA_HOME/orvane/trailwick3d (the settings' data folder).
    static std::filesystem::path standardFolder();

    /// What the last run left.
    struct Recovered {
        std::optional<BuildPlan> plan;              // none: start from the default plan
        std::optional<std::filesystem::path> file;  // the file the plan belongs to
        std::optional<BuildPlan> filePlan;          // that file's plan, when it differs from `plan`
        std::string notice;                         // for the screen and stderr; empty when all went well
        /// A damaged autosave that could not be moved aside: writing over it would lose it.
        bool blocked = false;
    };
    /// Reads the autosave of `folder`. `now` stamps the name of a damaged one moved aside.
    static Recovered recover(const std::filesystem::path& folder, const PartsCatalog& catalog, std::time_t now);
    /// Puts what `recover` found into `session` (a file with later changes opens as that file, changed).
    static void apply(Recovered recovered, PlanSession& session);

    /// Keeps `session`'s plan in `folder`; what `session` shows now counts
    /// as written when `alreadyWritten` (it came from there). `onWorker`:
    /// false writes the files within tick and flush (tests read them at once).
    PlanAutosave(const PlanSession& session, std::filesystem::path folder, bool alreadyWritten, bool onWorker = true);

    /// Each frame: writes when the plan changed and then stayed as it is for
    /// `kQuiet`, or has gone unwritten for `kLongest`; never mid-drag.
    void tick(Clock::time_point now);
    /// At quit: writes what is not written yet (a drag in progress is not
    /// part of the plan). False, with `lastError`, when it could not.
    bool flush();

    /// Writes handed over (written, or being written).
    int writeCount() const { return writes_; }
    /// Why the last write failed; empty after one that succeeded.
    std::string lastError() const { return lastError_.empty() ? writer_.lastError() : lastError_; }
    /// Waits for the writes handed over to be on disk.
    void settle() { writer_.wait(); }

 private:
    bool differsFromWritten() const;
    bool write();

    const PlanSession& session_;
    std::filesystem::path folder_;
    std::optional<BuildPlan> writtenPlan_;
    std::optional<std::filesystem::path> writtenFile_;
    std::uint64_t seenRevision_ = 0;
    std::optional<Clock::time_point> firstChange_, lastChange_;
    int writes_ = 0;
    std::string lastError_;  // the plan's text could not be made
    std::uint64_t seenFailures_ = 0;
    AutosaveWriter writer_;  // last: it finishes its writes before the rest goes
};

}  // namespace trailwick::plan
