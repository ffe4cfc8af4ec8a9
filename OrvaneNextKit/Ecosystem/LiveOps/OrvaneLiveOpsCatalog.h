#pragma once
// The portfolio's seasonal shop window: a season title and its featured
// drops. It starts with the built-in season, so there is always something to
// show, and replaces it with the season the maker publishes whenever a
// refresh brings back a usable document. A failed refresh changes nothing
// and says nothing.
//
// Main thread: the properties are read and written there only. A refresh
// waits for the network on a thread of its own and assigns on the main
// queue.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsCatalogPayload.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsFeaturedDrop.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsRefreshTask.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Published.h"
#include "Platform/Http/Http.h"

namespace orvane {

class OrvaneLiveOpsCatalog {
public:
    /// The process's catalog, on the real HTTP client and the main queue.
    static OrvaneLiveOpsCatalog& shared();

    /// A catalog of its own, for tools and checks, on the given client and
    /// queue (which must outlive it). Starts with the built-in season.
    static std::unique_ptr<OrvaneLiveOpsCatalog> makeSeparate(std::shared_ptr<platform::HttpClient> client,
                                                              platform::MainQueue& queue);

    OrvaneLiveOpsCatalog(const OrvaneLiveOpsCatalog&) = delete;
    OrvaneLiveOpsCatalog& operator=(const OrvaneLiveOpsCatalog&) = delete;
    ~OrvaneLiveOpsCatalog();

    static constexpr std::string_view builtInSeasonTitle = "Winter Studio Collection";
    static const std::vector<LiveOpsFeaturedDrop>& builtInDrops();

    static constexpr std::chrono::milliseconds requestTimeout{4000};
    /// Largest document accepted, inclusive.
    static constexpr std::size_t maxDocumentBytes = 1 << 20;

    /// The configured endpoint (settings: liveOpsURL).
    static std::string defaultEndpoint();

    /// Written only by a refresh; subscribers hear each change before it lands.
    platform::Published<std::string> seasonTitle;
    platform::Published<std::vector<LiveOpsFeaturedDrop>> drops;

    /// Every published property above, for views that follow them.
    std::vector<platform::PublishedProperty*> publishedProperties() { return {&seasonTitle, &drops}; }

    /// GETs `endpoint` and, if it answers 200 with a catalog document that
    /// has drops, sets `seasonTitle` and then `drops` on the main queue.
    /// Keep the handle while the result is wanted; dropping it cancels.
    [[nodiscard]] LiveOpsRefreshTask refreshFromCloudflare(std::string endpoint = defaultEndpoint());

    /// What a finished request means for the catalog, and the season it
    /// brings when it is to be applied. Pure.
    /// `why` gets the reason for a failure: the transport error in the HTTP
    /// library's words, the status other than 200, or which member made an
    /// undecodable document unreadable.
    static LiveOpsRefreshOutcome judge(const platform::HttpResult& result,
                                       std::optional<LiveOpsCatalogPayload>* payload, std::string* why = nullptr);

private:
    OrvaneLiveOpsCatalog(std::shared_ptr<platform::HttpClient> client, platform::MainQueue& queue);
    void apply(LiveOpsCatalogPayload payload);

    std::shared_ptr<platform::HttpClient> client_;
    platform::MainQueue& queue_;
    // Refresh results queued on the main queue check it before touching us.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orvane
