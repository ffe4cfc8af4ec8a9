/*
 * Feeds key presses with made-up timestamps to the input router and compares the action each one
 * returns. The time is an argument, so nothing waits on a clock and the debounce limit can be hit
 * exactly. Presses within a script share one router, because a result depends on the accepted
 * presses before it. Further tests cover the raw names of the actions, the set of held keys and
 * the lower-casing of key strings.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Shell/OrvaneMacInputRouter.h"

using orvane::OrvaneMacInputRouter;
using orvane::OrvaneShortcutAction;
using A = OrvaneShortcutAction;

namespace {

// One call of handleKeyDown with its expected result; nullopt means no action, whether the press
// was debounced, a repeat or an unmapped key.
struct Press {
    std::string key;
    bool isRepeat;
    double now;
    std::optional<OrvaneShortcutAction> expected;
};

struct Script {
    const char* name;
    double debounce;
    std::vector<Press> presses;
};

}  // namespace

TEST(OrvaneShortcutAction, RawValuesAreCaseNamesInDeclarationOrder) {
    const auto cases = orvane::allCases<OrvaneShortcutAction>();
    ASSERT_EQ(cases.size(), 9u);
    EXPECT_EQ(orvane::rawValue(cases.front()), "togglePrimaryPhysics");
    EXPECT_EQ(orvane::rawValue(cases.back()), "switchPreset4");
    // The round trip also shows that no two actions share a raw value, since fromRaw could return
    // only one of them.
    for (auto action : cases) EXPECT_EQ(orvane::fromRaw<OrvaneShortcutAction>(orvane::rawValue(action)), action);
    EXPECT_EQ(orvane::fromRaw<OrvaneShortcutAction>("SwitchPreset1"), std::nullopt);
    EXPECT_EQ(orvane::fromRaw<OrvaneShortcutAction>(""), std::nullopt);
}

TEST(OrvaneMacInputRouter, KeyScripts) {
    // Expected results follow from the time since the last accepted press of the same key. In the
    // second script 0.13 is refused and 0.2 accepted, as 0.2 is measured from 0.0; had 0.13 been
    // recorded, the gap would be 0.07 and too short.
    const Script scripts[] = {
        {"space, debounced, equal interval accepted",
         0.14,
         {{" ", false, 0.0, A::togglePrimaryPhysics},
          {" ", false, 0.1, std::nullopt},
          {" ", false, 0.14, A::togglePrimaryPhysics}}},
        {"rejected presses are not recorded",
         0.14,
         {{" ", false, 0.0, A::togglePrimaryPhysics},
          {" ", false, 0.13, std::nullopt},
          {" ", false, 0.2, A::togglePrimaryPhysics}}},
        {"upper and lower case share one entry",
         0.14,
         {{"R", false, 0.0, A::resetCameraOrbit}, {"r", false, 0.05, std::nullopt}, {"r", false, 0.3, A::resetCameraOrbit}}},
        {"repeat never fires, even for a fresh key, and records nothing",
         0.14,
         {{"v", true, 0.0, std::nullopt}, {"v", false, 0.01, A::exportViralReel}}},
        {"unmapped key is recorded and debounced",
         0.14,
         {{"x", false, 0.0, std::nullopt}, {"x", false, 0.1, std::nullopt}}},
        {"digit keys debounce independently",
         0.14,
         {{"1", false, 0.0, A::switchPreset1}, {"2", false, 0.01, A::switchPreset2}, {"1", false, 0.02, std::nullopt}}},
        {"zero debounce accepts equal timestamps",
         0.0,
         {{"m", false, 1.0, A::triggerVoiceDirector}, {"m", false, 1.0, A::triggerVoiceDirector}}},
        {"every mapped key",
         0.14,
         {{"t", false, 0, A::toggleTurntable360},
          {"3", false, 0, A::switchPreset3},
          {"4", false, 0, A::switchPreset4},
          {"M", false, 0, A::triggerVoiceDirector},
          {"V", false, 0, A::exportViralReel}}},
        {"multi-character strings never match",
         0.14,
         {{"rr", false, 0, std::nullopt}, {"  ", false, 0, std::nullopt}, {"", false, 0, std::nullopt}}},
    };
    for (const auto& script : scripts) {
        OrvaneMacInputRouter router;
        router.debounceSeconds = script.debounce;
        for (std::size_t i = 0; i < script.presses.size(); ++i) {
            const auto& p = script.presses[i];
            EXPECT_EQ(router.handleKeyDown(p.key, p.isRepeat, p.now), p.expected) << script.name << ", press " << i;
        }
    }
}

TEST(OrvaneMacInputRouter, ActiveKeysFollowAcceptedPressesAndReleases) {
    OrvaneMacInputRouter router;
    EXPECT_TRUE(router.activeKeys().empty());
    router.handleKeyDown("R", false, 0);
    router.handleKeyDown("x", false, 0);
    router.handleKeyDown("q", true, 0);  // repeats are not recorded
    // "R" is held as "r", and "x" is held although it maps to no action.
    EXPECT_EQ(router.activeKeys(), (std::set<std::string>{"r", "x"}));

    router.handleKeyUp("R");
    router.handleKeyUp("never-pressed");
    EXPECT_EQ(router.activeKeys(), (std::set<std::string>{"x"}));

    // Releasing does not reset the debounce.
    EXPECT_EQ(router.handleKeyDown("r", false, 0.1), std::nullopt);

    router.flushOnFocusLoss();
    EXPECT_TRUE(router.activeKeys().empty());
    EXPECT_EQ(router.handleKeyDown("x", false, 0.1), std::nullopt);
    // Neither the release, the flush nor the refused press at 0.1 moved the last accepted time:
    // 0.14 is counted from the press at 0 and is long enough.
    EXPECT_EQ(router.handleKeyDown("r", false, 0.14), A::resetCameraOrbit);
}

TEST(OrvaneMacInputRouter, LowerCasingBeyondAscii) {
    struct Row {
        const char* name;
        const char* in;
        const char* out;
    };
    // The Greek row changes both bytes, CE A9 to CF 89, so adjusting the last byte alone would not
    // do. The malformed literals are split because "\xFFA" would be read as a single hex escape.
    const Row rows[] = {
        {"ascii", "AbZ", "abz"},   {"latin-1", "\xC3\x89", "\xC3\xA9"},       {"greek", "\xCE\xA9", "\xCF\x89"},
        {"cyrillic", "\xD0\x96", "\xD0\xB6"}, {"multiplication sign stays", "\xC3\x97", "\xC3\x97"},
        {"malformed bytes pass through", "\xFF" "A", "\xFF" "a"},
    };
    for (const auto& row : rows) EXPECT_EQ(orvane::lowercasedKey(row.in), row.out) << row.name;
}
