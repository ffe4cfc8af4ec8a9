// orvane ledger: shows an application's workspace ledger as the two stores
// hold it and as the application would load it (the merge of both).
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Platform/Core/Settings.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;
using orvane::UniversalWorkspaceLedger;

const char* const kUsage =
    "usage: orvane ledger show [--app ID]\n"
    "\n"
    "show  prints where the workspace ledger of one application is stored,\n"
    "      whether the local and the cloud copy are present and readable, and\n"
    "      the ledger the application loads (the merge of both copies) as JSON,\n"
    "      with its SHA-256 digest. ID is a case name (brightmoor3D, the default)\n"
    "      or a raw application id. Nothing is written.\n";

std::optional<orvane::OrvaneAppID> appNamed(const std::string& name, const std::string& prefix) {
    for (orvane::OrvaneAppID app : orvane::allAppIDs()) {
        if (orvane::caseName(app) == name) return app;
    }
    return orvane::appIDFromRaw(name, prefix);
}

/// Prints one store's copy; returns it when it reads as a ledger.
std::optional<UniversalWorkspaceLedger> showCopy(const char* label, orvane::platform::KeyValueStore& store,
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
    auto ledger = UniversalWorkspaceLedger::fromJSON(*bytes);
    std::printf("%-8s %s (%zu B)\n", label, ledger ? "present" : "unreadable, counted as absent", bytes->size());
    return ledger;
}

int showCommand(const tool::ParsedArguments& args) {
    if (!args.positional.empty()) return tool::usageError("ledger show takes no arguments", kUsage);
    const auto& settings = orvane::platform::Settings::current();
    const std::string name = args.option("--app").value_or("brightmoor3D");
    const auto app = appNamed(name, settings.makerPrefix);
    if (!app) return tool::usageError("no application is called '" + name + "'", kUsage);

    const auto stores = orvane::platform::currentStores();
    const std::string key = orvane::OrvaneCloudWorkspaceSync::storageKey(*app, settings.makerPrefix);
    std::printf("key:     %s\n", key.c_str());
    std::printf("cloud:   %s\n", stores.cloud->describe().c_str());
    const auto local = showCopy("local:", *stores.local, key);
    const auto cloud = showCopy("cloud:", *stores.cloud, key, stores.cloud.get());
    if (!local && !cloud) {
        std::printf("no ledger stored yet\n");
        return 0;
    }
    const UniversalWorkspaceLedger merged = local && cloud ? UniversalWorkspaceLedger::mergeCRDT(*local, *cloud)
                                            : local        ? *local
                                                           : *cloud;
    std::printf("digest:  %s\n", merged.canonicalSHA256().c_str());
    std::printf("%s\n", merged.toJSON().value_or("").c_str());
    return 0;
}

int runLedger(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, {"--app"}, {});
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.positional.empty()) return tool::usageError("ledger needs a command: show", kUsage);
    const std::string command = args.positional.front();
    tool::ParsedArguments rest = args;
    rest.positional.erase(rest.positional.begin());
    if (command == "show") return showCommand(rest);
    return tool::usageError("unknown ledger command '" + command + "'", kUsage);
}

const tool::Verb verb{"ledger", "show an application's workspace ledger in both stores", runLedger};

}  // namespace
