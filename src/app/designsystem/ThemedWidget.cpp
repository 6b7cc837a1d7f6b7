/*
 * Passes a theme environment down the widget tree and stores a copy in each themed widget. Values
 * arrive in two ways: setThemeEnvironment() pushes one through a subtree, and a new or reparented
 * widget pulls one from its nearest themed ancestor. Both widget classes forward ParentChange for
 * the second way.
 */
#include "designsystem/ThemedWidget.h"

#include <QEvent>
#include <QPointer>

namespace corvane {

namespace {
const ThemeReceiver* nearestThemedAncestor(const QWidget* widget) {
    // Starts at the parent, so a widget never finds itself, and passes over plain widgets in
    // between.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* themed = dynamic_cast<const ThemeReceiver*>(up))
            return themed;
    return nullptr;
}
} // namespace

// Stores the value without calling environmentChanged(), as the derived object is not built yet; a
// derived constructor reads environment() itself.
ThemeReceiver::ThemeReceiver(QWidget* self) : m_self(self) {
    if (const ThemeReceiver* up = nearestThemedAncestor(self))
        m_environment = up->environment();
}

void ThemeReceiver::setEnvironment(const ThemeEnvironment& environment) {
    if (environment == m_environment)
        return;
    // The new value is in place before the hook runs, so an override sees it through environment()
    // and the old one as its argument.
    const ThemeEnvironment previous = std::exchange(m_environment, environment);
    environmentChanged(previous);
    m_self->updateGeometry();
    m_self->update();
}

void ThemeReceiver::environmentChanged(const ThemeEnvironment&) {}

// Goes through the whole subtree, so themed children of a moved widget follow. Without a themed
// ancestor the current environment stays.
void ThemeReceiver::inheritEnvironment() {
    if (const ThemeReceiver* up = nearestThemedAncestor(m_self))
        setThemeEnvironment(m_self, up->environment());
}

const ThemeEnvironment& nearestEnvironment(const QWidget* widget) {
    // Static, because the function returns a reference that must outlive the call.
    static const ThemeEnvironment fallback;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* themed = dynamic_cast<const ThemeReceiver*>(w))
            return themed->environment();
    return fallback;
}

void setThemeEnvironment(QWidget* root, const ThemeEnvironment& environment) {
    if (!root)
        return;
    // The root comes first, so children it rebuilds in response can already inherit the new value.
    if (auto* themed = dynamic_cast<ThemeReceiver*>(root))
        themed->setEnvironment(environment);
    // A view may rebuild its content when its environment changes, deleting children further down the
    // list: each one is looked at only while it still exists.
    QList<QPointer<QWidget>> children;
    // The list is a snapshot of all descendants, and a QPointer in it turns null when its widget
    // is deleted during the loop below.
    for (QWidget* child : root->findChildren<QWidget*>())
        children.append(child);
    for (const QPointer<QWidget>& child : children)
        if (auto* themed = child ? dynamic_cast<ThemeReceiver*>(child.data()) : nullptr)
            themed->setEnvironment(environment);
}

ThemedWidget::ThemedWidget(QWidget* parent) : QWidget(parent), ThemeReceiver(this) {}

bool ThemedWidget::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        inheritEnvironment();
    return QWidget::event(event);
}

ThemedButton::ThemedButton(QWidget* parent) : QAbstractButton(parent), ThemeReceiver(this) {}

// ParentChange arrives once the new parent is set, so the search for an ancestor starts from the
// new place.
bool ThemedButton::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        inheritEnvironment();
    return QAbstractButton::event(event);
}

} // namespace corvane
