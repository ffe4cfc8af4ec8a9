// orvane liveops: refreshes a live-ops catalog the way the hub does and
// prints the season it would show.
#include <chrono>
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneLiveOpsCatalog.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;
using orvane::LiveOpsRefreshOutcome;
using orvane::OrvaneLiveOpsCatalog;
using orvane::platform::printableText;

const char* const kUsage =
    "usage: orvane liveops fetch [URL] [--json]\n"
    "\n"
    "GETs the catalog document at URL (default: the configured endpoint,\n"
    "settings liveOpsURL / ORVANE_LIVEOPS_URL) and prints the season the hub\n"
    "would show: the fetched one, or the built-in one when the refresh fails.\n"
    "Exit status 1 when the refresh failed (the reason goes to stderr).\n"
    "--json prints the season as one JSON object (\"source\" is null for the\n"
    "built-in season).\n";

const orvane::tool::VerbSyntax kSyntax{{"fetch"}, {}, {"--json"}};

int runLiveOps(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The size is tested first, so that element 0 exists when it is compared. At most one word may
    // follow "fetch".
    if (args.positional.empty() || args.positional[0] != "fetch" || args.positional.size() > 2) {
        return tool::usageError("liveops needs: fetch [URL]", kUsage);
    }
    const std::string url = args.positional.size() == 2 ? args.positional[1] : OrvaneLiveOpsCatalog::defaultEndpoint();

    auto& queue = orvane::platform::MainQueue::main();
    auto catalog = OrvaneLiveOpsCatalog::makeSeparate(orvane::platform::makeHttpClient(), queue);
    // The refresh is only begun here; its result is read once the queue has been run until the
    // task is finished.
    auto task = catalog->refreshFromCloudflare(url);
    // The request times out after 4 s; the bound only guards against a stuck queue.
    queue.runUntil([&] { return task.isFinished(); }, std::chrono::seconds(30));

    const LiveOpsRefreshOutcome outcome = task.outcome();
    // The reason goes to stderr and the run continues, so stdout still carries a full season and,
    // with --json, nothing but the JSON object.
    if (outcome != LiveOpsRefreshOutcome::applied) {
        const std::string why = task.why();
        // The colon is added together with the reason, so an outcome without one ends after its
        // description. The conditional yields a temporary string that lives until the call
        // returns, which keeps its c_str() valid.
        std::fprintf(stderr, "orvane: refresh from %s failed: %s%s\n", printableText(url).c_str(),
                     orvane::describe(outcome), why.empty() ? "" : (": " + printableText(why)).c_str());
    }
    const int status = outcome == LiveOpsRefreshOutcome::applied ? 0 : 1;
    if (args.has("--json")) {
        nlohmann::json drops = nlohmann::json::array();
        for (const auto& drop : catalog->drops.get()) {
            drops.push_back({{"id", drop.id},
                             {"badge", drop.badge},
                             {"title", drop.title},
                             {"subtitle", drop.subtitle},
                             {"presetKey", drop.presetKey},
                             {"priceLabel", drop.priceLabel}});
        }
        // The conditional turns nullptr into a JSON null, so a reader can tell the built-in season
        // from a fetched one without the exit status.
        const nlohmann::json source = outcome == LiveOpsRefreshOutcome::applied ? nlohmann::json(url) : nullptr;
        // A failure to print gives status 1 even when the refresh was applied; otherwise the
        // refresh decides.
        return tool::printJson({{"source", source}, {"season", catalog->seasonTitle.get()}, {"drops", drops}}) ? status
                                                                                                               : 1;
    }
    // Every text of the season is the server's.
    std::printf("source:   %s\n",
                outcome == LiveOpsRefreshOutcome::applied ? printableText(url).c_str() : "built-in season");
    std::printf("season:   %s\n", printableText(catalog->seasonTitle.get()).c_str());
    for (const auto& drop : catalog->drops.get()) {
        std::printf("- %s [%s] %s\n  %s\n  preset %s · %s\n", printableText(drop.id).c_str(),
                    printableText(drop.badge).c_str(), printableText(drop.title).c_str(),
                    printableText(drop.subtitle).c_str(), printableText(drop.presetKey).c_str(),
                    printableText(drop.priceLabel).c_str());
    }
    return status;
}

const tool::Verb verb{"liveops", "fetch the live-ops catalog and print the season", kSyntax, runLiveOps};

}  // namespace
