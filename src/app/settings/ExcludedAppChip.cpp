/*
 * Builds a capsule that shows an application's name and runs one callback to remove it. The hover
 * button, the context menu and the accessibility action all end in that callback, under the same
 * title. The chip does not take itself away: what becomes of the exclusion and of the chip is up
 * to the callback. The button only receives the clicks, while the cross seen on it is painted by
 * the chip.
 */
#include "settings/ExcludedAppChip.h"

#include "design/ContinuousCorners.h"
#include "design/CorvanePalette.h"
#include "design/SymbolIcon.h"
#include "settings/SettingsControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace corvane {

namespace {

const CorvanePalette& light() {
    return CorvanePalette::givre();
}

// One element named after the application, whose one action removes the exclusion.
class ChipAccessible : public QAccessibleWidget {
public:
    explicit ChipAccessible(ExcludedAppChip* chip) : QAccessibleWidget(chip, QAccessible::StaticText) {}

    // These three answers must agree, or a client walking the tree could still reach the label and
    // the button.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override { return {chip()->removeTitle()}; }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override { return name; }
    // The action is identified by its title, so a request under another name is ignored.
    void doAction(const QString& name) override {
        if (name == chip()->removeTitle())
            chip()->remove();
    }

private:
    ExcludedAppChip* chip() const { return static_cast<ExcludedAppChip*>(widget()); }
};

// Null for an object of another class lets Qt go on to its other factories.
QAccessibleInterface* chipFactory(const QString&, QObject* object) {
    if (auto* chip = qobject_cast<ExcludedAppChip*>(object))
        return new ChipAccessible(chip);
    return nullptr;
}

} // namespace

ExcludedAppChip::ExcludedAppChip(const ExcludedApp& app, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_onRemove(std::move(onRemove)),
      m_removeTitle(QStringLiteral("Ne plus exclure ") + app.name) {
    // Asked before Qt's own widget factory, which would expose the label and the button as children.
    QAccessible::removeFactory(chipFactory);
    // Qt asks the factory installed last first. Removing this one beforehand puts it back in that
    // place and keeps a single entry, however many chips are built.
    QAccessible::installFactory(chipFactory);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(4);
    layout->addWidget(settingsLabel(app.name, 12, QFont::Normal, light().textBody, this));
    m_remove = new QPushButton(this);
    m_remove->setFlat(true);
    m_remove->setFixedSize(10, 10);
    m_remove->setAccessibleName(m_removeTitle);
    // A child is painted over its parent, so the button has to be transparent for the cross drawn
    // in paintEvent to show through.
    m_remove->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->hide();
    connect(m_remove, &QPushButton::clicked, this, [this] { m_onRemove(); });
    layout->addWidget(m_remove);
    setAccessibleName(app.name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ExcludedAppChip::enterEvent(QEnterEvent*) {
    m_remove->show();
}

void ExcludedAppChip::leaveEvent(QEvent*) {
    m_remove->hide();
}

void ExcludedAppChip::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    connect(menu.addAction(m_removeTitle), &QAction::triggered, this, [this] { m_onRemove(); });
    menu.exec(event->globalPos());
}

void ExcludedAppChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    painter.fillPath(continuousRoundedRect(r, r.height() / 2), toQColor(light().trackFill));
    // The button's visibility serves as the hover state: the cross appears with it and is centred
    // on its geometry.
    if (m_remove->isVisible())
        SymbolIcon::paint(painter, u"xmark", QRectF(m_remove->geometry()).center(), 8, QFont::Black,
                          toQColor(light().textLabel));
}

} // namespace corvane
