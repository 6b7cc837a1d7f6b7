/*
 * Speaks through a hidden child of the host, whose accessible name holds the last text.
 */
#include "panel/Announcer.h"

#include <QAccessible>
#include <QWidget>

namespace corvane {

AccessibleAnnouncer::AccessibleAnnouncer(QWidget* host) : m_status(new QWidget(host)) {
    m_status->setObjectName(QStringLiteral("panelStatus"));
    m_status->setFixedSize(0, 0);
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccessibleAnnouncer::announce(const QString& text) {
    m_status->setAccessibleName(text);
    // Raised after the name is set, so a reader that asks for the name on this event gets the new
    // text.
    QAccessibleEvent event(m_status, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QString AccessibleAnnouncer::lastText() const {
    return m_status->accessibleName();
}

} // namespace corvane
