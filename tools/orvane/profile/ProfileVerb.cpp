// orvane profile: shows the studio profile the portfolio shares, and merges
// the stored copies back into both stores (which also replaces a copy that
// no longer reads).
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "Platform/Core/Settings.h"
#include "tools/orvane/StoreReport.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;
using orvane::OrvanePortfolioGraph;
using orvane::OrvaneStudioProfile;

const char* const kUsage =
    "usage: orvane profile show [--json]\n"
    "       orvane profile sync [--json]\n"
    "\n"
    "show  prints where the studio profile is stored, the state of the local\n"
    "      and the cloud copy (absent, present, damaged or unreachable, and\n"
    "      why), and the profile the applications load (the merge of both\n"
    "      copies) as JSON, with its canonical digest. Nothing is written,\n"
    "      created or moved aside. Exit status 1, with the store and the\n"
    "      reason on stderr, when a store or its copy could not be read.\n"
    "sync  merges both copies, unlocks every reward the result earns, writes it\n"
    "      to both stores and prints it with its digest. Exit status 1, with the\n"
    "      store and the reason on stderr, when a store could not take the write\n"
    "      (the cloud setting cannot be used, the server is down or refuses us).\n"
    "      A damaged store file is moved aside (and said) before the write.\n"
    "--json  prints the same as one JSON object.\n"
    "Both wait at most 5 s for the cloud store, in all, and say so when it\n"
    "did not answer in that time.\n";

// Fills `profile` only when the store holds bytes that parse as a profile. Bytes that do not parse
// leave it empty and set `readable` to false, which is how a damaged copy differs from a missing
// one. For any other state the copy is returned just as lookAt() gave it.
tool::StoreCopy copyOf(orvane::platform::KeyValueStore& store, const std::string& key,
                       std::optional<OrvaneStudioProfile>& profile) {
    tool::StoreCopy copy = tool::lookAt(store, key);
    if (copy.reading.state == orvane::platform::StoreReading::State::present) {
        profile = OrvaneStudioProfile::fromJSON(copy.reading.bytes);
        copy.readable = profile.has_value();
    }
    return copy;
}

// The words the verb accepts, the options that take a value (none) and the plain flags. The parser
// and the Verb entry below share it.
const orvane::tool::VerbSyntax kSyntax{{"show", "sync"}, {}, {"--json"}};

int runProfile(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Exactly one command is required; this also guards the front() call that follows.
    if (args.positional.size() != 1) return tool::usageError("profile needs one command: show or sync", kUsage);
    const std::string command = args.positional.front();
    if (command != "show" && command != "sync") {
        return tool::usageError("unknown profile command '" + command + "'", kUsage);
    }
    const bool json = args.has("--json");
    const bool show = command == "show";

    // Has to come before the first access to the cloud store, or that access would not be covered
    // by the limit.
    tool::limitCloudWaits();
    const auto& settings = orvane::platform::Settings::current();
    const auto stores = orvane::platform::currentStores();
    const std::string key = OrvanePortfolioGraph::storageKey(settings.makerPrefix);
    // Both verbs report the copies as the stores hold them, looked at without
    // changing anything; sync then merges them as the applications load them.
    std::optional<OrvaneStudioProfile> local, cloud;
    // Both looks must happen before syncFromCloud() below; taken later, they would describe the
    // stores after the sync instead of the copies it started from.
    const auto localCopy = copyOf(*stores.local, key, local);
    const auto cloudCopy = copyOf(*stores.cloud, key, cloud);

    std::optional<OrvaneStudioProfile> result;
    int status = 0;
    if (show) {
        // With two readable copies the result is their merge, with one it is that copy, and with
        // none it stays empty and is passed on like that.
        if (local || cloud)
            result = local && cloud ? OrvaneStudioProfile::mergeCRDT(*local, *cloud) : local ? *local : *cloud;
        // Two separate calls, because joining them with || would skip the cloud report whenever
        // the local one had failed.
        const bool localFailed = tool::reportFailure(localCopy, "profile");
        const bool cloudFailed = tool::reportFailure(cloudCopy, "profile");
        if (localFailed || cloudFailed) status = 1;
    } else {
        // Here the result comes from the graph, which works on the stores itself; `local` and
        // `cloud` are not fed into it and serve only the report.
        OrvanePortfolioGraph graph(std::nullopt, stores, settings.makerPrefix);
        result = graph.syncFromCloud();
        // Asked after the sync, since it is the outcome of those writes that decides the status.
        if (!tool::reportDelivery(stores, "profile")) status = 1;
    }

    // The status goes through the printer, which returns the final exit status. A store failure
    // therefore does not suppress the report: the copies and any result are still handed over for
    // printing.
    return tool::printStoreReport(key, stores.cloud->describe(), localCopy, cloudCopy, result, "profile", json, status);
}

const tool::Verb verb{"profile", "show or re-sync the studio profile in both stores", kSyntax, runProfile};

}  // namespace
