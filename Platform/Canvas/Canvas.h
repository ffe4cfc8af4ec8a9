#pragma once
// 2D drawing into 32-bit bitmaps: fills, strokes, radial gradients and scaled
// images over pixels in memory order B, G, R, A with premultiplied alpha (the
// layout video pixel buffers and most image code share on little-endian
// machines). A Canvas either draws into memory it is lent (a video frame
// buffer: no copy) or into a CanvasImage it owns.
//
// Coordinates are in pixels. With CanvasOrigin::bottomLeft (the default) y
// grows upward from the bottom edge, and images still appear upright.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvane::platform {

/// Straight (not premultiplied) colour, each component in 0…1.
struct CanvasColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const CanvasColor&) const = default;
};

struct CanvasPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

/// A rectangle from its corner nearest the origin.
struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const CanvasRect&) const = default;
};

struct GradientStop {
    double location = 0;  // 0…1 from the start circle to the end circle
    CanvasColor color;
};

enum class CanvasOrigin { bottomLeft, topLeft };
enum class FillRule { nonZero, evenOdd };
/// How images are resampled when drawn at another size: none = nearest
/// pixel, low = bilinear, medium = bilinear with box averaging when shrinking,
/// high = the rasteriser's best filter.
enum class ScalingQuality { none, low, medium, high };

// ---------------------------------------------------------------------------
// CanvasImage
// ---------------------------------------------------------------------------

/// An owned picture: width × height pixels, B, G, R, A premultiplied, rows
/// from top to bottom, bytesPerRow() = 4 × width.
class CanvasImage {
public:
    /// Largest side an image or a canvas may have (the rasteriser's own limit).
    static constexpr int kMaxSide = 32767;

    CanvasImage() = default;
    /// Transparent black. Sizes outside 1…kMaxSide give an empty image.
    CanvasImage(int width, int height);

    /// From 8-bit R, G, B, A rows, top to bottom, 4 × width bytes each.
    /// Nothing when the size is out of range or the bytes are too few.
    static std::optional<CanvasImage> fromRGBA(std::span<const std::uint8_t> rgba, int width, int height,
                                               bool premultiplied);
    /// Decodes PNG or JPEG bytes (recognised by their signature; Platform/Image).
    static std::optional<CanvasImage> decode(std::span<const std::uint8_t> bytes);
    /// Reads a PNG or JPEG file.
    static std::optional<CanvasImage> readFile(const std::filesystem::path& path);
    /// Writes the picture as PNG; false when it cannot.
    bool writePNG(const std::filesystem::path& path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(width_) * 4; }
    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }

    /// B, G, R, A of column x, row y counted from the top.
    std::array<std::uint8_t, 4> pixelBGRA(int x, int yFromTop) const;
    /// Premultiplied R, G, B, A bytes, rows top to bottom.
    std::vector<std::uint8_t> rgbaBytes() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// ---------------------------------------------------------------------------
// CanvasPath
// ---------------------------------------------------------------------------

/// A shape made of straight segments and rounded-rectangle outlines.
class CanvasPath {
public:
    enum class Verb { moveTo, lineTo, close, rect, roundedRect };
    struct Element {
        Verb verb;
        CanvasRect rect;  // a point uses x and y
        double radius = 0;
    };

    CanvasPath& moveTo(CanvasPoint p);
    CanvasPath& lineTo(CanvasPoint p);
    CanvasPath& close();
    CanvasPath& addRect(CanvasRect r);
    /// Corner radius is limited to half the shorter side.
    CanvasPath& addRoundedRect(CanvasRect r, double cornerRadius);

    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
};

// ---------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------

class Canvas {
public:
    /// Draws into `width` × `height` B, G, R, A premultiplied pixels the caller
    /// keeps alive; rows are `bytesPerRow` apart, top row first. Nothing when
    /// the memory is missing or the layout cannot be drawn (stride not a
    /// multiple of 4 or shorter than a row, size out of range).
    static std::optional<Canvas> wrap(std::uint8_t* pixels, int width, int height, std::ptrdiff_t bytesPerRow,
                                      CanvasOrigin origin = CanvasOrigin::bottomLeft);
    /// Draws into `image`, which must outlive the canvas.
    static std::optional<Canvas> onImage(CanvasImage& image, CanvasOrigin origin = CanvasOrigin::bottomLeft);

    Canvas(Canvas&&) noexcept;
    Canvas& operator=(Canvas&&) noexcept;
    ~Canvas();

    int width() const;
    int height() const;

    void fillRect(CanvasRect rect, CanvasColor color);
    void fill(const CanvasPath& path, CanvasColor color, FillRule rule = FillRule::nonZero);
    void stroke(const CanvasPath& path, CanvasColor color, double lineWidth);
    /// Paints the gradient between two circles over the whole canvas. Without
    /// extension nothing is painted where the gradient parameter falls before
    /// the start or after the end (inside a concentric start circle, outside
    /// the end circle); with it the end colours continue outward.
    void drawRadialGradient(CanvasPoint startCenter, double startRadius, CanvasPoint endCenter, double endRadius,
                            std::span<const GradientStop> stops, bool extendBeyondEnds = false);
    /// Draws the whole image once, scaled into `destination`, upright.
    void drawImage(const CanvasImage& image, CanvasRect destination, ScalingQuality quality = ScalingQuality::medium);

    /// Makes everything drawn so far visible in the pixel memory.
    void flush();

private:
    struct State;
    explicit Canvas(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace orvane::platform
