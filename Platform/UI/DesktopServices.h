#pragma once
// What share buttons and links need of the desktop: the clipboard (to copy
// to and paste from), the
// default handler of an address, the file manager and an e-mail draft (with
// or without a file attached).

#include <optional>
#include <string>

namespace orvane::platform::ui {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void copyToClipboard(const std::string& text) = 0;
    /// The clipboard's text; nothing when it holds none.
    virtual std::optional<std::string> clipboardText() = 0;
    /// Opens `url` with the desktop's default handler; false if none took it.
    virtual bool openURL(const std::string& url) = 0;
    /// Shows the folder holding `path` in the file manager.
    virtual bool revealFile(const std::string& path) = 0;
    /// Opens a new e-mail draft with `subject` and `body`.
    virtual bool composeMail(const std::string& subject, const std::string& body) = 0;
    /// Opens a new e-mail draft with `subject` and the file at `path` attached.
    virtual bool composeMailWithAttachment(const std::string& subject, const std::string& path) = 0;
};

/// For hosts without a desktop session: remembers the clipboard text only.
class NullDesktopServices final : public DesktopServices {
public:
    void copyToClipboard(const std::string& text) override { clipboard = text; }
    std::optional<std::string> clipboardText() override {
        return clipboard.empty() ? std::nullopt : std::optional(clipboard);
    }
    bool openURL(const std::string&) override { return false; }
    bool revealFile(const std::string&) override { return false; }
    bool composeMail(const std::string&, const std::string&) override { return false; }
    bool composeMailWithAttachment(const std::string&, const std::string&) override { return false; }
    std::string clipboard;
};

/// "mailto:" address of a draft with percent-encoded subject and body.
std::string mailtoURL(const std::string& subject, const std::string& body);

/// "file://" address of the folder holding `path` (percent-encoded).
std::string folderURL(const std::string& path);

}  // namespace orvane::platform::ui
