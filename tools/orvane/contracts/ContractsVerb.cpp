// orvane contracts: the daily studio contracts an application shows on a day.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneDailyContractEngine.h"
#include "Platform/Core/Settings.h"
#include "tools/orvane/AppNames.h"
#include "tools/orvane/Verb.h"

namespace {

namespace tool = orvane::tool;
using orvane::OrvaneAppID;

const char* const kUsage =
    "usage: orvane contracts [--app ID] [--date YYYY-MM-DD] [--json]\n"
    "\n"
    "Prints the three daily contracts of an application on a UTC day.\n"
    "--app   an application's case name (brightmoor3D) or raw id\n"
    "        (com.orvane.brightmoor3d); default brightmoor3D.\n"
    "--date  the day, 0001-01-01 to 9999-12-31 (default: today, UTC).\n"
    "--json  prints the application, the day and the contracts as one JSON object.\n";

// A calendar day, not a clock instant: the clock's nanoseconds reach only
// 1677 to 2262, and a day past them would wrap.
std::optional<std::chrono::sys_days> dayNamed(const std::string& text) {
    using namespace std::chrono;
    // The fixed length, the two dashes and the digit test below leave stoi nothing to throw on and
    // no sign or space to accept. "2024-6-01" fails on its length.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // These are the digit places; 4 and 7 hold the dashes.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const int y = std::stoi(text.substr(0, 4));
    const auto m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    const auto d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    // Building the value checks nothing; ok() does. 2024-02-29 passes, while 2023-02-29 and a
    // month 13 are refused. The calendar type permits the year 0, so the lower bound needs the
    // test on y.
    const year_month_day day{year{y}, month{m}, std::chrono::day{d}};
    if (y < 1 || !day.ok()) return std::nullopt;
    return sys_days{day};
}

const orvane::tool::VerbSyntax kSyntax{{}, {"--app", "--date"}, {"--json"}};

int runContracts(const tool::Arguments& arguments) {
    const auto args = tool::parseArguments(arguments, kSyntax);
    if (!args.error.empty()) return tool::usageError(args.error, kUsage);
    if (args.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.positional.empty()) return tool::usageError("contracts takes no positional arguments", kUsage);
    OrvaneAppID app = OrvaneAppID::brightmoor3D;
    if (auto name = args.option("--app")) {
        // Raw ids depend on the configured maker prefix, so the lookup and the error message have
        // to use the same one.
        const std::string& prefix = orvane::platform::Settings::current().makerPrefix;
        auto chosen = tool::appNamed(*name, prefix);
        if (!chosen) return tool::usageError(tool::unknownApplication(*name, prefix), kUsage);
        app = *chosen;
    }
    // The system clock counts in UTC, so flooring gives the UTC day whatever the local time zone:
    // 23:59 UTC still belongs to the day that began at 00:00. The result has the type dayNamed
    // returns, so --date can replace it below.
    auto date = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    if (auto text = args.option("--date")) {
        auto chosen = dayNamed(*text);
        if (!chosen) {
            return tool::usageError("--date must be a real day from 0001-01-01 to 9999-12-31, written YYYY-MM-DD",
                                    kUsage);
        }
        date = *chosen;
    }
    const auto contracts = orvane::OrvaneDailyContractEngine::contractsForDay(app, date);
    if (args.has("--json")) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& c : contracts) {
            list.push_back({{"id", c.id}, {"rewardPoints", c.rewardPoints}, {"title", c.title}});
        }
        // The day is read from the first contract instead of being formatted from date, so the
        // list must not be empty. Status 1 means that the JSON could not be printed.
        return tool::printJson(
                   {{"app", orvane::rawValue(app)}, {"day", contracts.front().seedID}, {"contracts", std::move(list)}})
                   ? 0
                   : 1;
    }
    std::printf("app:   %s\n", orvane::rawValue(app).c_str());
    std::printf("day:   %s\n", contracts.front().seedID.c_str());
    for (const auto& c : contracts) {
        // The cast matches the argument to %lld whatever integer type the points have. The width
        // of 3 aligns the column: 50 is printed with one space before it.
        std::printf("%s  %3lld pts  %s\n", c.id.c_str(), static_cast<long long>(c.rewardPoints), c.title.c_str());
    }
    return 0;
}

const tool::Verb verb{"contracts", "the daily studio contracts of an application", kSyntax, runContracts};

}  // namespace
