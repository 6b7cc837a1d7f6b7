/*
 * Presents the quick menu card to assistive technologies as a grouping whose buttons have no
 * widgets of their own. Each query for children first compares the view's accessibility stamp with
 * the one the rows were built for and, if they differ, drops the old row interfaces and registers
 * new ones from the model's current layout. The card keeps only the rows' ids, while a row points
 * back to its card for its window, its place on screen and its press, which goes on to the view.
 */
#include "quickmenu/QuickMenuAccessibility.h"

#include "quickmenu/QuickMenuRowLook.h"
#include "quickmenu/QuickMenuView.h"

#include <QAccessibleWidget>

namespace corvane {

namespace {

class RowAccessible;

// The card: its children are made afresh when the rows change.
class CardAccessible : public QAccessibleWidget {
public:
    explicit CardAccessible(QuickMenuView* view) : QAccessibleWidget(view, QAccessible::Grouping) {}
    // Rows hold a plain pointer to this card, so they are unregistered before it goes.
    ~CardAccessible() override { clearRows(); }

    QuickMenuView* view() const { return static_cast<QuickMenuView*>(widget()); }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QStringLiteral("Corvane") : QAccessibleWidget::text(t);
    }
    int childCount() const override {
        refresh();
        return int(m_rows.size());
    }
    QAccessibleInterface* child(int index) const override {
        refresh();
        return index >= 0 && index < int(m_rows.size()) ? QAccessible::accessibleInterface(m_rows[index])
                                                        : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        refresh();
        for (int i = 0; i < int(m_rows.size()); ++i)
            if (QAccessible::accessibleInterface(m_rows[i]) == child)
                return i;
        return -1;
    }

private:
    void refresh() const;
    void clearRows() const {
        for (QAccessible::Id id : m_rows)
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

    mutable std::vector<QAccessible::Id> m_rows;
    // The stamp the rows were built for; at -1 none has been taken yet, so the first query with
    // any other stamp builds them.
    mutable int m_builtFor = -1;
};

class RowAccessible : public QAccessibleInterface {
public:
    RowAccessible(const CardAccessible* card, QuickMenuLayout::Slot slot, QString title)
        : m_card(card), m_slot(std::move(slot)), m_title(std::move(title)) {}

    bool isValid() const override { return m_card->view() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_card->window(); }
    QAccessibleInterface* parent() const override { return const_cast<CardAccessible*>(m_card); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_title : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    // The slot's frame is in card coordinates and the card starts one margin in from the view's
    // top-left corner, so the frame is shifted before it is mapped to the screen. The slot after
    // the header and first separator, at (5, 46) in the card, lies at (5 + margin, 46 + margin) in
    // the view.
    QRect rect() const override {
        QuickMenuView* view = m_card->view();
        const QRectF frame = m_slot.frame.translated(QuickMenuView::margin, QuickMenuView::margin);
        return QRect(view->mapToGlobal(frame.topLeft().toPoint()), frame.size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(&m_action)
                                                    : nullptr;
    }

    // Every element that is not a command counts as the language list. This holds only because
    // refresh() makes no row for a slot without a look.
    std::optional<QuickMenuLayout::Target> target() const {
        if (const auto* command = std::get_if<QuickMenuLayout::Command>(&m_slot.element))
            return QuickMenuLayout::Target::of(command->command);
        return QuickMenuLayout::Target::languageList();
    }

private:
    struct Press : QAccessibleActionInterface {
        RowAccessible* row;
        explicit Press(RowAccessible* r) : row(r) {}
        QStringList actionNames() const override { return {pressAction()}; }
        void doAction(const QString& name) override {
            if (name == pressAction())
                if (const auto target = row->target())
                    row->m_card->view()->activateFromAccessibility(*target);
        }
        QStringList keyBindingsForAction(const QString&) const override { return {}; }
    };

    const CardAccessible* m_card;
    QuickMenuLayout::Slot m_slot;
    QString m_title;
    // Part of the row itself, so the pointer interface_cast() hands out is valid exactly as long
    // as the row is.
    Press m_action{this};
};

// Const because the child queries that call it are; the row cache is mutable for that reason. A
// rebuild deletes the earlier rows, so a row pointer obtained before a stamp change must not be
// kept across the next query.
void CardAccessible::refresh() const {
    QuickMenuView* card = view();
    const int stamp = card->accessibilityStamp();
    if (stamp == m_builtFor)
        return;
    clearRows();
    m_builtFor = stamp;
    const QuickMenuLayout layout = card->model().layout();
    for (const auto& slot : layout.slotList()) {
        const auto look = QuickMenuRowLook::of(slot.element, card->model(), card->environment().palette);
        if (!look)
            continue;
        m_rows.push_back(
            QAccessible::registerAccessibleInterface(new RowAccessible(this, slot, look->title)));
    }
}

} // namespace

// Matches the class name before the downcast, since the name is the only proof of the object's
// type here. Null leaves the object to Qt's other accessibility factories.
QAccessibleInterface* quickMenuAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("corvane::QuickMenuView") && object && object->isWidgetType())
        return new CardAccessible(static_cast<QuickMenuView*>(object));
    return nullptr;
}

} // namespace corvane
