#pragma once
// Key releases held back to the end of a frame. Dear ImGui 1.86 samples once
// per frame whether a key is down, so a key pressed and released between two
// frames (a quick Ctrl+V, or any shortcut while a frame is slow to draw)
// would never be seen down and its shortcut would be lost. The release of a
// key pressed during the current frame therefore waits until the frame has
// been drawn.

#include <cstdint>
#include <vector>

namespace orvane::platform::ui {

class FrameKeyReleases {
 public:
    /// A released key, with what ImGui needs to replay it.
    struct Release {
        int scancode = 0;
        std::int32_t keycode = 0;
        std::uint16_t modifiers = 0;  // the modifier keys held at the release
        bool operator==(const Release&) const = default;
    };

    /// A key went down during the current frame.
    void pressed(int scancode);
    /// Whether `release` must wait for the end of the frame; if so it is kept.
    bool hold(const Release& release);
    /// The frame was drawn: the held releases, in the order they came. Keys
    /// pressed from now on belong to the next frame.
    std::vector<Release> frameDrawn();

 private:
    std::vector<int> pressedThisFrame_;
    std::vector<Release> held_;
};

}  // namespace orvane::platform::ui
