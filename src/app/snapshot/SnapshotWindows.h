#pragma once

namespace corvane {

class SnapshotFixtures;
class SnapshotWriter;

// The menu-bar side's pictures: the quick menu in both palettes and with its language list open, two
// instants of the replacement animation, the popover with and without an update, the five settings panes
// and the general one with a running updater, and the progress window with a review started. Throws the
// first failure; the files written before it stay. GUI thread.
void renderMenuAndWindows(SnapshotFixtures& fixtures, SnapshotWriter& writer);

} // namespace corvane
