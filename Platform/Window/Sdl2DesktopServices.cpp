/*
 * Serves clipboard requests through the window and hands links, folders and mail drafts to
 * runXdgUtility with the queue and the callback. Clipboard results and a missing folder are
 * answered before the method returns, so a callback may run inside the call that passed it.
 */
#include "Platform/Window/Sdl2DesktopServices.h"

#include <filesystem>
#include <system_error>

#include "Platform/Window/XdgUtility.h"

namespace orvane::platform {

void Sdl2DesktopServices::copyToClipboard(const std::string& text, ui::DesktopDone done) {
    std::string error;
    if (window_.setClipboardText(text, error)) {
        done(ui::DesktopOutcome::success());
    } else {
        // SDL's error text can be empty, hence the fallback wording.
        done(ui::DesktopOutcome::failure(error.empty() ? "the desktop did not take the text" : error));
    }
}

void Sdl2DesktopServices::openURL(const std::string& url, ui::DesktopDone done) {
    runXdgUtility({"xdg-open", url}, queue_, std::move(done));
}

void Sdl2DesktopServices::revealFile(const std::string& path, ui::DesktopDone done) {
    // A file manager asked for a folder that is gone shows an error of its
    // own, or nothing: say it here.
    std::error_code ec;
    // A bare name such as clip.mp4 has an empty parent path, which would fail the folder test.
    const auto folder = std::filesystem::absolute(std::filesystem::path(path), ec).parent_path();
    // The file itself may be missing; only its folder must exist.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        done(ui::DesktopOutcome::failure("its folder does not exist"));
        return;
    }
    runXdgUtility({"xdg-open", ui::folderURL(path)}, queue_, std::move(done));
}

void Sdl2DesktopServices::composeMail(const std::string& subject, const std::string& body, ui::DesktopDone done) {
    runXdgUtility({"xdg-open", ui::mailtoURL(subject, body)}, queue_, std::move(done));
}

void Sdl2DesktopServices::composeMailWithAttachment(const std::string& subject, const std::string& path,
                                                    ui::DesktopDone done) {
    // A relative path would break in a process with another working directory.
    const std::string file = std::filesystem::absolute(std::filesystem::path(path)).string();
    runXdgUtility({"xdg-email", "--subject", subject, "--attach", file}, queue_, std::move(done));
}

}  // namespace orvane::platform
