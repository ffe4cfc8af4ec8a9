/*
 * Keeps one open question and its callback until the window calls `submit` or `cancel`. Both end
 * in `answer`, which closes the question, posts the callback to the main queue and then tells the
 * window through `onChange`.
 */
#include "Platform/FileChooser/TypedPathChooser.h"

#include <cstdlib>

namespace orvane::platform {

void TypedPathChooser::choose(FileChooserRequest request, Done done) {
    if (question_) {
        queue_.post([done = std::move(done)] { done(FileChooserAnswer::cancelled()); });
        return;
    }
    question_ = std::move(request);
    done_ = std::move(done);
    if (onChange) onChange();
}

void TypedPathChooser::submit(std::string_view typed) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    if (typed.empty()) return cancel();
    std::filesystem::path path(typed);
    // With HOME=/home/ann, "~/a.json" becomes "/home/ann/a.json". Without HOME the text stays a
    // relative path.
    if (typed.substr(0, 2) == "~/") {
        if (const char* home = std::getenv("HOME"); home && *home) path = std::filesystem::path(home) / typed.substr(2);
    }
    // Relative to the folder the question started in, as a dialog would be.
    if (path.is_relative() && question_ && !question_->folder.empty()) path = question_->folder / path;
    answer(FileChooserAnswer::chosen(std::move(path)));
}

void TypedPathChooser::cancel() { answer(FileChooserAnswer::cancelled()); }

void TypedPathChooser::answer(FileChooserAnswer a) {
    // With no question open there is no callback to run, so a late `submit` or `cancel` does
    // nothing.
    if (!question_) return;
    question_.reset();
    queue_.post([done = std::move(done_), a = std::move(a)]() mutable { done(std::move(a)); });
    // Reset before `onChange`, which could open a new question and set `done_` again.
    done_ = nullptr;
    if (onChange) onChange();
}

}  // namespace orvane::platform
