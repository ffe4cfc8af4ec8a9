// Key releases that come in the frame their key went down wait for the frame
// to be drawn, so ImGui sees the key down at least once.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/UI/ImGui/FrameKeyReleases.h"

namespace ui = orvane::platform::ui;
using Release = ui::FrameKeyReleases::Release;

namespace {
constexpr int kCtrl = 224, kV = 25, kA = 4;
constexpr std::uint16_t kCtrlHeld = 0x40;
}  // namespace

TEST(FrameKeyReleases, AQuickShortcutWithinOneFrameIsReleasedAfterIt) {
    ui::FrameKeyReleases keys;
    keys.pressed(kCtrl);
    keys.pressed(kV);
    // Ctrl comes up first, then V: both were pressed in this frame.
    EXPECT_TRUE(keys.hold({kCtrl, 0x400000E0, 0}));
    EXPECT_TRUE(keys.hold({kV, 'v', 0}));
    EXPECT_EQ(keys.frameDrawn(), (std::vector<Release>{{kCtrl, 0x400000E0, 0}, {kV, 'v', 0}}));
    EXPECT_TRUE(keys.frameDrawn().empty()) << "given once";
}

TEST(FrameKeyReleases, AKeyHeldAcrossFramesIsReleasedAtOnce) {
    ui::FrameKeyReleases keys;
    keys.pressed(kCtrl);
    keys.frameDrawn();
    keys.pressed(kV);
    EXPECT_FALSE(keys.hold({kCtrl, 0, 0})) << "Ctrl went down in an earlier frame";
    EXPECT_TRUE(keys.hold({kV, 'v', kCtrlHeld}));
    keys.frameDrawn();
    EXPECT_FALSE(keys.hold({kA, 'a', 0})) << "never pressed in this frame";
    keys.pressed(kV);
    keys.frameDrawn();
    EXPECT_FALSE(keys.hold({kV, 'v', 0})) << "pressed in the frame before";
}
