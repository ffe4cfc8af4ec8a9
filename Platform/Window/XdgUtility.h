#pragma once
// Runs one of the desktop's xdg-utils programs (xdg-open, xdg-email) and
// reports what became of it. The program's own exit status is the answer:
// SDL_OpenURL cannot give it, as it leaves xdg-open running in a grandchild
// and reports success whether or not any application took the address.
//
// The arguments go straight to the program (no shell), so no character of
// an address, a subject or a path can run anything; its output goes to
// /dev/null (the window says what failed). It is waited for on a thread of
// its own, since xdg-open may stay until the application it started ends.

#include <string>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/DesktopServices.h"

namespace orvane::platform {

/// Starts `arguments` (the program's name first, looked up on PATH) and
/// posts its outcome to `queue`, where `done` runs. A program that cannot
/// be started is answered at once, before the call returns.
void runXdgUtility(const std::vector<std::string>& arguments, const MainQueue::Link& queue, ui::DesktopDone done);

/// The outcome of `program` ending with `waitStatus` (as waitpid gives it),
/// from the exit codes xdg-utils documents.
ui::DesktopOutcome xdgUtilityOutcome(const std::string& program, int waitStatus);

}  // namespace orvane::platform
