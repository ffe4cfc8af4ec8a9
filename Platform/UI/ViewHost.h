#pragma once
// Runs a view tree: evaluates the root view, re-evaluating it only after
// something it read changed (a tracked model property, view state, an
// interaction); lays the result out; presents the sheet whose flag is set and
// the share menu; and turns interactions into the elements' actions. The
// drawing backend and the test host both drive the views through this class,
// so what a test presses is what a user clicks.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Observation.h"
#include "Platform/UI/BuildContext.h"
#include "Platform/UI/DesktopRequests.h"
#include "Platform/UI/DesktopServices.h"
#include "Platform/UI/Element.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/TextMetrics.h"

namespace orvane::platform::ui {

class ViewHost {
public:
    using Body = std::function<Element(BuildContext&)>;
    using Clock = std::function<double()>;  // seconds on a monotonic clock

    ViewHost(Body body, TextMetrics& metrics, MainQueue& queue, Clock clock, DesktopServices& desktop);
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    void setSize(Size size);
    Size size() const { return size_; }

    /// Re-evaluates and lays out when needed; returns whether it did.
    bool update();
    /// Marks the views for re-evaluation on the next update.
    void invalidate() { dirty_ = true; }
    bool needsUpdate() const { return dirty_; }
    /// How many times the root view has been evaluated.
    std::size_t evaluationCount() const { return evaluations_; }

    const Element& root() const { return root_; }
    /// The presented sheet's container (panel frame) and content, if any.
    const Element* sheet() const { return sheetPresented_ ? &sheet_ : nullptr; }
    const Element* shareMenu() const { return shareMenu_ ? &shareMenuElement_ : nullptr; }
    /// The key the presented sheet was declared with; empty when none is.
    const std::string& presentedSheetKey() const { return sheetKey_; }
    SheetDetent sheetDetent() const { return sheetDetent_; }
    const std::vector<SheetDetent>& sheetDetents() const { return sheetDetents_; }
    /// The layers in drawing order: root, sheet, share menu.
    std::vector<const Element*> layers() const;

    // --- interactions ---------------------------------------------------
    /// Runs a button's action, opens a link, or opens a share button's menu.
    void press(const Element& e);
    /// Moves a slider to `value` (snapped to its step, clamped to its range).
    void setSliderValue(const Element& e, double value);
    void setText(const Element& e, const std::string& value);
    /// Offers a key to the key handlers, innermost first; Escape closes the
    /// share menu or the sheet.
    KeyResult key(const KeyPress& press);
    /// Closes the sheet the way a user does (clears its flag).
    void dismissSheet();
    void setSheetDetent(SheetDetent detent);
    void closeShareMenu();
    void scrollList(std::uint64_t listId, float delta);
    /// How far the list is scrolled from its top, in points.
    float scrollOffset(std::uint64_t listId) const;
    /// Whether a point is over interface (so not passed to a hosted 3D view).
    bool hitsInterface(Point p) const;
    /// The innermost drag source (Element::dragSource) under `p` in the
    /// layer on top, as it shows (a list's rows only inside the list).
    const Element* dragSourceAt(Point p) const;

    // --- transitions ----------------------------------------------------
    struct FadingElement {
        Element element;
        double removedAt;
        Animation animation;
    };
    /// Opacity factor of a transitioning element (1 when settled).
    float transitionOpacity(const Element& e) const;
    const std::vector<FadingElement>& fadingOut() const { return fading_; }
    float fadingOpacity(const FadingElement& f) const;
    bool isAnimating() const;

    double now() const { return clock_(); }
    DesktopServices& desktop() { return desktop_; }
    /// Every request the views make of the desktop, and what it last said.
    DesktopRequests& desktopRequests() { return desktopRequests_; }
    LayoutEngine& layoutEngine() { return layout_; }
    bool prefersDarkScheme() const { return prefersDark_; }

private:
    void evaluate();
    void layoutSheet();
    void forgetSheetScrolling();
    /// Scrolls each list of `layer` to what has newly appeared in it marked
    /// revealWhenShown; whether any moved (the layer is then laid out again).
    bool revealShown(const Element& layer);
    void trackTransitions();
    void buildShareMenu();

    Body body_;
    LayoutEngine layout_;
    MainQueue& queue_;
    Clock clock_;
    DesktopServices& desktop_;
    DesktopRequests desktopRequests_;
    BuildContext context_;

    Size size_{960, 680};
    bool dirty_ = true;
    std::size_t evaluations_ = 0;
    bool prefersDark_ = false;

    Element root_;
    Element sheet_;
    bool sheetPresented_ = false;
    std::optional<SheetDeclaration> presentedSheet_;
    std::string sheetKey_;
    SheetDetent sheetDetent_ = SheetDetent::large;
    std::vector<SheetDetent> sheetDetents_;

    struct ShareMenuState {
        ShareItem item;
        Rect anchor;
    };
    std::optional<ShareMenuState> shareMenu_;
    Element shareMenuElement_;

    std::unordered_map<std::uint64_t, double> appearedAt_;
    std::unordered_map<std::uint64_t, std::pair<Element, Animation>> transitioning_;
    std::vector<FadingElement> fading_;
    std::unordered_map<std::uint64_t, float> scrollOffsets_;
    // What revealShown saw at the last evaluation (id and text).
    std::unordered_set<std::uint64_t> revealed_;
    // Last, so it is cancelled before anything its handler could touch goes.
    ObservationHandle observation_;
};

/// Sheet panel frame for a window of `window` size at `detent`.
Rect sheetFrame(Size window, SheetDetent detent);

}  // namespace orvane::platform::ui
