// Which backend asks: the chain moves on only past backends that cannot ask
// on this machine; the typed path is the window's own last resort.

#include <gtest/gtest.h>

#include "ChooserTestSupport.h"
#include "Platform/FileChooser/FileChooserChain.h"
#include "Platform/FileChooser/PortalFileChooser.h"
#include "Platform/FileChooser/TypedPathChooser.h"
#include "Platform/FileChooser/ZenityFileChooser.h"
#include "PrivateSessionBus.h"

namespace file_chooser_test {
namespace {

using orvane::platform::FileChooser;
using orvane::platform::FileChooserAnswer;
using orvane::platform::FileChooserChain;
using orvane::platform::FileChooserRequest;
using orvane::platform::MainQueue;
using orvane::platform::PortalFileChooser;
using orvane::platform::TypedPathChooser;
using orvane::platform::ZenityFileChooser;
using Outcome = FileChooserAnswer::Outcome;

/// A backend that gives one scripted answer and counts its questions.
class ScriptedChooser final : public FileChooser {
 public:
    // The counter belongs to the test and is held by reference, so it can still be read once the
    // chooser itself has been handed to the chain. It has to outlive the chooser.
    ScriptedChooser(MainQueue& queue, std::string name, FileChooserAnswer answer, int& asked)
        : queue_(queue), name_(std::move(name)), answer_(std::move(answer)), asked_(asked) {}
    std::string_view name() const override { return name_; }
    void choose(FileChooserRequest, Done done) override {
        ++asked_;
        // Posted instead of called directly, so the question stays open until the queue runs. The
        // answer is copied, which lets the chooser be asked again.
        queue_.post([done = std::move(done), a = answer_] { done(a); });
    }
    bool isAsking() const override { return false; }

 private:
    MainQueue& queue_;
    std::string name_;
    FileChooserAnswer answer_;
    int& asked_;
};

TEST(FileChooserChain, OnlyABackendThatCannotAskPassesTheQuestionOn) {
    struct Row {
        const char* name;
        FileChooserAnswer first, second;
        Outcome outcome;
        std::string answeredBy;
        int secondAsked;
    };
    // The last column shows where the chain stopped: a choice or a cancel leaves the second
    // backend unasked, and only an unavailable first one brings it to 1. When both are
    // unavailable, that is the final outcome.
    const Row rows[] = {
        {"first chooses", FileChooserAnswer::chosen("/a"), FileChooserAnswer::chosen("/b"), Outcome::chosen, "first",
         0},
        {"a cancel is the answer", FileChooserAnswer::cancelled(), FileChooserAnswer::chosen("/b"), Outcome::cancelled,
         "first", 0},
        {"first cannot ask", FileChooserAnswer::unavailable("no portal"), FileChooserAnswer::chosen("/b"),
         Outcome::chosen, "second", 1},
        {"none can ask", FileChooserAnswer::unavailable("no portal"), FileChooserAnswer::unavailable("no zenity"),
         Outcome::unavailable, "second", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MainQueue queue;
        // Declared before the chain, so they are destroyed after the backends that refer to them.
        int firstAsked = 0, secondAsked = 0;
        std::vector<std::unique_ptr<FileChooser>> backends;
        backends.push_back(std::make_unique<ScriptedChooser>(queue, "first", row.first, firstAsked));
        backends.push_back(std::make_unique<ScriptedChooser>(queue, "second", row.second, secondAsked));
        FileChooserChain chain(queue, std::move(backends));
        Answer answer;
        chain.choose({}, answer.done());
        // Still true here because the backend's answer waits in a queue nobody has run yet.
        EXPECT_TRUE(chain.isAsking());
        ASSERT_TRUE(answer.await(queue));
        EXPECT_EQ(answer.value->outcome, row.outcome);
        // With none able to ask, the name is that of the last backend tried, although it gave no
        // usable answer.
        EXPECT_EQ(chain.lastBackend(), row.answeredBy);
        EXPECT_EQ(firstAsked, 1);
        EXPECT_EQ(secondAsked, row.secondAsked);
        EXPECT_FALSE(chain.isAsking());
    }
}

// The real backends in the order the window uses: a bus with no portal on
// it, then zenity (a stand-in here), then the typed path.
TEST(FileChooserChain, WithoutAPortalZenityAsksAndWithoutZenityTheWindowDoes) {
    TemporaryFolder folder;
    PrivateSessionBus bus(folder.path());
    ASSERT_FALSE(bus.address().empty()) << bus.problem();
    ::setenv("DISPLAY", ":test-display", 0);
    MainQueue queue;
    const auto zenity = writeZenityStandIn(folder.path(), "/home/a/picked.plan.json\n", 0);
    for (const bool zenityThere : {true, false}) {
        SCOPED_TRACE(zenityThere ? "zenity there" : "no zenity");
        std::vector<std::unique_ptr<FileChooser>> backends;
        // The bus is running but nobody owns the portal's name on it, so this backend fails in
        // both rounds and the question moves on.
        backends.push_back(std::make_unique<PortalFileChooser>(queue, bus.address()));
        // The second round points at a program that does not exist, which has to count as unable
        // to ask rather than as a cancel.
        backends.push_back(std::make_unique<ZenityFileChooser>(
            queue, zenityThere ? zenity.string() : (folder.path() / "missing").string()));
        auto typed = std::make_unique<TypedPathChooser>(queue);
        // Taken before ownership moves to the chain. The object stays where it is, so the
        // reference remains good while the chain lives.
        TypedPathChooser& field = *typed;
        backends.push_back(std::move(typed));
        FileChooserChain chain(queue, std::move(backends));
        Answer answer;
        FileChooserRequest request;
        request.folder = "/home/a";
        chain.choose(request, answer.done());
        if (!zenityThere) {
            // The typed field receives the question only after the two backends before it have
            // given up, which needs the queue to run. Text submitted earlier would have no
            // question to answer.
            ASSERT_TRUE(queue.runUntil([&] { return field.question().has_value(); }, std::chrono::seconds(60)));
            // A bare name is joined to the request's folder, giving /home/a/typed.plan.json.
            field.submit("typed.plan.json");
        }
        ASSERT_TRUE(answer.await(queue));
        EXPECT_EQ(answer.value->outcome, Outcome::chosen);
        EXPECT_EQ(answer.value->path, zenityThere ? "/home/a/picked.plan.json" : "/home/a/typed.plan.json");
        EXPECT_EQ(chain.lastBackend(), zenityThere ? "zenity" : "typed path");
        // At least one, because the second round also skips zenity. The portal comes first as it
        // was tried first, and finding the prefix at position 0 means the entry begins with it.
        ASSERT_GE(chain.skipped().size(), 1u);
        EXPECT_EQ(chain.skipped().front().rfind("portal: ", 0), 0u) << chain.skipped().front();
    }
}

TEST(TypedPathChooser, TheTypedTextIsThePath) {
    struct Row {
        const char* typed;
        std::string path;  // empty: cancelled
    };
    ::setenv("HOME", "/home/someone", 1);
    // Spaces around the text are dropped, a relative name is joined to the start folder, and a
    // leading ~ becomes HOME, which is set above so the result does not depend on the machine.
    // Blank text counts as a cancel.
    const Row rows[] = {
        {"/abs/van.plan.json", "/abs/van.plan.json"},
        {"  van.plan.json ", "/start/van.plan.json"},
        {"~/Vans/v.plan.json", "/home/someone/Vans/v.plan.json"},
        {"   ", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        MainQueue queue;
        TypedPathChooser chooser(queue);
        int shownOrHidden = 0;
        // Set before the question is asked, because the first notice comes during that call.
        chooser.onChange = [&] { ++shownOrHidden; };
        FileChooserRequest request;
        request.folder = "/start";
        Answer answer;
        chooser.choose(request, answer.done());
        ASSERT_TRUE(chooser.question());
        EXPECT_EQ(shownOrHidden, 1) << "the window is told the question opened";
        chooser.submit(row.typed);
        // The question closes on submitting, before the answer is delivered, so the window can
        // hide the field at once.
        EXPECT_FALSE(chooser.question());
        EXPECT_EQ(shownOrHidden, 2);
        // The answer itself comes through the queue and would not be there without this.
        queue.drain();
        ASSERT_TRUE(answer.value);
        EXPECT_EQ(answer.value->outcome, row.path.empty() ? Outcome::cancelled : Outcome::chosen);
        EXPECT_EQ(answer.value->path, row.path);
    }
}

}  // namespace
}  // namespace file_chooser_test
