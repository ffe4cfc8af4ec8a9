#pragma once
// Turns desktop key presses into the kit's shortcut actions, debounced per
// key so that a key cannot fire faster than `debounceSeconds`. Knows nothing
// of views or models: key string, repeat flag and a timestamp in, action out.
// Main thread only.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "OrvaneNextKit/Shell/OrvaneShortcutAction.h"

namespace orvane {

class OrvaneMacInputRouter {
public:
    OrvaneMacInputRouter() = default;

    /// The action for one key press, or none when the press is a repeat, falls
    /// inside the debounce interval of the last accepted press of the same key,
    /// or maps to no action. Every accepted press is recorded, mapped or not.
    std::optional<OrvaneShortcutAction> handleKeyDown(std::string_view key, bool isRepeat, double now);

    /// Forgets `key` (lower-cased) as held; the debounce record stays.
    void handleKeyUp(std::string_view key);

    /// Forgets every held key; the debounce records stay.
    void flushOnFocusLoss();

    /// Lower-cased keys accepted since the last key-up or focus loss.
    const std::set<std::string>& activeKeys() const { return activeKeys_; }

    double debounceSeconds = 0.14;

private:
    std::set<std::string> activeKeys_;
    std::unordered_map<std::string, double> lastTriggerTime_;
};

/// Lower-cases ASCII letters and the letters of the Latin-1 and Greek and
/// Cyrillic blocks that have a simple lower-case form; other text unchanged.
std::string lowercasedKey(std::string_view key);

}  // namespace orvane
