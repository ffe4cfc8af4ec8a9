#pragma once
// Share and link targets on the desktop session of the window: SDL's
// clipboard; xdg-open (the desktop's default handler) for addresses, the
// file manager and e-mail drafts; xdg-email for a draft with a file
// attached, which a mailto: address cannot carry. Each answer reaches the
// main queue with the program's own verdict (see XdgUtility.h).

#include <optional>
#include <string>
#include <utility>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/DesktopServices.h"
#include "Platform/Window/Window.h"

namespace orvane::platform {

class Sdl2DesktopServices final : public ui::DesktopServices {
 public:
    /// Answers are posted through `queue` (the queue the app loop drains).
    Sdl2DesktopServices(Window& window, MainQueue::Link queue) : window_(window), queue_(std::move(queue)) {}
    void copyToClipboard(const std::string& text, ui::DesktopDone done) override;
    std::optional<std::string> clipboardText() override { return window_.clipboardText(); }
    void openURL(const std::string& url, ui::DesktopDone done) override;
    void revealFile(const std::string& path, ui::DesktopDone done) override;
    void composeMail(const std::string& subject, const std::string& body, ui::DesktopDone done) override;
    void composeMailWithAttachment(const std::string& subject, const std::string& path, ui::DesktopDone done) override;

 private:
    Window& window_;
    MainQueue::Link queue_;
};

}  // namespace orvane::platform
