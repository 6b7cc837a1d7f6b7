#include "onboarding/OnboardingWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace corvane {

OnboardingWindow::OnboardingWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Bienvenue dans Corvane"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(windowSize);
}

bool OnboardingWindow::isCancelKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag says where the key is, not which modifier is held.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape)
        return held == Qt::NoModifier;
    return key == Qt::Key_W && held == Qt::ControlModifier;
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
    if (isCancelKey(event->key(), event->modifiers())) {
        event->accept();
        cancel();
        return;
    }
    // A key reaches the window itself when no widget holds the keyboard, as when the control clicked
    // last went away with its step: the content still gets it, so that Return stays its default button.
    const QWidget* focus = focusWidget();
    if (m_content && (!focus || focus == this)) {
        event->setAccepted(false);
        QCoreApplication::sendEvent(m_content, event);
        if (event->isAccepted())
            return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingWindow::mousePressEvent(QMouseEvent* event) {
    // Only presses that no control took reach the window: those drag it.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void OnboardingWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    cancel();
}

void OnboardingWindow::setContent(QWidget* content) {
    delete m_content.data();
    m_content = content;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
    content->setFocus();
}

void OnboardingWindow::cancel() {
    if (m_onCancel)
        m_onCancel();
}

} // namespace corvane
