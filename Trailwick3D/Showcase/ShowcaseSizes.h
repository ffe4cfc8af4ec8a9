#pragma once
// The sizes and lengths a showcase clip is made in, shared by the command
// line and the window.

namespace trailwick::showcase {

struct VideoSize {
    int width = 0, height = 0;  // pixels
    const char* use = "";
    bool operator==(const VideoSize& other) const { return width == other.width && height == other.height; }
};

/// Portrait for phones (the default), landscape, and a draft of each at a
/// third of the size for a quick look.
inline constexpr VideoSize kVideoSizes[] = {
    {1080, 1920, "portrait"}, {1920, 1080, "landscape"}, {360, 640, "portrait draft"}, {640, 360, "landscape draft"}};
inline constexpr double kDefaultSeconds = 10;
inline constexpr double kLeastSeconds = 0.1, kMostSeconds = 120;

}  // namespace trailwick::showcase
