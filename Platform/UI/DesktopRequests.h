#pragma once
// The desktop requests the views make (a share menu's rows, a link), each
// followed to its end, and the line to say about the latest that finished:
// "Copied" after a copy, or what could not be opened and why. The control
// pill shows that line as a toast; a request that worked otherwise speaks
// for itself (the browser, the file manager or the draft appears).
//
// Main thread only. A request may finish after its view, or this object,
// has gone: its answer is then dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/UI/DesktopServices.h"

namespace orvane::platform::ui {

/// The latest line to say, numbered so that a view shows each one once.
struct DesktopNotice {
    std::uint64_t serial = 0;  // 0: nothing said yet
    std::string text;
    bool operator==(const DesktopNotice&) const = default;
};

class DesktopRequests {
 public:
    /// `changed` runs whenever a new notice is set.
    DesktopRequests(DesktopServices& desktop, std::function<void()> changed);

    void copy(const std::string& text);
    void open(const std::string& url);
    void reveal(const std::string& path);
    void mail(const std::string& subject, const std::string& body);
    void mailWithAttachment(const std::string& subject, const std::string& path);

    const DesktopNotice& notice() const { return state_->notice; }
    DesktopServices& desktop() { return desktop_; }

 private:
    struct State {
        DesktopNotice notice;
        std::function<void()> changed;
        void say(std::string text);
    };
    /// Says `failed` + the reason when the request fails, `succeeded` (if
    /// any) when it works.
    DesktopDone answer(std::string failed, std::string succeeded = {}) const;

    DesktopServices& desktop_;
    std::shared_ptr<State> state_;
};

}  // namespace orvane::platform::ui
