/*
 * Stores what the quick menu shows and tells listeners what kind of change happened. changed
 * covers rows, titles, shortcuts and the card's size, hoveredChanged covers the highlight alone,
 * and showSerialChanged asks for a new entrance. Values are stored before the signal goes out, so
 * a directly connected slot that calls layout() sees the new state.
 */
#include "quickmenu/QuickMenuModel.h"

namespace corvane {

void QuickMenuModel::setRows(const std::vector<QuickMenu::Row>& rows) {
    if (rows == m_rows)
        return;
    m_rows = rows;
    Q_EMIT changed();
}

void QuickMenuModel::setTarget(Language target) {
    if (target == m_target)
        return;
    m_target = target;
    Q_EMIT changed();
}

void QuickMenuModel::setLanguageListOpen(bool open) {
    if (open == m_isLanguageListOpen)
        return;
    m_isLanguageListOpen = open;
    Q_EMIT changed();
}

void QuickMenuModel::toggleLanguageList() {
    m_isLanguageListOpen = !m_isLanguageListOpen;
    Q_EMIT changed();
}

void QuickMenuModel::setHovered(const std::optional<Target>& hovered) {
    // Hover has its own signal because pointer moves are frequent: the view answers it with a
    // repaint, not with new geometry and a new accessibility stamp.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    Q_EMIT hoveredChanged();
}

void QuickMenuModel::setShortcuts(const QHash<QuickCommand, QString>& shortcuts) {
    if (shortcuts == m_shortcuts)
        return;
    m_shortcuts = shortcuts;
    Q_EMIT changed();
}

void QuickMenuModel::nextShowing() {
    ++m_showSerial;
    Q_EMIT showSerialChanged();
}

} // namespace corvane
