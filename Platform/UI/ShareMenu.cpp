/*
 * Builds a small dark menu as a column of rows chosen by the item's kind. Each row's action is a
 * closure with its own copy of the item, a plain function that makes one desktop request, and the
 * caller's close callback. The desktop is held by reference, so it must outlive the menu.
 */
#include "Platform/UI/ShareMenu.h"

#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::ui {

namespace {

const Color kMenuFill = Color::rgb8(44, 44, 50);

Element row(std::string title, std::string symbolName, std::function<void()> action) {
    return button(label(std::move(title), std::move(symbolName))
                      .withFont(Font::subheadline())
                      .fullWidth(Alignment::leading())
                      .paddingEdges(EdgeInsets::symmetric(10, 6)),
                  std::move(action));
}

}  // namespace

Element shareMenu(const ShareItem& item, DesktopRequests& desktop, std::function<void()> close) {
    // Each row holds its own copy of what it needs: the menu may outlive the
    // element tree that opened it.
    const auto then = [&desktop, item, close](void (*act)(DesktopRequests&, const ShareItem&)) {
        // `act` is a plain function pointer, so the lambdas passed to `then` must capture nothing
        // and receive the desktop and item as arguments.
        return [&desktop, item, close, act] {
            act(desktop, item);
            // Runs last: ViewHost's callback clears the element that owns this row, and
            // ViewHost::press keeps the running action alive with a local copy.
            close();
        };
    };
    std::vector<Element> rows;
    const std::string copyTitle = item.kind == ShareItem::Kind::url    ? "Copy Link"
                                  : item.kind == ShareItem::Kind::file ? "Copy File Path"
                                                                       : "Copy";
    rows.push_back(
        row(copyTitle, "doc.on.doc", then([](DesktopRequests& d, const ShareItem& i) { d.copy(i.text); })));
    if (item.kind == ShareItem::Kind::url) {
        rows.push_back(
            row("Open in Browser", "safari", then([](DesktopRequests& d, const ShareItem& i) { d.open(i.text); })));
    }
    if (item.kind == ShareItem::Kind::file) {
        rows.push_back(row("Show in File Manager", "folder",
                           then([](DesktopRequests& d, const ShareItem& i) { d.reveal(i.text); })));
    }
    rows.push_back(row("Draft E-mail", "envelope", then([](DesktopRequests& d, const ShareItem& i) {
                           // For a file, `text` is a path and goes out as an attachment; for other
                           // kinds it becomes the body of the mail.
                           if (i.kind == ShareItem::Kind::file) {
                               d.mailWithAttachment(i.subject, i.text);
                           } else {
                               d.mail(i.subject, i.text);
                           }
                       })));
    return vstack(2, HorizontalAlignment::leading, std::move(rows))
        .frameFixed(220, std::nullopt)
        .paddingAll(6)
        .foregroundColor(Color::white)
        .backgroundFill(Fill::of(kMenuFill), Shape::roundedRectangle(10))
        .strokeOverlay(Shape::roundedRectangle(10), Color::white.opacity(0.16f), 0.8f);
}

}  // namespace orvane::platform::ui
