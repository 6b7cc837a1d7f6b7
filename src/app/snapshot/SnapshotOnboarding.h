#pragma once

namespace corvane {

class SnapshotFixtures;
class SnapshotWriter;

// The onboarding's pictures: each of its seven steps as a person walks through them (the shortcut step
// again once tried, the sharing step again once answered), the download step with the model ready, and
// the tip shown under the tray icon afterwards. The models are never finished, so the settings are never
// written. Throws the first failure; the files written before it stay. GUI thread.
void renderOnboarding(SnapshotFixtures& fixtures, SnapshotWriter& writer);

} // namespace corvane
