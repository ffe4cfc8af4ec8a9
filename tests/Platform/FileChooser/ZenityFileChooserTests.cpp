// The zenity backend against a stand-in program that answers as zenity
// does (its exit status and standard output), and the arguments it is given.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ChooserTestSupport.h"
#include "Platform/FileChooser/ZenityFileChooser.h"

namespace file_chooser_test {
namespace {

using orvane::platform::FileChooserAnswer;
using orvane::platform::FileChooserRequest;
using orvane::platform::MainQueue;
using orvane::platform::ZenityFileChooser;
using Outcome = FileChooserAnswer::Outcome;

// Streams the whole file, newlines included. A file that cannot be opened gives an empty string,
// so a comparison fails instead of throwing.
std::string readAll(const std::filesystem::path& p) {
    std::ostringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

class ZenityFileChooserTest : public ::testing::Test {
 protected:
    // The last argument 0 keeps a DISPLAY that is already set. Setting it before each test also
    // restores the variable after the test that unsets it.
    void SetUp() override {
        // The stand-in runs only where zenity could: with a display named.
        ::setenv("DISPLAY", ":test-display", 0);
    }
    TemporaryFolder folder;
    MainQueue queue;
};

TEST_F(ZenityFileChooserTest, ExitStatusAndOutputAreTheAnswer) {
    struct Row {
        const char* name;
        std::string output;
        int status;
        Outcome outcome;
        std::string path;
    };
    // Status 0 needs a path to count as chosen: the newline that ends the output is taken off, and
    // if nothing remains, as for "\n", the answer is cancelled. Statuses 1 and 5 are cancelled
    // too, while 255 means the dialog could not be shown.
    const Row rows[] = {
        {"chosen", "/home/a/My van.plan.json\n", 0, Outcome::chosen, "/home/a/My van.plan.json"},
        {"cancelled", "", 1, Outcome::cancelled, ""},
        {"timed out", "", 5, Outcome::cancelled, ""},
        {"nothing said", "\n", 0, Outcome::cancelled, ""},
        {"could not start", "", 255, Outcome::unavailable, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto program = writeZenityStandIn(folder.path(), row.output, row.status);
        ZenityFileChooser chooser(queue, program.string());
        Answer answer;
        chooser.choose(FileChooserRequest{}, answer.done());
        ASSERT_TRUE(answer.await(queue));
        EXPECT_EQ(answer.value->outcome, row.outcome);
        EXPECT_EQ(answer.value->path, row.path);
    }
}

TEST_F(ZenityFileChooserTest, TheWindowGoesOnWhileTheDialogIsOpen) {
    const auto program = writeZenityStandIn(folder.path(), "/tmp/later.plan.json\n", 0, /*waitForGo=*/true);
    ZenityFileChooser chooser(queue, program.string());
    Answer answer;
    chooser.choose(FileChooserRequest{}, answer.done());
    queue.drain();
    EXPECT_TRUE(chooser.isAsking());
    EXPECT_FALSE(answer.value);
    // The person picks the file: the stand-in goes on.
    {
        // The braces close the stream, so the line has been written out before the test waits for
        // the answer.
        std::ofstream go(folder.path() / "go");
        go << "go\n";
    }
    ASSERT_TRUE(answer.await(queue));
    EXPECT_EQ(answer.value->path, "/tmp/later.plan.json");
    EXPECT_FALSE(chooser.isAsking());
}

TEST_F(ZenityFileChooserTest, NoProgramOrNoDisplayIsUnavailable) {
    {
        // A program that does not exist is reported through the answer, as the other outcomes are;
        // choose() itself gives no error to the caller.
        ZenityFileChooser chooser(queue, (folder.path() / "no-such-zenity").string());
        Answer answer;
        chooser.choose(FileChooserRequest{}, answer.done());
        ASSERT_TRUE(answer.await(queue));
        EXPECT_EQ(answer.value->outcome, Outcome::unavailable);
    }
    // This time the program exists and would answer with a path, so the missing display variables
    // are the one reason left for being unavailable.
    const auto program = writeZenityStandIn(folder.path(), "/tmp/x\n", 0);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ZenityFileChooser chooser(queue, program.string());
    Answer answer;
    chooser.choose(FileChooserRequest{}, answer.done());
    ASSERT_TRUE(answer.await(queue));
    EXPECT_EQ(answer.value->outcome, Outcome::unavailable);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "args.txt"));
}

TEST_F(ZenityFileChooserTest, TheRequestBecomesZenitysArguments) {
    FileChooserRequest save;
    save.kind = FileChooserRequest::Kind::save;
    save.title = "Save Plan";
    save.suggestedName = "Untitled plan.plan.json";
    save.folder = "/home/a/Vans";
    save.filters = {{"Trailwick plans", {"*.plan.json"}}, {"All files", {"*"}}};
    // The status is 1 because the answer does not matter here; the run is needed for the arguments
    // it records.
    const auto program = writeZenityStandIn(folder.path(), "", 1);
    ZenityFileChooser chooser(queue, program.string());
    Answer answer;
    chooser.choose(save, answer.done());
    ASSERT_TRUE(answer.await(queue));
    EXPECT_EQ(readAll(folder.path() / "args.txt"),
              "--file-selection\n--title=Save Plan\n--save\n--confirm-overwrite\n"
              "--filename=/home/a/Vans/Untitled plan.plan.json\n"
              "--file-filter=Trailwick plans | *.plan.json\n--file-filter=All files | *\n");

    FileChooserRequest open;
    open.title = "Open Plan";
    open.folder = "/home/a/Vans";
    // The kind is left at its default, which adds neither --save nor --confirm-overwrite. With no
    // suggested name the folder keeps a trailing slash: "/home/a/Vans" becomes "/home/a/Vans/".
    EXPECT_EQ(ZenityFileChooser::arguments(open),
              (std::vector<std::string>{"--file-selection", "--title=Open Plan", "--filename=/home/a/Vans/"}));
}

TEST_F(ZenityFileChooserTest, AChooserThatGoesAwayEndsItsDialog) {
    const auto program = writeZenityStandIn(folder.path(), "/tmp/never\n", 0, /*waitForGo=*/true);
    Answer answer;
    {
        ZenityFileChooser chooser(queue, program.string());
        chooser.choose(FileChooserRequest{}, answer.done());
        // The stand-in is running once it has written its arguments.
        ASSERT_TRUE(queue.runUntil([&] { return std::filesystem::exists(folder.path() / "args.txt"); },
                                   std::chrono::seconds(60)));
    }
    queue.drain();
    EXPECT_FALSE(answer.value);
}

}  // namespace
}  // namespace file_chooser_test
