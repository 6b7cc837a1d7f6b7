#pragma once

#include "design/ThemeEnvironment.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

namespace corvane {

class AppSettings;
class AssistSession;
struct CorvanePalette;
class SnapshotFixtures;
class SnapshotWriter;

// The panel's pictures: the loading pill, the result panel in sixteen states of real demo sessions, the
// two failure cards and the reward toast, in this order. Throws the first failure; the files written
// before it stay. GUI thread.
QCoro::Task<> renderPanels(SnapshotFixtures& fixtures, SnapshotWriter& writer);

// One panel picture's view: the result panel of the session as it stands, with no action wired, in a host
// holding the environment with the palette, at the panel's widest.
std::unique_ptr<QWidget> panelPicture(const AssistSession& session, const AppSettings& settings,
                                      const CorvanePalette& palette, const ThemeEnvironment& environment);

// The three pictures without a session at the end of the panel's: two failure cards and the toast.
void renderCards(SnapshotWriter& writer);

} // namespace corvane
