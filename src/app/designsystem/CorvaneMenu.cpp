#include "designsystem/CorvaneMenu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace corvane {

CorvaneMenu::CorvaneMenu(QWidget* label, QWidget* parent) : ThemedWidget(parent), m_label(label) {
    m_label->setParent(this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->move(0, 0);
    m_menu = new QMenu(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label->accessibleName());
}

bool CorvaneMenu::opens() const {
    return !environment().usesStaticBackdrop;
}

bool CorvaneMenu::popup() {
    if (!opens())
        return false;
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    return true;
}

QSize CorvaneMenu::sizeHint() const {
    return m_label->sizeHint();
}

void CorvaneMenu::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    m_label->resize(size());
}

void CorvaneMenu::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && popup())
        return;
    ThemedWidget::mousePressEvent(event);
}

void CorvaneMenu::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Down) &&
        popup())
        return;
    ThemedWidget::keyPressEvent(event);
}

} // namespace corvane
