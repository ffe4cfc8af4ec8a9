#pragma once
// What share buttons and links need of the desktop: the clipboard (to copy
// to and paste from), the default handler of an address, the file manager
// and an e-mail draft (with or without a file attached). Each request says
// what became of it, so that a failure reaches the user with its reason
// instead of going unsaid.

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace orvane::platform::ui {

/// What became of one desktop request.
struct DesktopOutcome {
    bool succeeded = false;
    /// Why not, in words for the user ("xdg-open is not installed"); empty on success.
    std::string reason;

    static DesktopOutcome success() { return {true, {}}; }
    static DesktopOutcome failure(std::string why) { return {false, std::move(why)}; }
    bool operator==(const DesktopOutcome&) const = default;
};

/// Runs on the main thread once the request has finished (for a request
/// that fails or succeeds at once, before the call returns).
using DesktopDone = std::function<void(const DesktopOutcome&)>;

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void copyToClipboard(const std::string& text, DesktopDone done) = 0;
    /// The clipboard's text; nothing when it holds none.
    virtual std::optional<std::string> clipboardText() = 0;
    /// Opens `url` with the desktop's default handler.
    virtual void openURL(const std::string& url, DesktopDone done) = 0;
    /// Shows the folder holding `path` in the file manager.
    virtual void revealFile(const std::string& path, DesktopDone done) = 0;
    /// Opens a new e-mail draft with `subject` and `body`.
    virtual void composeMail(const std::string& subject, const std::string& body, DesktopDone done) = 0;
    /// Opens a new e-mail draft with `subject` and the file at `path` attached.
    virtual void composeMailWithAttachment(const std::string& subject, const std::string& path,
                                           DesktopDone done) = 0;
};

/// For hosts without a desktop session: remembers the clipboard text only,
/// and says that nothing else can be opened.
class NullDesktopServices final : public DesktopServices {
public:
    void copyToClipboard(const std::string& text, DesktopDone done) override {
        clipboard = text;
        done(DesktopOutcome::success());
    }
    std::optional<std::string> clipboardText() override {
        return clipboard.empty() ? std::nullopt : std::optional(clipboard);
    }
    void openURL(const std::string&, DesktopDone done) override { done(noSession()); }
    void revealFile(const std::string&, DesktopDone done) override { done(noSession()); }
    void composeMail(const std::string&, const std::string&, DesktopDone done) override { done(noSession()); }
    void composeMailWithAttachment(const std::string&, const std::string&, DesktopDone done) override {
        done(noSession());
    }
    std::string clipboard;

private:
    static DesktopOutcome noSession() { return DesktopOutcome::failure("there is no desktop session"); }
};

/// "mailto:" address of a draft with percent-encoded subject and body.
std::string mailtoURL(const std::string& subject, const std::string& body);

/// "file://" address of the folder holding `path` (percent-encoded).
std::string folderURL(const std::string& path);

}  // namespace orvane::platform::ui
