#pragma once
// One walk-in portal of the ecosystem hub: an application of the portfolio
// the user can jump into.

#include <string>

namespace orvane {

struct EcosystemPortalDestination {
    std::string id;             // short lower-case slug; identity
    std::string title;          // the application's name
    std::string doorwayPitch;   // one-line invitation under the title
    std::string icon;           // system symbol name
    std::string accentHex;      // "#RRGGBB"
    std::string urlScheme;      // deep link opening the application: slug + "3d://open"
    std::string webPreviewURL;  // hub host + "/app/" + slug + "3d"

    bool operator==(const EcosystemPortalDestination&) const = default;
};

}  // namespace orvane
