// orvane ledger: shows an application's workspace ledger as the two stores
// hold it and as the application would load it (the merge of both).
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Platform/Core/Settings.h"
#include "tools/orvane/AppNames.h"
#include "tools/orvane/StoreReport.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;
using orvane::UniversalWorkspaceLedger;

const char* const kUsage =
    "usage: orvane ledger show [--app ID] [--json]\n"
    "\n"
    "show  prints where the workspace ledger of one application is stored, the\n"
    "      state of the local and the cloud copy (absent, present, damaged or\n"
    "      unreachable, and why), and the ledger the application loads (the\n"
    "      merge of both copies) as JSON, with its SHA-256 digest. ID is a case\n"
    "      name (brightmoor3D, the default) or a raw application id. Nothing is\n"
    "      written, created or moved aside. Exit status 1, with the store and\n"
    "      the reason on stderr, when a store or its copy could not be read.\n"
    "      Waits at most 5 s for the cloud store, in all, and says so when it\n"
    "      did not answer in that time.\n"
    "--json  prints the same as one JSON object.\n";

// Reads one store and parses what it holds. The ledger is filled in only when a copy is present
// and parses; an absent or unreachable copy leaves it empty, and one that is present but does not
// parse is also marked unreadable.
tool::StoreCopy copyOf(orvane::platform::KeyValueStore& store, const std::string& key,
                       std::optional<UniversalWorkspaceLedger>& ledger) {
    tool::StoreCopy copy = tool::lookAt(store, key);
    if (copy.reading.state == orvane::platform::StoreReading::State::present) {
        ledger = UniversalWorkspaceLedger::fromJSON(copy.reading.bytes);
        copy.readable = ledger.has_value();
    }
    return copy;
}

int showCommand(const tool::ParsedArguments& args) {
    if (!args.positional.empty()) return tool::usageError("ledger show takes no arguments", kUsage);
    const auto& settings = orvane::platform::Settings::current();
    const std::string name = args.option("--app").value_or("brightmoor3D");
    const auto app = tool::appNamed(name, settings.makerPrefix);
    if (!app) return tool::usageError(tool::unknownApplication(name, settings.makerPrefix), kUsage);

    // Set before any store is read, so that the limit already holds for the cloud read below.
    tool::limitCloudWaits();
    const auto stores = orvane::platform::currentStores();
    // Both stores are asked for the same key, so the two copies shown belong to the same
    // application.
    const std::string key = orvane::OrvaneCloudWorkspaceSync::storageKey(*app, settings.makerPrefix);
    std::optional<UniversalWorkspaceLedger> local, cloud;
    const auto localCopy = copyOf(*stores.local, key, local);
    const auto cloudCopy = copyOf(*stores.cloud, key, cloud);
    // Both calls are made before their results are combined. Written inside the || they would be
    // cut short, and a local failure would hide the report on the cloud copy.
    const bool localFailed = tool::reportFailure(localCopy, "ledger");
    const bool cloudFailed = tool::reportFailure(cloudCopy, "ledger");
    const int status = localFailed || cloudFailed ? 1 : 0;
    std::optional<UniversalWorkspaceLedger> merged;
    // With both copies the result is their merge, with one it is that copy unchanged, and with
    // none it stays empty. A failure in one store therefore still shows the other's ledger, though
    // the exit status is 1.
    if (local || cloud)
        merged = local && cloud ? UniversalWorkspaceLedger::mergeCRDT(*local, *cloud) : local ? *local : *cloud;

    // The status worked out above goes in with the report, so a store failure can still reach the
    // exit status after the report is printed.
    return tool::printStoreReport(key, stores.cloud->describe(), localCopy, cloudCopy, merged, "ledger",
                                  args.has("--json"), status);
}

const orvane::tool::VerbSyntax kSyntax{{"show"}, {"--app"}, {"--json"}};

int runLedger(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.positional.empty()) return tool::usageError("ledger needs a command: show", kUsage);
    const std::string command = args.positional.front();
    tool::ParsedArguments rest = args;
    // Drops the command word, so that showCommand can refuse whatever positional words are left:
    // "show extra" leaves one and ends in a usage error.
    rest.positional.erase(rest.positional.begin());
    if (command == "show") return showCommand(rest);
    return tool::usageError("unknown ledger command '" + command + "'", kUsage);
}

const tool::Verb verb{"ledger", "show an application's workspace ledger in both stores", kSyntax, runLedger};

}  // namespace
