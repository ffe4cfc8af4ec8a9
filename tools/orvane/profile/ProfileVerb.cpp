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

// Reads the studio profile from the local and the cloud store under one key, then either merges
// the copies in memory (show) or lets the portfolio graph do the merge and the writing (sync).
// runProfile checks the arguments, takes both readings through copyOf, and ends both commands in
// the same report call, so they share one output form. The readings are taken before the sync
// starts, so the report describes the copies as they were found.
const char* const kUsage =
    "usage: orvane profile show [--json]\n"
    "       orvane profile sync [--json]\n"
    "\n"
    "show  prints where the studio profile is stored, the state of the local\n"
    "      and the cloud copy (absent, present, damaged or unreachable, and\n"
    "      why), and the profile the applications load (the merge of both\n"
    "      copies) as JSON, with its canonical digest. Nothing is written,\n"
    "      created or moved aside. Exit status 1 when a store could not be read.\n"
    "sync  merges both copies, unlocks every reward the result earns, writes it\n"
    "      to both stores and prints it with its digest. Exit status 1, with the\n"
    "      reason on stderr, when a store could not take the write (the cloud\n"
    "      setting cannot be used, the server is down or refuses us).\n"
    "--json  prints the same as one JSON object.\n";

// Parses the bytes only when the store holds a copy; otherwise profile stays as the caller passed
// it. A present copy that does not parse leaves profile empty and readable false, which keeps a
// damaged copy apart from an absent one.
tool::StoreCopy copyOf(orvane::platform::KeyValueStore& store, const std::string& key, bool readOnly,
                       const orvane::platform::CloudKeyValueStore* cloud, std::optional<OrvaneStudioProfile>& profile) {
    tool::StoreCopy copy{tool::readCopy(store, key, readOnly, cloud)};
    if (copy.reading.state == orvane::platform::StoreReading::State::present) {
        profile = OrvaneStudioProfile::fromJSON(copy.reading.bytes);
        copy.readable = profile.has_value();
    }
    return copy;
}

const orvane::tool::VerbSyntax kSyntax{{"show", "sync"}, {}, {"--json"}};

int runProfile(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.positional.size() != 1) return tool::usageError("profile needs one command: show or sync", kUsage);
    const std::string command = args.positional.front();
    if (command != "show" && command != "sync") {
        return tool::usageError("unknown profile command '" + command + "'", kUsage);
    }
    const bool json = args.has("--json");
    const bool show = command == "show";

    const auto& settings = orvane::platform::Settings::current();
    const auto stores = orvane::platform::currentStores();
    const std::string key = OrvanePortfolioGraph::storageKey(settings.makerPrefix);
    std::optional<OrvaneStudioProfile> local, cloud;
    // The command decides the read mode: show reads with readOnly set, sync without it. The cloud
    // store is passed twice below, once as a plain store and once as a cloud store, while the
    // local one has no cloud side and passes null.
    const auto localCopy = copyOf(*stores.local, key, show, nullptr, local);
    const auto cloudCopy = copyOf(*stores.cloud, key, show, stores.cloud.get(), cloud);

    std::optional<OrvaneStudioProfile> result;
    int status = 0;
    if (show) {
        // With one readable copy that copy is the result, and with none the result stays empty and
        // goes to the report that way.
        if (local || cloud)
            result = local && cloud ? OrvaneStudioProfile::mergeCRDT(*local, *cloud) : local ? *local : *cloud;
        // Both calls are made before the test, so a failing local store does not hide the report
        // about the cloud store.
        const bool localFailed = tool::reportFailure(localCopy);
        const bool cloudFailed = tool::reportFailure(cloudCopy);
        if (localFailed || cloudFailed) status = 1;
    } else {
        OrvanePortfolioGraph graph(std::nullopt, stores, settings.makerPrefix);
        result = graph.syncFromCloud();
        // In sync the exit status depends on writes still waiting in either store.
        if (stores.local->unsentCount() != 0 || stores.cloud->unsentCount() != 0) {
            // Why, unless the store said so already in this process.
            if (auto problem = stores.cloud->problem(); problem && stores.cloud->unsentCount() != 0) {
                orvane::platform::warnOnce(*problem);
            }
            std::fprintf(stderr,
                         "orvane: a store could not take the profile; nothing was lost, run sync again later\n");
            status = 1;
        }
    }

    return tool::printStoreReport(key, stores.cloud->describe(), localCopy, cloudCopy, result, "profile", json, status);
}

// Objects at namespace scope in one file are initialised from top to bottom, so kSyntax has to
// stay above this one.
const tool::Verb verb{"profile", "show or re-sync the studio profile in both stores", kSyntax, runProfile};

}  // namespace
