#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>

class QWidget;

namespace corvane {

// The two application windows, settings and progress: each built on first use from the content its
// factory makes (called once), brought to the front and activated on every show; closing one only
// hides it, so the next show brings back the same window and content. Both are light whatever the
// desktop's appearance: their content draws with the light palette. The window manager draws the
// title bar.
// Threads: GUI thread.
class WindowCoordinator : public QObject {
    Q_OBJECT

public:
    using ContentFactory = std::function<QWidget*()>;

    static constexpr QSize settingsSize{920, 620};
    static constexpr QSize progressSize{940, 700};

    WindowCoordinator(ContentFactory makeSettings, ContentFactory makeProgress, QObject* parent = nullptr);
    ~WindowCoordinator() override;

    void showSettings();
    void showProgress();

    QWidget* settingsWindow() const { return m_settings.get(); }
    QWidget* progressWindow() const { return m_progress.get(); }

    // A top-level window of fixed content size with the title, the content filling it, centred on
    // the screen under the pointer.
    static std::unique_ptr<QWidget> makeWindow(const QString& title, QSize size, QWidget* content);

private:
    void bringForward(QWidget& window);

    ContentFactory m_makeSettings;
    ContentFactory m_makeProgress;
    std::unique_ptr<QWidget> m_settings;
    std::unique_ptr<QWidget> m_progress;
};

} // namespace corvane
