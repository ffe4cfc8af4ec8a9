#pragma once
// The element tree: what a view builds each time it is evaluated. An element
// is one node (a stack, a text, a button...) with its modifiers; the layout
// pass fills in its frame and the values it inherits (font, colour,
// opacity, enabled state). Builders are free functions (vstack, text,
// button...); modifiers are chained member calls that return the element.
//
// Index
//   [SECTION] Supporting records: shapes, fills, frames, bindings, share items
//   [SECTION] Element
//   [SECTION] Builders

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"

namespace orvane::platform::ui {

class SceneHost;

// -----------------------------------------------------------------------------
// [SECTION] Supporting records
// -----------------------------------------------------------------------------

enum class ShapeKind : std::uint8_t { rectangle, roundedRectangle, capsule, circle };

struct Shape {
    ShapeKind kind = ShapeKind::rectangle;
    float cornerRadius = 0;
    bool continuousCorners = false;
    bool operator==(const Shape&) const = default;

    static Shape rectangle() { return {}; }
    static Shape roundedRectangle(float radius, bool continuous = true) {
        return {ShapeKind::roundedRectangle, radius, continuous};
    }
    static Shape capsule(bool continuous = true) { return {ShapeKind::capsule, 0, continuous}; }
    static Shape circle() { return {ShapeKind::circle, 0, false}; }
    /// The corner radius this shape has inside a box of size `s`.
    float radiusIn(Size s) const;
};

/// The blurred materials, thinnest first.
enum class Material : std::uint8_t { ultraThin, thin, regular, thick };

struct Fill {
    enum class Kind : std::uint8_t { color, material } kind = Kind::color;
    Color color;
    Material material = Material::regular;
    float opacity = 1;  // applied to a material as a whole
    bool operator==(const Fill&) const = default;
    static Fill of(Color c) { return {Kind::color, c, Material::regular, 1}; }
    static Fill of(Material m, float opacity = 1) { return {Kind::material, Color::clear, m, opacity}; }
};

struct Background {
    Fill fill;
    Shape shape;
    bool operator==(const Background&) const = default;
};

struct Stroke {
    Shape shape;
    Color color;
    float lineWidth = 1;
    bool operator==(const Stroke&) const = default;
};

/// Fixed and flexible frame constraints; unset members leave the child's size.
struct FrameConstraints {
    std::optional<float> width, height;
    std::optional<float> minWidth, maxWidth, minHeight, maxHeight;
    Alignment alignment;
};

enum class ButtonStyle : std::uint8_t { plain, bordered, borderedProminent };

enum class Curve : std::uint8_t { linear, easeInOut };

struct Animation {
    double duration = 0.25;
    Curve curve = Curve::easeInOut;
    bool operator==(const Animation&) const = default;
    static Animation easeInOut(double duration) { return {duration, Curve::easeInOut}; }
    /// Progress of the animation after `elapsed` seconds, 0…1.
    float progress(double elapsed) const;
};

/// A read/write view of a value that lives elsewhere (a model property, state).
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

/// What a share button offers.
struct ShareItem {
    enum class Kind : std::uint8_t { text, url, file } kind = Kind::text;
    std::string text;     // the text, the address or the file's path
    std::string subject;  // optional subject of a text (used for an e-mail draft)
};

/// A key press as the key handlers see it.
struct KeyPress {
    enum class Phase : std::uint8_t { down, repeat, up } phase = Phase::down;
    std::string characters;  // the text the key produces (" " for the space bar)
    bool command = false;    // a shortcut modifier was held (Ctrl/Super)
    bool shift = false;      // Shift was held
    /// The key itself whatever the modifiers, lower case ("z", "left",
    /// "delete"): what keys that type nothing (arrows, Delete) are known by.
    /// Empty for a press that names no key (a test's typed characters).
    std::string keyName;
    /// When the key was pressed, wall-clock seconds since 1970; none when
    /// the press happens now (a test's press, a synthesised key).
    std::optional<double> time;
};

enum class KeyResult : std::uint8_t { handled, ignored };

/// The characters of the Escape key, which closes menus and sheets.
inline constexpr const char* kEscapeCharacters = "\x1b";

enum class SheetDetent : std::uint8_t { medium, large };

struct SheetContext;

/// A modal sheet declared by an element; presented while `isPresented` holds.
struct SheetDeclaration {
    std::string key;
    Binding<bool> isPresented;
    std::vector<SheetDetent> detents;
    std::function<struct Element(SheetContext&)> content;
};

// -----------------------------------------------------------------------------
// [SECTION] Element
// -----------------------------------------------------------------------------

enum class ElementKind : std::uint8_t {
    empty,
    vstack,
    hstack,
    zstack,
    spacer,
    text,
    symbol,
    divider,
    spinner,
    button,
    slider,
    textField,
    link,
    shareButton,
    grid,
    list,
    section,
    navigation,
    hosted3D,
    wrapper,  // carries modifiers that must apply outside earlier ones
};

struct Element {
    ElementKind kind = ElementKind::empty;
    std::vector<Element> children;

    // --- content --------------------------------------------------------
    std::string text;        // text, symbol name, placeholder, title (a link with a label has none)
    std::string identifier;  // explicit identity (transitions, state, tests)
    std::string widthSample; // text: measured at least as wide as this text
    float spacing = 0;       // stacks, grids
    Alignment alignment;     // stacks: cross-axis; zstack: both
    int columns = 1;         // grid
    float minLength = 0;     // spacer

    // --- controls -------------------------------------------------------
    std::function<void()> action;  // button, link, share button (extra tap handler)
    ButtonStyle buttonStyle = ButtonStyle::plain;
    std::optional<Color> tint;
    std::string accessibilityLabel;
    Binding<double> value;  // slider
    double minimum = 0, maximum = 1, step = 0;
    std::function<void(double)> onValueChanged;  // slider, after each user change
    Binding<std::string> textValue;               // text field
    std::string url;                              // link
    std::optional<ShareItem> share;               // share button
    SceneHost* scene = nullptr;                   // hosted 3D view

    // --- modifiers --------------------------------------------------------
    std::optional<FrameConstraints> frameConstraints;
    EdgeInsets padding;
    std::optional<Background> background;
    std::optional<Stroke> stroke;
    float opacity = 1;
    std::optional<Font> font;
    std::optional<Color> foreground;
    std::optional<int> lineLimit;
    std::optional<HorizontalAlignment> multilineAlignment;  // how wrapped lines sit in a text
    bool disabled = false;
    bool revealWhenShown = false;  // scrolled into sight in its list when it appears or changes
    bool aboveSheets = false;      // drawn over a presented sheet and share menu (a toast)
    std::optional<Animation> transition;  // opacity transition when inserted/removed
    std::vector<SheetDeclaration> sheets;
    std::function<KeyResult(const KeyPress&)> keyHandler;
    bool prefersDarkScheme = false;
    /// A press that moves off this element carries this to a hosted 3D view
    /// (see dragSource); empty: none.
    std::string dragPayload;

    // --- resolved by the layout pass ------------------------------------
    Rect frame;
    Font resolvedFont;
    Color resolvedColor = Color::white;
    float resolvedOpacity = 1;
    bool resolvedEnabled = true;
    int resolvedLineLimit = 0;  // 0 = unlimited
    HorizontalAlignment resolvedMultilineAlignment = HorizontalAlignment::leading;
    std::uint64_t id = 0;       // stable identity derived from the tree path
    bool truncated = false;     // a one-line text that did not fit
    std::vector<std::string> lines;  // a wrapped text's lines
    Rect contentFrame;               // inside padding and frame constraints
    Color resolvedTint = Color::blue;
    float contentExtent = 0;         // a list's content height (for scrolling)

    // Sizes already computed for proposals during this layout pass.
    struct MeasureCacheEntry {
        Proposal proposal;
        Size size;
    };
    std::vector<MeasureCacheEntry> measureCache;

    // --- modifiers (chainable) ---------------------------------------------
    // Each returns the element as an rvalue so that a freshly built element
    // moves on into its parent without a copy; on a named element, use a
    // modifier as a statement or as the last use of the name.
    Element&& paddingAll(float v);
    Element&& paddingEdges(EdgeInsets insets);
    Element&& paddingH(float v);
    Element&& paddingV(float v);
    Element&& frameFixed(std::optional<float> width, std::optional<float> height,
                        Alignment alignment = Alignment::center());
    Element&& frameFlexible(std::optional<float> minWidth, std::optional<float> maxWidth,
                           std::optional<float> minHeight, std::optional<float> maxHeight,
                           Alignment alignment = Alignment::center());
    Element&& fullWidth(Alignment alignment = Alignment::center());
    Element&& backgroundFill(Fill fill, Shape shape = Shape::rectangle());
    Element&& strokeOverlay(Shape shape, Color color, float lineWidth);
    Element&& withOpacity(float v);
    Element&& withFont(Font f);
    Element&& foregroundColor(Color c);
    Element&& withTint(Color c);
    Element&& oneLine() { return withLineLimit(1); }
    /// When this element appears, or its text changes, the list it is in
    /// scrolls so that it is in sight (a message answering the user).
    Element&& revealedWhenShown() {
        revealWhenShown = true;
        return std::move(*this);
    }
    /// A text at least as wide as `widestText` in its font, so that it can
    /// change without moving what follows it (a slider's value label).
    Element&& reservingWidthOf(std::string widestText);
    Element&& withLineLimit(int n);
    /// How the lines of wrapped texts inside sit against each other.
    Element&& multilineTextAlignment(HorizontalAlignment alignment);
    Element&& disable(bool yes);
    Element&& accessibility(std::string label);
    Element&& withId(std::string key);
    Element&& opacityTransition(Animation animation);
    /// Drawn over a presented sheet and share menu instead of under them,
    /// for a short message that must be read whatever is open; takes no input.
    Element&& drawnAboveSheets();
    Element&& sheet(std::string key, Binding<bool> isPresented, std::vector<SheetDetent> detents,
                   std::function<Element(SheetContext&)> content);
    Element&& onKeyPress(std::function<KeyResult(const KeyPress&)> handler);
    Element&& preferDarkScheme();
    Element&& buttonStyled(ButtonStyle style);
    /// A press that starts here and moves is a drag of `payload`: the 3D view
    /// under the pointer is told of it as it goes (SceneHost::drag) and it
    /// lands there on release; released anywhere else it is cancelled. A
    /// press that does not move still presses the element.
    Element&& dragSource(std::string payload);


private:
    enum class Stage : std::uint8_t { content, frame, padding, decoration, outer };
    Stage stage_ = Stage::content;
    /// Wraps this element in a wrapper when a modifier of `stage` must apply
    /// outside modifiers already present (padding after a background...).
    void enter(Stage stage);
};

// -----------------------------------------------------------------------------
// [SECTION] Builders
// -----------------------------------------------------------------------------

/// Moves the given elements into a vector (an initializer list would copy).
template <class... E>
std::vector<Element> items(E&&... elements) {
    std::vector<Element> out;
    out.reserve(sizeof...(E));
    (out.push_back(std::forward<E>(elements)), ...);
    return out;
}

Element empty();
Element vstack(float spacing, HorizontalAlignment alignment, std::vector<Element> children);
Element hstack(float spacing, VerticalAlignment alignment, std::vector<Element> children);
Element zstack(Alignment alignment, std::vector<Element> children);
Element spacer(float minLength = 0);
Element text(std::string content);
Element symbol(std::string name);
/// A symbol followed by a text, as one label.
Element label(std::string title, std::string symbolName);
Element divider();
Element spinner();
Element button(Element label, std::function<void()> action, ButtonStyle style = ButtonStyle::plain);
Element slider(Binding<double> value, double minimum, double maximum, double step,
               std::function<void(double)> onValueChanged = {});
Element textField(std::string placeholder, Binding<std::string> value);
Element link(std::string title, std::string url);
/// A link whose label is any element (a whole row, say); the label takes the tint.
Element link(Element label, std::string url);
Element shareButton(Element label, ShareItem item, std::function<void()> extraTap = {});
Element grid(int columns, float spacing, std::vector<Element> children);
Element section(std::string header, std::vector<Element> rows);
Element list(std::vector<Element> sections);
/// A navigation container: a bar with the title, an optional cancel item on
/// the leading side and an optional confirm item on the trailing side.
Element navigation(std::string title, Element content, std::optional<Element> cancelItem,
                   std::optional<Element> confirmItem);
Element hosted3D(SceneHost& scene);

/// Visits `e` and every descendant, parents first.
void forEachElement(const Element& e, const std::function<void(const Element&)>& visit);
void forEachElementMutable(Element& e, const std::function<void(Element&)>& visit);

}  // namespace orvane::platform::ui
