#pragma once
// The layout pass: sizes every element of a tree for the space offered and
// places it, resolving on the way what each element inherits from its
// ancestors (font, foreground colour, tint, opacity, enabled state).
//
// Sizing follows a propose-and-answer scheme: a parent proposes a size (or
// asks for the ideal), the child answers with the size it takes. Stacks
// offer their remaining space to the least flexible children first, so that
// spacers and full-width frames share what fixed content leaves over.

#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/UI/Element.h"
#include "Platform/UI/TextMetrics.h"

namespace orvane::platform::ui {

/// Values flowing down the tree.
struct Environment {
    Font font = Font::body();
    Color foreground = Color::white;
    Color tint = Color::blue;
    float opacity = 1;
    bool enabled = true;
    int lineLimit = 0;
    HorizontalAlignment multilineAlignment = HorizontalAlignment::leading;
    ElementKind parentKind = ElementKind::empty;
};

/// Fixed metrics of controls and containers.
struct LayoutMetrics {
    static constexpr float sliderHeight = 22;
    static constexpr float sliderIdealWidth = 180;
    static constexpr float sliderMinWidth = 60;
    static constexpr float textFieldIdealWidth = 220;
    static constexpr float textFieldPadding = 6;
    static constexpr float spinnerSize = 20;
    static constexpr float navigationBarHeight = 46;
    static constexpr float listPadding = 16;
    static constexpr float sectionSpacing = 18;
    static constexpr float rowPaddingH = 12;
    static constexpr float rowPaddingV = 9;
    static constexpr float borderedPaddingH = 12;
    static constexpr float borderedPaddingV = 7;
};

class LayoutEngine {
public:
    explicit LayoutEngine(TextMetrics& metrics) : metrics_(metrics) {}

    /// Lays `root` out inside `bounds` (the root takes all of it) and returns
    /// the size it wanted for that proposal.
    Size layout(Element& root, Rect bounds, const Environment& environment = {});

    /// The size `e` takes for `proposal`.
    Size measure(Element& e, Proposal proposal, const Environment& parent);

    TextMetrics& metrics() { return metrics_; }

    /// Where each scrolling list is scrolled to, by element id.
    std::function<float(std::uint64_t)> scrollOffsets;

private:
    Environment environmentFor(const Element& e, const Environment& parent) const;
    Environment childEnvironment(const Element& e, const Environment& own) const;
    Size measureUncached(Element& e, Proposal proposal, const Environment& env);
    Size measureFramed(Element& e, Proposal proposal, const Environment& env);
    Size measureContent(Element& e, Proposal proposal, const Environment& env);
    Size measureStack(Element& e, Proposal proposal, const Environment& env);
    std::vector<Size> allocateStack(Element& e, float along, std::optional<float> cross, const Environment& env);
    Size measureText(Element& e, Proposal proposal, const Environment& env, bool store);
    Size measureGrid(Element& e, Proposal proposal, const Environment& env, std::vector<float>* rowHeights);
    Size measureSection(Element& e, Proposal proposal, const Environment& env);

    void place(Element& e, Rect rect, const Environment& parent, std::uint64_t parentId, std::size_t index);
    void placeContent(Element& e, Rect rect, const Environment& env);

    float scrollOffset(std::uint64_t id) const { return scrollOffsets ? scrollOffsets(id) : 0.0f; }

    TextMetrics& metrics_;
};

}  // namespace orvane::platform::ui
