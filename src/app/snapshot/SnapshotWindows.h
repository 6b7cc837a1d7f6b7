#pragma once

#include "design/ThemeEnvironment.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace corvane {

class SnapshotFixtures;
class SnapshotWriter;

// The menu-bar side's pictures: the quick menu in both palettes and with its language list open, two
// instants of the replacement animation, the popover with and without an update, the five settings panes
// and the general one with a running updater, and the progress window with a review started. Throws the
// first failure; the files written before it stay. GUI thread.
void renderMenuAndWindows(SnapshotFixtures& fixtures, SnapshotWriter& writer);

// The popover's picture over the fixtures: the view, with an update reminder when a version is given, on
// the pale surface that stands for the desktop's popover.
std::unique_ptr<QWidget> menuPopover(SnapshotFixtures& fixtures, std::optional<QString> updateVersion,
                                     ThemeEnvironment environment);

} // namespace corvane
