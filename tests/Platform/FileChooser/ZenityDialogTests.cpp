// The zenity backend against zenity itself, on a virtual display of the
// test's own: the dialog opens, the window's loop goes on, and what a person
// types into the dialog (or Escape) is the answer.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ChooserTestSupport.h"
#include "Platform/FileChooser/ZenityFileChooser.h"
#include "tests/App/RealWindowSession.h"

namespace file_chooser_test {
namespace {

using orvane::platform::FileChooserAnswer;
using orvane::platform::FileChooserRequest;
using orvane::platform::MainQueue;
using orvane::platform::ZenityFileChooser;
using orvane::testing::VirtualDisplay;

bool zenityInstalled() { return std::system("command -v zenity >/dev/null 2>&1") == 0; }

TEST(ZenityDialog, WhatIsTypedIntoTheDialogIsTheAnswerAndEscapeIsACancel) {
    if (!zenityInstalled()) GTEST_SKIP() << "zenity is not installed (packages/filechooser.list)";
    VirtualDisplay display(1280, 900);
    ASSERT_TRUE(display.running()) << display.error();
    TemporaryFolder folder;
    ::setenv("DISPLAY", display.name().c_str(), 1);
    // No session bus: GTK's settings and accessibility stay out of it.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder.path() / "no-bus").string()).c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    MainQueue queue;
    ZenityFileChooser chooser(queue);

    FileChooserRequest save;
    save.kind = FileChooserRequest::Kind::save;
    save.title = "Save Plan";
    save.suggestedName = "Untitled plan.plan.json";
    save.folder = folder.path();
    save.filters = {{"Trailwick plans", {"*.plan.json"}}};
    Answer saved;
    chooser.choose(save, saved.done());
    // The dialog is up once X shows its window; the caller has not waited for it.
    const std::string dialog = display.xdotoolOutput("search --sync --onlyvisible --name '^Save Plan$'");
    ASSERT_FALSE(dialog.empty());
    queue.drain();
    EXPECT_FALSE(saved.value);
    EXPECT_TRUE(chooser.isAsking());
    // The name's stem is selected, as GTK offers it: typing replaces it.
    const std::string id = dialog.substr(0, dialog.find('\n'));
    EXPECT_EQ(display.xdotool("windowfocus --sync " + id + " type --delay 20 Weekender.plan"), 0);
    EXPECT_EQ(display.xdotool("key --window " + id + " Return"), 0);
    ASSERT_TRUE(saved.await(queue));
    EXPECT_EQ(saved.value->outcome, FileChooserAnswer::Outcome::chosen);
    EXPECT_EQ(saved.value->path, folder.path() / "Weekender.plan.json");

    FileChooserRequest open;
    open.title = "Open Plan";
    open.folder = folder.path();
    Answer opened;
    chooser.choose(open, opened.done());
    const std::string openDialog = display.xdotoolOutput("search --sync --onlyvisible --name '^Open Plan$'");
    ASSERT_FALSE(openDialog.empty());
    const std::string openId = openDialog.substr(0, openDialog.find('\n'));
    EXPECT_EQ(display.xdotool("windowfocus --sync " + openId + " key Escape"), 0);
    ASSERT_TRUE(opened.await(queue));
    EXPECT_EQ(opened.value->outcome, FileChooserAnswer::Outcome::cancelled);
}

}  // namespace
}  // namespace file_chooser_test
