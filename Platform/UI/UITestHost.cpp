/*
 * Drives a ViewHost on a simulated clock and searches its laid-out trees. A query first runs due
 * jobs and brings the tree up to date, then walks the layers and returns pointers into them, each
 * with its path of ancestors. An action hands such an element to the host and updates again, so
 * its effects show at once. The pointers hold only until the host rebuilds its tree, so elements
 * must be looked up again after an action.
 */
#include "Platform/UI/UITestHost.h"

#include <chrono>

namespace orvane::platform::ui {

namespace {
bool isControl(const Element& e) {
    return e.kind == ElementKind::button || e.kind == ElementKind::link || e.kind == ElementKind::shareButton ||
           e.kind == ElementKind::slider || e.kind == ElementKind::textField;
}

void collect(const Element& e, std::vector<const Element*>& path, const std::function<bool(const Element&)>& match,
             std::vector<FoundElement>& out) {
    // Recorded before `e` joins the path, so the copied path holds only its ancestors, and a
    // parent comes out before its children.
    if (match(e)) out.push_back({&e, path});
    path.push_back(&e);
    for (const auto& child : e.children) collect(child, path, match, out);
    path.pop_back();
}
}  // namespace

const Element* FoundElement::control() const {
    if (isControl(*element)) return element;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (isControl(**it)) return *it;
    }
    return nullptr;
}

std::optional<Color> FoundElement::backgroundColor() const {
    if (element->background && element->background->fill.kind == Fill::Kind::color) {
        return element->background->fill.color;
    }
    // Backgrounds with another kind of fill, such as a material, are passed over in favour of a
    // colour further up.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const auto& bg = (*it)->background;
        if (bg && bg->fill.kind == Fill::Kind::color) return bg->fill.color;
    }
    return std::nullopt;
}

UITestHost::UITestHost(Size size, ViewHost::Body body) : UITestHost(size, std::move(body), desktop_) {}

UITestHost::UITestHost(Size size, ViewHost::Body body, DesktopServices& desktop)
    : queue_([this] {
          // The queue and the host both read `seconds_` through their lambdas, so jobs and
          // animations share one time that only advance() moves.
          return MainQueue::Clock::time_point(std::chrono::duration_cast<MainQueue::Clock::duration>(
              std::chrono::duration<double>(seconds_)));
      }),
      host_(std::move(body), metrics_, queue_, [this] { return seconds_; }, desktop) {
    host_.setSize(size);
    host_.update();
}

void UITestHost::setSize(Size size) {
    host_.setSize(size);
    update();
}

void UITestHost::update() {
    // Jobs go first, so what they change is already in the tree that the host builds next.
    queue_.drain();
    host_.update();
}

std::vector<FoundElement> UITestHost::findAll(const std::function<bool(const Element&)>& match) {
    update();
    std::vector<FoundElement> out;
    // Topmost layer first: what covers the window is what a user reaches.
    auto layers = host_.layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        std::vector<const Element*> path;
        collect(**it, path, match, out);
    }
    return out;
}

FoundElement UITestHost::find(const std::function<bool(const Element&)>& match) {
    auto all = findAll(match);
    return all.empty() ? FoundElement{} : all.front();
}

FoundElement UITestHost::findText(std::string_view t) {
    return find([t](const Element& e) {
        return (e.kind == ElementKind::text || e.kind == ElementKind::link || e.kind == ElementKind::navigation ||
                e.kind == ElementKind::section) &&
               e.text == t;
    });
}

std::vector<FoundElement> UITestHost::findAllText(std::string_view t) {
    return findAll([t](const Element& e) { return e.kind == ElementKind::text && e.text == t; });
}

FoundElement UITestHost::findSymbol(std::string_view name) {
    return find([name](const Element& e) { return e.kind == ElementKind::symbol && e.text == name; });
}

FoundElement UITestHost::findAccessibilityLabel(std::string_view label) {
    return find([label](const Element& e) { return e.accessibilityLabel == label; });
}

std::vector<FoundElement> UITestHost::all(ElementKind kind) {
    return findAll([kind](const Element& e) { return e.kind == kind; });
}

void UITestHost::press(const FoundElement& found) {
    if (!found) return;
    // There is no update before this line: it could rebuild the tree and leave `found` pointing at
    // elements that are gone.
    if (const Element* c = found.control()) host_.press(*c);
    update();
}

bool UITestHost::press(std::string_view textOrLabel) {
    FoundElement f = findText(textOrLabel);
    // The text may stand outside any control, as a heading worded like a button does; the label is
    // then tried instead.
    if (!f || !f.control()) f = findAccessibilityLabel(textOrLabel);
    if (!f || !f.control()) return false;
    press(f);
    return true;
}

bool UITestHost::pressSymbol(std::string_view symbolName) {
    FoundElement f = findSymbol(symbolName);
    if (!f || !f.control()) return false;
    press(f);
    return true;
}

// The index counts across layers from the topmost down, so sliders in an open sheet come before
// those of the window. An index past the end does nothing.
void UITestHost::moveSlider(std::size_t index, double value) {
    auto sliders = all(ElementKind::slider);
    if (index >= sliders.size()) return;
    host_.setSliderValue(*sliders[index].element, value);
    update();
}

void UITestHost::type(std::size_t fieldIndex, const std::string& text) {
    auto fields = all(ElementKind::textField);
    if (fieldIndex >= fields.size()) return;
    host_.setText(*fields[fieldIndex].element, text);
    update();
}

KeyResult UITestHost::key(std::string characters, KeyPress::Phase phase) {
    KeyPress press;
    press.characters = std::move(characters);
    press.phase = phase;
    return key(press);
}

KeyResult UITestHost::key(const KeyPress& press) {
    // Updated first so that the key meets the handlers of the current tree, and again afterwards
    // so that its effects are visible.
    update();
    const KeyResult result = host_.key(press);
    update();
    return result;
}

void UITestHost::dismissSheet() {
    update();
    host_.dismissSheet();
    update();
}

void UITestHost::advance(double seconds) {
    // Step through in slices so that jobs posted by jobs run at their time.
    const double end = seconds_ + seconds;
    // From zero, advance(0.12) stops at 0.05, 0.10 and 0.12; the minimum keeps the last step from
    // overshooting. A job due between two stops runs at the later one.
    while (seconds_ < end) {
        seconds_ = std::min(end, seconds_ + 0.05);
        update();
    }
    update();
}

}  // namespace orvane::platform::ui
