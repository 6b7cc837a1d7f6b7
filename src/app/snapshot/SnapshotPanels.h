#pragma once

#include <QCoroTask>

namespace corvane {

class SnapshotFixtures;
class SnapshotWriter;

// The panel's pictures: the loading pill, the result panel in sixteen states of real demo sessions, the
// two failure cards and the reward toast, in this order. Throws the first failure; the files written
// before it stay. GUI thread.
QCoro::Task<> renderPanels(SnapshotFixtures& fixtures, SnapshotWriter& writer);

// The three pictures without a session at the end of the panel's: two failure cards and the toast.
void renderCards(SnapshotWriter& writer);

} // namespace corvane
