// The control pill's sheets in the real window, as a first-time user meets
// them: each sheet opens at its top whatever was scrolled before, a text
// field takes every key in order however fast it comes, a tooltip is read
// whole, a rejected code's message is brought into sight, and a link that
// does not open says so over the sheet.
//
// CTest label "realwindow".

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Blueprints/ShareSheet/OrvaneBlueprintShareSheet.h"
#include "Platform/Image/PngFile.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/App/TrailwickWindowFixture.h"

namespace {

using namespace trailwick_window;
using Sheet = orvane::OrvaneNextControlPill::Sheet;

// -----------------------------------------------------------------------------
// Where the pill and a sheet's controls are
// -----------------------------------------------------------------------------

// The root view with its pill laid out at the window's size and, when asked,
// one sheet opened by its button: the frames of the pill's buttons and of
// the sheet's texts, buttons and fields as they are when it opens.
struct PillLayout {
    ui::Rect pill;  // the row of buttons
    std::vector<std::pair<Sheet, ui::Rect>> buttons;
    std::vector<std::pair<std::string, ui::Rect>> sheetTexts;
    std::vector<ui::Rect> sheetFields;
    struct RowControl {
        ui::Rect row, card;  // a button that is a whole row of a section, and the section's card
    };
    std::vector<RowControl> rowControls;
    ui::Rect sheet, sheetList;

    ui::Rect button(Sheet s) const {
        for (const auto& [sheet, frame] : buttons) {
            if (sheet == s) return frame;
        }
        ADD_FAILURE() << "no pill button for " << orvane::rawValue(s);
        return {};
    }
    /// The first text of the sheet that begins with `shown`.
    ui::Rect text(const std::string& shown) const {
        for (const auto& [text, frame] : sheetTexts) {
            if (text.rfind(shown, 0) == 0) return frame;
        }
        ADD_FAILURE() << "no text " << shown << " in the sheet";
        return {};
    }
};

// What a test does to the opened sheet before its frames are read, as the
// window test will do it: the host and a function that lets it settle.
using Prepare = std::function<void(ui::ViewHost&, const std::function<void()>& settle)>;

PillLayout pillLayout(std::optional<Sheet> open = std::nullopt, const Prepare& prepare = {}) {
    OffscreenRootView view;
    ui::ViewHost& host = view.host();
    auto settle = [&view] { view.settle(); };
    PillLayout out;
    const ui::Element* target = nullptr;
    for (Sheet s : orvane::allCases<Sheet>()) {
        const std::string label(orvane::OrvaneNextControlPill::accessibilityLabel(s));
        ui::forEachElement(host.root(), [&](const ui::Element& e) {
            if (e.accessibilityLabel != label) return;
            out.buttons.emplace_back(s, e.frame);
            if (out.pill.width == 0) out.pill = e.frame;
            const float right = std::max(out.pill.maxX(), e.frame.maxX()),
                        bottom = std::max(out.pill.maxY(), e.frame.maxY());
            out.pill.x = std::min(out.pill.x, e.frame.x);
            out.pill.y = std::min(out.pill.y, e.frame.y);
            out.pill.width = right - out.pill.x;
            out.pill.height = bottom - out.pill.y;
            if (open == s) target = &e;
        });
    }
    if (!target) return out;
    host.press(*target);
    settle();
    if (prepare) prepare(host, settle);
    if (const ui::Element* sheet = host.sheet()) {
        out.sheet = sheet->frame;
        ui::forEachElement(*sheet, [&](const ui::Element& e) {
            if (e.kind == ui::ElementKind::text || e.kind == ui::ElementKind::section) {
                out.sheetTexts.emplace_back(e.text, e.frame);
            }
            if (e.kind == ui::ElementKind::list) out.sheetList = e.frame;
            if (e.kind == ui::ElementKind::textField) out.sheetFields.push_back(e.frame);
            if (e.kind != ui::ElementKind::section) return;
            for (const ui::Element& row : e.children) {
                if (row.kind == ui::ElementKind::button) out.rowControls.push_back({row.frame, e.contentFrame});
            }
        });
    }
    return out;
}

// The sheet at its large height, as a click on its grabber gives it.
void atLargeHeight(ui::ViewHost& host, const std::function<void()>& settle) {
    host.setSheetDetent(ui::SheetDetent::large);
    settle();
}

// The sheet's list scrolled to its end, as thirty notches of the wheel take it.
void scrolledToTheEnd(ui::ViewHost& host, const std::function<void()>& settle) {
    ui::forEachElement(*host.sheet(), [&](const ui::Element& e) {
        if (e.kind == ui::ElementKind::list) host.scrollList(e.id, 1e6f);
    });
    settle();
}

constexpr const char* kNotACode = "OV3D-NOT-A-CODE";

// Then the field given a code that does not verify and "Load 3D Scene" pressed.
void aBadCodeLoaded(ui::ViewHost& host, const std::function<void()>& settle) {
    scrolledToTheEnd(host, settle);
    const ui::Element* field = nullptr;
    const ui::Element* load = nullptr;
    ui::forEachElement(*host.sheet(), [&](const ui::Element& e) {
        if (e.kind == ui::ElementKind::textField) field = &e;
        if (e.kind != ui::ElementKind::button) return;
        ui::forEachElement(e, [&](const ui::Element& inner) {
            if (inner.kind == ui::ElementKind::text && inner.text == "Load 3D Scene") load = &e;
        });
    });
    ASSERT_TRUE(field && load);
    host.setText(*field, kNotACode);
    settle();
    ui::forEachElement(*host.sheet(), [&](const ui::Element& e) {
        if (e.kind != ui::ElementKind::button) return;
        ui::forEachElement(e, [&](const ui::Element& inner) {
            if (inner.kind == ui::ElementKind::text && inner.text == "Load 3D Scene") load = &e;
        });
    });
    host.press(*load);
    settle();
}

class TrailwickWindowSheets : public TrailwickWindow {
 protected:
    /// Waits for the app to show, from line `from` on, a sheet `match`
    /// accepts; the index of its line (0, with a failure, when none came).
    std::size_t expectSheet(std::size_t from, const std::function<bool(const SheetLine&)>& match,
                            const std::string& what) {
        const auto shown = waitForSheet(from, match);
        EXPECT_TRUE(shown) << what << "\n" << trace();
        return shown.value_or(0);
    }
    /// Opens `sheet` by its pill button; the screen once it is drawn.
    ScreenImage open(const PillLayout& where, Sheet sheet) {
        const ui::Rect b = where.button(sheet);
        const std::size_t from = app_->lineCount();
        xdo(pointAt({b.midX(), b.midY()}) + " click 1");
        const std::string key(orvane::rawValue(sheet));
        return screenAfter(
            expectSheet(from, [&](const SheetLine& s) { return s.key == key; }, "the " + key + " sheet did not open"));
    }
    /// Switches the open sheet between its heights by its grabber, laid out
    /// in `where` at the height it has now.
    void clickGrabber(const PillLayout& where) {
        const SheetLine before = lastSheet();
        const std::size_t from = app_->lineCount();
        xdo(pointAt({where.sheet.midX(), where.sheet.y + 7}) + " click 1");
        expectSheet(
            from, [&](const SheetLine& s) { return s.key == before.key && s.large != before.large; },
            "the sheet kept its height");
    }
    /// Turns the wheel `notches` times over the middle of the sheet, laid
    /// out in `where`; the index of the line of the sheet scrolled to its end.
    std::size_t scrollToTheEnd(const PillLayout& where, int notches) {
        const std::size_t from = app_->lineCount();
        xdo(pointAt({where.sheet.midX(), where.sheet.midY()}) + " click --repeat " + std::to_string(notches) +
            " --delay 30 5");
        return expectSheet(
            from, [](const SheetLine& s) { return s.end > 0 && s.scroll == s.end; }, "the sheet did not scroll to its end");
    }
    /// Closes the sheet with Escape, the pointer over it.
    void closeSheet(const PillLayout& where) {
        const std::size_t from = app_->lineCount();
        xdo(pointAt({where.sheet.midX(), where.sheet.midY()}) + " key Escape");
        expectSheet(from, [](const SheetLine& s) { return s.key.empty(); }, "the sheet did not close");
    }
    /// Keeps `screen`'s window as a PNG in $ORVANE_WINDOW_TEST_SHOTS, when set,
    /// for a person to look at.
    void keep(const ScreenImage& screen, const std::string& name) {
        const char* dir = std::getenv("ORVANE_WINDOW_TEST_SHOTS");
        if (!dir || !*dir) return;
        const ui::Point o = windowOrigin();
        const auto [w, h] = windowPixels();
        orvane::platform::RgbaImage image;
        image.width = w;
        image.height = h;
        image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto p = screen.at(static_cast<int>(o.x) + x, static_cast<int>(o.y) + y);
                std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                out[0] = static_cast<std::uint8_t>(p.r);
                out[1] = static_cast<std::uint8_t>(p.g);
                out[2] = static_cast<std::uint8_t>(p.b);
                out[3] = 255;
            }
        }
        const std::string file = name + "-x" + std::to_string(static_cast<int>(scale())) + ".png";
        EXPECT_TRUE(orvane::platform::writePng(image, std::filesystem::path(dir) / file)) << file;
    }
};

// Letters, digits and '-' / '_' only: what xdotool types the same on any keymap.
std::string shareCodeOf(double waterGal) {
    orvane::Orvane3DBlueprint blueprint{
        1, orvane::BlueprintSceneKind::roomLayout, "Typed van", "clear", {{"waterGal", waterGal}}, {}, {}};
    return orvane::OrvaneUGCShareCodec::encode(blueprint).shareCode;
}

// Letters the recogniser misread, dropped or added between `read` and `typed`.
std::size_t editDistance(const std::string& read, const std::string& typed) {
    std::vector<std::size_t> row(typed.size() + 1);
    for (std::size_t j = 0; j <= typed.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= read.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= typed.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (read[i - 1] == typed[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[typed.size()];
}

std::string withoutSpaces(std::string text) {
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    return text;
}

// -----------------------------------------------------------------------------
// A sheet opens at its top
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindowSheets, ASheetOpensAtItsTopWhateverWasScrolledBefore) {
    const PillLayout share = pillLayout(Sheet::share);
    const ui::Rect heading = share.text("Sprinter");  // the build's title, the sheet's first line
    ASSERT_GT(heading.width, 0);
    struct Row {
        const char* name;
        Sheet scrolledFirst;
    };
    const Row rows[] = {{"after the studio pass", Sheet::pass}, {"after the hub", Sheet::hub}};
    for (const Row& row : rows) {
        const PillLayout first = pillLayout(row.scrolledFirst);
        const ScreenImage opened = open(first, row.scrolledFirst);
        const ScreenImage scrolled = screenAfter(scrollToTheEnd(first, 30));
        ASSERT_GT(windowDifference(opened, scrolled), 0.5) << row.name << ": the sheet did not scroll";
        closeSheet(first);

        const std::size_t from = app_->lineCount();
        const ScreenImage shown = open(share, Sheet::share);
        const auto opening = app_->waitForLine(contains("trailwick3d: sheet share"), 0, from);
        ASSERT_TRUE(opening) << trace();
        EXPECT_EQ(parseSheet(app_->lines()[*opening])->scroll, 0) << row.name << ": the sheet opened scrolled";
        const std::string read = this->read(shown, heading);
        EXPECT_NE(read.find("printer"), std::string::npos) << row.name << ": the title read as \"" << read << "\"";
        closeSheet(share);
    }
}

// -----------------------------------------------------------------------------
// Text fields take every key
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindowSheets, ATextFieldTakesEveryKeyInOrder) {
    // At the large height the field and its button are in sight.
    const PillLayout share = pillLayout(Sheet::share, atLargeHeight);
    ASSERT_EQ(share.sheetFields.size(), 1u);
    const ui::Rect field = share.sheetFields.front();
    const ui::Rect load = share.text("Load 3D Scene");
    open(share, Sheet::share);
    clickGrabber(pillLayout(Sheet::share));  // where the grabber is at the first height
    // The keys come after the click that puts the field in edit mode, in the
    // order the X server has them.
    xdo(pointAt({field.midX(), field.midY()}) + " click 1");

    // A code typed fast, with twenty letters too many taken back by twenty
    // BackSpaces 5 ms apart: loading applies it only if every key counted.
    const std::string code = shareCodeOf(17);
    xdo(pointAt({field.midX(), field.midY()}) + " type --delay 8 '" + code + "ABCDEFGHIJKLMNOPQRST'");
    std::string backSpaces = "key --delay 5";
    for (int i = 0; i < 20; ++i) backSpaces += " BackSpace";
    xdo(backSpaces);
    const std::size_t from = app_->lineCount();
    xdo(pointAt({load.midX(), load.midY()}) + " click 1");
    EXPECT_TRUE(app_->waitForLine(
        [](const std::string& l) {
            auto b = parseBuild(l);
            return b && b->water == 17;
        },
        kPatience, from))
        << "the typed code did not arrive whole\n"
        << trace();
}

TEST_P(TrailwickWindowSheets, ATypedAlphabetArrivesWhole) {
    const PillLayout share = pillLayout(Sheet::share, atLargeHeight);
    ASSERT_EQ(share.sheetFields.size(), 1u);
    const ui::Rect field = share.sheetFields.front();
    open(share, Sheet::share);
    clickGrabber(pillLayout(Sheet::share));  // where the grabber is at the first height
    xdo(pointAt({field.midX(), field.midY()}) + " click 1");
    xdo(pointAt({field.midX(), field.midY()}) + " type --delay 8 ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The field keeps its caret blinking: the screen never settles, so it is
    // read until it shows the letters or the test gives up. The recogniser
    // may mistake a letter or two of a small monospaced face (J for I); a
    // lost key loses its letter for good, which the code typed above
    // catches exactly.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Letters only: the caret may read as a bracket.
    auto close = [&](std::string shown) {
        std::erase_if(shown, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return editDistance(shown, alphabet) <= 2;
    };
    ScreenImage typed = display_->capture();
    std::string shown = read(typed, field);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
    while (!close(shown) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        typed = display_->capture();
        shown = read(typed, field);
    }
    keep(typed, "typed-alphabet");
    EXPECT_TRUE(close(shown)) << "read \"" << shown << "\"";
}

// -----------------------------------------------------------------------------
// Import feedback at the sheet's first height
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindowSheets, TheSheetShowsItScrollsAndARejectedCodesMessageComesIntoSight) {
    const PillLayout atTop = pillLayout(Sheet::share);
    const PillLayout atEnd = pillLayout(Sheet::share, scrolledToTheEnd);
    const PillLayout rejected = pillLayout(Sheet::share, aBadCodeLoaded);
    ASSERT_EQ(atEnd.sheetFields.size(), 1u);
    const ui::Rect message = rejected.text(orvane::OrvaneBlueprintShareSheet::kRejectedBanner);
    ASSERT_GT(message.width, 0);

    // At its first height the import is below the fold: a bar at the list's
    // right edge says there is more.
    const ScreenImage opened = open(atTop, Sheet::share);
    const ui::Point o = windowOrigin();
    int barPixels = 0;
    for (float y = atTop.sheetList.y; y < atTop.sheetList.maxY(); y += 1) {
        const float x = atTop.sheetList.maxX() - 5;
        const auto p = opened.at(static_cast<int>(o.x + x * scale()), static_cast<int>(o.y + y * scale()));
        barPixels += p.r + p.g + p.b > 3 * 80;
    }
    EXPECT_GT(barPixels, 20) << "nothing shows that the sheet scrolls";

    // Scrolled down to the field, a code that does not verify is refused, and
    // the message saying so is in sight.
    scrollToTheEnd(atTop, 30);
    const ui::Rect field = atEnd.sheetFields.front();
    const ui::Rect load = atEnd.text("Load 3D Scene");
    // The field keeps the window moving (its caret blinks) from the click
    // that puts it in edit mode until the press that ends it: the window's
    // next rest is after the press.
    const std::size_t typing = app_->lineCount();
    xdo(pointAt({field.midX(), field.midY()}) + " click 1");
    xdo(pointAt({field.midX(), field.midY()}) + " type --delay 8 " + kNotACode);
    xdo(pointAt({load.midX(), load.midY()}) + " click 1");
    const auto pressed = app_->waitForLine(contains("trailwick3d: interface moving"), kPatience, typing);
    ASSERT_TRUE(pressed) << trace();
    const ScreenImage shown = screenAfter(*pressed);
    keep(shown, "rejected-import-medium");
    ASSERT_GE(message.y, atTop.sheetList.y);
    ASSERT_LE(message.maxY(), atTop.sheetList.maxY()) << "the message lies outside the sheet's list";
    const std::string read = this->read(shown, message);
    EXPECT_NE(read.find("Invalid"), std::string::npos) << "the message read as \"" << read << "\"";
}

// -----------------------------------------------------------------------------
// Tooltips
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindowSheets, EachPillButtonsTooltipIsReadWhole) {
    const PillLayout where = pillLayout();
    ASSERT_EQ(where.buttons.size(), 5u);
    // Below the pill, from well left of it to the window's edge.
    const ui::Rect band{where.pill.x - 220, where.pill.maxY(), kWindowWidth - (where.pill.x - 220), 34};
    for (const auto& [sheet, frame] : where.buttons) {
        const std::string label(orvane::OrvaneNextControlPill::accessibilityLabel(sheet));
        xdo(pointAt({frame.midX(), frame.midY()}));
        // The tooltip waits for the pointer to rest; then the window settles
        // with it shown (screenAfter would move the pointer away).
        ScreenImage shown = display_->capture();
        std::string read;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
        while (withoutSpaces(read).find(withoutSpaces(label)) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            shown = display_->capture();
            read = this->read(shown, band);
        }
        keep(shown, std::string("tooltip-") + std::string(orvane::rawValue(sheet)));
        EXPECT_NE(withoutSpaces(read).find(withoutSpaces(label)), std::string::npos)
            << label << ": read \"" << read << "\"";
    }
}

// -----------------------------------------------------------------------------
// A row's hover
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindowSheets, AHubRowUnderThePointerLightsItsWholeRow) {
    const PillLayout hub = pillLayout(Sheet::hub);
    ASSERT_GE(hub.rowControls.size(), 2u) << "the contracts are rows of buttons";
    const auto& [row, card] = hub.rowControls[1];
    // In the card, left of the row's own frame: the row's padding.
    const ui::Point probe{card.x + 4, row.midY()};
    ASSERT_LT(probe.x, row.x);
    const int idle = brightnessAt(open(hub, Sheet::hub), probe);
    xdo(pointAt({row.midX(), row.midY()}));
    EXPECT_GT(waitForBrightness(probe, [&](int b) { return b > idle + 20; }), idle + 20)
        << "the highlight stops short of the row's edges";
}

// -----------------------------------------------------------------------------
// A failed opening is said on screen
// -----------------------------------------------------------------------------

// The app with an xdg-open of the test's own first on its PATH, one that
// finds no handler (exit status 3, xdg-open's "no method available"): no
// browser starts, whatever the machine has installed.
class TrailwickWindowOpeners : public TrailwickWindowSheets {
 protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        std::filesystem::create_directories(bin_.path() / "bin");
        const std::filesystem::path opener = bin_.path() / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        ::setenv("PATH", ((bin_.path() / "bin").string() + ":" + savedPath_).c_str(), 1);
        TrailwickWindowSheets::SetUp();
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

 private:
    orvane::testing::TempFolder bin_;
    std::string savedPath_;
};

TEST_P(TrailwickWindowOpeners, AStoreCardThatDoesNotOpenIsSaidOverTheSheet) {
    const PillLayout atTop = pillLayout(Sheet::pass);
    const PillLayout atEnd = pillLayout(Sheet::pass, scrolledToTheEnd);
    const ui::Rect card = atEnd.text("Mill House CNC");
    ASSERT_GT(card.width, 0);
    open(atTop, Sheet::pass);
    scrollToTheEnd(atTop, 40);
    xdo(pointAt({card.midX(), card.midY()}) + " click 1");
    // The answer comes when the opener has ended: read until the toast shows
    // it or the test gives up.
    const ui::Rect band{kWindowWidth - 480.0f, atTop.pill.maxY(), 476, 34};
    const std::string said = "Could not open the link: no application on this desktop opens it";
    ScreenImage shown = display_->capture();
    std::string read;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
    while (withoutSpaces(read).find(withoutSpaces(said)) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = display_->capture();
        read = this->read(shown, band);
    }
    keep(shown, "store-card-not-opened");
    EXPECT_NE(withoutSpaces(read).find(withoutSpaces(said)), std::string::npos)
        << "the toast read as \"" << read << "\"";
}

INSTANTIATE_TEST_SUITE_P(UiScale, TrailwickWindowOpeners, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "x" + std::to_string(static_cast<int>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(UiScale, TrailwickWindowSheets, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "x" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
