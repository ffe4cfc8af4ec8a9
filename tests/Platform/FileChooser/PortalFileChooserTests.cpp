// The portal backend against a file chooser portal of the test's own on a
// private session bus.

#include <gtest/gtest.h>

#include "ChooserTestSupport.h"
#include "FakeFileChooserPortal.h"
#include "Platform/FileChooser/PortalFileChooser.h"
#include "PrivateSessionBus.h"

namespace file_chooser_test {
namespace {

using orvane::platform::FileChooserAnswer;
using orvane::platform::FileChooserRequest;
using orvane::platform::MainQueue;
using orvane::platform::PortalFileChooser;
using Outcome = FileChooserAnswer::Outcome;

// Member order matters here: folder comes first because the bus keeps its configuration and socket
// in it, and destruction runs the other way, so the daemon is stopped before folder is destroyed.
class PortalFileChooserTest : public ::testing::Test {
 protected:
    // The bus constructor reports a failure through problem() and an empty address. Failing
    // fatally here keeps the test body from running without a bus.
    void SetUp() override { ASSERT_FALSE(bus.address().empty()) << bus.problem(); }
    TemporaryFolder folder;
    PrivateSessionBus bus{folder.path()};
    MainQueue queue;
};

FileChooserRequest saveRequest() {
    FileChooserRequest r;
    r.kind = FileChooserRequest::Kind::save;
    r.title = "Save Plan";
    r.suggestedName = "Untitled plan.plan.json";
    r.folder = "/home/someone/Vans";
    r.filters = {{"Trailwick plans", {"*.plan.json"}}, {"All files", {"*"}}};
    r.parentWindow = "x11:1a00007";
    return r;
}

TEST_F(PortalFileChooserTest, AsksTheQuestionAndWaitsForTheResponseWithoutHoldingTheCaller) {
    FakeFileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.ready()) << portal.problem();
    PortalFileChooser chooser(queue, bus.address());
    Answer answer;
    chooser.choose(saveRequest(), answer.done());
    // By the time this returns the portal has the question, so an empty answer below shows that
    // the chooser is waiting for the response, not that it has yet to ask.
    ASSERT_TRUE(portal.waitForCalls(1));
    // The dialog is open and the caller's loop goes on: nothing answered yet.
    queue.drain();
    EXPECT_TRUE(chooser.isAsking());
    EXPECT_FALSE(answer.value);

    const auto call = portal.call(0);
    EXPECT_EQ(call.method, "SaveFile");
    EXPECT_EQ(call.title, "Save Plan");
    EXPECT_EQ(call.parentWindow, "x11:1a00007");
    EXPECT_EQ(call.currentName, "Untitled plan.plan.json");
    EXPECT_EQ(call.currentFolder, "/home/someone/Vans");
    EXPECT_EQ(call.filterNames, (std::vector<std::string>{"Trailwick plans", "All files"}));

    // The portal responds with a URI and the caller gets a plain path: %20 is decoded, so
    // My%20van.plan.json becomes "My van.plan.json".
    portal.respond(0, {"file:///home/someone/Vans/My%20van.plan.json"});
    ASSERT_TRUE(answer.await(queue));
    EXPECT_EQ(answer.value->outcome, Outcome::chosen);
    EXPECT_EQ(answer.value->path, "/home/someone/Vans/My van.plan.json");
    EXPECT_FALSE(chooser.isAsking());
}

TEST_F(PortalFileChooserTest, TheResponseOfEachKindIsTheAnswerOfThatKind) {
    struct Row {
        const char* name;
        FileChooserRequest::Kind kind;
        std::uint32_t response;
        std::vector<std::string> uris;
        Outcome outcome;
        std::string path;
    };
    // Response 0 gives a chosen file when a local file URI comes with it. The sftp row and the row
    // with no URI also carry 0, yet end as cancelled with an empty path, the same answer as for
    // responses 1 and 2.
    const Row rows[] = {
        {"open chosen",
         FileChooserRequest::Kind::open,
         0,
         {"file:///tmp/a.plan.json"},
         Outcome::chosen,
         "/tmp/a.plan.json"},
        {"open cancelled", FileChooserRequest::Kind::open, 1, {}, Outcome::cancelled, ""},
        {"ended otherwise", FileChooserRequest::Kind::save, 2, {}, Outcome::cancelled, ""},
        {"not a local file", FileChooserRequest::Kind::open, 0, {"sftp://host/a.plan.json"}, Outcome::cancelled, ""},
        {"success with no file", FileChooserRequest::Kind::save, 0, {}, Outcome::cancelled, ""},
    };
    FakeFileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.ready()) << portal.problem();
    // One chooser serves the five rows, so a row also shows that the answer before it left the
    // chooser free to ask again.
    PortalFileChooser chooser(queue, bus.address());
    std::size_t calls = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileChooserRequest request;
        request.kind = row.kind;
        Answer answer;
        chooser.choose(request, answer.done());
        // The portal's count runs on over the rows, so calls is raised first: the third row waits
        // for 3 calls, then reads call 2, its own.
        ASSERT_TRUE(portal.waitForCalls(++calls));
        EXPECT_EQ(portal.call(calls - 1).method, row.kind == FileChooserRequest::Kind::open ? "OpenFile" : "SaveFile");
        portal.respond(row.response, row.uris);
        ASSERT_TRUE(answer.await(queue));
        EXPECT_EQ(answer.value->outcome, row.outcome);
        EXPECT_EQ(answer.value->path, row.path);
    }
}

// The bus runs, but nobody on it owns the portal's name and its configuration sets up no service
// activation. The daemon therefore answers with a ServiceUnknown error, whose name must reach the
// problem text.
TEST_F(PortalFileChooserTest, NoPortalOnTheBusIsUnavailable) {
    PortalFileChooser chooser(queue, bus.address());
    Answer answer;
    chooser.choose(saveRequest(), answer.done());
    ASSERT_TRUE(answer.await(queue));
    EXPECT_EQ(answer.value->outcome, Outcome::unavailable);
    EXPECT_NE(answer.value->problem.find("ServiceUnknown"), std::string::npos) << answer.value->problem;
}

TEST_F(PortalFileChooserTest, NoBusIsUnavailable) {
    // The fixture's own bus is up, but this address names a socket path inside the folder that
    // nothing listens on, so connecting is what fails.
    PortalFileChooser chooser(queue, "unix:path=" + (folder.path() / "no-bus-here").string());
    Answer answer;
    chooser.choose(saveRequest(), answer.done());
    ASSERT_TRUE(answer.await(queue));
    EXPECT_EQ(answer.value->outcome, Outcome::unavailable);
}

TEST_F(PortalFileChooserTest, ASecondQuestionWhileOneIsOpenIsCancelledAndTheFirstGoesOn) {
    FakeFileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.ready()) << portal.problem();
    PortalFileChooser chooser(queue, bus.address());
    Answer first, second;
    chooser.choose(saveRequest(), first.done());
    ASSERT_TRUE(portal.waitForCalls(1));
    chooser.choose(saveRequest(), second.done());
    // This answer comes before the portal has responded to anything: the second question is turned
    // away, not queued behind the first.
    ASSERT_TRUE(second.await(queue));
    EXPECT_EQ(second.value->outcome, Outcome::cancelled);
    EXPECT_FALSE(first.value);
    portal.respond(0, {"file:///tmp/first.plan.json"});
    ASSERT_TRUE(first.await(queue));
    EXPECT_EQ(first.value->path, "/tmp/first.plan.json");
}

TEST_F(PortalFileChooserTest, AChooserThatGoesAwayClosesItsDialogAndAnswersNobody) {
    FakeFileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.ready()) << portal.problem();
    Answer answer;
    {
        // The inner block destroys the chooser while its dialog is still open; answer and portal
        // are declared outside it so that both can be checked afterwards.
        PortalFileChooser chooser(queue, bus.address());
        chooser.choose(saveRequest(), answer.done());
        ASSERT_TRUE(portal.waitForCalls(1));
    }
    EXPECT_TRUE(portal.waitForClose());
    // Running what is left in the queue gives a late answer its chance to arrive, so the empty
    // value below counts.
    queue.drain();
    EXPECT_FALSE(answer.value);
}

TEST(PathOfFileUri, ReadsLocalFileUrisOnly) {
    struct Row {
        const char* uri;
        std::optional<std::string> path;
    };
    // An empty host and localhost are accepted, another host is not. Decoding works on bytes:
    // %C3%A9 becomes the two bytes C3 A9. An escape cut short (%2), one that is not hexadecimal
    // (%zz) and an encoded NUL (%00) refuse the whole URI, as does a URI with no path.
    const Row rows[] = {
        {"file:///home/a/van.plan.json", "/home/a/van.plan.json"},
        {"file://localhost/home/a/b%20c.json", "/home/a/b c.json"},
        {"file:///home/%C3%A9t%C3%A9/x", "/home/\xC3\xA9t\xC3\xA9/x"},
        {"file://otherhost/x", std::nullopt},
        {"https://example.org/x", std::nullopt},
        {"file:///bad%2", std::nullopt},
        {"file:///bad%zz", std::nullopt},
        {"file:///nul%00byte", std::nullopt},
        {"file://", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uri);
        const auto path = orvane::platform::pathOfFileUri(row.uri);
        ASSERT_EQ(path.has_value(), row.path.has_value());
        if (path) {
            EXPECT_EQ(path->string(), *row.path);
        }
    }
}

}  // namespace
}  // namespace file_chooser_test
