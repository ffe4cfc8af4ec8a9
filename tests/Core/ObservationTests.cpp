#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/Core/Observation.h"
#include "Platform/Core/Published.h"

using orvane::platform::ObservationRegistrar;
using orvane::platform::Published;
using orvane::platform::Tracked;
using orvane::platform::withObservationTracking;

namespace {
struct Model {
    ObservationRegistrar registrar;
    Tracked<double> number{registrar, 0, 1.0};
    Tracked<std::string> text{registrar, 1, "a"};
    Tracked<bool> flag{registrar, 2, false};
};
}  // namespace

TEST(Observation, FiresOnceForTheFirstChangeOfAnyReadProperty) {
    Model m;
    int fired = 0;
    withObservationTracking([&] { return m.number.get() + static_cast<double>(m.text.get().size()); },
                            [&] { ++fired; });
    m.text.set("b");
    m.number.set(2.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(m.registrar.observerCount(), 0u);
}

TEST(Observation, UnreadPropertiesDoNotNotify) {
    Model m;
    int fired = 0;
    withObservationTracking([&] { (void)m.number.get(); }, [&] { ++fired; });
    m.flag.set(true);
    m.text.mutate([](std::string& s) { s += "x"; });
    EXPECT_EQ(fired, 0);
}

TEST(Observation, AssignmentNotifiesOnlyOnDifferenceMutationAlways) {
    struct Case {
        const char* name;
        std::function<void(Model&)> change;
        bool notifies;
    };
    const Case cases[] = {
        {"same value", [](Model& m) { m.number.set(1.0); }, false},
        {"different value", [](Model& m) { m.number.set(2.0); }, true},
        {"NaN always differs", [](Model& m) { m.number.set(std::nan("")); }, true},
        {"mutation to same value", [](Model& m) { m.number.mutate([](double& v) { v = 1.0; }); }, true},
    };
    for (const auto& c : cases) {
        Model m;
        bool fired = false;
        withObservationTracking([&] { (void)m.number.get(); }, [&] { fired = true; });
        c.change(m);
        EXPECT_EQ(fired, c.notifies) << c.name;
    }
    Model m;
    m.number.set(std::nan(""));
    bool fired = false;
    withObservationTracking([&] { (void)m.number.get(); }, [&] { fired = true; });
    m.number.set(std::nan(""));
    EXPECT_TRUE(fired) << "NaN replaced by NaN";
}

TEST(Observation, NestedReaderMakesOuterDependToo) {
    Model m;
    int inner = 0, outer = 0;
    withObservationTracking(
        [&] { withObservationTracking([&] { (void)m.flag.get(); }, [&] { ++inner; }); },
        [&] { ++outer; });
    m.flag.set(true);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}

TEST(Observation, HandlerMayReRegister) {
    Model m;
    int fired = 0;
    std::function<void()> observe = [&] {
        withObservationTracking([&] { (void)m.number.get(); }, [&] {
            ++fired;
            observe();
        });
    };
    observe();
    m.number.set(5);
    m.number.set(6);
    EXPECT_EQ(fired, 2);
}

TEST(Published, NotifiesBeforeStoringAndStopsWhenUnsubscribed) {
    Published<int> value(1);
    std::vector<std::pair<int, int>> seen;  // (old, new)
    {
        auto subscription = value.subscribe([&](const int& next) { seen.emplace_back(value.get(), next); });
        value = 2;
        value = 2;
    }
    value = 3;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(1, 2));
    EXPECT_EQ(seen[1], std::make_pair(2, 2));
    EXPECT_EQ(value.get(), 3);
}
