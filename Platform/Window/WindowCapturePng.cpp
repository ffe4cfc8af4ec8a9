// Window captures as PNG files, written for speed: the capture is usually
// on its way to the user (the `--screenshot` command).

#include "Platform/Image/PngFile.h"
#include "Platform/Window/Window.h"

namespace orvane::platform {

bool writePng(const WindowCapture& capture, const std::string& path, std::string& error) {
    if (capture.width <= 0 || capture.height <= 0 ||
        capture.rgba.size() != static_cast<std::size_t>(capture.width) * capture.height * 4) {
        error = "nothing was captured";
        return false;
    }
    return writePng(capture.rgba, capture.width, capture.height, path, PngSpeed::fast, &error);
}

}  // namespace orvane::platform
