/*
 * Builds small element trees, lays them out with approximate text metrics, and checks the frames,
 * wrapped lines and resolved styles that the layout leaves in the elements. Laid runs the engine
 * in its constructor and keeps the tree, so a test constructs one and then reads results by
 * following child indices down from the root. No window or ImGui context is opened. Expected
 * numbers follow from the box sizes, the spacings and the root size, 400 by 300 points unless a
 * test passes its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/UI/Element.h"
#include "Platform/UI/Layout.h"

namespace ui = orvane::platform::ui;
using ui::Element;
using ui::items;
using ui::Rect;

namespace {

struct Laid {
    Element root;
    ui::ApproximateTextMetrics metrics;
    // Both members are initialised before the body runs, so the engine has its metrics and a tree
    // to write results into. The engine itself is gone afterwards; what the tests read is stored
    // in root.
    explicit Laid(Element e, float w = 400, float h = 300) : root(std::move(e)) {
        ui::LayoutEngine engine(metrics);
        engine.layout(root, {0, 0, w, h});
    }
    // An empty path gives the root, and {0, 0, 0} goes down three levels. An index out of range
    // throws, so a tree of an unexpected shape fails the test instead of reading past the end. The
    // reference points into root, so the Laid must outlive it.
    const Element& at(std::initializer_list<std::size_t> path) const {
        const Element* e = &root;
        for (auto i : path) e = &e->children.at(i);
        return *e;
    }
};

// A fixed size and no content, so the expected frames depend on the containers and not on measured
// text.
Element box(float w, float h) { return ui::empty().frameFixed(w, h); }

}  // namespace

// Each row builds one tree, follows its child path to one element and compares that frame. Half a
// point of tolerance absorbs the rounding of float division.
TEST(Layout, StacksPlaceChildren) {
    struct Row {
        const char* name;
        std::function<Element()> make;
        std::vector<std::size_t> child;
        Rect expected;
    };
    // In the first row the fixed boxes take 50 + 30 of 400 points, so the last one starts at 400 -
    // 30 = 370, and centring puts it at (300 - 10) / 2 = 145. In the zstack row the small box
    // lands at (400 - 20) / 2 = 190 and (300 - 20) / 2 = 140.
    const Row rows[] = {
        {"spacer pushes to the trailing edge",
         [] { return ui::hstack(0, ui::VerticalAlignment::center, items(box(50, 20), ui::spacer(), box(30, 10))); },
         {2}, {370, 145, 30, 10}},
        {"vstack leading alignment",
         [] { return ui::vstack(4, ui::HorizontalAlignment::leading, items(box(50, 20), box(30, 10))); },
         {1}, {0, 20 + 4, 30, 10}},  // the root fills the window; content starts at the top
        {"equal shares for full-width children",
         [] {
             // Two gaps of 10 leave 380 points, a share of about 126.7 each, so the second box
             // starts at about 136.7.
             return ui::hstack(10, ui::VerticalAlignment::top,
                               items(box(0, 10).fullWidth(), box(0, 10).fullWidth(), box(0, 10).fullWidth()));
         },
         {1}, {380.0f / 3 + 10, 0, 380.0f / 3, 10}},
        {"a text beside a spacer keeps its line while the row has room",
         [] {
             // 12 pt caption: about 250 points of text in a 400-point row.
             return ui::hstack(0, ui::VerticalAlignment::top,
                               items(ui::text("Decorate a gift tree room with friends").withFont(ui::Font::caption()),
                                     ui::spacer(), box(60, 10)));
         },
         {0}, {0, 0, ui::ApproximateTextMetrics().width("Decorate a gift tree room with friends", ui::Font::caption()),
               15}},
        {"zstack centres",
         [] { return ui::zstack(ui::Alignment::center(), items(box(100, 100), box(20, 20))); },
         {1}, {190, 140, 20, 20}},
    };
    for (const auto& row : rows) {
        Laid l(row.make());
        const Element* e = &l.root;
        for (auto i : row.child) e = &e->children[i];
        EXPECT_NEAR(e->frame.x, row.expected.x, 0.5f) << row.name;
        EXPECT_NEAR(e->frame.y, row.expected.y, 0.5f) << row.name;
        EXPECT_NEAR(e->frame.width, row.expected.width, 0.5f) << row.name;
        EXPECT_NEAR(e->frame.height, row.expected.height, 0.5f) << row.name;
    }
}

TEST(Layout, ModifiersComposeOutward) {
    // Padding then background: the background covers the padding.
    Laid a(ui::zstack(ui::Alignment::topLeading(),
                      items(box(40, 20).paddingAll(5).backgroundFill(ui::Fill::of(ui::Color::red)))));
    // The padding widens the element to 5 + 40 + 5 = 50, and the fill set after it belongs to that
    // wider frame.
    const Element& padded = a.at({0});
    EXPECT_EQ(padded.frame.width, 50);
    EXPECT_TRUE(padded.background.has_value());

    // Background then padding: the padding lies outside the background.
    Laid b(ui::zstack(ui::Alignment::topLeading(),
                      items(box(40, 20).backgroundFill(ui::Fill::of(ui::Color::red)).paddingAll(5))));
    const Element& outer = b.at({0});
    // The fill has to stop at the inner 40 points, so the later padding needs an element around
    // it. The assertion ends the test before children[0] is read from an element that may have no
    // child.
    ASSERT_EQ(outer.kind, ui::ElementKind::wrapper);
    EXPECT_EQ(outer.frame.width, 50);
    EXPECT_EQ(outer.children[0].frame.width, 40);
    EXPECT_EQ(outer.children[0].frame.x, outer.frame.x + 5);
}

TEST(Layout, TextTruncatesOnOneLineAndWrapsOtherwise) {
    const std::string longText = "a rather long sentence that cannot fit in the space";
    Laid one(ui::vstack(0, ui::HorizontalAlignment::leading, items(ui::text(longText).oneLine())), 100, 300);
    EXPECT_TRUE(one.at({0}).truncated);
    EXPECT_LE(one.at({0}).frame.width, 100);

    Laid wrapped(ui::vstack(0, ui::HorizontalAlignment::leading, items(ui::text(longText))), 100, 300);
    EXPECT_FALSE(wrapped.at({0}).truncated);
    EXPECT_GT(wrapped.at({0}).lines.size(), 2u);
    EXPECT_LE(wrapped.at({0}).frame.width, 100);
}

TEST(Layout, ALongWordBreaksBetweenCharactersAndACutTextEndsInAnEllipsis) {
    const std::string code = "OV3D-37B46319-" + std::string(120, 'Q');
    Laid all(ui::vstack(0, ui::HorizontalAlignment::leading, items(ui::text(code))), 100, 600);
    const Element& wrapped = all.at({0});
    // More than three lines are needed here, or the limit of three further down would cut nothing.
    ASSERT_GT(wrapped.lines.size(), 3u);
    std::string joined;
    for (const auto& line : wrapped.lines) joined += line;
    EXPECT_EQ(joined, code) << "no character is lost or added";
    EXPECT_LE(wrapped.frame.width, 100);

    Laid three(ui::vstack(0, ui::HorizontalAlignment::leading, items(ui::text(code).withLineLimit(3))), 100, 600);
    const Element& cut = three.at({0});
    ASSERT_EQ(cut.lines.size(), 3u);
    EXPECT_TRUE(cut.truncated);
    // The limit must not move the earlier breaks: the first line is the same with and without it,
    // and the ellipsis goes on the last line kept.
    EXPECT_EQ(cut.lines[0], wrapped.lines[0]);
    EXPECT_TRUE(cut.lines[2].ends_with("\u2026")) << cut.lines[2];
}

// Font, colour and the disabled state are set on the stack alone. The first text takes them from
// there, while the second keeps its own red and still becomes disabled.
TEST(Layout, InheritedFontColourAndEnabledState) {
    Laid l(ui::vstack(0, ui::HorizontalAlignment::center, items(ui::text("a"), ui::text("b").foregroundColor(ui::Color::red)))
               .withFont(ui::Font::caption())
               .foregroundColor(ui::Color::yellow)
               .disable(true));
    EXPECT_EQ(l.at({0}).resolvedFont, ui::Font::caption());
    EXPECT_EQ(l.at({0}).resolvedColor, ui::Color::yellow);
    EXPECT_EQ(l.at({1}).resolvedColor, ui::Color::red);
    EXPECT_FALSE(l.at({1}).resolvedEnabled);
}

TEST(Layout, GridHasEqualColumns) {
    Laid l(ui::grid(3, 10, items(box(0, 30).fullWidth(), box(0, 30).fullWidth(), box(0, 30).fullWidth(),
                                 box(0, 20).fullWidth())),
           320, 300);
    // Two gaps of 10 leave 300 of the 320 points, so a column is 100 wide and the second starts at
    // 110. The fourth item begins a new row below the 30-point one: 30 + 10 = 40.
    const float column = (320 - 20) / 3.0f;
    EXPECT_NEAR(l.at({1}).frame.x, column + 10, 0.5f);
    EXPECT_NEAR(l.at({1}).frame.width, column, 0.5f);
    EXPECT_NEAR(l.at({3}).frame.y, l.root.frame.y + 40, 0.5f);
}

TEST(Layout, NavigationBarHoldsTitleAndToolbarItems) {
    Laid l(ui::navigation("Share", ui::list(items(ui::section("Code", items(ui::text("row"))))),
                          ui::button(ui::text("Cancel"), [] {}), ui::button(ui::text("Done"), [] {})),
           500, 400);
    // The bar's buttons come after the content in the root's children: 0 is the list, 1 the cancel
    // button, 2 the confirm button. The path {0, 0, 0} therefore leads through the list and its
    // section to the row.
    const Element& cancel = l.at({1});
    const Element& confirm = l.at({2});
    EXPECT_LT(cancel.frame.x, 50);
    EXPECT_GT(confirm.frame.maxX(), 450);
    EXPECT_LT(cancel.frame.maxY(), ui::LayoutMetrics::navigationBarHeight);
    const Element& row = l.at({0, 0, 0});
    EXPECT_GT(row.frame.y, ui::LayoutMetrics::navigationBarHeight);
}

TEST(Layout, AReservedWidthKeepsWhatFollowsInPlace) {
    // A value label before a slider: whatever its value, the slider starts
    // at the same place, as wide as for the widest value.
    auto row = [](std::string value) {
        return ui::hstack(10, ui::VerticalAlignment::center,
                          items(ui::text(std::move(value)).reservingWidthOf("Water 45g"),
                                ui::slider({[] { return 0.0; }, [](const double&) {}}, 0, 45, 1)));
    };
    // The reserved text acts as a minimum width. "Water 9g" is given the room of "Water 45g",
    // while "Water 100g" outgrows it. All three use the same root size, so the slider frames can
    // be compared whole.
    const Laid narrow(row("Water 9g")), wide(row("Water 45g")), wider(row("Water 100g"));
    EXPECT_EQ(narrow.at({1}).frame, wide.at({1}).frame);
    EXPECT_EQ(narrow.at({0}).frame.width, wide.at({0}).frame.width);
    EXPECT_EQ(narrow.at({0}).text, "Water 9g") << "the text itself is unchanged";
    EXPECT_GT(wider.at({0}).frame.width, wide.at({0}).frame.width) << "a longer text still gets its own width";
}
