#pragma once

#include <QObject>
#include <functional>

namespace corvane {

// Runs work on the GUI thread once the repaints already asked for are done, so that work set off while a
// view is being built (rows below the fold) does not delay the frame that shows it.
//
// Qt asks a window to repaint with a posted event of low priority, delivered after every ordinary posted
// event and queued call; this posts the work at a priority lower still, so it runs right after that repaint
// in the same turn of the event loop, and on that turn all the same when nothing repaints (a hidden view).
// The work is dropped if `context` is destroyed first. GUI thread only.
void runAfterRepaint(QObject* context, std::function<void()> work);

} // namespace corvane
