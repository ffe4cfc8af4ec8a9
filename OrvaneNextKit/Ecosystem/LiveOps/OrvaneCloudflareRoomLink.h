#pragma once
// Room codes for blueprints. The code comes from the application's name and
// the blueprint alone, so the same scene yields the same room on any device
// without asking a server. Stateless; safe on any thread.

#include <cstdint>
#include <string_view>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/CloudflareRoomInvite.h"

namespace orvane::OrvaneCloudflareRoomLink {

/// A–Z without I and O, then 2–9: 32 characters that cannot be misread.
inline constexpr std::string_view roomAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

/// The first three letters of the upper-cased prefix (letters of any
/// script; everything else dropped), padded with "S" to three.
std::string roomLetters(std::string_view prefix);

/// Three room-alphabet characters from the three lowest 5-bit groups of
/// `roomHash`, lowest first.
std::string roomSuffix(std::uint64_t roomHash);

/// The invite under the configured preview and relay bases. Never fails.
CloudflareRoomInvite makeInvite(std::string_view prefix, const Orvane3DBlueprint& blueprint);

/// The invite under the given bases (an https and a wss origin).
CloudflareRoomInvite makeInvite(std::string_view prefix, const Orvane3DBlueprint& blueprint,
                                std::string_view previewBase, std::string_view relayBase);

}  // namespace orvane::OrvaneCloudflareRoomLink
