#pragma once
// Points, sizes, rectangles, insets and size proposals of the UI layer, in
// points (one point is one pixel at scale 1).

#include <algorithm>
#include <limits>
#include <optional>

namespace orvane::platform::ui {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;

    float minX() const { return x; }
    float minY() const { return y; }
    float maxX() const { return x + width; }
    float maxY() const { return y + height; }
    float midX() const { return x + width * 0.5f; }
    float midY() const { return y + height * 0.5f; }
    Point center() const { return {midX(), midY()}; }
    Size size() const { return {width, height}; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < maxX() && p.y < maxY(); }
    bool contains(const Rect& r) const {
        const float e = 0.01f;
        return r.x >= x - e && r.y >= y - e && r.maxX() <= maxX() + e && r.maxY() <= maxY() + e;
    }
};

struct EdgeInsets {
    float top = 0, leading = 0, bottom = 0, trailing = 0;
    bool operator==(const EdgeInsets&) const = default;
    float horizontal() const { return leading + trailing; }
    float vertical() const { return top + bottom; }
    static EdgeInsets all(float v) { return {v, v, v, v}; }
    static EdgeInsets symmetric(float horizontal, float vertical) { return {vertical, horizontal, vertical, horizontal}; }
};

/// What a parent offers a child along each axis: no value asks for the
/// child's ideal size, 0 for its minimum, infinity for its maximum.
struct Proposal {
    std::optional<float> width, height;
    bool operator==(const Proposal&) const = default;
    static Proposal ideal() { return {}; }
    static Proposal of(Size s) { return {s.width, s.height}; }
};

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;
    bool operator==(const Alignment&) const = default;
    static Alignment center() { return {}; }
    static Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
    static Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
    static Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
    static Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
};

/// Offset of a box of length `inner` inside `outer` for an alignment
/// position 0 (start), 0.5 (centre) or 1 (end).
inline float alignOffset(float outer, float inner, float position) { return (outer - inner) * position; }
inline float position(HorizontalAlignment a) {
    return a == HorizontalAlignment::leading ? 0.0f : a == HorizontalAlignment::center ? 0.5f : 1.0f;
}
inline float position(VerticalAlignment a) {
    return a == VerticalAlignment::top ? 0.0f : a == VerticalAlignment::center ? 0.5f : 1.0f;
}

}  // namespace orvane::platform::ui
