#include <gtest/gtest.h>

#include <netdb.h>

#include "Platform/Stores/BoundedLookUp.h"
#include "Platform/Stores/CancelSignal.h"

using orvane::platform::CancelSignal;
using orvane::platform::lookUpHost;

// The look-up's own time limit is the resolver's to meet (a test cannot make
// one hang); what the caller controls is checked here: literals need no
// resolver, and a raised cancel signal ends the wait before any answer.
TEST(BoundedLookUp, LiteralsAnswerAtOnceAndClosingEndsTheWait) {
    struct Row {
        const char* name;
        std::string host;
        bool cancelled;
        bool found;
        std::string why;
    };
    const Row rows[] = {
        {"IPv4 literal", "127.0.0.1", false, true, ""},
        {"IPv6 literal while closing", "::1", true, true, ""},
        {"host name while closing", "localhost", true, false, "cannot look up the host (closing)"},
    };
    for (const Row& row : rows) {
        CancelSignal cancel;
        if (row.cancelled) cancel.raise();
        std::string why;
        const auto found = lookUpHost(row.host, 6379, std::chrono::seconds(60), &cancel, why);
        EXPECT_EQ(found != nullptr, row.found) << row.name;
        EXPECT_EQ(why, row.why) << row.name;
        if (found) {
            EXPECT_EQ(found->ai_socktype, SOCK_STREAM) << row.name;
        }
    }
}
