#include "Platform/UI/DesktopServices.h"

#include <filesystem>

namespace orvane::platform::ui {

namespace {
// Everything but the unreserved characters is escaped, so that no part of the
// text can add a header or another parameter to the address.
std::string percentEncode(const std::string& text, bool keepSlash) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/');
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}
}  // namespace

std::string mailtoURL(const std::string& subject, const std::string& body) {
    return "mailto:?subject=" + percentEncode(subject, false) + "&body=" + percentEncode(body, false);
}

std::string folderURL(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path();
    return "file://" + percentEncode(folder.string(), true);
}

}  // namespace orvane::platform::ui
