#include "onboarding/OnboardingWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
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

void OnboardingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(QPointF((width() - cardSize.width()) / 2.0, (height() - cardSize.height()) / 2.0),
                      QSizeF(cardSize));
    QPainterPath path;
    path.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(path, QColor(0xF8, 0xF8, 0xFC, qRound(0.96 * 255)));
    painter.setPen(QPen(QColor(0x1C, 0x1C, 0x28, qRound(0.08 * 255)), 1));
    painter.drawPath(path);
}

void OnboardingWindow::cancel() {
    if (m_onCancel)
        m_onCancel();
}

} // namespace corvane
