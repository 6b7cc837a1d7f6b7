#pragma once

namespace corvane::X11ClipboardManager {

// Asks the desktop's clipboard manager, when one runs, to keep what this process owns on the clipboard now
// (the freedesktop SAVE_TARGETS request, which Qt itself sends only as it exits), so that the contents
// outlive this process, a crash or a kill included. Returns at once: the manager fetches the contents from
// Qt's own selection owner through the event loop, and answers once it has them. False when no manager
// runs, or there is no X server. GUI thread, on the display of x11Display().
bool keepClipboard();

// The manager asked by the last keepClipboard() has not answered yet.
bool isKeeping();

} // namespace corvane::X11ClipboardManager
