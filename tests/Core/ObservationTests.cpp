/*
 * Checks one-shot change tracking: withObservationTracking runs a reader, notes with the model's
 * registrar which Tracked values it got, and leaves the registration in the caller's handle. The
 * first change to one of those values runs the handler and uses the registration up. Several tests
 * move, cancel or destroy the handle to see which handler is still called. The last test covers
 * Published, whose subscribers go on hearing assignments until their subscription ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Platform/Core/Observation.h"
#include "Platform/Core/Published.h"

using orvane::platform::ObservationHandle;
using orvane::platform::ObservationRegistrar;
using orvane::platform::Published;
using orvane::platform::Tracked;
using orvane::platform::withObservationTracking;

namespace {
// The registrar must stay the first member: members are initialised in declaration order, and the
// three Tracked values are constructed with it. Their indexes 0, 1 and 2 must differ, or a change
// to one could pass for a change to another.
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
    ObservationHandle registration;
    // The reader's own result is handed back: 1.0 plus the length of "a" makes 2.0.
    const double read = withObservationTracking(
        registration, [&] { return m.number.get() + static_cast<double>(m.text.get().size()); }, [&] { ++fired; });
    EXPECT_EQ(read, 2.0);
    EXPECT_TRUE(registration.isActive());
    // Spends the registration, so the change to number below finds no observer and fired stays at
    // 1.
    m.text.set("b");
    m.number.set(2.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(registration.isActive());
    EXPECT_EQ(m.registrar.observerCount(), 0u);
}

TEST(Observation, UnreadPropertiesDoNotNotify) {
    Model m;
    int fired = 0;
    ObservationHandle registration;
    withObservationTracking(
        registration, [&] { (void)m.number.get(); }, [&] { ++fired; });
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
    // Each case starts from number at 1.0, so set(1.0) compares equal and is silent, while mutate
    // notifies without comparing.
    const Case cases[] = {
        {"same value", [](Model& m) { m.number.set(1.0); }, false},
        {"different value", [](Model& m) { m.number.set(2.0); }, true},
        {"NaN always differs", [](Model& m) { m.number.set(std::nan("")); }, true},
        {"mutation to same value", [](Model& m) { m.number.mutate([](double& v) { v = 1.0; }); }, true},
    };
    for (const auto& c : cases) {
        Model m;
        bool fired = false;
        ObservationHandle registration;
        withObservationTracking(
            registration, [&] { (void)m.number.get(); }, [&] { fired = true; });
        c.change(m);
        EXPECT_EQ(fired, c.notifies) << c.name;
    }
    // The table cannot show this case, as its models start from 1.0. NaN is stored before tracking
    // begins; it is unequal even to itself, so storing it again still counts as a difference.
    Model m;
    m.number.set(std::nan(""));
    bool fired = false;
    ObservationHandle registration;
    withObservationTracking(
        registration, [&] { (void)m.number.get(); }, [&] { fired = true; });
    m.number.set(std::nan(""));
    EXPECT_TRUE(fired) << "NaN replaced by NaN";
}

TEST(Observation, NestedReaderMakesOuterDependToo) {
    Model m;
    int inner = 0, outer = 0;
    ObservationHandle innerRegistration, outerRegistration;
    withObservationTracking(
        outerRegistration,
        [&] {
            // Runs inside the outer reader, so the one read of flag is recorded for both
            // registrations.
            withObservationTracking(
                innerRegistration, [&] { (void)m.flag.get(); }, [&] { ++inner; });
        },
        [&] { ++outer; });
    m.flag.set(true);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}

TEST(Observation, HandlerMayReRegister) {
    Model m;
    int fired = 0;
    ObservationHandle registration;
    // A named std::function lets the handler call observe again by reference. That puts a new
    // registration into the same handle while the old handler is still running: set(5) makes fired
    // 1 and re-arms, set(6) makes it 2.
    std::function<void()> observe = [&] {
        withObservationTracking(
            registration, [&] { (void)m.number.get(); },
            [&] {
                ++fired;
                observe();
            });
    };
    observe();
    m.number.set(5);
    m.number.set(6);
    EXPECT_EQ(fired, 2);
}

// The handler of a registration that did not fire may capture a caller's
// locals: once the handle is gone it must neither run nor be kept.
TEST(Observation, AGoneHandleCancelsAndReleasesItsHandler) {
    Model m;
    int fired = 0;
    // The handler takes the only strong reference by move, so watch expires exactly when the
    // handler is destroyed.
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    {
        ObservationHandle registration;
        withObservationTracking(
            registration, [&] { (void)m.number.get(); }, [&fired, captured = std::move(captured)] { ++fired; });
        EXPECT_EQ(m.registrar.observerCount(), 1u);
    }
    EXPECT_TRUE(watch.expired()) << "the handler's captures went with the handle";
    EXPECT_EQ(m.registrar.observerCount(), 0u);
    m.number.set(2.0);
    EXPECT_EQ(fired, 0);
}

TEST(Observation, TheHandleDecidesWhichRegistrationLives) {
    struct Case {
        const char* name;
        std::function<void(ObservationHandle& first, ObservationHandle& second, Model& m, int& fired)> arrange;
        int expected;  // the registrations that fired, in order, as digits (1 the first, 2 the second)
    };
    // Appends the registration's digit to fired. If both ran, first then second, the result would
    // be 12, so an expected 2 also proves that the first stayed silent.
    const auto track = [](ObservationHandle& h, Model& m, int& fired, int which) {
        withObservationTracking(
            h, [&] { (void)m.number.get(); }, [&fired, which] { fired = fired * 10 + which; });
    };
    const Case cases[] = {
        {"tracking again replaces",
         [&](auto& first, auto&, Model& m, int& fired) {
             track(first, m, fired, 1);
             track(first, m, fired, 2);
         },
         2},
        {"a moved handle keeps it",
         [&](auto& first, auto& second, Model& m, int& fired) {
             track(first, m, fired, 1);
             second = std::move(first);
             // The moved-from handle holds nothing now, so cancelling it must not touch the
             // registration that went to second.
             first.cancel();
         },
         1},
        {"moving over a handle cancels what it held",
         [&](auto& first, auto& second, Model& m, int& fired) {
             track(first, m, fired, 1);
             track(second, m, fired, 2);
             first = std::move(second);
             second.cancel();
         },
         2},
        {"cancel",
         [&](auto& first, auto&, Model& m, int& fired) {
             track(first, m, fired, 1);
             first.cancel();
         },
         0},
        {"nothing read registers nothing",
         [&](auto& first, auto&, Model&, int& fired) {
             withObservationTracking(
                 first, [] {}, [&fired] { fired = 1; });
             EXPECT_FALSE(first.isActive());
         },
         0},
    };
    for (const auto& c : cases) {
        Model m;
        int fired = 0;
        ObservationHandle first, second;
        c.arrange(first, second, m, fired);
        m.number.set(7.0);
        EXPECT_EQ(fired, c.expected) << c.name;
        EXPECT_EQ(m.registrar.observerCount(), 0u) << c.name;
    }
}

TEST(Observation, AHandlerMayDropItsOwnHandle) {
    Model m;
    int fired = 0;
    // On the heap, so that the handler can destroy the handle while its own registration is
    // firing.
    auto registration = std::make_unique<ObservationHandle>();
    withObservationTracking(
        *registration, [&] { (void)m.number.get(); },
        [&] {
            ++fired;
            registration.reset();
        });
    m.number.set(2.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(registration, nullptr);
}

TEST(Published, NotifiesBeforeStoringAndStopsWhenUnsubscribed) {
    Published<int> value(1);
    std::vector<std::pair<int, int>> seen;  // (old, new)
    {
        // Inside the callback value still gives the old number, as the new one arrives in next
        // before it is stored. Assigning 2 over 2 is reported too, as (2, 2), and the 3 assigned
        // after the block goes unheard.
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
