#pragma once
// A room on the maker's hosted room service: a short code and the two
// addresses of the room (browser preview and WebSocket relay).

#include <string>

namespace orvane {

struct CloudflareRoomInvite {
    std::string roomCode;           // three upper-case letters, "-", three room-alphabet characters
    std::string previewURL;         // preview base + "/room/" + code (https)
    std::string relayWebSocketURL;  // relay base + "/room/" + code (wss)

    bool operator==(const CloudflareRoomInvite&) const = default;
};

}  // namespace orvane
