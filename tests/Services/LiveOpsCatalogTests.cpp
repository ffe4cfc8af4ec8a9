/*
 * Checks how a catalog of seasonal drops starts with a built-in season and swaps it for a
 * downloaded document. A refresh fetches over HTTP, and its result takes effect only when the
 * catalog's main queue runs, title before drops. Any failure or cancellation leaves the current
 * season in place and is reported as the task's outcome. The fixture gives each test its own
 * server and catalog but uses the process-wide main queue, so tests that must control when a
 * result lands create a private queue instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneLiveOpsCatalog.h"
#include "Platform/Core/Settings.h"
#include "tests/Services/Support/LoopbackHttpServer.h"

using orvane::LiveOpsCatalogPayload;
using orvane::LiveOpsFeaturedDrop;
using orvane::LiveOpsRefreshOutcome;
using orvane::OrvaneLiveOpsCatalog;
using orvane::testing::LoopbackHttpServer;
using namespace std::chrono_literals;

namespace {

const std::string kPath = "/api/liveops-catalog.json";

// Derives the texts from id: drop_dune gets the title "Title drop_dune" and the presetKey
// "preset_drop_dune". Nothing is escaped, so id must be plain text. Leaving out priceLabel makes a
// drop that cannot be decoded.
std::string dropJSON(const std::string& id, bool withPriceLabel = true) {
    std::string json = R"({"id":")" + id + R"(","title":"Title )" + id + R"(","subtitle":"Sub","badge":"NEW",)" +
                       R"("presetKey":"preset_)" + id + R"(")";
    if (withPriceLabel) json += R"(,"priceLabel":"Free")";
    return json + "}";
}

// Only title is put in quotes. schemaVersion and drops go in raw, so a caller can pass 1.5 to get
// a number of the wrong kind, or an empty string for an empty drops array.
std::string documentJSON(const std::string& schemaVersion, const std::string& title, const std::string& drops) {
    return R"({"schemaVersion":)" + schemaVersion + R"(,"seasonTitle":")" + title + R"(","drops":[)" + drops + "]}";
}

const std::string kTwoDrops =
    documentJSON("1", "Spring Overland Drop", dropJSON("drop_cedar") + "," + dropJSON("drop_dune"));

class LiveOpsCatalog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.running()); }

    /// Runs one refresh of `path` to its end on the main queue.
    LiveOpsRefreshOutcome refresh(const std::string& path) {
        // The task handle has to live through the wait, since dropping it cancels the refresh. The
        // 30 s bound is well above the catalog's own limit of four seconds, so a slow server ends
        // as an outcome and not as a failed wait.
        auto task = catalog_->refreshFromCloudflare(server_.url(path));
        EXPECT_TRUE(queue_.runUntil([&] { return task.isFinished(); }, 30s));
        return task.outcome();
    }

    // The row name labels the failure message, since many table rows share this check.
    void expectBuiltInSeason(const char* row) const {
        EXPECT_EQ(catalog_->seasonTitle.get(), "Winter Studio Collection") << row;
        EXPECT_EQ(catalog_->drops.get(), OrvaneLiveOpsCatalog::builtInDrops()) << row;
    }

    LoopbackHttpServer server_;
    // Declared before catalog_, whose initializer uses it; members are initialized in declaration
    // order.
    orvane::platform::MainQueue& queue_ = orvane::platform::MainQueue::main();
    std::unique_ptr<OrvaneLiveOpsCatalog> catalog_ =
        OrvaneLiveOpsCatalog::makeSeparate(orvane::platform::makeHttpClient(), queue_);
};

}  // namespace

TEST(LiveOpsBuiltInSeason, StartsWithTheWinterCollection) {
    const auto& drops = OrvaneLiveOpsCatalog::builtInDrops();
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[0].id, "drop_nordic_oak");
    EXPECT_EQ(drops[0].title, "Nordic Fluted Oak & Warm Brass");
    EXPECT_NE(drops[0].subtitle.find("Brightmoor"), std::string::npos);
    EXPECT_EQ(drops[0].badge, "SEASON DROP");
    EXPECT_EQ(drops[1], (LiveOpsFeaturedDrop{"drop_dolby_midnight", "Midnight Atmos Acoustics",
                                             "Acoustic walnut slat & laser calibration suite", "NEW", "midnight_atmos",
                                             "Included in Studio Pass"}));
    EXPECT_EQ(drops[2], (LiveOpsFeaturedDrop{"drop_festival_cyan", "Electric Horizon Lighting Cue",
                                             "Synchronized concert beam & volumetric haze rig", "TRENDING",
                                             "electric_horizon", "Free Seasonal Drop"}));
    // The shared catalog still shows the built-in season here because the refreshing tests work on
    // separate catalogs.
    auto& shared = OrvaneLiveOpsCatalog::shared();
    EXPECT_EQ(shared.seasonTitle.get(), "Winter Studio Collection");
    EXPECT_EQ(shared.drops.get(), drops);
}

TEST(LiveOpsBuiltInSeason, DefaultEndpointComesFromTheSettings) {
    // The variable counts only once the settings are reloaded. It is unset and reloaded again
    // below, so the test address does not leak into later tests.
    setenv("ORVANE_LIVEOPS_URL", "https://ops.example.test/api/liveops-catalog.json", 1);
    orvane::platform::Settings::reload();
    EXPECT_EQ(OrvaneLiveOpsCatalog::defaultEndpoint(), "https://ops.example.test/api/liveops-catalog.json");
    unsetenv("ORVANE_LIVEOPS_URL");
    orvane::platform::Settings::reload();
    EXPECT_EQ(OrvaneLiveOpsCatalog::defaultEndpoint(), orvane::platform::Settings::current().liveOpsURL);
    EXPECT_NE(OrvaneLiveOpsCatalog::defaultEndpoint(), "https://ops.example.test/api/liveops-catalog.json");
}

// All rows run against one catalog, so the season must survive each of them in turn. The status is
// judged before the body: a 404 carrying a valid document is still badStatus. One faulty drop
// rejects the whole document, not just that drop. The 2 MiB titles exceed the 1 MiB cap and end as
// transportError, with or without an announced length.
TEST_F(LiveOpsCatalog, UnusableAnswersLeaveTheSeasonAsItWas) {
    struct Row {
        const char* name;
        LoopbackHttpServer::Reply reply;
        LiveOpsRefreshOutcome outcome;
    };
    const std::string otherTitle = "Should Never Show";
    const Row rows[] = {
        {"404 with a valid document", {404, kTwoDrops, 0ms, "", true}, LiveOpsRefreshOutcome::badStatus},
        {"500", {500, kTwoDrops, 0ms, "", true}, LiveOpsRefreshOutcome::badStatus},
        {"not JSON", {200, "<html>maintenance</html>", 0ms, "", true}, LiveOpsRefreshOutcome::undecodable},
        {"empty body", {200, "", 0ms, "", true}, LiveOpsRefreshOutcome::undecodable},
        {"a JSON array", {200, "[]", 0ms, "", true}, LiveOpsRefreshOutcome::undecodable},
        {"empty drops with another title", {200, documentJSON("1", otherTitle, ""), 0ms, "", true},
         LiveOpsRefreshOutcome::emptyDrops},
        {"a drop without priceLabel",
         {200, documentJSON("1", otherTitle, dropJSON("drop_a") + "," + dropJSON("drop_b", false)), 0ms, "", true},
         LiveOpsRefreshOutcome::undecodable},
        {"seasonTitle missing", {200, R"({"schemaVersion":1,"drops":[)" + dropJSON("drop_a") + "]}", 0ms, "", true},
         LiveOpsRefreshOutcome::undecodable},
        {"schemaVersion missing", {200, R"({"seasonTitle":"X","drops":[)" + dropJSON("drop_a") + "]}", 0ms, "", true},
         LiveOpsRefreshOutcome::undecodable},
        {"schemaVersion not an integer", {200, documentJSON("1.5", otherTitle, dropJSON("drop_a")), 0ms, "", true},
         LiveOpsRefreshOutcome::undecodable},
        {"a drop field of the wrong type",
         {200, documentJSON("1", otherTitle, R"({"id":7,"title":"t","subtitle":"s","badge":"b","presetKey":"p","priceLabel":"f"})"),
          0ms, "", true},
         LiveOpsRefreshOutcome::undecodable},
        {"drops not an array", {200, R"({"schemaVersion":1,"seasonTitle":"X","drops":{}})", 0ms, "", true},
         LiveOpsRefreshOutcome::undecodable},
        {"a 2 MiB document", {200, documentJSON("1", std::string(2 << 20, 'x'), dropJSON("drop_a")), 0ms, "", true},
         LiveOpsRefreshOutcome::transportError},
        {"a 2 MiB document without a length",
         {200, documentJSON("1", std::string(2 << 20, 'x'), dropJSON("drop_a")), 0ms, "", false},
         LiveOpsRefreshOutcome::transportError},
        {"endless redirects", {302, "", 0ms, "/loop", true}, LiveOpsRefreshOutcome::transportError},
    };
    int index = 0;
    for (const auto& row : rows) {
        // A fresh path per row keeps one row's reply from answering another.
        const std::string path = "/case" + std::to_string(index++);
        auto reply = row.reply;
        // "/loop" in the table is only a marker. The row's real address is known first here, so
        // the copied reply is made to redirect to itself.
        if (reply.location == "/loop") reply.location = server_.url(path);
        server_.route(path, reply);
        EXPECT_EQ(refresh(path), row.outcome) << row.name;
        expectBuiltInSeason(row.name);
    }
}

TEST_F(LiveOpsCatalog, TwoDropsReplaceTheThreeInDocumentOrderTitleFirst) {
    server_.route(kPath, {200, kTwoDrops, 0ms, "", true});
    // Records the order of notifications. The exact comparison below also shows that subscribing
    // does not report the current value and that each property is announced once, the title before
    // the drops.
    std::vector<std::string> notices;
    auto titleWatch = catalog_->seasonTitle.subscribe([&](const std::string& title) { notices.push_back("title " + title); });
    auto dropsWatch = catalog_->drops.subscribe([&](const std::vector<LiveOpsFeaturedDrop>& drops) {
        notices.push_back("drops " + std::to_string(drops.size()));
    });
    EXPECT_EQ(refresh(kPath), LiveOpsRefreshOutcome::applied);
    EXPECT_EQ(catalog_->seasonTitle.get(), "Spring Overland Drop");
    ASSERT_EQ(catalog_->drops.get().size(), 2u);
    EXPECT_EQ(catalog_->drops.get()[0].id, "drop_cedar");
    EXPECT_EQ(catalog_->drops.get()[1].id, "drop_dune");
    EXPECT_EQ(catalog_->drops.get()[1].presetKey, "preset_drop_dune");
    EXPECT_EQ(notices, (std::vector<std::string>{"title Spring Overland Drop", "drops 2"}));

    // A later failure keeps the remote season; a later success replaces it whole.
    server_.route(kPath, {404, "", 0ms, "", true});
    EXPECT_EQ(refresh(kPath), LiveOpsRefreshOutcome::badStatus);
    EXPECT_EQ(catalog_->seasonTitle.get(), "Spring Overland Drop");
    // One drop after two: the new list replaces the old one and is not merged into it.
    server_.route(kPath, {200, documentJSON("1", "Summer", dropJSON("drop_sun")), 0ms, "", true});
    EXPECT_EQ(refresh(kPath), LiveOpsRefreshOutcome::applied);
    ASSERT_EQ(catalog_->drops.get().size(), 1u);
    EXPECT_EQ(catalog_->drops.get()[0].id, "drop_sun");
}

TEST_F(LiveOpsCatalog, AcceptsUnknownSchemaVersionsExtraMembersAndOneMebibyteExactly) {
    // schemaVersion must be present and an integer, but its value is not held against a known
    // version, so 99 is applied.
    server_.route("/v99", {200, documentJSON("99", "Future", dropJSON("drop_f")), 0ms, "", true});
    EXPECT_EQ(refresh("/v99"), LiveOpsRefreshOutcome::applied);
    EXPECT_EQ(catalog_->seasonTitle.get(), "Future");

    // insert(1, ...) puts the extra member right after the drop's opening brace, which keeps the
    // JSON valid. Together with motd this covers unknown members both in the document and in a
    // drop.
    server_.route("/extra", {200, R"({"schemaVersion":1,"seasonTitle":"Extra","motd":"hi","drops":[)" +
                                      dropJSON("drop_e").insert(1, R"("rarity":"epic",)") + "]}",
                             0ms, "", true});
    EXPECT_EQ(refresh("/extra"), LiveOpsRefreshOutcome::applied);
    EXPECT_EQ(catalog_->seasonTitle.get(), "Extra");

    // The cap is inclusive: white space pads a valid document to exactly 1 MiB.
    std::string exact = documentJSON("1", "Exactly", dropJSON("drop_x"));
    // The document must be shorter than the cap, or this unsigned subtraction would wrap round to
    // a huge count. One more space, sent from /over, already fails.
    exact += std::string(OrvaneLiveOpsCatalog::maxDocumentBytes - exact.size(), ' ');
    server_.route("/exact", {200, exact, 0ms, "", true});
    EXPECT_EQ(refresh("/exact"), LiveOpsRefreshOutcome::applied);
    EXPECT_EQ(catalog_->seasonTitle.get(), "Exactly");
    server_.route("/over", {200, exact + " ", 0ms, "", true});
    EXPECT_EQ(refresh("/over"), LiveOpsRefreshOutcome::transportError);
    EXPECT_EQ(catalog_->seasonTitle.get(), "Exactly");
}

TEST_F(LiveOpsCatalog, AServerSlowerThanFourSecondsIsATransportError) {
    // The 5 s delay lies just past the four-second limit. Running out of time has no outcome of
    // its own and counts as transportError.
    server_.route(kPath, {200, kTwoDrops, 5000ms, "", true});
    EXPECT_EQ(refresh(kPath), LiveOpsRefreshOutcome::transportError);
    expectBuiltInSeason("slow server");
}

TEST_F(LiveOpsCatalog, CancellingWhileWaitingChangesNothing) {
    server_.route(kPath, {200, kTwoDrops, 20000ms, "", true});
    auto task = catalog_->refreshFromCloudflare(server_.url(kPath));
    // Waiting for the hit makes sure that the cancel meets a request already at the server, whose
    // answer is still 20 s away.
    ASSERT_TRUE(queue_.runUntil([&] { return server_.hits(kPath) == 1; }, 30s));
    task.cancel();
    ASSERT_TRUE(queue_.runUntil([&] { return task.isFinished(); }, 30s));
    EXPECT_EQ(task.outcome(), LiveOpsRefreshOutcome::cancelled);
    expectBuiltInSeason("cancelled");

    // Dropping the handle (the sheet closing) cancels too, even after the
    // answer arrived but before the main thread took it.
    server_.route("/fast", {200, kTwoDrops, 0ms, "", true});
    {
        // The loop below watches pendingCount without running the queue, so the result is posted
        // but not yet taken when the handle goes at the closing brace. It relies on the queue
        // being empty beforehand.
        auto dropped = catalog_->refreshFromCloudflare(server_.url("/fast"));
        while (queue_.pendingCount() == 0) std::this_thread::sleep_for(1ms);
    }
    // Runs the posted result after its handle is gone; it must leave the season alone.
    queue_.drain();
    expectBuiltInSeason("dropped handle");
}

TEST_F(LiveOpsCatalog, AssignsOnlyWhenTheMainQueueRuns) {
    // Only this test drains the private queue, so it decides when the result lands. Declared
    // before the catalog, the queue also outlives it.
    orvane::platform::MainQueue privateQueue;
    auto catalog = OrvaneLiveOpsCatalog::makeSeparate(orvane::platform::makeHttpClient(), privateQueue);
    server_.route(kPath, {200, kTwoDrops, 0ms, "", true});
    auto task = catalog->refreshFromCloudflare(server_.url(kPath));
    while (privateQueue.pendingCount() == 0) std::this_thread::sleep_for(1ms);
    // The answer has been posted, yet the task counts as finished only once the queue has run it.
    EXPECT_FALSE(task.isFinished());
    EXPECT_EQ(catalog->seasonTitle.get(), "Winter Studio Collection") << "nothing lands off the main queue";
    privateQueue.drain();
    EXPECT_EQ(task.outcome(), LiveOpsRefreshOutcome::applied);
    EXPECT_EQ(catalog->seasonTitle.get(), "Spring Overland Drop");
}

TEST_F(LiveOpsCatalog, AResultArrivingAfterTheCatalogWentIsDropped) {
    orvane::platform::MainQueue privateQueue;
    auto catalog = OrvaneLiveOpsCatalog::makeSeparate(orvane::platform::makeHttpClient(), privateQueue);
    server_.route(kPath, {200, kTwoDrops, 0ms, "", true});
    auto task = catalog->refreshFromCloudflare(server_.url(kPath));
    while (privateQueue.pendingCount() == 0) std::this_thread::sleep_for(1ms);
    // Destroys the catalog while its result is still queued. The task handle outlives it and
    // reports cancelled after the drain, though nobody called cancel().
    catalog.reset();
    privateQueue.drain();  // must not touch the destroyed catalog
    EXPECT_EQ(task.outcome(), LiveOpsRefreshOutcome::cancelled);
}

TEST(LiveOpsPayload, RoundTripsThroughItsJSON) {
    const LiveOpsCatalogPayload payload{3, "Season", {{"drop_a", "A", "a", "NEW", "pa", "Free"}}};
    const auto json = payload.toJSON();
    // toJSON() can come back empty, so this must hold before the result is dereferenced.
    ASSERT_TRUE(json);
    EXPECT_EQ(LiveOpsCatalogPayload::fromJSON(*json), payload);
}
