#include "designsystem/AccessibilityRoles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace corvane {

namespace {

constexpr char hiddenMark[] = "corvaneAccessibleHidden";
constexpr char spokenMark[] = "corvaneSpokenLabel";
constexpr char selectedMark[] = "corvaneSelected";
constexpr char menuButtonMark[] = "corvaneMenuButton";

// An element whose widgets inside are not exposed.
class ChildlessAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

class HiddenAccessible : public ChildlessAccessible {
public:
    explicit HiddenAccessible(QWidget* widget) : ChildlessAccessible(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

class SpokenAccessible : public ChildlessAccessible {
public:
    explicit SpokenAccessible(QWidget* widget) : ChildlessAccessible(widget, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->property(spokenMark).toString();
        return QAccessibleWidget::text(t);
    }
};

class SelectableButtonAccessible : public QAccessibleWidget {
public:
    explicit SelectableButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = widget()->property(selectedMark).toBool();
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

// A button that opens a menu; its face (the widgets inside it) is not read separately.
class MenuButtonAccessible : public ChildlessAccessible {
public:
    explicit MenuButtonAccessible(QWidget* widget) : ChildlessAccessible(widget, QAccessible::ButtonMenu) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (auto* label = widget()->findChild<QLabel*>())
                return label->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() || name == showMenuAction())
            QMetaObject::invokeMethod(widget(), "popup");
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // Qt asks for every widget it makes or changes, even with no screen reader: the marks are dynamic
    // properties, so a widget without any is answered without looking its class's properties through.
    const QList<QByteArray> marks = widget->dynamicPropertyNames();
    if (marks.isEmpty())
        return nullptr;
    const auto marked = [&](const char* mark) { return marks.contains(QByteArrayView(mark)); };
    if (marked(hiddenMark) && widget->property(hiddenMark).toBool())
        return new HiddenAccessible(widget);
    if (marked(spokenMark))
        return new SpokenAccessible(widget);
    if (marked(selectedMark))
        return new SelectableButtonAccessible(widget);
    if (marked(menuButtonMark) && widget->property(menuButtonMark).toBool())
        return new MenuButtonAccessible(widget);
    return nullptr;
}

// The most recently installed factory is asked first; Qt's own widget factory may come after ours, so
// ours is moved to the end each time a widget is marked.
void installFactory() {
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
}

// Qt keeps one interface per object: one made before the widget was marked (a name change asks for it)
// is dropped, so that the next query builds the marked one.
template <typename Interface> void replaceStaleInterface(QWidget* widget) {
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (current && !dynamic_cast<Interface*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

} // namespace

void hideFromAccessibility(QWidget* widget) {
    installFactory();
    widget->setProperty(hiddenMark, true);
    replaceStaleInterface<HiddenAccessible>(widget);
}

bool isHiddenFromAccessibility(const QWidget* widget) {
    return widget->property(hiddenMark).toBool();
}

void speakAs(QWidget* widget, const QString& label) {
    installFactory();
    widget->setProperty(spokenMark, label);
    widget->setAccessibleName(label);
    replaceStaleInterface<SpokenAccessible>(widget);
}

void setAccessibleSelected(QWidget* widget, bool selected) {
    installFactory();
    const QVariant before = widget->property(selectedMark);
    widget->setProperty(selectedMark, selected);
    if (!before.isValid())
        replaceStaleInterface<SelectableButtonAccessible>(widget);
    if (before.isValid() && before.toBool() != selected && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void markMenuButton(QWidget* widget) {
    installFactory();
    widget->setProperty(menuButtonMark, true);
    replaceStaleInterface<MenuButtonAccessible>(widget);
}

} // namespace corvane
