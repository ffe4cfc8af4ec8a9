/*
 * Sizes and positions an element tree in two passes. layout measures the root against its bounds,
 * then place walks down, writing the ids, frames and resolved styles that drawing needs. A
 * proposal's unset side asks for the ideal size, an infinite one for the size given endless room;
 * padding comes off first, then the frame limits, then the kind's own rule applies. Styles travel
 * down as an Environment: environmentFor adds an element's own settings, childEnvironment what it
 * hands on. Placing repeats the measuring with final sizes, so the formulas of both passes must
 * agree.
 */
#include "Platform/UI/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string_view>

namespace orvane::platform::ui {

// Index
//   [SECTION] Helpers
//   [SECTION] Environment
//   [SECTION] Measuring
//   [SECTION] Placing

// -----------------------------------------------------------------------------
// [SECTION] Helpers
// -----------------------------------------------------------------------------

namespace {

// Unset and infinite proposals keep their meaning through padding; only a finite one loses space,
// and it stops at 0, so 30 less 50 gives 0.
std::optional<float> shrink(std::optional<float> v, float by) {
    if (!v) return v;
    if (std::isinf(*v)) return v;
    return std::max(*v - by, 0.0f);
}

Proposal inset(Proposal p, EdgeInsets e) { return {shrink(p.width, e.horizontal()), shrink(p.height, e.vertical())}; }

Rect inset(Rect r, EdgeInsets e) {
    return {r.x + e.leading, r.y + e.top, std::max(r.width - e.horizontal(), 0.0f),
            std::max(r.height - e.vertical(), 0.0f)};
}

// An unset proposal stays unset, so the child still reports its ideal size and the limits take
// effect later in flexibleDimension. The lower limit is applied last and wins if the two conflict.
std::optional<float> clampProposal(std::optional<float> p, std::optional<float> lo, std::optional<float> hi) {
    if (!p) return p;
    float v = *p;
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
}

// The size a flexible frame takes along one axis.
float flexibleDimension(std::optional<float> proposal, float child, std::optional<float> lo,
                        std::optional<float> hi) {
    // With no limits the frame is as large as its child. A limit left out falls back to the
    // child's size, so the frame grows only if a maximum allows it: proposal 300, child 80 and
    // maximum 200 give 200, while a minimum of 100 alone gives 100.
    if (!lo && !hi) return child;
    const float minimum = lo.value_or(child);
    const float maximum = hi.value_or(child);
    float v = child;
    // An infinite proposal is taken up only when a maximum is set; with an infinite maximum the
    // result is infinite, which is how a frame says it will fill whatever it gets.
    if (proposal) v = (std::isinf(*proposal) && !hi) ? child : *proposal;
    return std::max(minimum, std::min(v, maximum));
}

bool isHorizontal(ElementKind k) { return k == ElementKind::hstack; }

// Folds one value into a running hash. The result depends on the order of the calls, so the steps
// in place must keep theirs for ids to stay the same between passes.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t hashText(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        // The cast keeps bytes above 127 from being sign-extended and flipping the upper bits of
        // the hash, which would also make the result depend on whether char is signed.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

Size add(Size s, EdgeInsets e) { return {s.width + e.horizontal(), s.height + e.vertical()}; }

// The room a bordered button adds around its label. Measuring adds it and placing takes it off
// again, so both must get it from here.
EdgeInsets buttonChrome(const Element& e) {
    if (e.buttonStyle == ButtonStyle::plain) return {};
    return EdgeInsets::symmetric(LayoutMetrics::borderedPaddingH, LayoutMetrics::borderedPaddingV);
}

}  // namespace

// -----------------------------------------------------------------------------
// [SECTION] Environment
// -----------------------------------------------------------------------------

Environment LayoutEngine::environmentFor(const Element& e, const Environment& parent) const {
    Environment env = parent;
    if (e.font) env.font = *e.font;
    if (e.foreground) env.foreground = *e.foreground;
    if (e.tint) env.tint = *e.tint;
    if (e.lineLimit) env.lineLimit = *e.lineLimit;
    if (e.multilineAlignment) env.multilineAlignment = *e.multilineAlignment;
    // Opacity accumulates, 0.5 inside 0.5 giving 0.25, and a child cannot re-enable itself under a
    // disabled parent. The settings above simply replace the inherited ones.
    env.opacity *= e.opacity;
    env.enabled = env.enabled && !e.disabled;
    return env;
}

Environment LayoutEngine::childEnvironment(const Element& e, const Environment& own) const {
    Environment env = own;
    // Spacers and dividers read this to learn which way their stack runs.
    env.parentKind = e.kind;
    if (e.kind == ElementKind::button || e.kind == ElementKind::shareButton) {
        // Set for the children only, not for the button itself. A label with a foreground of its
        // own still wins, because environmentFor runs on it afterwards.
        if (e.buttonStyle == ButtonStyle::borderedProminent) env.foreground = Color::white;
        if (e.buttonStyle == ButtonStyle::bordered) env.foreground = own.tint;
    }
    // A link's label takes the tint, as a text link does, unless it sets its own colours.
    if (e.kind == ElementKind::link) env.foreground = own.tint;
    return env;
}

// -----------------------------------------------------------------------------
// [SECTION] Measuring
// -----------------------------------------------------------------------------

Size LayoutEngine::measure(Element& e, Proposal proposal, const Environment& parent) {
    // Stacks measure a child several times and placing asks again, so without the cache the work
    // would multiply at each nesting level. The key is the proposal alone; within one pass an
    // element must therefore be measured under the same environment every time.
    for (const auto& entry : e.measureCache) {
        if (entry.proposal == proposal) return entry.size;
    }
    const Environment env = environmentFor(e, parent);
    Environment withParent = env;
    withParent.parentKind = parent.parentKind;
    const Size s = measureUncached(e, proposal, withParent);
    e.measureCache.push_back({proposal, s});
    return s;
}

Size LayoutEngine::measureUncached(Element& e, Proposal proposal, const Environment& env) {
    // Padding lies outside the frame limits: a fixed width of 100 with 10 of padding on either
    // side measures 120.
    const Proposal inner = inset(proposal, e.padding);
    const Size s = e.frameConstraints ? measureFramed(e, inner, env) : measureContent(e, inner, env);
    return add(s, e.padding);
}

Size LayoutEngine::measureFramed(Element& e, Proposal p, const Environment& env) {
    const FrameConstraints& f = *e.frameConstraints;
    // Once either side is fixed, minimums and maximums are not looked at. The fixed side is
    // reported whatever the content takes, and the free side follows the content.
    if (f.width || f.height) {
        const Proposal childP{f.width ? f.width : p.width, f.height ? f.height : p.height};
        const Size c = measureContent(e, childP, env);
        return {f.width.value_or(c.width), f.height.value_or(c.height)};
    }
    const Proposal childP{clampProposal(p.width, f.minWidth, f.maxWidth),
                          clampProposal(p.height, f.minHeight, f.maxHeight)};
    const Size c = measureContent(e, childP, env);
    // The limits are applied to the original proposal, not the clamped one given to the child, so
    // the frame can fill the space on offer even when its content stays smaller.
    return {flexibleDimension(p.width, c.width, f.minWidth, f.maxWidth),
            flexibleDimension(p.height, c.height, f.minHeight, f.maxHeight)};
}

// Measuring passes store as false and leaves the element untouched; placing passes true to record
// the lines and the truncation mark for drawing. Both go through the same code, so a text is drawn
// by the rules it was measured with.
Size LayoutEngine::measureText(Element& e, Proposal p, const Environment& env, bool store) {
    const Font& font = env.font;
    const float lineHeight = metrics_.lineHeight(font);
    const std::string& content = e.text;
    const bool hasNewline = content.find('\n') != std::string::npos;
    float ideal = hasNewline ? 0.0f : metrics_.width(content, font);
    // A sample wider than the text sets the width: text of 20 with a sample of 45 measures 45, so
    // a changing value does not shift its neighbours.
    if (!hasNewline && !e.widthSample.empty()) ideal = std::max(ideal, metrics_.width(e.widthSample, font));
    if (store) {
        e.truncated = false;
        e.lines.clear();
    }
    // Text that fits stays a single line and leaves lines empty. A line break in the text rules
    // out this shortcut, since its ideal width was not measured.
    if (!hasNewline && (!p.width || *p.width >= ideal)) return {ideal, lineHeight};
    const float available = p.width ? std::max(*p.width, 0.0f) : kInfinity;
    if (env.lineLimit == 1 && !hasNewline) {
        if (store) e.truncated = true;
        // A cut-off line claims all the width it was offered. The shortening itself is left to
        // drawing; only the mark is recorded here.
        return {available, lineHeight};
    }
    auto lines = wrapText(content, font, available, metrics_);
    if (env.lineLimit > 0 && lines.size() > static_cast<std::size_t>(env.lineLimit)) {
        const auto keep = static_cast<std::size_t>(env.lineLimit);
        // The last line shown ends in an ellipsis, so a cut-off text reads as one.
        std::string& last = lines[keep - 1];
        // The next line is joined on so that there is something to cut: with a limit of 2 and four
        // wrapped lines, the second and third are joined and shortened to the width. With infinite
        // width nothing would be cut, so the ellipsis is simply appended.
        last =
            std::isinf(available) ? last + "\u2026" : truncateText(last + " " + lines[keep], font, available, metrics_);
        lines.resize(keep);
        if (store) e.truncated = true;
    }
    float widest = 0;
    for (const auto& line : lines) widest = std::max(widest, metrics_.width(line, font));
    // Wrapped text reports its widest line, not the width offered, so a short paragraph does not
    // hold space it leaves empty.
    const Size s{std::isinf(available) ? widest : std::min(widest, available),
                 lineHeight * static_cast<float>(lines.size())};
    if (store) e.lines = std::move(lines);
    return s;
}

// Shares the length of a stack among its children and returns their sizes in child order. Children
// that can adapt least are served first, and what they leave unused goes to the rest.
std::vector<Size> LayoutEngine::allocateStack(Element& e, float along, std::optional<float> cross,
                                              const Environment& env) {
    const bool horizontal = isHorizontal(e.kind);
    const Environment childEnv = childEnvironment(e, env);
    const std::size_t n = e.children.size();
    auto proposal = [&](std::optional<float> a) {
        return horizontal ? Proposal{a, cross} : Proposal{cross, a};
    };
    auto alongOf = [&](Size s) { return horizontal ? s.width : s.height; };

    std::vector<Size> sizes(n);
    if (n == 0) return sizes;
    std::vector<float> flexibility(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Asking for nothing and then for endless room shows how far a child can stretch. A symbol
        // answers the same both times and counts as rigid; a slider goes from its minimum to
        // infinity.
        const float lo = alongOf(measure(e.children[i], proposal(0.0f), childEnv));
        const float hi = alongOf(measure(e.children[i], proposal(kInfinity), childEnv));
        flexibility[i] = hi - lo;
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // The sort works on indices and is stable, so equally flexible children are served in the
    // order they stand and the result is the same on every pass.
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return flexibility[a] < flexibility[b]; });

    // Spacers take what the content leaves: a text beside a spacer wraps only
    // when the row is too narrow for it, not at half the row.
    std::stable_partition(order.begin(), order.end(),
                          [&](std::size_t i) { return e.children[i].kind != ElementKind::spacer; });
    const auto spacers = static_cast<std::size_t>(std::count_if(
        e.children.begin(), e.children.end(), [](const Element& c) { return c.kind == ElementKind::spacer; }));
    // Gaps are taken off before anything is shared. With a length of 300, three children and a
    // spacing of 10, 280 remain.
    float remaining = along - e.spacing * static_cast<float>(n - 1);
    std::size_t left = n - spacers;
    std::size_t spacersLeft = spacers;
    for (std::size_t i : order) {
        const bool isSpacer = e.children[i].kind == ElementKind::spacer;
        const std::size_t sharing = isSpacer ? spacersLeft : left;
        // The share is worked out anew for each child. Of 280 the first of three is offered about
        // 93; if it takes 40, the next is offered 120. Once the space is used up, the offer stays
        // at 0 instead of going negative.
        const float share = std::max(remaining / static_cast<float>(sharing), 0.0f);
        sizes[i] = measure(e.children[i], proposal(share), childEnv);
        remaining -= alongOf(sizes[i]);
        // Content and spacers are counted apart, so spacers do not lower the shares of the
        // content. The counter is at least 1 whenever it is divided by, because it drops only
        // after its child is served.
        --(isSpacer ? spacersLeft : left);
    }
    return sizes;
}

Size LayoutEngine::measureStack(Element& e, Proposal p, const Environment& env) {
    const bool horizontal = isHorizontal(e.kind);
    const std::optional<float> along = horizontal ? p.width : p.height;
    const std::optional<float> cross = horizontal ? p.height : p.width;
    const std::size_t n = e.children.size();
    // Leaves early because n - 1 below would wrap around for an empty stack.
    if (n == 0) return {};
    std::vector<Size> sizes;
    // Without a length there is nothing to share, so the children take their ideal sizes along the
    // stack and are only held to the cross size.
    if (!along) {
        const Environment childEnv = childEnvironment(e, env);
        sizes.reserve(n);
        for (auto& child : e.children) {
            sizes.push_back(measure(child, horizontal ? Proposal{std::nullopt, cross} : Proposal{cross, std::nullopt},
                                    childEnv));
        }
    } else {
        sizes = allocateStack(e, *along, cross, env);
    }
    // The sum may exceed the proposal when children refuse to shrink; the stack then reports its
    // true length and the parent has to cope with it.
    float sumAlong = e.spacing * static_cast<float>(n - 1);
    float maxCross = 0;
    for (const Size& s : sizes) {
        sumAlong += horizontal ? s.width : s.height;
        maxCross = std::max(maxCross, horizontal ? s.height : s.width);
    }
    return horizontal ? Size{sumAlong, maxCross} : Size{maxCross, sumAlong};
}

// Placing passes rowHeights to learn the rows' heights; measuring passes null. The column count
// must be at least 1, since both the column width and the row count divide by it.
Size LayoutEngine::measureGrid(Element& e, Proposal p, const Environment& env, std::vector<float>* rowHeights) {
    const Environment childEnv = childEnvironment(e, env);
    const auto columns = static_cast<std::size_t>(e.columns);
    float width = 0;
    if (p.width) {
        width = *p.width;
    } else {
        float widest = 0;
        for (auto& child : e.children) widest = std::max(widest, measure(child, {}, childEnv).width);
        // With no width given, all columns become as wide as the widest child's ideal size.
        width = widest * static_cast<float>(columns) + e.spacing * static_cast<float>(columns - 1);
    }
    // Ends here because column widths from an infinite width would be infinite too. The answer
    // marks the grid as fully flexible to a surrounding stack.
    if (std::isinf(width)) return {kInfinity, kInfinity};
    // Three columns with a spacing of 10 in a width of 320 get 100 each. placeContent repeats this
    // formula, and the two must stay the same.
    const float columnWidth = std::max((width - e.spacing * static_cast<float>(columns - 1)) / columns, 0.0f);
    float height = 0;
    // Rounds up so that a partly filled last row counts: seven children in three columns make (7 +
    // 2) / 3 = 3 rows.
    const std::size_t rows = (e.children.size() + columns - 1) / columns;
    for (std::size_t r = 0; r < rows; ++r) {
        float rowHeight = 0;
        // The second condition ends a last row that is not full.
        for (std::size_t c = 0; c < columns && r * columns + c < e.children.size(); ++c) {
            rowHeight = std::max(rowHeight, measure(e.children[r * columns + c], {columnWidth, std::nullopt}, childEnv).height);
        }
        if (rowHeights) rowHeights->push_back(rowHeight);
        height += rowHeight;
    }
    if (rows > 1) height += e.spacing * static_cast<float>(rows - 1);
    return {width, height};
}

Size LayoutEngine::measureSection(Element& e, Proposal p, const Environment& env) {
    const Environment childEnv = childEnvironment(e, env);
    const EdgeInsets row = EdgeInsets::symmetric(LayoutMetrics::rowPaddingH, LayoutMetrics::rowPaddingV);
    float width = 0;
    if (p.width) {
        width = *p.width;
    } else {
        for (auto& child : e.children) width = std::max(width, add(measure(child, {}, childEnv), row).width);
    }
    if (std::isinf(width)) return {kInfinity, kInfinity};
    float height = 0;
    // The caption's line and the 6 below it are reserved only when there is a caption;
    // placeContent starts the card at the same height.
    if (!e.text.empty()) height += metrics_.lineHeight(Font::caption()) + 6;
    for (auto& child : e.children) {
        height += measure(child, {std::max(width - row.horizontal(), 0.0f), std::nullopt}, childEnv).height +
                  row.vertical();
    }
    // One unit for each gap between rows, so three rows add 2. The lines themselves are painted
    // when the section is drawn.
    if (e.children.size() > 1) height += static_cast<float>(e.children.size() - 1);  // row separators
    return {width, height};
}

Size LayoutEngine::measureContent(Element& e, Proposal p, const Environment& env) {
    switch (e.kind) {
        case ElementKind::empty: return {};
        case ElementKind::vstack:
        case ElementKind::hstack: return measureStack(e, p, env);
        case ElementKind::zstack:
        case ElementKind::wrapper: {
            const Environment childEnv = childEnvironment(e, env);
            Size s;
            for (auto& child : e.children) {
                // Layers do not compete for space: each child is offered the full proposal, and
                // the largest width and height, possibly from different children, make the size.
                const Size c = measure(child, p, childEnv);
                s = {std::max(s.width, c.width), std::max(s.height, c.height)};
            }
            return s;
        }
        case ElementKind::spacer: {
            // A spacer stretches only along its stack and reports 0 across it, so it does not make
            // a row taller or a column wider. Without a proposal it keeps its minimum length.
            if (env.parentKind == ElementKind::hstack) {
                return {p.width ? std::max(*p.width, e.minLength) : e.minLength, 0};
            }
            if (env.parentKind == ElementKind::vstack) {
                return {0, p.height ? std::max(*p.height, e.minLength) : e.minLength};
            }
            // Outside a stack a spacer has no direction and fills both sides.
            return {p.width.value_or(0), p.height.value_or(0)};
        }
        case ElementKind::text: return measureText(e, p, env, false);
        case ElementKind::link:
            if (e.children.empty()) return measureText(e, p, env, false);
            return measure(e.children[0], p, childEnvironment(e, env));
        case ElementKind::symbol: {
            const float side = metrics_.symbolSize(env.font);
            return {side, side};
        }
        case ElementKind::divider:
            // Upright in a horizontal stack and flat elsewhere. An unset length gives 0, so a
            // divider does not enlarge a parent that is asking for ideal sizes.
            if (env.parentKind == ElementKind::hstack) return {1, p.height.value_or(0)};
            return {p.width.value_or(0), 1};
        case ElementKind::spinner: return {LayoutMetrics::spinnerSize, LayoutMetrics::spinnerSize};
        case ElementKind::button:
        case ElementKind::shareButton: {
            if (e.children.empty()) return {};
            const EdgeInsets chrome = buttonChrome(e);
            // The chrome comes off the proposal first and is added back to the label's size, so
            // the label wraps within what the button really leaves it.
            return add(measure(e.children[0], inset(p, chrome), childEnvironment(e, env)), chrome);
        }
        case ElementKind::slider: {
            float w = LayoutMetrics::sliderIdealWidth;
            // Infinity is reported back as it is, which tells a stack that the slider takes any
            // space left over; a finite offer below the minimum is not followed.
            if (p.width) w = std::isinf(*p.width) ? kInfinity : std::max(*p.width, LayoutMetrics::sliderMinWidth);
            return {w, LayoutMetrics::sliderHeight};
        }
        case ElementKind::textField: {
            float w = LayoutMetrics::textFieldIdealWidth;
            if (p.width) w = std::isinf(*p.width) ? kInfinity : std::max(*p.width, LayoutMetrics::sliderMinWidth);
            return {w, metrics_.lineHeight(env.font) + 2 * LayoutMetrics::textFieldPadding};
        }
        case ElementKind::grid: return measureGrid(e, p, env, nullptr);
        case ElementKind::section: return measureSection(e, p, env);
        case ElementKind::list: {
            // With both sides given the list takes exactly that, however long its content is,
            // because the rest can be scrolled to.
            if (p.width && p.height) return {*p.width, *p.height};
            const Environment childEnv = childEnvironment(e, env);
            const float pad = LayoutMetrics::listPadding;
            float w = 0, h = 2 * pad;
            for (auto& child : e.children) {
                // The children are offered the width inside the padding with a free height, the
                // same terms on which placeContent lays them out.
                const Size c = measure(child, {shrink(p.width, 2 * pad), std::nullopt}, childEnv);
                w = std::max(w, c.width + 2 * pad);
                h += c.height;
            }
            if (e.children.size() > 1) h += LayoutMetrics::sectionSpacing * static_cast<float>(e.children.size() - 1);
            return {p.width.value_or(w), p.height.value_or(h)};
        }
        case ElementKind::navigation: {
            if (p.width && p.height) return {*p.width, *p.height};
            // The first child is the content and gets the height below the bar. The two bar items
            // do not affect the size.
            const Size c = measure(e.children[0], {p.width, shrink(p.height, LayoutMetrics::navigationBarHeight)},
                                   childEnvironment(e, env));
            return {p.width.value_or(c.width), p.height.value_or(c.height + LayoutMetrics::navigationBarHeight)};
        }
        case ElementKind::hosted3D: return {p.width.value_or(100), p.height.value_or(100)};
    }
    return {};
}

// -----------------------------------------------------------------------------
// [SECTION] Placing
// -----------------------------------------------------------------------------

Size LayoutEngine::layout(Element& root, Rect bounds, const Environment& environment) {
    // Sizes from an earlier pass may rest on other texts or styles, so the caches are emptied
    // before the first measure call.
    forEachElementMutable(root, [](Element& e) { e.measureCache.clear(); });
    const Size wanted = measure(root, Proposal::of(bounds.size()), environment);
    // The root is placed in the full bounds even if it asked for less or more; the size it wanted
    // is returned for the caller to compare.
    place(root, bounds, environment, 0, 0);
    return wanted;
}

void LayoutEngine::place(Element& e, Rect rect, const Environment& parent, std::uint64_t parentId,
                         std::size_t index) {
    Environment env = environmentFor(e, parent);
    env.parentKind = parent.parentKind;
    // Ids are rebuilt on every pass and must come out the same for state kept by id, such as
    // scroll offsets and text being edited. Without an identifier, position and kind decide, so
    // inserting a sibling in front changes the id. An identifier replaces both and must be unique
    // among siblings.
    e.id = e.identifier.empty() ? mix(mix(parentId, index + 1), static_cast<std::uint64_t>(e.kind))
                                : mix(parentId, hashText(e.identifier));
    e.frame = rect;
    e.resolvedFont = env.font;
    e.resolvedColor = env.foreground;
    e.resolvedOpacity = env.opacity;
    e.resolvedEnabled = env.enabled;
    e.resolvedLineLimit = env.lineLimit;
    e.resolvedMultilineAlignment = env.multilineAlignment;
    e.resolvedTint = env.tint;

    Rect content = inset(rect, e.padding);
    if (e.frameConstraints) {
        const FrameConstraints& f = *e.frameConstraints;
        Proposal childP;
        if (f.width || f.height) {
            childP = {f.width ? f.width : std::optional<float>(content.width),
                      f.height ? f.height : std::optional<float>(content.height)};
        } else {
            childP = {clampProposal(content.width, f.minWidth, f.maxWidth),
                      clampProposal(content.height, f.minHeight, f.maxHeight)};
        }
        // Calls measureContent because measure would take padding and frame limits into account a
        // second time. The content may then be smaller than the frame and is aligned within it.
        const Size c = measureContent(e, childP, env);
        content = {content.x + alignOffset(content.width, c.width, position(f.alignment.horizontal)),
                   content.y + alignOffset(content.height, c.height, position(f.alignment.vertical)), c.width,
                   c.height};
    }
    // Stored before placeContent, which narrows it for a section.
    e.contentFrame = content;
    placeContent(e, content, env);
}

void LayoutEngine::placeContent(Element& e, Rect rect, const Environment& env) {
    const Environment childEnv = childEnvironment(e, env);
    switch (e.kind) {
        case ElementKind::vstack:
        case ElementKind::hstack: {
            const bool horizontal = isHorizontal(e.kind);
            // The length is shared again with the size finally granted, which may differ from the
            // one first proposed. Sizes for proposals seen before come out of the cache.
            const auto sizes = allocateStack(e, horizontal ? rect.width : rect.height,
                                             horizontal ? rect.height : rect.width, env);
            float cursor = horizontal ? rect.x : rect.y;
            for (std::size_t i = 0; i < e.children.size(); ++i) {
                const Size s = sizes[i];
                Rect r;
                if (horizontal) {
                    r = {cursor, rect.y + alignOffset(rect.height, s.height, position(e.alignment.vertical)), s.width,
                         s.height};
                    cursor += s.width + e.spacing;
                } else {
                    r = {rect.x + alignOffset(rect.width, s.width, position(e.alignment.horizontal)), cursor, s.width,
                         s.height};
                    cursor += s.height + e.spacing;
                }
                place(e.children[i], r, childEnv, e.id, i);
            }
            return;
        }
        case ElementKind::zstack:
        case ElementKind::wrapper: {
            for (std::size_t i = 0; i < e.children.size(); ++i) {
                // Measured against the final area of the whole stack, so layers that can stretch
                // now cover it while the others keep their size and are aligned.
                const Size s = measure(e.children[i], Proposal::of(rect.size()), childEnv);
                const Rect r{rect.x + alignOffset(rect.width, s.width, position(e.alignment.horizontal)),
                             rect.y + alignOffset(rect.height, s.height, position(e.alignment.vertical)), s.width,
                             s.height};
                place(e.children[i], r, childEnv, e.id, i);
            }
            return;
        }
        // The final width is known only now, so this is the call that records line breaks and
        // truncation for drawing.
        case ElementKind::text: measureText(e, Proposal::of(rect.size()), env, true); return;
        case ElementKind::link:
            if (e.children.empty()) {
                measureText(e, Proposal::of(rect.size()), env, true);
                return;
            }
            [[fallthrough]];
        case ElementKind::button:
        case ElementKind::shareButton: {
            if (e.children.empty()) return;
            const Rect inner = inset(rect, buttonChrome(e));
            // The label is measured again inside the chrome and centred, which matters when the
            // button was given more room than it asked for.
            const Size s = measure(e.children[0], Proposal::of(inner.size()), childEnv);
            place(e.children[0],
                  {inner.x + alignOffset(inner.width, s.width, 0.5f), inner.y + alignOffset(inner.height, s.height, 0.5f),
                   s.width, s.height},
                  childEnv, e.id, 0);
            return;
        }
        case ElementKind::grid: {
            std::vector<float> rowHeights;
            // Called for the row heights alone; the size it returns is not needed.
            measureGrid(e, {rect.width, std::nullopt}, env, &rowHeights);
            const auto columns = static_cast<std::size_t>(e.columns);
            const float columnWidth =
                std::max((rect.width - e.spacing * static_cast<float>(columns - 1)) / columns, 0.0f);
            float y = rect.y;
            for (std::size_t r = 0; r < rowHeights.size(); ++r) {
                for (std::size_t c = 0; c < columns && r * columns + c < e.children.size(); ++c) {
                    Element& child = e.children[r * columns + c];
                    const Size s = measure(child, {columnWidth, std::nullopt}, childEnv);
                    // A child keeps its own size at the top left of its cell. The position steps
                    // by column width plus spacing, so columns line up whatever their children
                    // measure.
                    place(child, {rect.x + static_cast<float>(c) * (columnWidth + e.spacing), y, s.width, s.height},
                          childEnv, e.id, r * columns + c);
                }
                y += rowHeights[r] + e.spacing;
            }
            return;
        }
        case ElementKind::section: {
            float y = rect.y;
            if (!e.text.empty()) y += metrics_.lineHeight(Font::caption()) + 6;
            const Rect card{rect.x, y, rect.width, rect.maxY() - y};
            // Replaces the frame set by place, so the card is painted below the caption and not
            // behind it.
            e.contentFrame = card;
            const float rowWidth = std::max(rect.width - 2 * LayoutMetrics::rowPaddingH, 0.0f);
            for (std::size_t i = 0; i < e.children.size(); ++i) {
                const Size s = measure(e.children[i], {rowWidth, std::nullopt}, childEnv);
                place(e.children[i], {rect.x + LayoutMetrics::rowPaddingH, y + LayoutMetrics::rowPaddingV, s.width, s.height},
                      childEnv, e.id, i);
                // The extra 1 is the gap for the separator; measureSection counts the same gap
                // between rows.
                y += s.height + 2 * LayoutMetrics::rowPaddingV + 1;
            }
            return;
        }
        case ElementKind::list: {
            const float pad = LayoutMetrics::listPadding;
            // Scrolling is nothing but a shift of the starting height, looked up by the id that
            // place has just assigned. Children above the top edge get frames outside the list and
            // are clipped when drawn.
            float y = rect.y + pad - scrollOffset(e.id);
            const float width = std::max(rect.width - 2 * pad, 0.0f);
            float contentHeight = 2 * pad;
            for (std::size_t i = 0; i < e.children.size(); ++i) {
                const Size s = measure(e.children[i], {width, std::nullopt}, childEnv);
                // Children get the full inner width rather than the one they measured, so the
                // cards of all sections are equally wide.
                place(e.children[i], {rect.x + pad, y, width, s.height}, childEnv, e.id, i);
                y += s.height + LayoutMetrics::sectionSpacing;
                // Counts spacing only between children and leaves the scroll offset out, so the
                // extent tells how long the content is wherever the list stands. Heights of 100
                // and 60 give 160 plus one spacing and the padding at both ends.
                contentHeight += s.height + (i > 0 ? LayoutMetrics::sectionSpacing : 0.0f);
            }
            e.contentExtent = contentHeight;
            return;
        }
        case ElementKind::navigation: {
            const float bar = LayoutMetrics::navigationBarHeight;
            const Rect content{rect.x, rect.y + bar, rect.width, std::max(rect.height - bar, 0.0f)};
            place(e.children[0], content, childEnv, e.id, 0);
            // Child 1 is set 14 in from the left and child 2 as far from the right, both centred
            // in the bar's height. The loop reads both, so a navigation element must have three
            // children, even if a bar item is empty.
            for (std::size_t slot = 1; slot <= 2; ++slot) {
                const Size s = measure(e.children[slot], {}, childEnv);
                const float x = slot == 1 ? rect.x + 14 : rect.maxX() - 14 - s.width;
                place(e.children[slot], {x, rect.y + (bar - s.height) * 0.5f, s.width, s.height}, childEnv, e.id,
                      slot);
            }
            return;
        }
        // The remaining kinds have no children to place; the frames set by place are all they
        // need.
        default: return;
    }
}

}  // namespace orvane::platform::ui
