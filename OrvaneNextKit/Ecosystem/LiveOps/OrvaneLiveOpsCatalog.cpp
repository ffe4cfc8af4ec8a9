/*
 * Holds the season on show and replaces it with a downloaded one. A refresh runs its request and
 * the decoding on a worker thread, then posts the verdict to the main queue, where the published
 * properties are changed. The worker and the posted closure share a State with the returned
 * handle, which carries the stop request one way and the outcome the other. A weak reference to
 * alive_ tells the closure whether the catalog still exists.
 */
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneLiveOpsCatalog.h"

#include "Platform/Core/Settings.h"

namespace orvane {

OrvaneLiveOpsCatalog& OrvaneLiveOpsCatalog::shared() {
    // Built on the first call and kept for the life of the process; the language makes that first
    // construction thread-safe.
    static OrvaneLiveOpsCatalog catalog(platform::makeHttpClient(), platform::MainQueue::main());
    return catalog;
}

std::unique_ptr<OrvaneLiveOpsCatalog> OrvaneLiveOpsCatalog::makeSeparate(
    std::shared_ptr<platform::HttpClient> client, platform::MainQueue& queue) {
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<OrvaneLiveOpsCatalog>(new OrvaneLiveOpsCatalog(std::move(client), queue));
}

OrvaneLiveOpsCatalog::OrvaneLiveOpsCatalog(std::shared_ptr<platform::HttpClient> client, platform::MainQueue& queue)
    : seasonTitle(std::string(builtInSeasonTitle)), drops(builtInDrops()), client_(std::move(client)), queue_(queue) {}

OrvaneLiveOpsCatalog::~OrvaneLiveOpsCatalog() = default;

const std::vector<LiveOpsFeaturedDrop>& OrvaneLiveOpsCatalog::builtInDrops() {
    static const std::vector<LiveOpsFeaturedDrop> drops{
        {"drop_nordic_oak", "Nordic Fluted Oak & Warm Brass",
         "Finish pack for the RoomCraft, Calibre Works and Brightmoor studios", "SEASON DROP", "nordic_oak",
         "Included in Studio Pass"},
        {"drop_dolby_midnight", "Midnight Atmos Acoustics", "Acoustic walnut slat & laser calibration suite", "NEW",
         "midnight_atmos", "Included in Studio Pass"},
        {"drop_festival_cyan", "Electric Horizon Lighting Cue", "Synchronized concert beam & volumetric haze rig",
         "TRENDING", "electric_horizon", "Free Seasonal Drop"},
    };
    return drops;
}

std::string OrvaneLiveOpsCatalog::defaultEndpoint() { return platform::Settings::current().liveOpsURL; }

// Tests run from the outside in: cancellation, transport, status, document, drops. The first that
// fails names the outcome, and `payload` is written only when the outcome is `applied`.
LiveOpsRefreshOutcome OrvaneLiveOpsCatalog::judge(const platform::HttpResult& result,
                                                  std::optional<LiveOpsCatalogPayload>* payload, std::string* why) {
    // Must come before the next test, which would count a cancellation as a transport error.
    if (result.error == platform::HttpError::cancelled) return LiveOpsRefreshOutcome::cancelled;
    // The reason goes with the outcome, for tools: the library's words, or the status.
    if (result.error != platform::HttpError::none || !result.response) {
        if (why) {
            // "transport error" is the outcome's own name; a narrower kind is worth saying.
            *why = result.error == platform::HttpError::transport ? "" : platform::describe(result.error);
            // The separator appears only after a named kind: detail "x" gives "x" for a plain
            // transport error and "kind: x" for a narrower one.
            if (!result.detail.empty()) *why += (why->empty() ? "" : ": ") + result.detail;
        }
        return LiveOpsRefreshOutcome::transportError;
    }
    if (result.response->status != 200) {
        if (why) *why = "HTTP status " + std::to_string(result.response->status);
        return LiveOpsRefreshOutcome::badStatus;
    }
    auto decoded = LiveOpsCatalogPayload::fromJSON(result.response->body, why);
    if (!decoded) return LiveOpsRefreshOutcome::undecodable;
    if (decoded->drops.empty()) return LiveOpsRefreshOutcome::emptyDrops;
    if (payload) *payload = std::move(decoded);
    return LiveOpsRefreshOutcome::applied;
}

LiveOpsRefreshTask OrvaneLiveOpsCatalog::refreshFromCloudflare(std::string endpoint) {
    auto state = std::make_shared<LiveOpsRefreshTask::State>();
    platform::HttpRequest request;
    request.url = std::move(endpoint);
    request.timeout = requestTimeout;
    request.maxBodyBytes = maxDocumentBytes;

    std::weak_ptr<int> alive = alive_;
    // The worker holds its own reference to the client but only a plain reference to the queue, so
    // the queue must outlive it. The thread's own stop token is ignored; the request listens to
    // state->stop, the same source the closure below checks.
    std::jthread worker([state, request = std::move(request), client = client_, &queue = queue_, alive,
                         this](std::stop_token) {
        const auto result = client->get(request, state->stop.get_token());
        std::optional<LiveOpsCatalogPayload> payload;
        std::string why;
        const LiveOpsRefreshOutcome outcome = judge(result, &payload, &why);
        queue.post([state, alive, this, outcome, payload = std::move(payload), why = std::move(why)]() mutable {
            // A refresh cancelled before its result reached the main thread
            // ends like a transport error: nothing changes.
            if (state->stop.stop_requested()) {
                state->outcome = LiveOpsRefreshOutcome::cancelled;
                return;
            }
            // Testing here and applying below is sound only while the catalog is destroyed on the
            // thread that runs this queue; elsewhere it could vanish between the two.
            if (alive.expired()) {
                state->outcome = LiveOpsRefreshOutcome::cancelled;  // the catalog went first
                return;
            }
            // judge fills the payload whenever it returns `applied`, so the dereference is valid.
            if (outcome == LiveOpsRefreshOutcome::applied) apply(std::move(*payload));
            state->why = std::move(why);
            // Set last, so whoever sees a final outcome also finds the reason and the new season
            // in place.
            state->outcome = outcome;
        });
    });
    return LiveOpsRefreshTask(std::move(state), std::move(worker));
}

// The two assignments publish separately: a subscriber told of the new title still finds the
// previous season's drops.
void OrvaneLiveOpsCatalog::apply(LiveOpsCatalogPayload payload) {
    seasonTitle = std::move(payload.seasonTitle);
    drops = std::move(payload.drops);
}

}  // namespace orvane
