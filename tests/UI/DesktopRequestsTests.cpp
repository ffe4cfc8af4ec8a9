// What the view host says about the desktop requests its views make.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/DesktopRequests.h"

namespace ui = orvane::platform::ui;
using ui::DesktopOutcome;

namespace {

// Keeps every answer for the test to give.
class HeldDesktop final : public ui::DesktopServices {
 public:
    void copyToClipboard(const std::string&, ui::DesktopDone done) override { held.push_back(done); }
    std::optional<std::string> clipboardText() override { return std::nullopt; }
    void openURL(const std::string&, ui::DesktopDone done) override { held.push_back(done); }
    void revealFile(const std::string&, ui::DesktopDone done) override { held.push_back(done); }
    void composeMail(const std::string&, const std::string&, ui::DesktopDone done) override { held.push_back(done); }
    void composeMailWithAttachment(const std::string&, const std::string&, ui::DesktopDone done) override {
        held.push_back(done);
    }
    // Requests land here in call order, so in the first test held[0] answers the copy and held[4]
    // the mail with an attachment.
    std::vector<ui::DesktopDone> held;
};

}  // namespace

TEST(DesktopRequests, EachFinishedRequestIsSaidOnceInItsOwnWords) {
    HeldDesktop desktop;
    int changes = 0;
    // The callback captures the counter by reference, so each call to it can be checked against
    // the notice's serial.
    ui::DesktopRequests requests(desktop, [&] { ++changes; });
    requests.copy("OV3D-1");
    requests.open("https://example.org/");
    requests.reveal("/tmp/reel.mp4");
    requests.mail("Van", "OV3D-1");
    requests.mailWithAttachment("Van", "/tmp/reel.mp4");
    ASSERT_EQ(desktop.held.size(), 5u);
    EXPECT_EQ(requests.notice(), ui::DesktopNotice{}) << "nothing said before an answer";

    struct Row {
        const char* name;
        // Index into desktop.held, not the row's own position: the link (1) is answered before the
        // copy (0), so answers need not come in the order of the requests.
        std::size_t request;
        DesktopOutcome outcome;
        const char* said;  // nullptr: nothing new
    };
    // Row order matters, because serial and changes add up from row to row: after the five rows
    // they stand at 0, 1, 2, 3 and 4. A failure with an empty reason drops the colon as well as
    // the reason.
    const std::vector<Row> rows{
        {"the link opened", 1, DesktopOutcome::success(), nullptr},
        {"the copy worked", 0, DesktopOutcome::success(), "Copied"},
        {"no file manager", 2, DesktopOutcome::failure("no application on this desktop opens it"),
         "Could not show the file in the file manager: no application on this desktop opens it"},
        {"a reason with a control character is escaped", 3, DesktopOutcome::failure("bad\x1b]0;x\x07"),
         "Could not start an e-mail draft: bad\\x1B]0;x\\x07"},
        {"a failure with no reason", 4, DesktopOutcome::failure(""), "Could not start an e-mail draft"},
    };
    std::uint64_t serial = 0;
    for (const Row& row : rows) {
        desktop.held[row.request](row.outcome);
        if (row.said) ++serial;
        EXPECT_EQ(requests.notice().serial, serial) << row.name;
        EXPECT_EQ(changes, static_cast<int>(serial)) << row.name;
        // A silent row skips the text check; its unchanged serial already shows that no new notice
        // was made.
        if (row.said) {
            EXPECT_EQ(requests.notice().text, row.said) << row.name;
        }
    }
}

TEST(DesktopRequests, AnAnswerAfterTheRequesterWentIsDropped) {
    HeldDesktop desktop;
    int changes = 0;
    {
        ui::DesktopRequests requests(desktop, [&] { ++changes; });
        requests.open("https://example.org/");
    }
    ASSERT_EQ(desktop.held.size(), 1u);
    // The stored callback outlives the object that handed it over. Running it now must touch
    // neither the destroyed requests nor the counter, which is declared outside the block so that
    // it can still be read.
    desktop.held[0](DesktopOutcome::failure("no application on this desktop opens it"));
    EXPECT_EQ(changes, 0);
}
