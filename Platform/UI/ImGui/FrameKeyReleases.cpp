/*
 * Queues a release only if its scancode went down since the last frameDrawn(), which empties both
 * lists for the next frame.
 */
#include "Platform/UI/ImGui/FrameKeyReleases.h"

#include <algorithm>
#include <utility>

namespace orvane::platform::ui {

void FrameKeyReleases::pressed(int scancode) {
    // Key repeat can report a held key again; one entry is enough.
    if (std::find(pressedThisFrame_.begin(), pressedThisFrame_.end(), scancode) == pressedThisFrame_.end()) {
        pressedThisFrame_.push_back(scancode);
    }
}

bool FrameKeyReleases::hold(const Release& release) {
    if (std::find(pressedThisFrame_.begin(), pressedThisFrame_.end(), release.scancode) == pressedThisFrame_.end()) {
        return false;
    }
    held_.push_back(release);
    return true;
}

std::vector<FrameKeyReleases::Release> FrameKeyReleases::frameDrawn() {
    pressedThisFrame_.clear();
    // Leaves held_ empty, so no release is replayed twice.
    return std::exchange(held_, {});
}

}  // namespace orvane::platform::ui
