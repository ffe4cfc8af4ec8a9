#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"

#include <cstdio>

#include "Platform/Lzfse/Lzfse.h"

namespace orvane::OrvaneDailyChallengeSeed {

namespace {

// A package is refused at 50 000 compressed bytes, but LZFSE can expand a
// small stream enormously; a decoded JSON past this size is not a package
// anyone could have recorded, and stopping there bounds the memory a hostile
// stream can claim.
constexpr std::size_t kMaxReplayJsonBytes = std::size_t{64} << 20;

}  // namespace

std::string todaySeedID(std::chrono::system_clock::time_point date) {
    return seedIDOfDay(std::chrono::floor<std::chrono::days>(date));
}

std::string seedIDOfDay(std::chrono::sys_days date) {
    const std::chrono::year_month_day day{date};
    int year = static_cast<int>(day.year());
    // The pattern's "yyyy" is the year of the era: 1 BC prints as 0001.
    if (year <= 0) year = 1 - year;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&h](std::string_view bytes) {
        for (char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ULL;
        }
    };
    mix(seedID);
    mix("|");
    mix(salt);
    return h;
}

std::optional<std::vector<std::uint8_t>> encodeReplayUnder50KB(const DeterministicReplayPackage& package) {
    const auto json = replayPackageJson(package);
    if (!json) return std::nullopt;
    auto bytes = platform::lzfse::encode(
        std::span(reinterpret_cast<const std::uint8_t*>(json->data()), json->size()));
    if (bytes.size() >= kReplayByteLimit) return std::nullopt;
    return bytes;
}

std::optional<DeterministicReplayPackage> decodeReplay(std::span<const std::uint8_t> bytes) {
    // No package is this large; refused before anything is decompressed.
    if (bytes.size() >= kReplayByteLimit) return std::nullopt;
    const auto json = platform::lzfse::decode(bytes, kMaxReplayJsonBytes);
    if (!json) return std::nullopt;
    return parseReplayPackageJson(std::string_view(reinterpret_cast<const char*>(json->data()), json->size()));
}

}  // namespace orvane::OrvaneDailyChallengeSeed
