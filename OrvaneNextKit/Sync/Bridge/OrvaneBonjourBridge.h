#pragma once
// Live blueprint exchange between devices on one local network, with no
// server: a hosting bridge listens on TCP and advertises "_orvane-sync._tcp"
// by DNS-SD; every blueprint it broadcasts goes as a share code plus a line
// feed to each connection it holds, and each share code that arrives on a
// connection is decoded and handed to the receive callback. A browsing
// bridge only lists the hosts it finds; it never connects to them.
//
// Wire format: one message is the UTF-8 share code followed by "\n", sent
// in one write. Each received chunk (1 … 8192 bytes) is read as one whole
// message; there is no reassembly, so a chunk that is not exactly one code
// is dropped.
//
// Main thread only. Network work runs elsewhere and reaches the bridge
// through its queue; those handlers hold the bridge weakly and do nothing
// once it is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Blueprints/BlueprintSharePackage.h"
#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "OrvaneNextKit/Sync/Bridge/BonjourPeerSummary.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Published.h"
#include "Platform/Discovery/ServiceDiscovery.h"
#include "Platform/Tcp/Tcp.h"

namespace orvane {

class OrvaneBonjourBridge {
 public:
    static constexpr std::string_view serviceType = "_orvane-sync._tcp";
    /// Bounds of one received chunk, in bytes.
    static constexpr std::size_t minimumChunkBytes = 1;
    static constexpr std::size_t maximumChunkBytes = 8192;

    using ReceiveCallback = std::function<void(const Orvane3DBlueprint& blueprint)>;

    /// A bridge on the machine's Avahi daemon and the process's main queue.
    OrvaneBonjourBridge();
    /// A bridge on another discovery backend and queue (tools and tests).
    OrvaneBonjourBridge(std::shared_ptr<platform::ServiceDiscovery> discovery, platform::MainQueue& queue);
    ~OrvaneBonjourBridge();
    OrvaneBonjourBridge(const OrvaneBonjourBridge&) = delete;
    OrvaneBonjourBridge& operator=(const OrvaneBonjourBridge&) = delete;

    // -- Published state ------------------------------------------------------
    platform::Published<bool> isHosting{false};
    platform::Published<bool> isBrowsing{false};
    platform::Published<std::vector<BonjourPeerSummary>> discoveredPeers;
    platform::Published<std::optional<std::string>> lastSyncedBlueprintTitle;
    platform::Published<std::string> lastStatus{std::string("Local Sync Idle")};

    // -- Plain state ------------------------------------------------------------
    /// The hosting TCP listener; a failed one stays here until stop().
    std::shared_ptr<platform::TcpListener> listener;
    /// The DNS-SD advertisement of the listener's port.
    std::shared_ptr<platform::ServicePublication> advertisement;
    std::shared_ptr<platform::ServiceBrowser> browser;
    /// Every connection accepted since the last stop(), ended ones included.
    std::vector<std::shared_ptr<platform::TcpConnection>> activeConnections;
    ReceiveCallback onReceiveBlueprint;

    // -- Operations ---------------------------------------------------------------
    /// Stops everything, then listens on a free port and advertises it as
    /// `deviceLabel`. "Bonjour unavailable: …" when that cannot start.
    void startHost(const std::string& deviceLabel, ReceiveCallback onReceive);
    /// Starts listing the hosts of the service type; hosting carries on.
    void startBrowsing(ReceiveCallback onReceive);
    /// Sends the blueprint's share code to every held connection. Returns the
    /// package; an invalid one is returned without sending or changing anything.
    BlueprintSharePackage broadcastBlueprint(const Orvane3DBlueprint& blueprint);
    /// Ends hosting, browsing and every connection. Peers, the last title and
    /// the callback are kept.
    void stop();

    /// One received message: UTF-8 text holding one share code. Nothing for
    /// anything else.
    static std::optional<Orvane3DBlueprint> decodeFramedPacket(std::span<const std::uint8_t> bytes);

 private:
    struct Anchor {
        OrvaneBonjourBridge* bridge;
    };

    void attachConnection(std::shared_ptr<platform::TcpConnection> connection);
    void receiveNextChunk(std::shared_ptr<platform::TcpConnection> connection);
    void applyBrowseResults(const std::vector<platform::ServiceBrowseResult>& results);

    std::shared_ptr<platform::ServiceDiscovery> discovery_;
    platform::MainQueue& queue_;
    // Handlers hold this weakly: it goes with the bridge.
    std::shared_ptr<Anchor> anchor_;
};

}  // namespace orvane
