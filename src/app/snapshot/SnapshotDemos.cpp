/*
 * Supplies a quick menu model fixed in one of two states for still pictures, together with its
 * shortcut labels.
 */
#include "snapshot/SnapshotDemos.h"

namespace corvane::SnapshotDemos {

// Built on the first call and shared afterwards. "Maj" is the Shift key's name on French
// keyboards.
const QHash<QuickCommand, QString>& defaultShortcuts() {
    static const QHash<QuickCommand, QString> labels{
        {QuickCommand::correct(), QStringLiteral("Ctrl+Alt+Space")},
        {QuickCommand::translate(), QStringLiteral("Ctrl+Alt+Maj+Space")},
        {QuickCommand::rephrase(), QStringLiteral("Ctrl+Alt+R")},
    };
    return labels;
}

std::unique_ptr<QuickMenuModel> quickMenu(bool languagesOpen) {
    auto model = std::make_unique<QuickMenuModel>();
    model->setRows(QuickMenu::rows(Language::english));
    model->setShortcuts(defaultShortcuts());
    model->setLanguageListOpen(languagesOpen);
    // The Spanish target belongs to the language list, so it is hovered just when that list is
    // open.
    model->setHovered(QuickMenuModel::Target::of(languagesOpen ? QuickCommand::translate(Language::spanish)
                                                               : QuickCommand::correct()));
    return model;
}

} // namespace corvane::SnapshotDemos
