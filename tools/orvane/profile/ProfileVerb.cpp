// orvane profile: shows the studio profile the portfolio shares, and merges
// the stored copies back into both stores (which also replaces a copy that
// no longer reads).
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "Platform/Core/Settings.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;
using orvane::OrvanePortfolioGraph;
using orvane::OrvaneStudioProfile;

const char* const kUsage =
    "usage: orvane profile show\n"
    "       orvane profile sync\n"
    "\n"
    "show  prints where the studio profile is stored, whether the local and the\n"
    "      cloud copy are present and readable, and the profile the applications\n"
    "      load (the merge of both copies) as JSON, with its canonical digest.\n"
    "      Nothing is written.\n"
    "sync  merges both copies, unlocks every reward the result earns, writes it\n"
    "      to both stores and prints it with its digest. Exit status 1, with the\n"
    "      reason on stderr, when a store could not take the write (the cloud\n"
    "      setting cannot be used, the server is down or refuses us).\n";

std::optional<OrvaneStudioProfile> showCopy(const char* label, orvane::platform::KeyValueStore& store,
                                            const std::string& key,
                                            const orvane::platform::CloudKeyValueStore* cloud = nullptr) {
    const auto bytes = store.read(key);
    if (!bytes) {
        // "absent" would be a guess when the store could not be asked.
        const auto problem = cloud != nullptr ? cloud->problem() : std::nullopt;
        if (problem) {
            std::printf("%-8s unavailable: %s\n", label, problem->c_str());
        } else {
            std::printf("%-8s absent\n", label);
        }
        return std::nullopt;
    }
    auto profile = OrvaneStudioProfile::fromJSON(*bytes);
    std::printf("%-8s %s (%zu B)\n", label, profile ? "present" : "unreadable, counted as absent", bytes->size());
    return profile;
}

void printProfile(const OrvaneStudioProfile& profile) {
    std::printf("digest:  %s\n", profile.canonicalSHA256().c_str());
    std::printf("%s\n", profile.toJSON().value_or("").c_str());
}

int runProfile(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, {}, {});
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

    const auto& settings = orvane::platform::Settings::current();
    const auto stores = orvane::platform::currentStores();
    const std::string key = OrvanePortfolioGraph::storageKey(settings.makerPrefix);
    std::printf("key:     %s\n", key.c_str());
    std::printf("cloud:   %s\n", stores.cloud->describe().c_str());
    const auto local = showCopy("local:", *stores.local, key);
    const auto cloud = showCopy("cloud:", *stores.cloud, key, stores.cloud.get());

    if (command == "show") {
        if (!local && !cloud) {
            std::printf("no profile stored yet\n");
            return 0;
        }
        printProfile(local && cloud ? OrvaneStudioProfile::mergeCRDT(*local, *cloud) : local ? *local : *cloud);
        return 0;
    }

    OrvanePortfolioGraph graph(std::nullopt, stores, settings.makerPrefix);
    printProfile(graph.syncFromCloud());
    if (stores.local->unsentCount() != 0 || stores.cloud->unsentCount() != 0) {
        // Why, unless the store said so already in this process.
        if (auto problem = stores.cloud->problem(); problem && stores.cloud->unsentCount() != 0) {
            orvane::platform::warnOnce(*problem);
        }
        std::fprintf(stderr, "orvane: a store could not take the profile; nothing was lost, run sync again later\n");
        return 1;
    }
    return 0;
}

const tool::Verb verb{"profile", "show or re-sync the studio profile in both stores", runProfile};

}  // namespace
