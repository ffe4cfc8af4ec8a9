/*
 * Drives view trees through a test host and checks the text they show, the desktop actions they
 * request and how often they are evaluated. A test passes a build closure, then presses labels,
 * sends keys or advances a clock by hand; the next query sees the tree that results. State kept in
 * the build context brings about a rebuild when it is set, while plain captured locals need an
 * explicit invalidate(). Desktop actions such as opening a link are recorded by the host, so the
 * tests read them back as lists. One test calls the address helpers directly, without a host.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Platform/UI/UITestHost.h"

namespace ui = orvane::platform::ui;
using ui::Element;
using ui::items;

TEST(ViewHost, SheetBoundToAFlagIsClearedOnDismissAndRecreated) {
    int sheetBuilds = 0;
    ui::UITestHost host({800, 600}, [&](ui::BuildContext& ctx) {
        // The button's action uses this reference after the build has returned, so the state has
        // to live in the host and not in the closure's own frame.
        auto& shown = ctx.state<bool>("shown", false);
        return ui::vstack(0, ui::HorizontalAlignment::center,
                          items(ui::button(ui::text("Open"), [&shown] { shown.set(true); })))
            .sheet("demo", shown.binding(), {ui::SheetDetent::medium, ui::SheetDetent::large},
                   [&](ui::SheetContext& sheet) {
                       ++sheetBuilds;
                       // Requested while the sheet's content is being built, so the count belongs
                       // to that presentation: dismissing the sheet discards it and the next one
                       // starts from 0, although ctx is the outer context.
                       auto& count = ctx.state<int>("count", 0);
                       return ui::vstack(8, ui::HorizontalAlignment::center,
                                         items(ui::text("Count " + std::to_string(count.get())),
                                               ui::button(ui::text("More"), [&count] { count.set(count.get() + 1); }),
                                               ui::button(ui::text("Close"), sheet.dismiss)));
                   });
    });
    EXPECT_FALSE(host.hasText("Count 0"));
    ASSERT_TRUE(host.press("Open"));
    ASSERT_TRUE(host.hasText("Count 0"));
    // The sheet opens at medium, the first detent in its list.
    EXPECT_EQ(host.host().sheetDetent(), ui::SheetDetent::medium);
    host.press("More");
    EXPECT_TRUE(host.hasText("Count 1"));

    // Dismissing has to write false through the binding as well as hide the sheet; otherwise the
    // flag would still be true when Open sets it again.
    host.dismissSheet();  // the user's way
    EXPECT_FALSE(host.hasText("Count 1"));
    host.press("Open");
    EXPECT_TRUE(host.hasText("Count 0")) << "a presented sheet starts with fresh state";
    host.press("Close");  // the sheet's own dismiss action
    EXPECT_FALSE(host.hasText("Count 0"));
    // With the sheet gone there is nothing left for Escape to close, so the key is passed back as
    // ignored.
    EXPECT_EQ(host.key(ui::kEscapeCharacters), ui::KeyResult::ignored);
}

TEST(ViewHost, TasksAndAppearanceFollowPresence) {
    // These locals are declared before the host because its callbacks hold references to them, so
    // they must outlive it.
    bool present = true;
    int appeared = 0, disappeared = 0, ticks = 0;
    bool cancelled = false;
    ui::UITestHost host({400, 300}, [&](ui::BuildContext& ctx) {
        auto& toggle = ctx.state<bool>("present", true);
        // Copies the state out of the build, so the test can tell which branch ran last.
        present = toggle.get();
        std::vector<Element> children;
        children.push_back(ui::button(ui::text("Toggle"), [&toggle] { toggle.set(!toggle.get()); }));
        if (toggle.get()) {
            // The scope lasts until the end of this block, so the hooks and the task below belong
            // to the child. A build that skips the block is what makes the child disappear.
            auto scope = ctx.scope("child");
            ctx.onAppear("appear", [&] { ++appeared; });
            ctx.onDisappear("appear", [&] { ++disappeared; });
            ctx.task("ticker", [&](ui::TaskHandle handle) {
                handle.after(1.0, [&ticks] { ++ticks; });
                // This callback has to run after the task is cancelled in order to report it,
                // which the trailing true allows. The handle is captured by copy, since the
                // parameter is gone by then.
                handle.after(2.0, [&cancelled, handle] { cancelled = handle.isCancelled(); }, true);
            });
            children.push_back(ui::text("child"));
        }
        return ui::vstack(0, ui::HorizontalAlignment::center, std::move(children));
    });
    EXPECT_EQ(appeared, 1);
    host.advance(1.1);
    EXPECT_EQ(ticks, 1);
    // Forces another build with the child still present, which must not count as a second
    // appearance.
    host.host().invalidate();
    host.update();
    EXPECT_EQ(appeared, 1) << "appearance runs once while the view stays";

    host.press("Toggle");
    EXPECT_FALSE(present);
    EXPECT_EQ(disappeared, 1);
    // The clock now stands at 1.1 + 1.0 = 2.1 s, past the callback due at 2.0.
    host.advance(1.0);
    EXPECT_TRUE(cancelled) << "the task's handle reports that its view went";
}

TEST(ViewHost, ShareButtonsLinksAndDisabledControls) {
    int extraTaps = 0, presses = 0;
    ui::UITestHost host({800, 600}, [&](ui::BuildContext&) {
        return ui::vstack(
            8, ui::HorizontalAlignment::center,
            items(ui::shareButton(ui::label("Share Code", "square.and.arrow.up"),
                                  ui::ShareItem{ui::ShareItem::Kind::text, "OV3D-1234", "My Van"}, [&] { ++extraTaps; }),
                  ui::shareButton(ui::text("Share Video"), ui::ShareItem{ui::ShareItem::Kind::file, "/tmp/reel.mp4", ""}),
                  ui::link("Open Store", "https://example.org/app"),
                  ui::button(ui::text("Off"), [&] { ++presses; }).disable(true)));
    });
    ASSERT_TRUE(host.press("Share Code"));
    // The extra action runs on the press that opens the menu, before an entry is chosen.
    EXPECT_EQ(extraTaps, 1);
    ASSERT_TRUE(host.press("Copy"));
    EXPECT_EQ(host.desktop().clipboard, "OV3D-1234");
    EXPECT_FALSE(host.hasText("Copy")) << "choosing closes the menu";

    host.press("Share Code");
    host.press("Draft E-mail");
    ASSERT_EQ(host.desktop().mailDrafts.size(), 1u);
    // The item's title becomes the subject of the draft.
    EXPECT_EQ(host.desktop().mailDrafts[0].first, "My Van");

    host.press("Share Video");
    host.press("Show in File Manager");
    EXPECT_EQ(host.desktop().revealedFiles, std::vector<std::string>{"/tmp/reel.mp4"});
    host.press("Share Video");
    host.press("Draft E-mail");
    ASSERT_EQ(host.desktop().mailAttachments.size(), 1u) << "a file is attached, not pasted into the body";
    EXPECT_EQ(host.desktop().mailAttachments[0].second, "/tmp/reel.mp4");
    // Still the one draft from the text item: mail with a file is recorded in the other list.
    EXPECT_EQ(host.desktop().mailDrafts.size(), 1u);

    host.press("Open Store");
    EXPECT_EQ(host.desktop().openedURLs, std::vector<std::string>{"https://example.org/app"});

    // The press result is not checked; what matters is that the disabled button's action did not
    // run.
    host.press("Off");
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(host.findText("Off").enabled());
}

TEST(ViewHost, LinkWithARowLabelOpensFromAnywhereOnTheRow) {
    ui::UITestHost host({600, 400}, [&](ui::BuildContext&) {
        auto row = ui::hstack(12, ui::VerticalAlignment::center,
                              items(ui::symbol("globe").foregroundColor(ui::Color::cyan), ui::text("Reef Tank"),
                                    ui::spacer(), ui::symbol("arrow.up.right.square")));
        // The outer stack fills the 600 point window, which gives the row's spacer width to take
        // up and makes the link as wide as the window.
        return ui::vstack(0, ui::HorizontalAlignment::leading,
                          items(ui::link(std::move(row), "https://example.org/reef").withTint(ui::Color::orange)))
            .fullWidth();
    });
    const auto name = host.findText("Reef Tank");
    ASSERT_TRUE(name);
    // control() leads from the label to the control enclosing it, here the link, whose kind and
    // frame are checked next.
    ASSERT_NE(name.control(), nullptr);
    EXPECT_EQ(name.control()->kind, ui::ElementKind::link);
    EXPECT_EQ(name.control()->frame.width, 600) << "the spacer stretches the link over the row";
    EXPECT_EQ(name.color(), ui::Color::orange) << "the label takes the tint";
    EXPECT_EQ(host.findSymbol("globe").color(), ui::Color::cyan) << "unless it sets its own colour";

    // Neither the symbol nor the text has an action of its own. Both presses reach the link around
    // them, so the address is recorded twice.
    ASSERT_TRUE(host.pressSymbol("arrow.up.right.square"));
    host.press("Reef Tank");
    EXPECT_EQ(host.desktop().openedURLs,
              (std::vector<std::string>{"https://example.org/reef", "https://example.org/reef"}));
}

TEST(ViewHost, KeyHandlersInnermostFirst) {
    std::vector<std::string> order;
    ui::UITestHost host({400, 300}, [&](ui::BuildContext&) {
        return ui::vstack(0, ui::HorizontalAlignment::center,
                          items(ui::text("inner").onKeyPress([&](const ui::KeyPress& k) {
                              order.push_back("inner " + k.characters);
                              // Handling "a" here stops it from reaching the outer handler. "b" is
                              // ignored and moves outward, and since the outer handler ignores it
                              // too, the host reports ignored. That gives inner a, inner b, outer
                              // b.
                              return k.characters == "a" ? ui::KeyResult::handled : ui::KeyResult::ignored;
                          })))
            .onKeyPress([&](const ui::KeyPress& k) {
                order.push_back("outer " + k.characters);
                return ui::KeyResult::ignored;
            });
    });
    EXPECT_EQ(host.key("a"), ui::KeyResult::handled);
    EXPECT_EQ(host.key("b"), ui::KeyResult::ignored);
    EXPECT_EQ(order, (std::vector<std::string>{"inner a", "inner b", "outer b"}));
}

TEST(ViewHost, OpacityTransitionFadesInAndOut) {
    ui::UITestHost host({400, 300}, [&](ui::BuildContext& ctx) {
        auto& toast = ctx.state<bool>("toast", false);
        std::vector<Element> children;
        children.push_back(ui::button(ui::text("Toggle"), [&toast] { toast.set(!toast.get()); }));
        if (toast.get()) {
            children.push_back(ui::text("Hello").withId("toast").opacityTransition(ui::Animation::easeInOut(0.2)));
        }
        return ui::vstack(0, ui::HorizontalAlignment::center, std::move(children));
    });
    host.press("Toggle");
    auto hello = host.findText("Hello");
    ASSERT_TRUE(hello);
    // No time has passed since the press, so the fade is still at its start.
    EXPECT_LT(host.host().transitionOpacity(*hello.element), 0.05f);
    host.advance(0.1);
    // Halfway through the 0.2 s fade; an ease-in-out curve is symmetric, so the opacity is near
    // 0.5 there. The element is looked up afresh after the clock moves, not reused from before.
    EXPECT_NEAR(host.host().transitionOpacity(*host.findText("Hello").element), 0.5f, 0.05f);
    host.advance(0.2);
    // At 0.3 s in total the fade is over and the opacity rests at exactly 1.
    EXPECT_FLOAT_EQ(host.host().transitionOpacity(*host.findText("Hello").element), 1.0f);
    EXPECT_FALSE(host.host().isAnimating());

    host.press("Toggle");
    // The text leaves the tree at once; what still fades is held apart in fadingOut().
    EXPECT_FALSE(host.hasText("Hello"));
    ASSERT_EQ(host.host().fadingOut().size(), 1u) << "a removed element fades out";
    host.advance(0.3);
    // The finished fade is expected to be gone after an update that follows the clock's advance.
    host.host().update();
    EXPECT_TRUE(host.host().fadingOut().empty());
}

TEST(ViewHost, SlidersSnapToStepsAndReportChanges) {
    double stored = 5;
    std::vector<double> reported;
    ui::UITestHost host({400, 300}, [&](ui::BuildContext&) {
        return ui::slider({[&] { return stored; }, [&](const double& v) { stored = v; }}, 0, 10, 2,
                          [&](double v) { reported.push_back(v); });
    });
    // Steps of 2 from 0: 6.9 goes to the nearest step, 6, and so does 6.2, which changes nothing.
    // −3 is held to the lower end, 0. The start value 5 differs from 6, so the first move is
    // reported.
    host.moveSlider(0, 6.9);
    host.moveSlider(0, 6.2);  // same step: no change reported
    host.moveSlider(0, -3);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(reported, (std::vector<double>{6, 0}));
}

TEST(ViewHost, TextFieldsWriteTheirBinding) {
    std::string name;
    ui::UITestHost host({400, 300}, [&](ui::BuildContext&) {
        return ui::vstack(0, ui::HorizontalAlignment::center,
                          items(ui::textField("Code", {[&] { return name; }, [&](const std::string& v) { name = v; }}),
                                ui::text("Typed: " + name)));
    });
    host.type(0, "OV3D-1");
    EXPECT_EQ(name, "OV3D-1");
    // The name is a plain local that the host does not watch, so the label shows the new text only
    // after a forced rebuild.
    host.host().invalidate();
    EXPECT_TRUE(host.hasText("Typed: OV3D-1"));
}

TEST(DesktopAddresses, EscapeEverythingOutsideTheUnreservedSet) {
    // Left as they are, the & and = in the values would read as separators between mail fields.
    // The space becomes %20 and the line break %0A.
    EXPECT_EQ(ui::mailtoURL("My Van & Co", "a\nb?c=d"), "mailto:?subject=My%20Van%20%26%20Co&body=a%0Ab%3Fc%3Dd");
    // The file name is cut off to leave its folder, and the slashes between folders stay
    // unescaped.
    EXPECT_EQ(ui::folderURL("/tmp/dir with space/reel.mp4"), "file:///tmp/dir%20with%20space");
}

namespace {
// A kit-style model object: published properties and the list views follow.
struct Counter {
    orvane::platform::Published<int> value{0};
    orvane::platform::Published<std::string> note;
    // A view is re-evaluated for the properties listed here, so a new one has to be added to the
    // list. The pointers refer to this object's own members and hold only while it is alive and
    // stays in place.
    std::vector<orvane::platform::PublishedProperty*> publishedProperties() { return {&value, &note}; }
};
}  // namespace

TEST(ViewHost, ViewsFollowPublishedPropertiesWhileTheyAreShown) {
    Counter counter;
    bool shown = true;
    ui::UITestHost host({400, 300}, [&](ui::BuildContext& ctx) {
        // Returning before observed() is called is what lets the host drop the counter's
        // subscriptions.
        if (!shown) return ui::text("Gone");
        auto scope = ctx.scope("counter");
        Counter& c = ctx.observed("counter", counter);
        return ui::text("Value " + std::to_string(c.value.get()) + " " + c.note.get());
    });
    ASSERT_TRUE(host.hasText("Value 0 "));
    // Read after a query has brought the view up to date, so the first build is not counted.
    const auto before = host.host().evaluationCount();
    counter.value = 1;
    counter.note = "hi";
    EXPECT_TRUE(host.hasText("Value 1 hi"));
    EXPECT_EQ(host.host().evaluationCount(), before + 1) << "one re-evaluation for changes between frames";

    // A change announced on another thread re-evaluates through the main queue.
    std::thread([&counter] { counter.value = 2; }).join();
    // The join puts the other thread's write before this check, and the evaluation then happens
    // here, on the test's own thread.
    EXPECT_TRUE(host.hasText("Value 2 hi"));

    // Once the view is gone its subscriptions are too.
    shown = false;
    // shown is a plain bool, so changing it does not cause a build by itself.
    host.host().invalidate();
    ASSERT_TRUE(host.hasText("Gone"));
    const auto after = host.host().evaluationCount();
    counter.value = 3;
    host.update();
    // An equal count shows that the change to 3 caused no evaluation.
    EXPECT_EQ(host.host().evaluationCount(), after);
}

// An object freed and another made in its place: the view follows the new
// one's properties, not the dead one's subscriptions.
TEST(ViewHost, AnObjectMadeWhereAnotherWasIsFollowedAfresh) {
    // Constructing both counters in this buffer guarantees that they share an address, which two
    // heap allocations would not. It needs Counter's alignment because a byte array has none of
    // its own to rely on.
    alignas(Counter) std::byte storage[sizeof(Counter)];
    Counter* counter = new (storage) Counter;
    ui::UITestHost host({400, 300}, [&](ui::BuildContext& ctx) {
        Counter& c = ctx.observed("counter", *counter);
        return ui::text("Value " + std::to_string(c.value.get()));
    });
    ASSERT_TRUE(host.hasText("Value 0"));
    // An object made by placement new has its destructor called by hand; the storage itself stays.
    counter->~Counter();
    counter = new (storage) Counter;
    host.host().invalidate();
    ASSERT_TRUE(host.hasText("Value 0"));
    // Both counters start at 0, so the text above cannot tell them apart. Only a change that
    // reaches the view proves that it subscribed to the second one's properties.
    counter->value = 5;
    EXPECT_TRUE(host.hasText("Value 5"));
    counter->~Counter();
}

TEST(ViewHost, TheDragSourceUnderAPointIsTheInnermostOneShown) {
    ui::UITestHost host({400, 300}, [](ui::BuildContext&) {
        std::vector<Element> rows;
        for (int i = 0; i < 30; ++i) {
            rows.push_back(ui::button(ui::text("Part " + std::to_string(i)), [] {}).dragSource("part-" + std::to_string(i)));
        }
        // Thirty rows do not fit in 120 points, so the later ones are laid out below the visible
        // part of the list, which the hidden row check relies on.
        return ui::vstack(0, ui::HorizontalAlignment::leading,
                          items(ui::list(items(ui::section("Parts", std::move(rows)))).frameFixed(200, 120),
                                ui::text("Below the list").dragSource("outer")));
    });
    host.update();
    // Returns the first element in traversal order with this payload, or null. The pointer refers
    // to the host's own tree, and nothing later in the test changes what is shown.
    auto carrying = [&host](const std::string& payload) {
        const Element* out = nullptr;
        ui::forEachElement(host.host().root(), [&](const Element& e) {
            if (!out && e.dragPayload == payload) out = &e;
        });
        return out;
    };
    const Element* first = carrying("part-0");
    ASSERT_TRUE(first);
    const ui::Point onFirst{first->frame.midX(), first->frame.midY()};
    const Element* found = host.host().dragSourceAt(onFirst);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->dragPayload, "part-0");

    // A row laid out past the list's end is hidden there: not under the pointer.
    const Element* hidden = nullptr;
    for (int i = 0; i < 30 && !hidden; ++i) {
        const Element* row = carrying("part-" + std::to_string(i));
        // The limit of 290 keeps the point inside the 300 point window, so a null result comes
        // from the list hiding the row and not from a point off the window.
        if (row && row->frame.midY() > 160 && row->frame.midY() < 290) hidden = row;
    }
    ASSERT_TRUE(hidden) << "a row laid out past the list's end, inside the window";
    EXPECT_EQ(host.host().dragSourceAt({hidden->frame.midX(), hidden->frame.midY()}), nullptr);

    const Element* outer = carrying("outer");
    ASSERT_TRUE(outer);
    const Element* under = host.host().dragSourceAt({outer->frame.midX(), outer->frame.midY()});
    ASSERT_TRUE(under);
    EXPECT_EQ(under->dragPayload, "outer");
    // Near the window's bottom right corner, to the right of the 200 point wide list, where no
    // drag source is shown.
    EXPECT_EQ(host.host().dragSourceAt({390, 290}), nullptr);
}
