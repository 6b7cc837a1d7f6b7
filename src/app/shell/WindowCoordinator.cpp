/*
 * Builds each window the first time it is shown and keeps it in a unique_ptr, so later shows reuse
 * the same widget. Both show methods go through makeWindow() and bringForward(); the content
 * becomes the window's child through the layout and is destroyed with it.
 */
#include "shell/WindowCoordinator.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace corvane {

WindowCoordinator::WindowCoordinator(ContentFactory makeSettings, ContentFactory makeProgress,
                                     QObject* parent)
    : QObject(parent), m_makeSettings(std::move(makeSettings)), m_makeProgress(std::move(makeProgress)) {}

WindowCoordinator::~WindowCoordinator() = default;

std::unique_ptr<QWidget> WindowCoordinator::makeWindow(const QString& title, QSize size, QWidget* content) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setWindowTitle(title);
    window->setFixedSize(size);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    // Null when the pointer lies on no screen; without a primary screen either, the window is not
    // positioned.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // For a 920x620 window on an available area of 1920x1040 at the origin, the centre is
        // (959, 519) and the top left becomes (500, 210).
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

void WindowCoordinator::showSettings() {
    if (!m_settings)
        m_settings = makeWindow(QStringLiteral("Réglages de Corvane"), settingsSize,
                                m_makeSettings ? m_makeSettings() : nullptr);
    bringForward(*m_settings);
}

void WindowCoordinator::showProgress() {
    if (!m_progress)
        m_progress = makeWindow(QStringLiteral("Progression"), progressSize,
                                m_makeProgress ? m_makeProgress() : nullptr);
    bringForward(*m_progress);
}

void WindowCoordinator::bringForward(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
    // The native handle exists once show() has created it, so this request comes last.
    if (QWindow* handle = window.windowHandle())
        handle->requestActivate();
}

} // namespace corvane
