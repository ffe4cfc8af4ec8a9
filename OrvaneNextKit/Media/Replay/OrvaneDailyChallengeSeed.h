#pragma once
// The day every device of the portfolio agrees on (named by its UTC date),
// a stable 64-bit hash to pick per-day variations, and the codec of replay
// packages, whose compressed form is accepted only below 50 000 bytes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Media/Replay/DeterministicReplayPackage.h"

namespace orvane::OrvaneDailyChallengeSeed {

/// Compressed packages must stay strictly below this many bytes.
inline constexpr std::size_t kReplayByteLimit = 50'000;

/// "yyyy-MM-dd" of the instant in the Gregorian calendar at UTC, ASCII digits.
std::string todaySeedID(std::chrono::system_clock::time_point date = std::chrono::system_clock::now());

/// The same name of a calendar day. A clock instant counts nanoseconds and
/// reaches only 1677 to 2262; a day reaches any year.
std::string seedIDOfDay(std::chrono::sys_days day);

/// 64-bit FNV-1a over the UTF-8 bytes of seedID, "|", salt.
std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt);

/// The package's wire JSON compressed as one LZFSE stream, or nothing when
/// the JSON cannot be written or the stream is 50 000 bytes or more.
std::optional<std::vector<std::uint8_t>> encodeReplayUnder50KB(const DeterministicReplayPackage& package);

/// The package in `bytes`, or nothing when they are not an LZFSE stream of
/// a package's wire JSON. Bytes of 50 000 or more are refused unread.
std::optional<DeterministicReplayPackage> decodeReplay(std::span<const std::uint8_t> bytes);

}  // namespace orvane::OrvaneDailyChallengeSeed
