#pragma once
// Runs views without a window for tests and benchmarks: a fixed window size,
// text measured by the approximate metrics, a main queue on a clock that
// only moves when told, and a desktop that records what was shared. Finds
// elements by text, symbol or accessibility label and drives them the way a
// user would.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/DesktopServices.h"
#include "Platform/UI/ViewHost.h"

namespace orvane::platform::ui {

/// A desktop that remembers every request instead of acting on it, and
/// answers that each one worked.
class RecordingDesktop final : public DesktopServices {
public:
    void copyToClipboard(const std::string& text, DesktopDone done) override {
        clipboard = text;
        done(DesktopOutcome::success());
    }
    std::optional<std::string> clipboardText() override {
        return clipboard.empty() ? std::nullopt : std::optional(clipboard);
    }
    void openURL(const std::string& url, DesktopDone done) override {
        openedURLs.push_back(url);
        done(DesktopOutcome::success());
    }
    void revealFile(const std::string& path, DesktopDone done) override {
        revealedFiles.push_back(path);
        done(DesktopOutcome::success());
    }
    void composeMail(const std::string& subject, const std::string& body, DesktopDone done) override {
        mailDrafts.push_back({subject, body});
        done(DesktopOutcome::success());
    }
    void composeMailWithAttachment(const std::string& subject, const std::string& path, DesktopDone done) override {
        mailAttachments.push_back({subject, path});
        done(DesktopOutcome::success());
    }
    std::string clipboard;
    std::vector<std::string> openedURLs;
    std::vector<std::string> revealedFiles;
    std::vector<std::pair<std::string, std::string>> mailDrafts;
    std::vector<std::pair<std::string, std::string>> mailAttachments;  // subject, file
};

/// One element found in the laid-out tree, with the way to its layer's root.
struct FoundElement {
    const Element* element = nullptr;
    std::vector<const Element*> ancestors;  // root first

    explicit operator bool() const { return element != nullptr; }
    const Element* operator->() const { return element; }
    Rect frame() const { return element->frame; }
    Color color() const { return element->resolvedColor; }
    bool enabled() const { return element->resolvedEnabled; }
    /// The element itself if it is a control, else its nearest control ancestor.
    const Element* control() const;
    /// The colour filling the nearest background at or above the element.
    std::optional<Color> backgroundColor() const;
};

class UITestHost {
public:
    UITestHost(Size size, ViewHost::Body body);
    /// With a desktop of the test's own (one that fails, say) in place of
    /// the recording one.
    UITestHost(Size size, ViewHost::Body body, DesktopServices& desktop);

    ViewHost& host() { return host_; }
    /// The recording desktop (unused when the test gave its own).
    RecordingDesktop& desktop() { return desktop_; }
    MainQueue& queue() { return queue_; }

    void setSize(Size size);
    /// Evaluates if needed; queries call it first.
    void update();

    FoundElement findText(std::string_view text);
    FoundElement findSymbol(std::string_view name);
    FoundElement findAccessibilityLabel(std::string_view label);
    std::vector<FoundElement> findAllText(std::string_view text);
    std::vector<FoundElement> all(ElementKind kind);
    bool hasText(std::string_view text) { return static_cast<bool>(findText(text)); }

    /// Presses the control holding the text (or labelled so); false if none.
    bool press(std::string_view textOrLabel);
    bool pressSymbol(std::string_view symbolName);
    void press(const FoundElement& found);
    /// Moves the n-th slider (in tree order) to `value`.
    void moveSlider(std::size_t index, double value);
    void type(std::size_t fieldIndex, const std::string& text);
    KeyResult key(std::string characters, KeyPress::Phase phase = KeyPress::Phase::down);
    /// Offers a whole key press (a named key, modifiers) as the window does.
    KeyResult key(const KeyPress& press);
    void dismissSheet();
    /// Moves the clock on, running due main-queue jobs, then evaluates.
    void advance(double seconds);
    double now() const { return seconds_; }

private:
    FoundElement find(const std::function<bool(const Element&)>& match);
    std::vector<FoundElement> findAll(const std::function<bool(const Element&)>& match);

    double seconds_ = 0;
    MainQueue queue_;
    ApproximateTextMetrics metrics_;
    RecordingDesktop desktop_;
    ViewHost host_;
};

}  // namespace orvane::platform::ui
