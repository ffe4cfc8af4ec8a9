#include "Trailwick3D/PlanWindow/PlanAutosave.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/JsonReader.h"
#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/Plan/PlanResources.h"

namespace trailwick::plan {

namespace {

constexpr std::string_view kNoteFormat = "trailwick3d-autosave-note";

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1u << 20)) text.append(buffer, n);
    std::fclose(f);
    return text;
}

/// The file the note names; nothing when it names none or cannot be read
/// (a note is only a convenience: the plan itself is in the autosave).
std::optional<std::filesystem::path> readNote(const std::filesystem::path& path) {
    const auto text = readSmallFile(path);
    if (!text) return std::nullopt;
    const auto doc = orvane::platform::json::readDocument(*text);
    if (!doc || !doc->is_object() || doc->value("format", "") != kNoteFormat) return std::nullopt;
    const auto file = doc->find("file");
    if (file == doc->end() || !file->is_string() || file->get<std::string>().empty()) return std::nullopt;
    return std::filesystem::path(file->get<std::string>());
}

std::string stamp(std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

/// Renames `path` to a name of its own beside it; the new path, or nothing (with `error`).
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, std::time_t now, std::string& error) {
    const std::string base = path.string() + ".damaged-" + stamp(now);
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path aside = n == 1 ? base : base + "-" + std::to_string(n);
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = std::strerror(errno);
        return std::nullopt;
    }
    error = "every name beside it is taken";
    return std::nullopt;
}

}  // namespace

std::filesystem::path PlanAutosave::planFile(const std::filesystem::path& folder) { return folder / kLastPlanFileName; }

std::filesystem::path PlanAutosave::noteFile(const std::filesystem::path& folder) {
    return folder / "autosave-note.json";
}

std::filesystem::path PlanAutosave::standardFolder() { return PlanResources::standard().lastPlanFile.parent_path(); }

PlanAutosave::Recovered PlanAutosave::recover(const std::filesystem::path& folder, const PartsCatalog& catalog,
                                              std::time_t now) {
    Recovered r;
    const auto path = planFile(folder);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return r;  // nothing kept yet
    JsonProblem problem;
    std::optional<BuildPlan> plan;
    if (S_ISREG(st.st_mode)) {
        plan = PlanFile::load(path, catalog, problem);
    } else {
        problem.file = path.string();
        problem.message = "not a regular file";
    }
    if (!plan) {
        std::string error;
        const auto aside = moveAside(path, now, error);
        // What became of it first: the reason can be long, and the window shows a few lines.
        r.notice = "The plan kept from the last session could not be read; " +
                   (aside ? "it was moved to " + orvane::platform::printableText(aside->filename().string())
                          : "it could not be moved aside (" + error + ") and is left as it is") +
                   " and the default plan is open. " + problem.text();
        r.blocked = !aside;
        return r;
    }
    r.plan = std::move(plan);
    if (const auto file = readNote(noteFile(folder))) {
        JsonProblem fileProblem;
        if (auto filePlan = PlanFile::load(*file, catalog, fileProblem)) {
            r.file = *file;
            if (*filePlan != *r.plan) r.filePlan = std::move(filePlan);
        } else {
            r.notice = "The plan kept from the last session opened without its file (" + fileProblem.text() + ").";
        }
    }
    return r;
}

void PlanAutosave::apply(Recovered recovered, PlanSession& session) {
    if (!recovered.plan) return;
    if (recovered.file && recovered.filePlan) {
        session.open(std::move(*recovered.filePlan), recovered.file);
        session.replace(std::move(*recovered.plan));
    } else {
        session.open(std::move(*recovered.plan), recovered.file);
    }
}

PlanAutosave::PlanAutosave(const PlanSession& session, std::filesystem::path folder, bool alreadyWritten, bool onWorker)
    : session_(session), folder_(std::move(folder)), seenRevision_(session.revision()), writer_(onWorker) {
    if (alreadyWritten) {
        writtenPlan_ = session.committedPlan();
        writtenFile_ = session.file();
    } else {
        seenRevision_ = session.revision() - 1;  // what it shows is not written: the first tick notes it
    }
}

bool PlanAutosave::differsFromWritten() const {
    return !writtenPlan_ || *writtenPlan_ != session_.committedPlan() || writtenFile_ != session_.file();
}

void PlanAutosave::tick(Clock::time_point now) {
    if (const auto failures = writer_.failures(); failures != seenFailures_) {
        // What the disk has is not known: written again once the plan is still.
        seenFailures_ = failures;
        writtenPlan_.reset();
        firstChange_ = lastChange_ = now;
    }
    if (session_.isMoving()) {
        // A drag is not a change of the plan until it ends; whatever waits
        // to be written waits for the plan to be still again.
        if (lastChange_) lastChange_ = now;
        return;
    }
    if (session_.revision() != seenRevision_) {
        seenRevision_ = session_.revision();
        if (differsFromWritten()) {
            if (!firstChange_) firstChange_ = now;
            lastChange_ = now;
        } else {
            firstChange_.reset();  // back to what is written (an undo)
            lastChange_.reset();
        }
    }
    if (!lastChange_ || (now - *lastChange_ < kQuiet && now - *firstChange_ < kLongest)) return;
    if (write()) {
        firstChange_.reset();
        lastChange_.reset();
    } else {
        firstChange_ = lastChange_ = now;  // tried again once the plan is still again
    }
}

bool PlanAutosave::flush() {
    const bool written = writtenPlan_ && *writtenPlan_ == session_.committedPlan() && writtenFile_ == session_.file();
    if (!written && !write()) return false;
    if (writer_.wait().empty()) return true;
    // The last write failed (a full disk, a folder gone): once more, and wait for it.
    return write() && writer_.wait().empty();
}

bool PlanAutosave::write() {
    const BuildPlan& plan = session_.committedPlan();
    const auto text = PlanFile::write(plan, session_.catalog());
    if (!text) {
        lastError_ = "a figure of the plan is not a finite number";
        return false;
    }
    orvane::platform::JsonValue::Object note;
    note["format"] = std::string(kNoteFormat);
    note["version"] = orvane::platform::JsonValue::i64(1);
    note["file"] = session_.file() ? orvane::platform::JsonValue(std::filesystem::absolute(*session_.file()).string())
                                   : orvane::platform::JsonValue();
    const auto noteText = orvane::platform::writeCanonicalJson(note);
    if (!noteText) {
        lastError_ = "the note of the plan's file cannot be written";
        return false;
    }
    lastError_.clear();
    writer_.write({planFile(folder_), noteFile(folder_), *text, *noteText + "\n"});
    writtenPlan_ = plan;
    writtenFile_ = session_.file();
    ++writes_;
    return true;
}

}  // namespace trailwick::plan
