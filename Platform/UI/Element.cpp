/*
 * Makes the nodes of the element tree and applies modifiers to them. A builder fills in one node
 * and moves its children into it; a modifier then changes that node in place, or first goes
 * through enter(), which can push the node down into a new wrapper. The private stage_ remembers
 * how far out the node's modifiers reach, so the order of frame, padding and background calls
 * shapes the tree. Modifiers that skip enter() write to whichever node is outermost at that
 * moment.
 */
#include "Platform/UI/Element.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane::platform::ui {

float Shape::radiusIn(Size s) const {
    const float half = std::min(s.width, s.height) * 0.5f;
    switch (kind) {
        case ShapeKind::rectangle: return 0;
        // Capped at half the shorter side: in a box of 100 by 30, a radius of 20 becomes 15, the
        // same as a capsule's.
        case ShapeKind::roundedRectangle: return std::min(cornerRadius, half);
        case ShapeKind::capsule:
        case ShapeKind::circle: return half;
    }
    // Reached only by a value outside the enumerators; without it that path would end with no
    // return value.
    return 0;
}

float Animation::progress(double elapsed) const {
    // A zero duration counts as finished at once, which also keeps the division below from
    // dividing by zero.
    if (duration <= 0) return 1;
    const double t = std::clamp(elapsed / duration, 0.0, 1.0);
    if (curve == Curve::linear) return static_cast<float>(t);
    // Cubic ease-in-out: slow start and end, symmetric around the midpoint.
    const double eased = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    // A quarter of the way in, this gives 4 * 0.25³ = 0.0625; at three quarters it gives 1 - 0.5³
    // / 2 = 0.9375.
    return static_cast<float>(eased);
}

// --- modifiers ---------------------------------------------------------------

void Element::enter(Stage stage) {
    // Modifiers compose outward: a frame applied after padding, or padding
    // after a background, must enclose what is already there.
    const bool repeats = stage == stage_ && (stage == Stage::frame || stage == Stage::decoration);
    // Repeated padding needs no wrapper because insets add up. In padding, background, padding,
    // the last call finds stage_ at decoration, so the first insets and the background stay on the
    // inner node and the new insets go to the wrapper.
    if (stage_ > stage || repeats) {
        // Moving leaves plain members such as opacity, and optionals that hold a value, as they
        // were. The reset that follows clears them; otherwise they would apply twice, on the
        // wrapper and on the inner element.
        Element inner = std::move(*this);
        *this = Element{};
        kind = ElementKind::wrapper;
        // Inherited values keep flowing from the wrapper.
        children.push_back(std::move(inner));
    }
    stage_ = stage;
}

Element&& Element::paddingEdges(EdgeInsets insets) {
    // Must come before the insets are written: it may turn this object into a fresh wrapper, and
    // anything set earlier moves down with the inner element.
    enter(Stage::padding);
    // Added, not assigned: 8 and then 4 on the same edge leave 12.
    padding.top += insets.top;
    padding.leading += insets.leading;
    padding.bottom += insets.bottom;
    padding.trailing += insets.trailing;
    return std::move(*this);
}
Element&& Element::paddingAll(float v) { return paddingEdges(EdgeInsets::all(v)); }
Element&& Element::paddingH(float v) { return paddingEdges({0, v, 0, v}); }
Element&& Element::paddingV(float v) { return paddingEdges({v, 0, v, 0}); }

Element&& Element::frameFixed(std::optional<float> width, std::optional<float> height, Alignment align) {
    enter(Stage::frame);
    // Two frames never merge. A second call, fixed or flexible, wraps the element, so its
    // constraints enclose the first ones instead of replacing them.
    FrameConstraints constraints;
    constraints.width = width;
    constraints.height = height;
    constraints.alignment = align;
    frameConstraints = constraints;
    return std::move(*this);
}

Element&& Element::frameFlexible(std::optional<float> minWidth, std::optional<float> maxWidth,
                                 std::optional<float> minHeight, std::optional<float> maxHeight, Alignment align) {
    enter(Stage::frame);
    FrameConstraints constraints;
    constraints.minWidth = minWidth;
    constraints.maxWidth = maxWidth;
    constraints.minHeight = minHeight;
    constraints.maxHeight = maxHeight;
    constraints.alignment = align;
    frameConstraints = constraints;
    return std::move(*this);
}

// Only the maximum width is given; the height stays unconstrained.
Element&& Element::fullWidth(Alignment align) { return frameFlexible(std::nullopt, kInfinity, std::nullopt, std::nullopt, align); }

Element&& Element::backgroundFill(Fill fill, Shape shape) {
    // A first background shares the node with its frame and padding; a second one lands on a
    // wrapper, so both are kept.
    enter(Stage::decoration);
    background = Background{fill, shape};
    return std::move(*this);
}

Element&& Element::strokeOverlay(Shape shape, Color color, float lineWidth) {
    if (stroke) enter(Stage::outer);  // a second outline encloses the first
    // Raised directly because enter() would count a background already present as a repeat and
    // wrap it. This way the outline shares the background's node, and a later frame or padding
    // still wraps both.
    if (stage_ < Stage::decoration) stage_ = Stage::decoration;
    stroke = Stroke{shape, color, lineWidth};
    return std::move(*this);
}

Element&& Element::withOpacity(float v) {
    // Factors multiply, so 0.5 and then 0.5 leave 0.25.
    opacity *= v;
    return std::move(*this);
}
Element&& Element::withFont(Font f) {
    if (!font) font = f;  // the innermost font wins, as with nested declarations
    return std::move(*this);
}
Element&& Element::foregroundColor(Color c) {
    // The check sees only the outermost node. After a wrap, a second colour is stored on the
    // wrapper while the inner element keeps its own.
    if (!foreground) foreground = c;
    return std::move(*this);
}
Element&& Element::withTint(Color c) {
    if (!tint) tint = c;
    return std::move(*this);
}
Element&& Element::reservingWidthOf(std::string widestText) {
    // The sample belongs on the text node itself, so set it before any modifier that wraps; later
    // it would land on the wrapper.
    widthSample = std::move(widestText);
    return std::move(*this);
}
Element&& Element::withLineLimit(int n) {
    if (!lineLimit) lineLimit = n;
    return std::move(*this);
}
Element&& Element::multilineTextAlignment(HorizontalAlignment a) {
    if (!multilineAlignment) multilineAlignment = a;
    return std::move(*this);
}
Element&& Element::disable(bool yes) {
    // Once disabled, an element stays so: a later disable(false) changes nothing.
    disabled = disabled || yes;
    return std::move(*this);
}
Element&& Element::accessibility(std::string labelText) {
    accessibilityLabel = std::move(labelText);
    return std::move(*this);
}
Element&& Element::withId(std::string key) {
    identifier = std::move(key);
    return std::move(*this);
}
Element&& Element::drawnAboveSheets() {
    aboveSheets = true;
    return std::move(*this);
}
Element&& Element::opacityTransition(Animation animation) {
    transition = animation;
    return std::move(*this);
}
Element&& Element::sheet(std::string key, Binding<bool> isPresented, std::vector<SheetDetent> detents,
                         std::function<Element(SheetContext&)> content) {
    // Guarantees that a declared sheet has at least one detent.
    if (detents.empty()) detents = {SheetDetent::large};
    // Appended, so one element can declare several sheets, told apart by key.
    sheets.push_back(SheetDeclaration{std::move(key), std::move(isPresented), std::move(detents), std::move(content)});
    return std::move(*this);
}
Element&& Element::onKeyPress(std::function<KeyResult(const KeyPress&)> handler) {
    if (keyHandler) enter(Stage::outer);
    keyHandler = std::move(handler);
    return std::move(*this);
}
Element&& Element::preferDarkScheme() {
    prefersDarkScheme = true;
    return std::move(*this);
}
Element&& Element::dragSource(std::string payload) {
    dragPayload = std::move(payload);
    return std::move(*this);
}

Element&& Element::buttonStyled(ButtonStyle style) {
    // Replaces the style given to button(), as long as the button has not been wrapped yet.
    buttonStyle = style;
    return std::move(*this);
}

// --- builders ----------------------------------------------------------------

Element empty() { return Element{}; }

Element vstack(float spacing, HorizontalAlignment alignment, std::vector<Element> children) {
    Element e;
    e.kind = ElementKind::vstack;
    e.spacing = spacing;
    // Only the cross axis is set; the vertical half keeps its default.
    e.alignment.horizontal = alignment;
    e.children = std::move(children);
    return e;
}

Element hstack(float spacing, VerticalAlignment alignment, std::vector<Element> children) {
    Element e;
    e.kind = ElementKind::hstack;
    e.spacing = spacing;
    e.alignment.vertical = alignment;
    e.children = std::move(children);
    return e;
}

Element zstack(Alignment alignment, std::vector<Element> children) {
    Element e;
    e.kind = ElementKind::zstack;
    e.alignment = alignment;
    e.children = std::move(children);
    return e;
}

Element spacer(float minLength) {
    Element e;
    e.kind = ElementKind::spacer;
    e.minLength = minLength;
    return e;
}

Element text(std::string content) {
    Element e;
    e.kind = ElementKind::text;
    e.text = std::move(content);
    return e;
}

Element symbol(std::string name) {
    Element e;
    e.kind = ElementKind::symbol;
    e.text = std::move(name);
    return e;
}

Element label(std::string title, std::string symbolName) {
    // The parameters run title first, the children symbol first. Both are strings, so swapped
    // arguments would still compile.
    return hstack(6, VerticalAlignment::center, items(symbol(std::move(symbolName)), text(std::move(title))));
}

Element divider() {
    Element e;
    e.kind = ElementKind::divider;
    return e;
}

Element spinner() {
    Element e;
    e.kind = ElementKind::spinner;
    return e;
}

Element button(Element labelElement, std::function<void()> action, ButtonStyle style) {
    Element e;
    e.kind = ElementKind::button;
    e.children.push_back(std::move(labelElement));
    e.action = std::move(action);
    e.buttonStyle = style;
    return e;
}

Element slider(Binding<double> value, double minimum, double maximum, double step,
               std::function<void(double)> onValueChanged) {
    Element e;
    e.kind = ElementKind::slider;
    // The element keeps the binding, not a number, so the value is read and written where it
    // lives.
    e.value = std::move(value);
    e.minimum = minimum;
    e.maximum = maximum;
    e.step = step;
    e.onValueChanged = std::move(onValueChanged);
    return e;
}

Element textField(std::string placeholder, Binding<std::string> value) {
    Element e;
    e.kind = ElementKind::textField;
    e.text = std::move(placeholder);
    e.textValue = std::move(value);
    return e;
}

Element link(std::string title, std::string url) {
    Element e;
    e.kind = ElementKind::link;
    e.text = std::move(title);
    e.url = std::move(url);
    return e;
}

Element link(Element labelElement, std::string url) {
    Element e;
    e.kind = ElementKind::link;
    // The title stays empty here, while the other overload sets a title and has no child.
    e.children.push_back(std::move(labelElement));
    e.url = std::move(url);
    return e;
}

Element shareButton(Element labelElement, ShareItem item, std::function<void()> extraTap) {
    Element e;
    e.kind = ElementKind::shareButton;
    e.children.push_back(std::move(labelElement));
    e.share = std::move(item);
    // Empty by default, and calling an empty std::function throws, so test it before running it.
    e.action = std::move(extraTap);
    return e;
}

Element grid(int columns, float spacing, std::vector<Element> children) {
    Element e;
    e.kind = ElementKind::grid;
    // A count of 0 or less becomes 1.
    e.columns = std::max(columns, 1);
    e.spacing = spacing;
    e.children = std::move(children);
    return e;
}

Element section(std::string header, std::vector<Element> rows) {
    Element e;
    e.kind = ElementKind::section;
    e.text = std::move(header);
    e.children = std::move(rows);
    return e;
}

Element list(std::vector<Element> sections) {
    Element e;
    e.kind = ElementKind::list;
    e.children = std::move(sections);
    return e;
}

Element navigation(std::string title, Element content, std::optional<Element> cancelItem,
                   std::optional<Element> confirmItem) {
    // Children: content, then the cancel slot and the confirm slot (empty
    // elements when absent) so that their positions are fixed.
    Element e;
    e.kind = ElementKind::navigation;
    e.text = std::move(title);
    e.children.push_back(std::move(content));
    // An absent item still takes its place, so test the child's kind, not the number of children.
    e.children.push_back(cancelItem ? std::move(*cancelItem) : empty());
    e.children.push_back(confirmItem ? std::move(*confirmItem) : empty());
    return e;
}

Element hosted3D(SceneHost& scene) {
    Element e;
    e.kind = ElementKind::hosted3D;
    // Not owned: the scene must outlive this element and its copies.
    e.scene = &scene;
    return e;
}

void forEachElement(const Element& e, const std::function<void(const Element&)>& visit) {
    visit(e);
    for (const auto& child : e.children) forEachElement(child, visit);
}

void forEachElementMutable(Element& e, const std::function<void(Element&)>& visit) {
    // Runs before the loop starts, so `visit` may replace this element's own children and the new
    // ones are walked. It must not resize an ancestor's children, which are being iterated.
    visit(e);
    for (auto& child : e.children) forEachElementMutable(child, visit);
}

}  // namespace orvane::platform::ui
