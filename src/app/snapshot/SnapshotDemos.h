#pragma once

#include "kit/models/QuickCommand.h"
#include "quickmenu/QuickMenuModel.h"

#include <QHash>
#include <memory>

namespace corvane {

// Demo models for the snapshot run.
namespace SnapshotDemos {

// The shortcut labels the demo menus show: correct, translate to the target language, rephrase.
const QHash<QuickCommand, QString>& defaultShortcuts();

// A new quick menu for English with the demo shortcut labels; open, its language list shows with Spanish
// hovered, closed, the correct command is hovered.
std::unique_ptr<QuickMenuModel> quickMenu(bool languagesOpen);

} // namespace SnapshotDemos

} // namespace corvane
