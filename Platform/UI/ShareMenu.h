#pragma once
// The menu a share button opens: a view like any other, built from the
// `ui::` elements, with one row for each thing the item allows (copy; open a
// link; show a file; draft an e-mail). ViewHost only places it over the
// window and closes it.

#include <functional>

#include "Platform/UI/DesktopRequests.h"
#include "Platform/UI/Element.h"

namespace orvane::platform::ui {

/// The menu for `item`; each row makes its request through `desktop`, then
/// calls `close`.
Element shareMenu(const ShareItem& item, DesktopRequests& desktop, std::function<void()> close);

}  // namespace orvane::platform::ui
