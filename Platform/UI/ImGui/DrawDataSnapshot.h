#pragma once
// The bytes of ImGui's last drawn frame: every vertex, index and command of
// its draw lists, with the display rectangle. Two frames with the same
// bytes draw the same pixels over the same backdrop, so a window whose
// interface and 3D picture both stand need not be drawn again.

#include <cstddef>
#include <vector>

struct ImDrawData;

namespace orvane::platform::ui {

class DrawDataSnapshot {
public:
    /// Whether `data` would draw differently from the data last passed here
    /// (always true the first time); remembers `data` either way.
    bool differs(const ImDrawData* data);

private:
    std::vector<std::byte> last_, scratch_;
    bool has_ = false;
};

}  // namespace orvane::platform::ui
