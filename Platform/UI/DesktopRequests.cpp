/*
 * Passes each request on to DesktopServices with a callback from answer(), which turns the outcome
 * into a notice. The object owns a shared State and the callbacks hold it weakly, so an outcome
 * that comes after the object has gone finds no State and is dropped. A request may finish before
 * its call returns, so the notice can already have changed by then.
 */
#include "Platform/UI/DesktopRequests.h"

#include <utility>

#include "Platform/Text/PrintableText.h"

namespace orvane::platform::ui {

DesktopRequests::DesktopRequests(DesktopServices& desktop, std::function<void()> changed)
    : desktop_(desktop), state_(std::make_shared<State>()) {
    state_->changed = std::move(changed);
}

void DesktopRequests::State::say(std::string text) {
    // The serial rises even when the text repeats, so two copies in a row give unequal notices. It
    // is stored before `changed` runs, so that the callback reads the new line.
    notice = {notice.serial + 1, std::move(text)};
    if (changed) changed();
}

DesktopDone DesktopRequests::answer(std::string failed, std::string succeeded) const {
    return [weak = std::weak_ptr<State>(state_), failed = std::move(failed),
            succeeded = std::move(succeeded)](const DesktopOutcome& outcome) {
        auto state = weak.lock();
        if (!state) return;
        if (!outcome.succeeded) {
            // The reason may carry a library's own text: shown escaped.
            state->say(outcome.reason.empty() ? failed : failed + ": " + printableText(outcome.reason));
        } else if (!succeeded.empty()) {
            state->say(succeeded);
        }
    };
}

void DesktopRequests::copy(const std::string& text) {
    desktop_.copyToClipboard(text, answer("Could not copy", "Copied"));
}

void DesktopRequests::open(const std::string& url) { desktop_.openURL(url, answer("Could not open the link")); }

void DesktopRequests::reveal(const std::string& path) {
    desktop_.revealFile(path, answer("Could not show the file in the file manager"));
}

void DesktopRequests::mail(const std::string& subject, const std::string& body) {
    desktop_.composeMail(subject, body, answer("Could not start an e-mail draft"));
}

void DesktopRequests::mailWithAttachment(const std::string& subject, const std::string& path) {
    desktop_.composeMailWithAttachment(subject, path, answer("Could not start an e-mail draft"));
}

}  // namespace orvane::platform::ui
