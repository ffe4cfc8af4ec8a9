#pragma once
// Share and link targets on the desktop session of the window: SDL's
// clipboard, and SDL_OpenURL (the desktop's default handler, xdg-open on
// Linux) for addresses, the file manager and e-mail drafts; xdg-email for a
// draft with a file attached, which a mailto: address cannot carry.

#include "Platform/UI/DesktopServices.h"
#include "Platform/Window/Window.h"

namespace orvane::platform {

class Sdl2DesktopServices final : public ui::DesktopServices {
 public:
    explicit Sdl2DesktopServices(Window& window) : window_(window) {}
    void copyToClipboard(const std::string& text) override { window_.setClipboardText(text); }
    std::optional<std::string> clipboardText() override { return window_.clipboardText(); }
    bool openURL(const std::string& url) override { return window_.openURL(url); }
    bool revealFile(const std::string& path) override { return window_.openURL(ui::folderURL(path)); }
    bool composeMail(const std::string& subject, const std::string& body) override {
        return window_.openURL(ui::mailtoURL(subject, body));
    }
    bool composeMailWithAttachment(const std::string& subject, const std::string& path) override;

 private:
    Window& window_;
};

}  // namespace orvane::platform
