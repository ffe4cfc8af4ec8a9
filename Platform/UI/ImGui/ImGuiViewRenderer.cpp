/*
 * Paints a view host's element tree inside one ImGui window that covers the display, and turns
 * input on it into calls on the host. draw() sets up the frame's shared state and walks the layers
 * from bottom to top; drawElement() paints an element, submits its ImGui item through interact()
 * if its layer takes input, then recurses into the children. Nothing calls back into the host's
 * actions during the walk: they are queued in pending_ and run once the window is closed.
 * Highlights and tooltips also travel through members, because they must be painted later than the
 * control that asks for them. Fonts come from the shared cache, and text whose font is not
 * available is skipped for that frame.
 */
#include "Platform/UI/ImGui/ImGuiViewRenderer.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "Platform/UI/Symbols.h"

namespace orvane::platform::ui {

// Index
//   [SECTION] Colours and shapes
//   [SECTION] Frame
//   [SECTION] Elements
//   [SECTION] Interactions

// -----------------------------------------------------------------------------
// [SECTION] Colours and shapes
// -----------------------------------------------------------------------------

namespace {

// The corners of a section's card, which its first and last rows share.
constexpr float kSectionCardRadius = 10.0f;

// A symbol's glyph keeps its font's size inside a larger frame, as text does.
float symbolSide(const Element& e) { return std::min(e.contentFrame.width, e.contentFrame.height); }

ImU32 toImU32(Color c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

ImVec2 v(float x, float y) { return ImVec2(x, y); }
ImVec2 minOf(const Rect& r) { return ImVec2(r.x, r.y); }
ImVec2 maxOf(const Rect& r) { return ImVec2(r.maxX(), r.maxY()); }

// The wash a material lays over the blurred scene (dark scheme).
Color materialTint(Material m) {
    // The thicker materials differ in opacity alone. There is no default case, so a compiler can
    // warn when a new material is not handled; the return after the switch covers a value outside
    // the enumeration.
    switch (m) {
        case Material::ultraThin:
            return Color{0.10f, 0.11f, 0.14f, 0.30f};
        case Material::thin:
            return Color{0.10f, 0.11f, 0.14f, 0.45f};
        case Material::regular:
            return Color{0.10f, 0.11f, 0.14f, 0.60f};
        case Material::thick:
            return Color{0.10f, 0.11f, 0.14f, 0.78f};
    }
    return Color{0.1f, 0.1f, 0.1f, 0.5f};
}

// Without a blurred scene the material is a translucent fill.
Color materialFallback(Material m) {
    Color c = materialTint(m);
    // With no blur to separate the panel from what is behind it, more opacity keeps it readable.
    // Ultra-thin goes from 0.30 to 0.62 and regular from 0.60 to 0.92; thick would reach 1.10 and
    // is capped at 0.92, so it looks the same as regular.
    c.a = std::min(c.a + 0.32f, 0.92f);
    return c;
}

// These names become part of the ImGui id in interact(). Changing one changes the id of such
// controls, which ImGui uses to recognise an item from frame to frame. Lists take the default
// name.
std::string_view kindName(ElementKind k) {
    switch (k) {
        case ElementKind::button:
            return "button";
        case ElementKind::slider:
            return "slider";
        case ElementKind::textField:
            return "field";
        case ElementKind::link:
            return "link";
        case ElementKind::shareButton:
            return "share";
        default:
            return "item";
    }
}

}  // namespace

// Fills the element's frame with a plain colour, with the blurred scene under a tint, or with the
// tint made denser when there is no backdrop texture. The corner radius is worked out from the
// frame's size and used for each layer, so that their edges coincide.
void ImGuiViewRenderer::drawBackground(const Element& e, float alpha) {
    if (e.background) {
        const Shape& shape = e.background->shape;
        const float radius = shape.radiusIn(e.frame.size());
        const Fill& fill = e.background->fill;
        if (fill.kind == Fill::Kind::color) {
            list_->AddRectFilled(minOf(e.frame), maxOf(e.frame), toImU32(fill.color, alpha), radius);
        } else if (backdrop_.glTexture != 0 && display_.width > 0 && display_.height > 0) {
            // The blurred scene, sampled at the panel's own place on screen;
            // GL textures start at the bottom row.
            const ImVec2 uv0(e.frame.x / display_.width, 1.0f - e.frame.y / display_.height);
            // The vertical coordinate runs downwards from 1: in a window 600 points high, a panel
            // from y 150 to 300 samples from 0.75 to 0.5. Dividing by the display size in points
            // makes the texture's own resolution irrelevant.
            const ImVec2 uv1(e.frame.maxX() / display_.width, 1.0f - e.frame.maxY() / display_.height);
            // The GL texture name is an integer, so it is widened to pointer size before it is
            // carried in ImGui's opaque texture id.
            const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(backdrop_.glTexture));
            // A white tint leaves the texture's colours as they are; its alpha carries the
            // opacity.
            list_->AddImageRounded(texture, minOf(e.frame), maxOf(e.frame), uv0, uv1,
                                   toImU32(Color::white, alpha * fill.opacity), radius);
            list_->AddRectFilled(minOf(e.frame), maxOf(e.frame),
                                 toImU32(materialTint(fill.material), alpha * fill.opacity), radius);
        } else {
            list_->AddRectFilled(minOf(e.frame), maxOf(e.frame),
                                 toImU32(materialFallback(fill.material), alpha * fill.opacity), radius);
        }
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Frame
// -----------------------------------------------------------------------------

std::vector<std::pair<SceneHost*, Rect>> ImGuiViewRenderer::hostedScenes(const ViewHost& host) {
    // Walks the root layer only, so scenes in a sheet or menu are not listed. Order follows the
    // tree walk, and the frames are copies that hold for the current layout.
    std::vector<std::pair<SceneHost*, Rect>> out;
    forEachElement(host.root(), [&](const Element& e) {
        if (e.kind == ElementKind::hosted3D && e.scene) out.emplace_back(e.scene, e.frame);
    });
    return out;
}

void ImGuiViewRenderer::askForSymbolFonts(const ViewHost& host) {
    for (const Element* layer : host.layers()) {
        forEachElement(*layer, [this](const Element& e) {
            // Called for its effect on the cache, which notes the size for its next build; the
            // result is not needed. The size must come from symbolSide(), as in drawElement(), or
            // the glyph would later be looked up at a size nobody asked for.
            if (e.kind == ElementKind::symbol) fonts_.iconFont(symbolSide(e));
        });
    }
}

// Submits the whole interface for one ImGui frame, so it must run between ImGui's NewFrame and
// Render. The order is root, fading elements, sheet, share menu, elements marked to stay above
// sheets, then the tooltip.
void ImGuiViewRenderer::draw(ViewHost& host, BackdropTexture backdrop) {
    backdrop_ = backdrop;
    display_ = host.size();
    time_ = host.now();
    pending_.clear();
    rowCells_.clear();
    tooltipDue_ = false;

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(display_.width, display_.height));
    // Without padding or border the window's drawing area starts at the display's corner, so
    // element frames can be used as screen coordinates unchanged.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // The window must stay in place behind anything else and paint nothing itself. ImGui's own
    // wheel scrolling is off because lists read the wheel in interact().
    ImGui::Begin("##views", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing);
    // Valid for this frame only, and only after Begin(); the drawing methods all paint through it.
    list_ = ImGui::GetWindowDrawList();

    // Only the topmost layer takes input: a sheet or menu is modal.
    interactive_ = host.sheet() == nullptr && host.shareMenu() == nullptr;
    // Elements marked aboveSheets are held back only while a sheet or menu is open. Otherwise they
    // are drawn in their normal place and take input there.
    deferAboveSheets_ = !interactive_;
    aboveSheets_.clear();
    drawElement(host, host.root(), 1.0f);
    // Must be off before the held elements are replayed below: drawElement() would otherwise
    // append them to the list being iterated and paint nothing.
    deferAboveSheets_ = false;
    // Elements that are fading out are painted but submit no ImGui items, so a control already
    // removed cannot be pressed.
    interactive_ = false;
    for (const auto& fading : host.fadingOut()) drawElement(host, fading.element, host.fadingOpacity(fading));

    if (const Element* sheet = host.sheet()) {
        list_->AddRectFilled(v(0, 0), v(display_.width, display_.height), toImU32(Color::black, 0.45f));
        // A click on the dimmed window dismisses the sheet, as Escape does.
        ImGui::SetCursorScreenPos(v(0, 0));
        // The pushed id keeps this "dim" button apart from the one behind the share menu, which
        // has the same name in the same window.
        ImGui::PushID("sheet-dim");
        ImGui::InvisibleButton("dim", v(display_.width, display_.height));
        ImGui::PopID();
        // IsItemClicked() reports the press, not the release. The button spans the window and so
        // also lies under the sheet, which is why a press inside the sheet's frame has to be
        // excluded.
        if (ImGui::IsItemClicked() && !sheet->frame.contains(Point{ImGui::GetMousePos().x, ImGui::GetMousePos().y})) {
            pending_.push_back([&host] { host.dismissSheet(); });
        }
        // The dimming button is submitted first and would otherwise keep the hover for itself;
        // this lets the sheet's controls, submitted after it, take the pointer.
        ImGui::SetItemAllowOverlap();
        interactive_ = host.shareMenu() == nullptr;
        drawElement(host, *sheet, 1.0f);
        interactive_ = false;
        if (host.sheetDetents().size() > 1) {
            // The grabber: dragged up it gives the large height, down the
            // medium one; a click without a drag switches between them.
            const Rect grab{sheet->frame.midX() - 22, sheet->frame.y + 5, 44, 5};
            // The visible bar is 44 by 5 points, too small to hit easily. The button around it is
            // 120 by 17: 38 points more on either side, 5 above and 7 below.
            list_->AddRectFilled(minOf(grab), maxOf(grab), toImU32(Color::white, 0.35f), 2.5f);
            ImGui::SetCursorScreenPos(v(grab.x - 38, grab.y - 5));
            ImGui::PushID("sheet-grab");
            const bool clicked = ImGui::InvisibleButton("grab", v(grab.width + 76, grab.height + 12));
            // Reset as a press begins and kept in a member, since the press and its release fall
            // in different frames.
            if (ImGui::IsItemActivated()) grabberDragged_ = false;
            if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
            if (ImGui::IsItemActive()) {
                constexpr float kDragThreshold = 24.0f;
                const float dy = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left).y;
                // Up is negative: a drag of -30 asks for the large height and +30 for the medium
                // one, while -10 does nothing yet.
                if (std::abs(dy) > kDragThreshold) {
                    grabberDragged_ = true;
                    const SheetDetent next = dy < 0 ? SheetDetent::large : SheetDetent::medium;
                    if (next != host.sheetDetent()) {
                        pending_.push_back([&host, next] { host.setSheetDetent(next); });
                        // Measuring starts again from here, so that reversing within the same
                        // press needs another 24 points rather than the whole way back.
                        ImGui::ResetMouseDragDelta(ImGuiMouseButton_Left);
                    }
                }
            }
            // InvisibleButton() also reports a click when a drag ends over the grabber. Without
            // the flag, that release would undo the height the drag had just chosen.
            if (clicked && !grabberDragged_) {
                const SheetDetent next =
                    host.sheetDetent() == SheetDetent::medium ? SheetDetent::large : SheetDetent::medium;
                pending_.push_back([&host, next] { host.setSheetDetent(next); });
            }
            ImGui::PopID();
        }
    }
    if (const Element* menu = host.shareMenu()) {
        ImGui::SetCursorScreenPos(v(0, 0));
        ImGui::PushID("menu-dim");
        // The same arrangement as behind the sheet, but without painting a dim. It comes after the
        // sheet's items, so an open menu also covers the sheet.
        ImGui::InvisibleButton("dim", v(display_.width, display_.height));
        ImGui::PopID();
        if (ImGui::IsItemClicked() && !menu->frame.contains(Point{ImGui::GetMousePos().x, ImGui::GetMousePos().y})) {
            pending_.push_back([&host] { host.closeShareMenu(); });
        }
        ImGui::SetItemAllowOverlap();
        interactive_ = true;
        drawElement(host, *menu, 1.0f);
        interactive_ = false;
    }
    // The stored pointers still hold because no queued action has run yet. Each element keeps the
    // alpha its parent had, and interactive_ is false, so these are painted without taking input.
    for (const auto& [element, alpha] : aboveSheets_) drawElement(host, *element, alpha);
    aboveSheets_.clear();

    ImGui::End();
    ImGui::PopStyleVar(2);
    // Comes after End() because it paints on the foreground list. Resetting it afterwards means a
    // control has to ask for its tooltip again in each frame, so it disappears as soon as the
    // pointer leaves.
    if (tooltip_) drawTooltip(*tooltip_);
    tooltip_.reset();

    // The walk holds references into the element tree, and these actions may change it, so they
    // wait until here and run in the order they were recorded. Moving the queue to a local keeps
    // the loop intact if a callback touches pending_. The closures hold element pointers and must
    // not be kept for a later frame.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& apply : pending) apply();
}

// A list taller than its frame says so with a bar at its right edge, its
// thumb where the list is scrolled to: content cut at the bottom otherwise
// looks like the end.
void ImGuiViewRenderer::drawScrollBar(ViewHost& host, const Element& list, float alpha) {
    const Rect& r = list.frame;
    // Half a point of overflow counts as rounding, not content. The test also guarantees a
    // positive range for the division below.
    if (list.contentExtent <= r.height + 0.5f || r.height <= 0) return;
    constexpr float kWidth = 4, kInset = 3, kMinimumThumb = 24;
    const float track = r.height - 2 * kInset;
    // The thumb's share of the track is the visible share of the content, but at least 24 points
    // so that it stays visible in a very long list.
    const float thumb = std::max(track * r.height / list.contentExtent, kMinimumThumb);
    const float range = list.contentExtent - r.height;
    const auto& offsets = host.layoutEngine().scrollOffsets;
    // The offset lookup may be unset, which counts as the top. With a height of 206 and an extent
    // of 400 the track is 200, the thumb 103 and the range 194; an offset of 97 gives 0.5, so the
    // thumb starts 48.5 points down the track.
    const float at = std::clamp((offsets ? offsets(list.id) : 0.0f) / range, 0.0f, 1.0f);
    const float x = r.maxX() - kInset - kWidth, y = r.y + kInset + (track - thumb) * at;
    list_->AddRectFilled(v(x, r.y + kInset), v(x + kWidth, r.maxY() - kInset), toImU32(Color::white, alpha * 0.08f),
                         kWidth / 2);
    list_->AddRectFilled(v(x, y), v(x + kWidth, y + thumb), toImU32(Color::white, alpha * 0.45f), kWidth / 2);
}

// A control's tooltip goes over everything else (ImGui's own would be
// clipped to the layer's draw list and drawn under the controls after it):
// whole, on a panel of its own with padding, below the control or above it
// when there is no room, and inside the window.
void ImGuiViewRenderer::drawTooltip(const Tooltip& tip) {
    constexpr float kPaddingX = 9, kPaddingY = 5, kGap = 6, kMargin = 8;
    const Font font = Font::caption();
    ImFont* f = fonts_.textFont(font);
    // The text can be neither measured nor painted without its font, so no empty panel is shown.
    if (!f) return;
    const float lineHeight = std::ceil(font.size * 1.22f);
    const float textWidth = f->CalcTextSizeA(font.size, FLT_MAX, 0, tip.text.c_str()).x;
    const float width = std::ceil(textWidth) + 2 * kPaddingX, height = lineHeight + 2 * kPaddingY;
    float x = tip.anchor.midX() - width / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A panel wider than the window therefore starts at the left margin. In a 400 point
    // window, a 100 point panel centred on x 390 moves from 340 to 292.
    x = std::clamp(x, kMargin, std::max(display_.width - kMargin - width, kMargin));
    float y = tip.anchor.maxY() + kGap;
    // For a control from y 560 to 590 in a 600 point window, a panel 26 high would end at 622,
    // past 592, so it goes above, at 528.
    if (y + height > display_.height - kMargin) y = std::max(tip.anchor.y - kGap - height, kMargin);
    // The foreground list is painted over all ImGui windows and is not clipped to this layer's
    // window.
    ImDrawList* top = ImGui::GetForegroundDrawList();
    top->AddRectFilled(v(x, y), v(x + width, y + height), toImU32(Color::rgb8(24, 24, 28), 0.96f), 6);
    top->AddRect(v(x, y), v(x + width, y + height), toImU32(Color::white, 0.18f), 6, 0, 1);
    top->AddText(f, font.size, v(x + kPaddingX, y + kPaddingY + (lineHeight - font.size) * 0.5f),
                 toImU32(Color::white, 1), tip.text.c_str());
}

void ImGuiViewRenderer::drawPointerLabel(const std::string& text, Point at) {
    // Below the pointer's arrow, as a tooltip sits below its control.
    constexpr float kArrowPoints = 14;
    // Stands in for a control 2 points wide centred on the pointer and as tall as its arrow, so
    // the label starts 20 points below the pointer, or flips above it near the bottom. It relies
    // on the display size stored by the last draw().
    drawTooltip(Tooltip{text, Rect{at.x - 1, at.y, 2, kArrowPoints}});
}

// -----------------------------------------------------------------------------
// [SECTION] Elements
// -----------------------------------------------------------------------------

void ImGuiViewRenderer::drawText(const Element& e, float alpha) {
    // Paints text in one of three ways: lines already broken by the layout, a single line
    // shortened to fit, or the string as it is. Font, colour and alignment were resolved
    // beforehand and are only read here.
    const Font& font = e.resolvedFont;
    ImFont* f = fonts_.textFont(font);
    if (!f) return;
    const Color color = e.kind == ElementKind::link ? e.resolvedTint : e.resolvedColor;
    const ImU32 col = toImU32(color, alpha);
    const float lineHeight = std::ceil(font.size * 1.22f);
    const Rect r = e.contentFrame;
    // Glyphs sit a little below the top of the line box.
    const float baselinePad = (lineHeight - font.size) * 0.5f;
    if (!e.lines.empty()) {
        float y = r.y;
        const float along = position(e.resolvedMultilineAlignment);
        for (const auto& line : e.lines) {
            float x = r.x;
            if (along > 0) {
                // Lines are measured only when they are not flush left. The spare width is shared
                // out by the alignment: a 120 point line in a 200 point frame at 0.5 moves 40
                // points right. A line wider than the frame stays at its left edge.
                const float width = f->CalcTextSizeA(font.size, FLT_MAX, 0, line.c_str()).x;
                x += std::max(r.width - width, 0.0f) * along;
            }
            list_->AddText(f, font.size, v(x, y + baselinePad), col, line.c_str());
            y += lineHeight;
        }
        return;
    }
    if (e.truncated) {
        // Shortening measures with the same font cache that paints, so the result fits the width
        // as drawn.
        ImGuiTextMetrics metrics(fonts_);
        const std::string shown = truncateText(e.text, font, r.width, metrics);
        list_->AddText(f, font.size, v(r.x, r.y + baselinePad), col, shown.c_str());
        return;
    }
    list_->AddText(f, font.size, v(r.x, r.y + baselinePad), col, e.text.c_str());
}

// Paints from back to front: button chrome, background, the element's own content, children,
// highlight and stroke. The ImGui item is submitted between content and children.
void ImGuiViewRenderer::drawElement(ViewHost& host, const Element& e, float parentAlpha) {
    if (e.aboveSheets && deferAboveSheets_) {
        aboveSheets_.emplace_back(&e, parentAlpha);
        return;
    }
    // Opacity accumulates down the tree: 0.8 inside a parent at 0.5 gives 0.4. A disabled element
    // dims its whole subtree the same way.
    const float alpha = parentAlpha * e.opacity * host.transitionOpacity(e) * (e.disabled ? 0.45f : 1.0f);
    // Returning here also skips interact() and the children, so an element too faint to see takes
    // no input.
    if (alpha <= 0.002f) return;
    const Rect& r = e.frame;

    // Button chrome lies under the label.
    const bool isButton = e.kind == ElementKind::button || e.kind == ElementKind::shareButton;
    if (isButton && e.buttonStyle != ButtonStyle::plain) {
        const Color fill =
            e.buttonStyle == ButtonStyle::borderedProminent ? e.resolvedTint : e.resolvedTint.opacity(0.2f);
        list_->AddRectFilled(minOf(r), maxOf(r), toImU32(fill, alpha), 8.0f);
    }
    drawBackground(e, alpha);

    switch (e.kind) {
        case ElementKind::text:
            drawText(e, alpha);
            break;
        case ElementKind::link:
            if (e.children.empty()) drawText(e, alpha);  // a label link draws its label as children
            break;
        case ElementKind::symbol: {
            const Rect& c = e.contentFrame;
            const float side = symbolSide(e);
            ImFont* icons = fonts_.iconFont(side);
            if (icons) {
                const std::string glyph = utf8(symbolCodepoint(e.text));
                // Centred by the measured glyph, since icons differ in width and need not fill the
                // square they are given.
                const ImVec2 size = icons->CalcTextSizeA(side, 1e9f, 0, glyph.c_str());
                list_->AddText(icons, side, v(c.midX() - size.x * 0.5f, c.midY() - size.y * 0.5f),
                               toImU32(e.resolvedColor, alpha), glyph.c_str());
            }
            break;
        }
        case ElementKind::divider: {
            const Color line = Color::white.opacity(0.18f);
            if (r.height > r.width) {
                list_->AddLine(v(r.midX(), r.y), v(r.midX(), r.maxY()), toImU32(line, alpha), 1.0f);
            } else {
                list_->AddLine(v(r.x, r.midY()), v(r.maxX(), r.midY()), toImU32(line, alpha), 1.0f);
            }
            break;
        }
        case ElementKind::spinner: {
            // The remainder is taken in double precision before narrowing, so the motion stays
            // smooth when the clock has run for long. Five radians a second is a turn in about
            // 1.26 seconds.
            const float start = static_cast<float>(std::fmod(time_ * 5.0, 2 * std::numbers::pi));
            list_->PathArcTo(v(r.midX(), r.midY()), r.width * 0.4f, start, start + 4.4f, 24);
            list_->PathStroke(toImU32(e.resolvedColor.opacity(0.8f), alpha), 0, 2.2f);
            break;
        }
        case ElementKind::slider: {
            const double span = e.maximum - e.minimum;
            const double value = e.value.get ? e.value.get() : e.minimum;
            // A missing getter shows the minimum, an empty range puts the knob at the start, and a
            // value outside the range is held at the nearer end.
            const float t = span > 0 ? static_cast<float>(std::clamp((value - e.minimum) / span, 0.0, 1.0)) : 0.0f;
            const float knobRadius = 8.5f;
            // The track is inset by the knob's radius so that the knob stays inside the frame. In
            // a frame 217 wide starting at 0 it runs from 8.5 to 208.5, and t of 0.25 puts the
            // knob at 58.5. interact() repeats this geometry to read the pointer; change both
            // together.
            const float x0 = r.x + knobRadius, x1 = r.maxX() - knobRadius;
            const float kx = x0 + (x1 - x0) * t;
            list_->AddLine(v(x0, r.midY()), v(x1, r.midY()), toImU32(Color::white.opacity(0.22f), alpha), 4.0f);
            list_->AddLine(v(x0, r.midY()), v(kx, r.midY()), toImU32(e.resolvedTint, alpha), 4.0f);
            list_->AddCircleFilled(v(kx, r.midY() + 1), knobRadius + 1, toImU32(Color::black.opacity(0.25f), alpha),
                                   24);
            list_->AddCircleFilled(v(kx, r.midY()), knobRadius, toImU32(Color::white, alpha), 24);
            break;
        }
        case ElementKind::section: {
            if (!e.text.empty()) {
                const Font caption = Font::caption();
                if (ImFont* f = fonts_.textFont(caption)) {
                    list_->AddText(f, caption.size, v(r.x + 4, r.y), toImU32(Color::secondary, alpha), e.text.c_str());
                }
            }
            const Rect card = e.contentFrame;
            list_->AddRectFilled(minOf(card), maxOf(card), toImU32(Color::white.opacity(0.07f), alpha), kSectionCardRadius);
            // Has to come before the children are drawn, because their highlights look up the
            // cells recorded here.
            noteRowCells(e);
            // Starts at the second row: separators go between rows, never above the first.
            for (std::size_t i = 1; i < e.children.size(); ++i) {
                const float y = e.children[i].frame.y - LayoutMetrics::rowPaddingV - 0.5f;
                // Inset alike at both ends, as the rows are.
                list_->AddLine(v(card.x + 12, y), v(card.maxX() - 12, y), toImU32(Color::white.opacity(0.1f), alpha),
                               1.0f);
            }
            break;
        }
        case ElementKind::navigation: {
            const float bar = LayoutMetrics::navigationBarHeight;
            const Font headline = Font::headline();
            if (ImFont* f = fonts_.textFont(headline)) {
                const ImVec2 size = f->CalcTextSizeA(headline.size, 1e9f, 0, e.text.c_str());
                list_->AddText(f, headline.size, v(r.midX() - size.x * 0.5f, r.y + (bar - size.y) * 0.5f),
                               toImU32(e.resolvedColor, alpha), e.text.c_str());
            }
            list_->AddLine(v(r.x, r.y + bar), v(r.maxX(), r.y + bar), toImU32(Color::white.opacity(0.12f), alpha),
                           1.0f);
            break;
        }
        case ElementKind::textField: {
            // Only the box is painted here. The text and caret come from ImGui's input widget,
            // which interact() submits with a transparent background.
            list_->AddRectFilled(minOf(r), maxOf(r), toImU32(Color::white.opacity(0.08f), alpha), 6.0f);
            list_->AddRect(minOf(r), maxOf(r), toImU32(Color::white.opacity(0.18f), alpha), 6.0f, 0, 1.0f);
            break;
        }
        default:
            break;
    }

    // Submitted before the children so that a list's item lies beneath its rows, which can then
    // take the pointer from it.
    if (interactive_) interact(host, e);

    const bool clips = e.kind == ElementKind::list;
    // The clip is intersected with any enclosing one, so a list inside a list stays within both.
    // It is popped before the scroll bar is painted.
    if (clips) list_->PushClipRect(minOf(r), maxOf(r), true);
    for (const auto& child : e.children) drawElement(host, child, alpha);
    if (clips) list_->PopClipRect();
    if (clips) drawScrollBar(host, e, alpha);

    // interact() recorded the highlight before the children were drawn; painting it now puts it
    // over the label. It is cleared once used, so it cannot carry over to another frame.
    if (highlight_ && highlight_->id == e.id) {
        drawHighlight(e, highlight_->pressed);
        highlight_.reset();
    }

    if (e.stroke) {
        const float radius = e.stroke->shape.radiusIn(r.size());
        // ImGui centres a line on its path, so moving the path in by half the width keeps the
        // stroke within the frame. A 2 point stroke on a radius of 8 is drawn 1 point in with a
        // radius of 7.
        const float inset = e.stroke->lineWidth * 0.5f;
        list_->AddRect(v(r.x + inset, r.y + inset), v(r.maxX() - inset, r.maxY() - inset),
                       toImU32(e.stroke->color, alpha), std::max(radius - inset, 0.0f), 0, e.stroke->lineWidth);
    }
}

// Records, for each full-width control in a section, the whole strip of card it occupies, so that
// its highlight fills the row and not just the label's frame.
void ImGuiViewRenderer::noteRowCells(const Element& section) {
    const Rect& card = section.contentFrame;
    const float rowWidth = card.width - 2 * LayoutMetrics::rowPaddingH;
    // With no rows this wraps round to a huge value, but the loop then never runs.
    const std::size_t last = section.children.size() - 1;
    for (std::size_t i = 0; i < section.children.size(); ++i) {
        const Element& row = section.children[i];
        const bool control = row.kind == ElementKind::button || row.kind == ElementKind::shareButton ||
                             (row.kind == ElementKind::link && !row.children.empty());
        // Narrower controls and plain links get no cell and fall back to their own frame in
        // drawHighlight(). Half a point of slack absorbs rounding in the layout.
        if (!control || row.frame.width < rowWidth - 0.5f) continue;
        // The first and last cells reach the card's edges and middle ones extend by the row
        // padding. A single row is both first and last, so it covers the card and rounds all four
        // corners.
        const float top = i == 0 ? card.y : row.frame.y - LayoutMetrics::rowPaddingV;
        const float bottom = i == last ? card.maxY() : row.frame.maxY() + LayoutMetrics::rowPaddingV;
        const int corners = (i == 0 ? ImDrawFlags_RoundCornersTop : 0) | (i == last ? ImDrawFlags_RoundCornersBottom : 0);
        rowCells_[row.id] = RowCell{{card.x, top, card.width, bottom - top}, corners};
    }
}

// The pointer over a control lightens it, holding it down darkens it;
// a link without a label of its own is underlined instead.
void ImGuiViewRenderer::drawHighlight(const Element& e, bool pressed) {
    const Rect& r = e.frame;
    if (e.kind == ElementKind::link && e.children.empty()) {
        list_->AddLine(v(r.x, r.maxY() - 1), v(r.maxX(), r.maxY() - 1), toImU32(e.resolvedTint, 0.8f));
        return;
    }
    const ImU32 fill = pressed ? toImU32(Color::black, 0.2f) : toImU32(Color::white, 0.12f);
    if (const auto cell = rowCells_.find(e.id); cell != rowCells_.end()) {
        const Rect& c = cell->second.frame;
        const int corners = cell->second.corners;
        // ImGui takes corner flags of 0 to mean all corners, so square middle rows have to ask for
        // none explicitly.
        list_->AddRectFilled(minOf(c), maxOf(c), fill, corners ? kSectionCardRadius : 0.0f,
                             corners ? corners : ImDrawFlags_RoundCornersNone);
        return;
    }
    // The feedback follows the label's own shape when it has one.
    float radius = 8.0f;
    if (!e.children.empty() && e.children[0].background) {
        radius = e.children[0].background->shape.radiusIn(e.children[0].frame.size());
    }
    list_->AddRectFilled(minOf(r), maxOf(r), fill, radius);
}

// -----------------------------------------------------------------------------
// [SECTION] Interactions
// -----------------------------------------------------------------------------

void ImGuiViewRenderer::interact(ViewHost& host, const Element& e) {
    // Places an ImGui item over the element's frame and queues what it reports. draw() runs it for
    // the topmost layer only, and the cases must leave by break so that PopID() is reached.
    const Rect& r = e.frame;
    // ImGui asserts on an invisible button with a zero side.
    if (r.width <= 0 || r.height <= 0) return;
    const bool control = e.kind == ElementKind::button || e.kind == ElementKind::link ||
                         e.kind == ElementKind::shareButton || e.kind == ElementKind::slider ||
                         e.kind == ElementKind::textField || e.kind == ElementKind::list;
    if (!control) return;
    // ImGui takes a 32-bit integer here, so the upper half of the id is folded into the lower one
    // and both halves count.
    ImGui::PushID(static_cast<int>(e.id ^ (e.id >> 32)));
    ImGui::SetCursorScreenPos(minOf(r));
    // "##": the id only; ImGui would otherwise print it beside a text field.
    const std::string id = "##" + std::string(kindName(e.kind));

    switch (e.kind) {
        case ElementKind::button:
        case ElementKind::shareButton:
        case ElementKind::link: {
            const bool clicked = ImGui::InvisibleButton(id.c_str(), v(r.width, r.height));
            if (e.resolvedEnabled && (ImGui::IsItemHovered() || ImGui::IsItemActive())) {
                // Drawn over the label once it is drawn (drawElement), or a
                // label with a background of its own would hide it.
                highlight_ = Highlight{e.id, ImGui::IsItemActive()};
                ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            }
            // The spoken label doubles as a tooltip once the pointer rests.
            constexpr float kTooltipDelaySeconds = 0.5f;
            if (!e.accessibilityLabel.empty() && ImGui::IsItemHovered() && !ImGui::IsItemActive()) {
                // The timer is ImGui's internal count of how long the current item has been
                // hovered. It advances only as frames run, so tooltipDue_ tells the layer that one
                // is still on its way.
                if (GImGui->HoveredIdTimer >= kTooltipDelaySeconds) {
                    tooltip_ = Tooltip{e.accessibilityLabel, r};
                } else {
                    tooltipDue_ = true;
                }
            }
            if (clicked) {
                const Element* target = &e;
                pending_.push_back([&host, target] { host.press(*target); });
            }
            break;
        }
        case ElementKind::slider: {
            ImGui::InvisibleButton(id.c_str(), v(r.width, r.height));
            // An item stays active while the button is held, even with the pointer outside it, so
            // a drag may run past either end; the clamp below then holds the value there.
            if (ImGui::IsItemActive() && e.resolvedEnabled) {
                const float knobRadius = 8.5f;
                const float x0 = r.x + knobRadius, x1 = r.maxX() - knobRadius;
                // The inverse of the drawing: a pointer at 58.5 on a track from 8.5 to 208.5 gives
                // 0.25. The lower bound of 1 avoids dividing by zero when the slider is no wider
                // than its knob.
                const float t = std::clamp((ImGui::GetMousePos().x - x0) / std::max(x1 - x0, 1.0f), 0.0f, 1.0f);
                const double value = e.minimum + (e.maximum - e.minimum) * t;
                const Element* target = &e;
                pending_.push_back([&host, target, value] { host.setSliderValue(*target, value); });
            }
            break;
        }
        case ElementKind::textField: {
            std::string& buffer = editing_[e.id];
            // While the field is being edited its buffer leads; otherwise the
            // bound value does.
            if (ImGui::GetActiveID() != ImGui::GetID(id.c_str())) {
                buffer = e.textValue.get ? e.textValue.get() : std::string();
            }
            ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(e.resolvedColor.r, e.resolvedColor.g, e.resolvedColor.b, 1));
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                                v(LayoutMetrics::textFieldPadding, LayoutMetrics::textFieldPadding - 1));
            // The push is conditional, so the pop below repeats the same test to keep ImGui's font
            // stack balanced.
            if (ImFont* f = fonts_.textFont(e.resolvedFont)) ImGui::PushFont(f);
            ImGui::SetNextItemWidth(r.width);
            if (ImGui::InputTextWithHint(id.c_str(), e.text.c_str(), &buffer)) {
                const Element* target = &e;
                // A copy, because the action runs after the walk and should deliver the text as it
                // was at this edit.
                const std::string value = buffer;
                pending_.push_back([&host, target, value] { host.setText(*target, value); });
            }
            if (fonts_.textFont(e.resolvedFont)) ImGui::PopFont();
            ImGui::PopStyleVar();
            ImGui::PopStyleColor(2);
            break;
        }
        case ElementKind::list: {
            ImGui::InvisibleButton(id.c_str(), v(r.width, r.height));
            ImGui::SetItemAllowOverlap();
            const float wheel = ImGui::GetIO().MouseWheel;
            if (ImGui::IsItemHovered() && wheel != 0.0f) {
                const std::uint64_t listId = e.id;
                // A positive wheel means up, towards smaller offsets, hence the sign: one notch
                // moves 40 points and half a notch 20. The list is captured by id, which is all
                // the host needs to find its offset.
                pending_.push_back([&host, listId, wheel] { host.scrollList(listId, -wheel * 40.0f); });
            }
            break;
        }
        default:
            break;
    }
    ImGui::PopID();
}

}  // namespace orvane::platform::ui
