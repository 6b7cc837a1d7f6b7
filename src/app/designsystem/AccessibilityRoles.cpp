#include "designsystem/AccessibilityRoles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace corvane {

namespace {

constexpr char hiddenMark[] = "corvaneAccessibleHidden";
constexpr char spokenMark[] = "corvaneSpokenLabel";
constexpr char selectableMark[] = "corvaneSelectable";

class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
};

class SpokenAccessible : public QAccessibleWidget {
public:
    explicit SpokenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->property(spokenMark).toString();
        return QAccessibleWidget::text(t);
    }
};

class SelectableButtonAccessible : public QAccessibleWidget {
public:
    explicit SelectableButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            s.selected = button->isChecked();
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                return button->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction())
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                button->click();
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(hiddenMark).toBool())
        return new HiddenAccessible(widget);
    if (widget->property(spokenMark).isValid())
        return new SpokenAccessible(widget);
    if (widget->property(selectableMark).toBool())
        return new SelectableButtonAccessible(widget);
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void hideFromAccessibility(QWidget* widget) {
    installFactory();
    widget->setProperty(hiddenMark, true);
}

bool isHiddenFromAccessibility(const QWidget* widget) {
    return widget->property(hiddenMark).toBool();
}

void speakAs(QWidget* widget, const QString& label) {
    installFactory();
    widget->setProperty(spokenMark, label);
    widget->setAccessibleName(label);
}

void markSelectable(QWidget* widget) {
    installFactory();
    widget->setProperty(selectableMark, true);
}

} // namespace corvane
