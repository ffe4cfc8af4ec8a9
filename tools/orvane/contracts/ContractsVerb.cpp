// orvane contracts: the daily studio contracts an application shows on a day.
#include <chrono>
#include <optional>
#include <cstdio>
#include <string>

#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneDailyContractEngine.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;
using orvane::OrvaneAppID;

const char* const kUsage =
    "usage: orvane contracts [--app ID] [--date YYYY-MM-DD]\n"
    "\n"
    "Prints the three daily contracts of an application on a UTC day.\n"
    "--app   an application's case name (brightmoor3D) or raw id\n"
    "        (com.orvane.brightmoor3d); default brightmoor3D.\n"
    "--date  the day (default: today, UTC).\n";

std::optional<OrvaneAppID> appNamed(const std::string& name) {
    for (auto app : orvane::allAppIDs()) {
        if (orvane::caseName(app) == name) return app;
    }
    return orvane::appIDFromRaw(name);
}

// Noon UTC of the day, so the day name is that day whatever the rounding.
std::optional<std::chrono::system_clock::time_point> dayNamed(const std::string& text) {
    using namespace std::chrono;
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const year_month_day day{year{y}, month{m}, std::chrono::day{d}};
    if (!day.ok()) return std::nullopt;
    return sys_days{day} + hours{12};
}

int runContracts(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, {"--app", "--date"}, {});
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.positional.empty()) return tool::usageError("contracts takes no positional arguments", kUsage);
    OrvaneAppID app = OrvaneAppID::brightmoor3D;
    if (auto name = args.option("--app")) {
        auto chosen = appNamed(*name);
        if (!chosen) return tool::usageError("unknown application '" + *name + "'", kUsage);
        app = *chosen;
    }
    auto date = std::chrono::system_clock::now();
    if (auto text = args.option("--date")) {
        auto chosen = dayNamed(*text);
        if (!chosen) return tool::usageError("--date must be a real day written YYYY-MM-DD", kUsage);
        date = *chosen;
    }
    const auto contracts = orvane::OrvaneDailyContractEngine::contractsForToday(app, date);
    std::printf("app:   %s\n", orvane::rawValue(app).c_str());
    std::printf("day:   %s\n", contracts.front().seedID.c_str());
    for (const auto& c : contracts) {
        std::printf("%s  %3lld pts  %s\n", c.id.c_str(), static_cast<long long>(c.rewardPoints), c.title.c_str());
    }
    return 0;
}

const tool::Verb verb{"contracts", "the daily studio contracts of an application", runContracts};

}  // namespace
