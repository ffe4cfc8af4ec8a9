// PNG files of window captures, through stb_image_write (Debian libstb).

#include <stb/stb_image_write.h>

#include "Platform/Window/Window.h"

namespace orvane::platform {

bool writePng(const WindowCapture& capture, const std::string& path, std::string& error) {
    if (capture.width <= 0 || capture.height <= 0 ||
        capture.rgba.size() != static_cast<std::size_t>(capture.width) * capture.height * 4) {
        error = "nothing was captured";
        return false;
    }
    if (stbi_write_png(path.c_str(), capture.width, capture.height, 4, capture.rgba.data(), capture.width * 4) == 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace orvane::platform
