/*
 * Checks how a day is named and how a seed and salt are hashed against tables of fixed answers, so
 * a change to either shows up as a different string or number. Instants are built in UTC from
 * calendar parts and passed in, so no result hangs on the machine's clock or time zone. An instant
 * goes through todaySeedID and a calendar day through seedIDOfDay; 2025-01-01 is checked through
 * both.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <string>

#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"

namespace seed = orvane::OrvaneDailyChallengeSeed;
using namespace std::chrono;

namespace {
system_clock::time_point utc(int y, unsigned m, unsigned d, hours h = hours(0), minutes min = minutes(0)) {
    return sys_days{year{y} / month{m} / day{d}} + h + min;
}
}  // namespace

TEST(DailyChallengeSeed, DayNameIsTheUtcDate) {
    struct Row {
        const char* name;
        system_clock::time_point instant;
        const char* expected;
    };
    // The row before the epoch stands at minus one second: rounding towards zero would name it
    // 1970-01-01, so the day has to be rounded down.
    const Row rows[] = {
        // 23:30 at UTC-05:00 is 04:30 UTC the next day.
        {"evening west of Greenwich is tomorrow", utc(2025, 1, 1, hours(23), minutes(30)) + hours(5), "2025-01-02"},
        {"first day of 2025", utc(2025, 1, 1), "2025-01-01"},
        {"last nanosecond of a day", utc(2025, 1, 2) - nanoseconds(1), "2025-01-01"},
        {"leap day", utc(2024, 2, 29, hours(12)), "2024-02-29"},
        {"epoch", system_clock::time_point{}, "1970-01-01"},
        {"before the epoch", system_clock::time_point{} - seconds(1), "1969-12-31"},
        {"small year keeps four digits", utc(1900, 3, 1), "1900-03-01"},
    };
    for (const auto& row : rows) EXPECT_EQ(seed::todaySeedID(row.instant), row.expected) << row.name;
}

TEST(DailyChallengeSeed, DayNameOfACalendarDayOfAnyYear) {
    struct Row {
        const char* name;
        sys_days day;
        const char* expected;
    };
    // These rows hold days, not instants: a signed 64-bit count of nanoseconds from 1970 runs out
    // after about 292 years, in April 2262, while a count of days goes on.
    const Row rows[] = {
        {"the last day a clock instant reaches", sys_days{year{2262} / 4 / 11}, "2262-04-11"},
        {"the day after it", sys_days{year{2262} / 4 / 12}, "2262-04-12"},
        {"the last four-digit day", sys_days{year{9999} / 12 / 31}, "9999-12-31"},
        {"the first day of the era", sys_days{year{1} / 1 / 1}, "0001-01-01"},
        {"a day the clock reaches, as todaySeedID names it", sys_days{year{2025} / 1 / 1}, "2025-01-01"},
    };
    for (const auto& row : rows) EXPECT_EQ(seed::seedIDOfDay(row.day), row.expected) << row.name;
}

TEST(DailyChallengeSeed, DayNameDoesNotDependOnTheProcessLocale) {
    const auto instant = utc(2025, 7, 4, hours(10));
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The string setlocale returns may be overwritten by a later call, so the name is copied
    // before the loop changes the locale.
    const std::string saved = previous != nullptr ? previous : "C";
    for (const char* locale : {"C", "C.UTF-8", "ar_EG.UTF-8", "fa_IR.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) continue;  // locale not installed here
        EXPECT_EQ(seed::todaySeedID(instant), "2025-07-04") << locale;
    }
    // The locale belongs to the whole process; left changed, it would reach tests run later.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DailyChallengeSeed, HashIsFnv1aOfSeedBarSalt) {
    struct Row {
        const char* name;
        const char* seedID;
        const char* salt;
        std::uint64_t expected;
    };
    const Row rows[] = {
        {"published example", "2025-01-01", "demo", 0xc42b93d342e819f1ULL},
        {"both empty hash the bar alone", "", "", 0xaf63f14c8602103bULL},
        {"salt hashed as UTF-8 bytes", "2025-01-01", "\xC3\xA9", 0x8ab9d2d1929d937aULL},
    };
    for (const auto& row : rows) EXPECT_EQ(seed::deterministicHash(row.seedID, row.salt), row.expected) << row.name;
    // The bar sits between the two: moving it changes nothing about the bytes.
    EXPECT_EQ(seed::deterministicHash("a|b", ""), seed::deterministicHash("a", "b|"));
    // Without the bar both calls would hash the bytes ab; with it they hash ab| and a|b.
    EXPECT_NE(seed::deterministicHash("ab", ""), seed::deterministicHash("a", "b"));
}
