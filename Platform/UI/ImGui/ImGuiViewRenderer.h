#pragma once
// Draws a view host's laid-out layers with Dear ImGui's draw lists and turns
// ImGui's item interactions (clicks, drags, typing, wheel) into the host's
// interactions. Interactions are collected while drawing and applied after,
// so an action never rebuilds the tree being drawn.
//
// Implements: fills and blurred-material backgrounds in rectangles, rounded
// rectangles, capsules and circles; outlines; text with truncation and
// wrapping; symbol glyphs; dividers; spinners; buttons (plain, bordered,
// bordered prominent) with hover and press feedback; sliders; text fields;
// links; share buttons and their menu; grids; lists with sections and wheel
// scrolling; navigation bars; sheets over a dimmed window with a detent
// grabber; opacity transitions.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/UI/ImGui/ImGuiFontCache.h"
#include "Platform/UI/SceneHost.h"
#include "Platform/UI/ViewHost.h"

struct ImDrawList;

namespace orvane::platform::ui {

class ImGuiViewRenderer {
public:
    explicit ImGuiViewRenderer(ImGuiFontCache& fonts) : fonts_(fonts) {}

    /// Draws every layer of `host` into ImGui's current frame (between
    /// ImGui::NewFrame and ImGui::Render) and applies the interactions.
    /// `backdrop` is the blurred scene behind material backgrounds.
    void draw(ViewHost& host, BackdropTexture backdrop);

    /// The hosted 3D views of the root layer, in drawing order.
    static std::vector<std::pair<SceneHost*, Rect>> hostedScenes(const ViewHost& host);

    /// Asks the font cache for the icon fonts the symbols of `host` are
    /// drawn with at their laid-out sizes (texts ask for theirs as they are
    /// measured), so that one atlas build covers a frame.
    void askForSymbolFonts(const ViewHost& host);

    /// Whether the pointer rests on a control whose tooltip has not shown
    /// yet (at the last draw): a frame to come will change.
    bool tooltipDue() const { return tooltipDue_; }

    /// A label beside the pointer at `at`, over everything, as a tooltip is
    /// drawn (into ImGui's current frame).
    void drawPointerLabel(const std::string& text, Point at);

private:
    void drawElement(ViewHost& host, const Element& e, float alpha);
    void drawBackground(const Element& e, float alpha);
    void drawText(const Element& e, float alpha);
    void interact(ViewHost& host, const Element& e);
    void drawHighlight(const Element& e, bool pressed);
    void noteRowCells(const Element& section);
    struct Tooltip {
        std::string text;
        Rect anchor;  // the control it belongs to
    };
    void drawTooltip(const Tooltip& tip);
    void drawScrollBar(ViewHost& host, const Element& list, float alpha);

    ImGuiFontCache& fonts_;
    ImDrawList* list_ = nullptr;
    BackdropTexture backdrop_;
    Size display_;
    double time_ = 0;
    bool interactive_ = false;
    bool grabberDragged_ = false;  // the current press on the sheet grabber moved it
    std::vector<std::function<void()>> pending_;
    std::unordered_map<std::uint64_t, std::string> editing_;
    // The control under the pointer, highlighted once its label is drawn.
    struct Highlight {
        std::uint64_t id = 0;
        bool pressed = false;
    };
    std::optional<Highlight> highlight_;
    // A control that is a whole row of a section lights the row's cell, to
    // the card's edges and the separators, not only its own frame.
    struct RowCell {
        Rect frame;
        int corners = 0;  // ImDrawFlags: the card's rounded corners it shares
    };
    std::unordered_map<std::uint64_t, RowCell> rowCells_;
    // The tooltip the pointer asked for in this pass, drawn last.
    std::optional<Tooltip> tooltip_;
    bool tooltipDue_ = false;
    // Root elements drawn above the presented sheet and menu, with the
    // opacity of where they stand; collected only while one is presented.
    bool deferAboveSheets_ = false;
    std::vector<std::pair<const Element*, float>> aboveSheets_;
};

}  // namespace orvane::platform::ui
