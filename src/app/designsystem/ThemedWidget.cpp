#include "designsystem/ThemedWidget.h"

#include <QEvent>

namespace corvane {

ThemedWidget::ThemedWidget(QWidget* parent) : QWidget(parent) {
    for (QWidget* up = parent; up; up = up->parentWidget())
        if (auto* themed = qobject_cast<ThemedWidget*>(up)) {
            m_environment = themed->environment();
            break;
        }
}

void ThemedWidget::setEnvironment(const ThemeEnvironment& environment) {
    if (environment == m_environment)
        return;
    const ThemeEnvironment previous = std::exchange(m_environment, environment);
    environmentChanged(previous);
    updateGeometry();
    update();
}

void ThemedWidget::environmentChanged(const ThemeEnvironment&) {}

bool ThemedWidget::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (auto* themed = qobject_cast<ThemedWidget*>(up)) {
                setThemeEnvironment(this, themed->environment());
                break;
            }
    }
    return QWidget::event(event);
}

void setThemeEnvironment(QWidget* root, const ThemeEnvironment& environment) {
    if (!root)
        return;
    if (auto* themed = qobject_cast<ThemedWidget*>(root))
        themed->setEnvironment(environment);
    for (ThemedWidget* child : root->findChildren<ThemedWidget*>())
        child->setEnvironment(environment);
}

} // namespace corvane
