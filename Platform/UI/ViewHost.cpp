/*
 * Evaluates a view body into an element tree, lays it out, and turns user input into calls on its
 * elements' callbacks. Most input, and any observed change, just sets `dirty_`; update() then
 * reruns the body and lays out the root, the sheet and the share menu as separate layers. Between
 * evaluations the host keeps what a rebuilt tree would lose: scroll offsets, the sheet's key and
 * detent, and the times elements appeared or left. These are matched to the new tree by element id
 * or sheet key.
 */
#include "Platform/UI/ViewHost.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Platform/Core/Observation.h"
#include "Platform/UI/ShareMenu.h"

namespace orvane::platform::ui {

// Index
//   [SECTION] Evaluation and layout
//   [SECTION] Sheets and the share menu
//   [SECTION] Interactions
//   [SECTION] Transitions

namespace {
constexpr int kMaxPassesPerUpdate = 4;  // change callbacks may invalidate again
}  // namespace

// Centres the sheet in the window. A 1000 by 800 window gives a width of 640 and a height of 740
// for large, or 440 (55 percent) for medium. At 1000 by 500, 55 percent would be 275, so medium
// takes 400 instead.
Rect sheetFrame(Size window, SheetDetent detent) {
    const float width = std::min(std::max(window.width - 80, 320.0f), 640.0f);
    const float height = detent == SheetDetent::large
                             ? std::max(window.height - 60, 200.0f)
                             : std::max(window.height * 0.55f, std::min(400.0f, window.height - 40));
    return {(window.width - width) * 0.5f, (window.height - height) * 0.5f, width, height};
}

ViewHost::ViewHost(Body body, TextMetrics& metrics, MainQueue& queue, Clock clock, DesktopServices& desktop)
    : body_(std::move(body)),
      layout_(metrics),
      queue_(queue),
      clock_(std::move(clock)),
      desktop_(desktop),
      desktopRequests_(desktop, [this] { dirty_ = true; }),
      context_(BuildContext::Hooks{[this] { dirty_ = true; }, [this] { return clock_(); }, &queue_, &desktop_,
                                   &desktopRequests_}) {
    // Layout asks for offsets through this hook, so a change in `scrollOffsets_` shows only after
    // the layer is laid out again.
    layout_.scrollOffsets = [this](std::uint64_t id) { return scrollOffset(id); };
}

ViewHost::~ViewHost() = default;

// -----------------------------------------------------------------------------
// [SECTION] Evaluation and layout
// -----------------------------------------------------------------------------

void ViewHost::setSize(Size size) {
    if (size == size_) return;
    size_ = size;
    dirty_ = true;
}

// Returns whether the body was evaluated. Without a change it only drops fades that have run out,
// which depend on time and not on `dirty_`.
bool ViewHost::update() {
    if (!dirty_) {
        std::erase_if(fading_, [this](const FadingElement& f) { return fadingOpacity(f) <= 0.0f; });
        return false;
    }
    for (int pass = 0; pass < kMaxPassesPerUpdate && dirty_; ++pass) {
        // Cleared before evaluating, so that a change made during the pass sets it again and earns
        // another pass. If the last allowed pass still leaves it set, the next update() carries on
        // from there.
        dirty_ = false;
        evaluate();
    }
    return true;
}

void ViewHost::evaluate() {
    ++evaluations_;
    context_.beginEvaluation();
    std::optional<SheetDeclaration> presented;
    bool newPresentation = false;
    Element sheetContent;
    Element built = withObservationTracking(
        observation_,
        [&] {
            Element r = body_(context_);
            // Flags are read under tracking so that setting one re-evaluates.
            forEachElement(r, [&](const Element& e) {
                for (const auto& s : e.sheets) {
                    // The first declaration whose flag is set wins. Later flags are not even read,
                    // which is enough: closing the winner re-evaluates, and they are read then.
                    if (!presented && s.isPresented.get && s.isPresented.get()) presented = s;
                }
            });
            if (presented) {
                // A key different from the stored one marks a new presentation, which starts at
                // medium if the sheet offers it and at large otherwise. While the key stays the
                // same, the detent the user chose is kept.
                if (presented->key != sheetKey_) {
                    newPresentation = true;
                    sheetKey_ = presented->key;
                    const auto& d = presented->detents;
                    sheetDetent_ = std::find(d.begin(), d.end(), SheetDetent::medium) != d.end() ? SheetDetent::medium
                                                                                                 : SheetDetent::large;
                }
                auto scope = context_.scope("sheet:" + presented->key);
                SheetContext sc{[set = presented->isPresented.set] { set(false); }, sheetDetent_};
                // Built inside the tracked block, so a change to something the sheet's content
                // reads also causes a new evaluation.
                sheetContent = presented->content(sc);
            }
            return r;
        },
        [this] { dirty_ = true; });

    root_ = std::move(built);
    prefersDark_ = root_.prefersDarkScheme;
    layout_.layout(root_, {0, 0, size_.width, size_.height});

    // Where a sheet was scrolled belongs to that one presentation: the next
    // sheet, or the same one opened again, starts at its top.
    if (newPresentation || (!presented && !sheetKey_.empty())) forgetSheetScrolling();
    sheetPresented_ = presented.has_value();
    if (presented) {
        // Copied here because the next line moves `presented` away.
        sheetDetents_ = presented->detents;
        presentedSheet_ = std::move(presented);
        sheet_ = Element{};
        sheet_.kind = ElementKind::wrapper;
        sheet_.background = Background{Fill::of(Color::rgb8(30, 30, 34)), Shape::roundedRectangle(16)};
        sheet_.children.push_back(std::move(sheetContent));
        layoutSheet();
        // Revealing needs the frames of the first layout, and the offsets it sets need a second
        // one to take effect.
        if (revealShown(sheet_)) layoutSheet();
    } else {
        presentedSheet_.reset();
        // Forgetting the key makes the same sheet count as a new presentation when it opens again.
        sheetKey_.clear();
        sheet_ = Element{};
    }
    // Rebuilt on each evaluation so that it is placed for the current window size; the anchor
    // stays the frame the share button had when pressed.
    if (shareMenu_) buildShareMenu();
    // Comes after all layers are in place, since an element missing from them is taken as removed
    // and starts to fade.
    trackTransitions();
    context_.endEvaluation();
}

void ViewHost::forgetSheetScrolling() {
    // Lists are known by their place in their layer, so one sheet's list may
    // carry the id of another's: keep only the root layer's offsets.
    std::unordered_map<std::uint64_t, float> kept;
    forEachElement(root_, [&](const Element& e) {
        if (e.kind != ElementKind::list) return;
        if (const auto it = scrollOffsets_.find(e.id); it != scrollOffsets_.end()) kept.insert(*it);
    });
    scrollOffsets_ = std::move(kept);
}

// Scrolls lists so that elements marked `revealWhenShown` come into view, once each: an element
// the previous call already saw is left alone, so the user can scroll away from it. The key mixes
// id and text, so new text in the same place counts as a new element. Returns true if an offset
// was set and the layer needs another layout.
bool ViewHost::revealShown(const Element& layer) {
    struct Move {
        std::uint64_t list;
        float offset;
    };
    std::vector<Move> moves;
    std::unordered_set<std::uint64_t> shown;
    forEachElement(layer, [&](const Element& list) {
        if (list.kind != ElementKind::list) return;
        forEachElement(list, [&](const Element& e) {
            if (!e.revealWhenShown) return;
            const std::uint64_t key = e.id ^ (std::hash<std::string>{}(e.text) * 0x9E3779B97F4A7C15ull);
            shown.insert(key);
            if (revealed_.count(key)) return;
            const float pad = LayoutMetrics::listPadding;
            const float below = e.frame.maxY() + pad - list.frame.maxY(), above = list.frame.y + pad - e.frame.y;
            // With a padding of 8 and a list spanning 100 to 400, an element ending at 430 gives
            // 38 and scrolls down by that much; one starting at 90 gives 18 and scrolls up. An
            // element that sticks out at both ends follows its bottom edge.
            const float delta = below > 0 ? below : above > 0 ? -above : 0;
            if (delta == 0) return;
            const float now = scrollOffsets_.count(list.id) ? scrollOffsets_[list.id] : 0;
            // The upper limit is the content that does not fit the frame, and never below zero, so
            // a short list stays at its top.
            moves.push_back(
                {list.id, std::clamp(now + delta, 0.0f, std::max(list.contentExtent - list.frame.height, 0.0f))});
        });
    });
    revealed_ = std::move(shown);
    for (const Move& m : moves) scrollOffsets_[m.list] = m.offset;
    return !moves.empty();
}

void ViewHost::layoutSheet() { layout_.layout(sheet_, sheetFrame(size_, sheetDetent_)); }

// Ordered from back to front, with the root always first. The pointers lead to the host's own
// members, whose contents change with the next evaluation.
std::vector<const Element*> ViewHost::layers() const {
    std::vector<const Element*> out{&root_};
    if (sheetPresented_) out.push_back(&sheet_);
    if (shareMenu_) out.push_back(&shareMenuElement_);
    return out;
}

// -----------------------------------------------------------------------------
// [SECTION] Sheets and the share menu
// -----------------------------------------------------------------------------

void ViewHost::dismissSheet() {
    // The sheet is not taken down here: its flag is cleared, and the next evaluation finds nothing
    // presented.
    if (!presentedSheet_) return;
    if (presentedSheet_->isPresented.set) presentedSheet_->isPresented.set(false);
    dirty_ = true;
}

void ViewHost::setSheetDetent(SheetDetent detent) {
    if (std::find(sheetDetents_.begin(), sheetDetents_.end(), detent) == sheetDetents_.end()) return;
    sheetDetent_ = detent;
    dirty_ = true;
}

// Takes effect at once, without an evaluation. It destroys the menu's rows, so pointers to them
// must not be used afterwards.
void ViewHost::closeShareMenu() {
    shareMenu_.reset();
    shareMenuElement_ = Element{};
}

void ViewHost::buildShareMenu() {
    shareMenuElement_ = ui::shareMenu(shareMenu_->item, desktopRequests_, [this] { closeShareMenu(); });
    const Size s = layout_.measure(shareMenuElement_, {}, Environment{});
    const Rect a = shareMenu_->anchor;
    // Keeps 8 points free at both sides: a menu 232 wide anchored at 700 in an 800 wide window
    // moves to 560. The inner maximum keeps the upper bound from dropping below the lower one,
    // which std::clamp requires.
    float x = std::clamp(a.x, 8.0f, std::max(size_.width - s.width - 8, 8.0f));
    float y = a.maxY() + 4;
    // Flips above the anchor when there is no room below. With an anchor from 500 to 530, a menu
    // 100 high and a window 600 high, 534 would end at 634, past 592, so it goes to 396.
    if (y + s.height > size_.height - 8) y = std::max(a.y - s.height - 4, 8.0f);
    layout_.layout(shareMenuElement_, {x, y, s.width, s.height});
}

// -----------------------------------------------------------------------------
// [SECTION] Interactions
// -----------------------------------------------------------------------------

void ViewHost::press(const Element& e) {
    if (!e.resolvedEnabled) return;
    switch (e.kind) {
        case ElementKind::button: {
            auto action = e.action;  // the tree may be rebuilt by the action
            if (action) action();
            break;
        }
        case ElementKind::link: {
            desktopRequests_.open(e.url);
            auto action = e.action;
            if (action) action();
            break;
        }
        case ElementKind::shareButton: {
            auto action = e.action;
            // Item and frame are copied before the action runs, because the action may cause the
            // tree holding `e` to be replaced.
            const auto item = e.share;
            const Rect anchor = e.frame;
            if (action) action();
            if (item) {
                shareMenu_ = ShareMenuState{*item, anchor};
                // Built now and not left to the next evaluation, so that layers() never returns a
                // menu without content.
                buildShareMenu();
            }
            break;
        }
        default:
            return;
    }
    dirty_ = true;
}

void ViewHost::setSliderValue(const Element& e, double value) {
    if (e.kind != ElementKind::slider || !e.resolvedEnabled) return;
    double v = std::clamp(value, e.minimum, e.maximum);
    if (e.step > 0) {
        // Steps count from the minimum, not from zero. With a range of 0 to 10 and a step of 4, 9
        // snaps to 8, while 10 rounds up to 12, which is why the value is clamped again.
        v = e.minimum + std::round((v - e.minimum) / e.step) * e.step;
        v = std::clamp(v, e.minimum, e.maximum);
    }
    const auto set = e.value.set;
    const auto changed = e.onValueChanged;
    // A drag that stays within one step ends here, so neither callback runs and nothing is
    // evaluated again.
    if (e.value.get && e.value.get() == v) return;
    if (set) set(v);
    if (changed) changed(v);
    dirty_ = true;
}

void ViewHost::setText(const Element& e, const std::string& value) {
    if (e.kind != ElementKind::textField || !e.resolvedEnabled) return;
    const auto set = e.textValue.set;
    if (set) set(value);
    dirty_ = true;
}

KeyResult ViewHost::key(const KeyPress& press) {
    // Escape closes one thing per press, the share menu before the sheet, and key handlers do not
    // see it while either is open.
    if (press.characters == "\x1b" && press.phase == KeyPress::Phase::down) {
        if (shareMenu_) {
            closeShareMenu();
            return KeyResult::handled;
        }
        if (sheetPresented_) {
            dismissSheet();
            return KeyResult::handled;
        }
    }
    // Innermost handlers first: collect in pre-order, offer in reverse.
    std::vector<std::function<KeyResult(const KeyPress&)>> handlers;
    // An open sheet shuts out the root's handlers. They are copied because a handler may change
    // the tree while the loop below is still offering the key.
    forEachElement(sheetPresented_ ? sheet_ : root_, [&](const Element& e) {
        if (e.keyHandler && e.resolvedEnabled) handlers.push_back(e.keyHandler);
    });
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if ((*it)(press) == KeyResult::handled) {
            dirty_ = true;
            return KeyResult::handled;
        }
    }
    return KeyResult::ignored;
}

void ViewHost::scrollList(std::uint64_t listId, float delta) {
    float& offset = scrollOffsets_[listId];
    float extent = 0, height = 0;
    for (const Element* layer : layers()) {
        forEachElement(*layer, [&](const Element& e) {
            if (e.kind == ElementKind::list && e.id == listId) {
                extent = e.contentExtent;
                height = e.frame.height;
            }
        });
    }
    // With 900 of content in a frame of 300, scrolling by 100 from 550 stops at 600. An id found
    // in no layer leaves both sizes at zero, so its offset becomes 0.
    offset = std::clamp(offset + delta, 0.0f, std::max(extent - height, 0.0f));
    dirty_ = true;
}

float ViewHost::scrollOffset(std::uint64_t listId) const {
    const auto it = scrollOffsets_.find(listId);
    return it == scrollOffsets_.end() ? 0.0f : it->second;
}

// Tells whether a point belongs to the interface or falls through it. An open sheet or menu claims
// the whole window; otherwise a control, a stroke or a visible background must lie under the
// point. A nearly transparent colour does not count, but a material does, whatever its alpha.
bool ViewHost::hitsInterface(Point p) const {
    if (sheetPresented_ || shareMenu_) return true;
    bool hit = false;
    forEachElement(root_, [&](const Element& e) {
        if (hit || !e.frame.contains(p)) return;
        const bool panel =
            (e.background && (e.background->fill.kind == Fill::Kind::material || e.background->fill.color.a > 0.01f)) ||
            e.stroke.has_value();
        const bool control = e.kind == ElementKind::button || e.kind == ElementKind::slider ||
                             e.kind == ElementKind::textField || e.kind == ElementKind::link ||
                             e.kind == ElementKind::shareButton || e.kind == ElementKind::list;
        hit = panel || control;
    });
    return hit;
}

namespace {

void findDragSource(const Element& e, Point p, const Element*& found) {
    if (!e.frame.contains(p)) {
        // Children may stand outside their parent's frame (an offset, a
        // list's rows scrolled by); only a list hides what lies outside it.
        if (e.kind == ElementKind::list) return;
    } else if (!e.dragPayload.empty()) {
        // Later matches overwrite earlier ones, so a child wins over its parent and a later
        // sibling over the one before it.
        found = &e;
    }
    for (const Element& child : e.children) findDragSource(child, p, found);
}

}  // namespace

const Element* ViewHost::dragSourceAt(Point p) const {
    const std::vector<const Element*> on = layers();
    if (on.empty()) return nullptr;
    const Element* found = nullptr;
    // Only the topmost layer is searched, so an open sheet or menu keeps elements beneath it from
    // being dragged.
    findDragSource(*on.back(), p, found);
    return found;
}

// -----------------------------------------------------------------------------
// [SECTION] Transitions
// -----------------------------------------------------------------------------

void ViewHost::trackTransitions() {
    const double t = now();
    std::unordered_set<std::uint64_t> present;
    for (const Element* layer : layers()) {
        forEachElement(*layer, [&](const Element& e) {
            if (!e.transition) return;
            present.insert(e.id);
            // try_emplace keeps the time of first appearance, while the next line replaces the
            // stored copy each time, so a removed element fades out as it last looked.
            appearedAt_.try_emplace(e.id, t);
            transitioning_.insert_or_assign(e.id, std::make_pair(e, *e.transition));
        });
    }
    for (auto it = transitioning_.begin(); it != transitioning_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        // The copy is moved out before its entry is erased. Dropping the appearance time as well
        // means that an element with the same id fades in afresh if it returns.
        fading_.push_back({std::move(it->second.first), t, it->second.second});
        appearedAt_.erase(it->first);
        it = transitioning_.erase(it);
    }
    std::erase_if(fading_, [this](const FadingElement& f) { return fadingOpacity(f) <= 0.0f; });
}

// Full opacity for an element without a transition, or one not yet tracked; otherwise the progress
// since it first appeared.
float ViewHost::transitionOpacity(const Element& e) const {
    if (!e.transition) return 1.0f;
    const auto it = appearedAt_.find(e.id);
    if (it == appearedAt_.end()) return 1.0f;
    return e.transition->progress(now() - it->second);
}

float ViewHost::fadingOpacity(const FadingElement& f) const { return 1.0f - f.animation.progress(now() - f.removedAt); }

// True while an element is still within its transition's duration or a removed one is still
// visible, so time alone can change the picture even when nothing is dirty.
bool ViewHost::isAnimating() const {
    const double t = now();
    for (const auto& [id, entry] : transitioning_) {
        const auto it = appearedAt_.find(id);
        if (it != appearedAt_.end() && t - it->second < entry.second.duration) return true;
    }
    return std::any_of(fading_.begin(), fading_.end(), [this](const FadingElement& f) { return fadingOpacity(f) > 0; });
}

}  // namespace orvane::platform::ui
