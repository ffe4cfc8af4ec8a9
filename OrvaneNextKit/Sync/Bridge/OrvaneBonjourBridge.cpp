/*
 * Turns discovery events, accepted sockets and received bytes into changes of the bridge's
 * published fields, with one stored callback for incoming blueprints. Hosting leads from the
 * listener through attachConnection() into a receive loop that re-arms itself after a chunk, with
 * decodeFramedPacket() deciding whether the chunk counts. Broadcasting writes to the same
 * activeConnections list that the loop reads from and that stop() empties. A failure to start
 * hosting is reported as text in lastStatus, not as a return value.
 */
#include "OrvaneNextKit/Sync/Bridge/OrvaneBonjourBridge.h"

#include <fmt/format.h>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane {

// ============================================================================
// [SECTION] Life
// ============================================================================

OrvaneBonjourBridge::OrvaneBonjourBridge()
    : OrvaneBonjourBridge(platform::makeAvahiServiceDiscovery(), platform::MainQueue::main()) {}

// The anchor is a small shared object pointing back at the bridge. Handlers capture a weak pointer
// to it because the bridge itself is not owned by a shared pointer and so has none to offer.
OrvaneBonjourBridge::OrvaneBonjourBridge(std::shared_ptr<platform::ServiceDiscovery> discovery,
                                         platform::MainQueue& queue)
    : discovery_(std::move(discovery)), queue_(queue), anchor_(std::make_shared<Anchor>(Anchor{this})) {}

// The members' own destructors close the sockets and withdraw the service;
// the anchor goes first so no handler reaches a half-destroyed bridge.
OrvaneBonjourBridge::~OrvaneBonjourBridge() { anchor_.reset(); }

// ============================================================================
// [SECTION] Hosting
// ============================================================================

void OrvaneBonjourBridge::startHost(const std::string& deviceLabel, ReceiveCallback onReceive) {
    // Also ends browsing and drops the connections of an earlier host, so hosting starts from
    // isHosting false and an empty connection list. The early returns below rely on that and set
    // only the status.
    stop();
    onReceiveBlueprint = std::move(onReceive);

    platform::TcpError tcpError;
    // Port 0 lets the system pick a free port. The listener has to exist before publishing, since
    // tcp->port() supplies the number that goes into the advertisement.
    auto tcp = platform::makeTcpListener(0, &tcpError);
    if (!tcp) {
        lastStatus = "Bonjour unavailable: " + tcpError.description;
        return;
    }

    std::weak_ptr<Anchor> weak = anchor_;
    auto onAdvertised = [weak](const platform::ServicePublicationEvent& event) {
        auto anchor = weak.lock();
        if (!anchor) return;
        OrvaneBonjourBridge& self = *anchor->bridge;
        switch (event.kind) {
            case platform::ServicePublicationEvent::Kind::registered:
                self.isHosting = true;
                self.lastStatus = "Hosting Live Sync (" + event.detail + ")";
                break;
            case platform::ServicePublicationEvent::Kind::failed:
                // No longer discoverable: the host stops taking new devices.
                self.isHosting = false;
                // The listener can already be gone when this event is delivered, because stop()
                // resets it, hence the null check. Connections accepted earlier are left alone and
                // still receive broadcasts.
                self.lastStatus = "Host stopped: " + event.detail;
                if (self.listener) self.listener->cancel();
                break;
        }
    };
    std::string discoveryError;
    auto published =
        discovery_->publish(deviceLabel, std::string(serviceType), tcp->port(), queue_, onAdvertised, &discoveryError);
    if (!published) {
        // The listener is still a local here, so a later stop() could not reach it; it has to be
        // cancelled before returning.
        tcp->cancel();
        lastStatus = "Bonjour unavailable: " + discoveryError;
        return;
    }

    // Mirror of the failure case above: there a lost advertisement closes the listener, here a
    // failed listener withdraws the advertisement, so browsers are not led to a port nobody
    // serves. States other than failed are ignored.
    tcp->setStateHandler([weak](platform::TcpState state, const std::optional<platform::TcpError>& error) {
        auto anchor = weak.lock();
        if (!anchor || state != platform::TcpState::failed) return;
        // Listening itself is not "hosting" yet: that waits until the
        // service is announced, under the name finally registered.
        OrvaneBonjourBridge& self = *anchor->bridge;
        self.isHosting = false;
        self.lastStatus = "Host stopped: " + (error ? error->description : std::string("unknown error"));
        if (self.advertisement) self.advertisement->cancel();
    });
    tcp->setNewConnectionHandler([weak](std::shared_ptr<platform::TcpConnection> connection) {
        if (auto anchor = weak.lock()) anchor->bridge->attachConnection(std::move(connection));
    });
    // Starting comes after both handlers are installed, so no early failure or connection goes
    // unhandled.
    tcp->start(queue_);
    listener = std::move(tcp);
    advertisement = std::move(published);

    isHosting = true;
    lastStatus = "Starting Bonjour Host (" + deviceLabel + ")...";
}

void OrvaneBonjourBridge::attachConnection(std::shared_ptr<platform::TcpConnection> connection) {
    // This list is the bridge's owning reference to the connection; the receive handler keeps only
    // a weak one. Without the entry nothing here would keep the connection alive between chunks.
    activeConnections.push_back(connection);
    connection->start(queue_);
    receiveNextChunk(std::move(connection));
}

// Arms a single receive, and its handler calls this method again for the next one. The loop ends
// on end of stream, on an error, or when the connection is gone. The connection is captured weakly
// so that its own pending handler does not keep it alive.
void OrvaneBonjourBridge::receiveNextChunk(std::shared_ptr<platform::TcpConnection> connection) {
    std::weak_ptr<Anchor> weak = anchor_;
    std::weak_ptr<platform::TcpConnection> weakConnection = connection;
    connection->receive(minimumChunkBytes, maximumChunkBytes,
                        [weak, weakConnection](std::vector<std::uint8_t> content, bool isComplete,
                                               const std::optional<platform::TcpError>& error) {
                            auto anchor = weak.lock();
                            if (!anchor) return;
                            OrvaneBonjourBridge& self = *anchor->bridge;
                            // Content is handled before the end-of-stream check, so a last chunk
                            // that arrives together with isComplete is still decoded. A chunk that
                            // does not decode leaves title and status untouched, and reading goes
                            // on.
                            if (!content.empty()) {
                                if (auto blueprint = decodeFramedPacket(content)) {
                                    // Title and status are set before the callback runs, so the
                                    // callback already sees the new values.
                                    self.lastSyncedBlueprintTitle = blueprint->title;
                                    self.lastStatus = "Synced live: " + blueprint->title;
                                    if (self.onReceiveBlueprint) self.onReceiveBlueprint(*blueprint);
                                }
                            }
                            if (isComplete || error) return;
                            // The callback may have stopped the bridge or dropped the connection.
                            if (!weak.lock()) return;
                            if (auto connection = weakConnection.lock()) self.receiveNextChunk(std::move(connection));
                        });
}

// ============================================================================
// [SECTION] Browsing
// ============================================================================

void OrvaneBonjourBridge::startBrowsing(ReceiveCallback onReceive) {
    // Hosting and browsing share this one slot: on a bridge that is already hosting, blueprints
    // from its connections go to the new callback from here on.
    onReceiveBlueprint = std::move(onReceive);
    if (browser) browser->cancel();
    std::weak_ptr<Anchor> weak = anchor_;
    std::string error;
    // Without a daemon nothing is ever found; the status still says scanning.
    browser = discovery_->browse(
        std::string(serviceType), queue_,
        [weak](const std::vector<platform::ServiceBrowseResult>& results) {
            if (auto anchor = weak.lock()) anchor->bridge->applyBrowseResults(results);
        },
        &error);
    isBrowsing = true;
    lastStatus = "Scanning local Wi-Fi...";
}

// Replaces the whole peer list with the given results, so a host missing from them disappears from
// it. Two results give "Found 2 ..." and none gives the scanning text again.
void OrvaneBonjourBridge::applyBrowseResults(const std::vector<platform::ServiceBrowseResult>& results) {
    std::vector<BonjourPeerSummary> peers;
    peers.reserve(results.size());
    for (const auto& result : results) peers.push_back({result.name, result.name});
    // Counted before the move, which gives the vector's contents away.
    const auto count = peers.size();
    discoveredPeers = std::move(peers);
    lastStatus = count == 0 ? std::string("Scanning Wi-Fi for Orvane Mac/iPad...")
                            : fmt::format("Found {} Orvane device(s)", count);
}

// ============================================================================
// [SECTION] Broadcast and stop
// ============================================================================

BlueprintSharePackage OrvaneBonjourBridge::broadcastBlueprint(const Orvane3DBlueprint& blueprint) {
    auto package = OrvaneUGCShareCodec::encode(blueprint);
    if (!package.isValid) return package;
    // The bytes are built once and reused for each connection: a share code of 100 characters
    // becomes a message of 101 bytes with its line feed.
    std::vector<std::uint8_t> message(package.shareCode.begin(), package.shareCode.end());
    message.push_back('\n');
    for (const auto& connection : activeConnections) connection->send(message);
    lastSyncedBlueprintTitle = blueprint.title;
    // The size shown is the package's compressedBytes, not the length of the message sent. The
    // peer number is the count of held connections, not of confirmed deliveries; with none held,
    // title and status still change and it reads 0.
    lastStatus = fmt::format("Broadcasted {} B to {} peer(s)", package.compressedBytes, activeConnections.size());
    return package;
}

// Each pointer is checked because startHost() calls this on a bridge that may never have hosted or
// browsed, which also makes repeated calls harmless.
void OrvaneBonjourBridge::stop() {
    if (listener) listener->cancel();
    listener.reset();
    if (advertisement) advertisement->cancel();
    advertisement.reset();
    if (browser) browser->cancel();
    browser.reset();
    for (const auto& connection : activeConnections) connection->cancel();
    activeConnections.clear();
    isHosting = false;
    isBrowsing = false;
    lastStatus = "Local Sync Idle";
}

std::optional<Orvane3DBlueprint> OrvaneBonjourBridge::decodeFramedPacket(std::span<const std::uint8_t> bytes) {
    // A view over the caller's bytes without a copy, usable only while they live. The UTF-8 check
    // comes first, so a chunk cut inside a multi-byte character is rejected before the codec sees
    // it.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::isValidUtf8(text)) return std::nullopt;
    return OrvaneUGCShareCodec::decode(text);
}

}  // namespace orvane
