#pragma once

#include "kit/models/WritingMode.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QObject>
#include <functional>

namespace corvane {

// Turns the release of one of the four global shortcuts into a call of the application: the three
// writing shortcuts call onMode, the daily review onReview. One instance for the life of the process.
// Threads: GUI thread.
class HotkeyBinder : public QObject {
    Q_OBJECT

public:
    HotkeyBinder(GlobalShortcuts& shortcuts, std::function<void(WritingMode)> onMode,
                 std::function<void()> onReview, QObject* parent = nullptr);

    // Declares the four names (storing their defaults on first use) and registers their release
    // handlers, in the order correct, translate, rephrase, dailyReview. Call once.
    void bind();

private:
    GlobalShortcuts& m_shortcuts;
    std::function<void(WritingMode)> m_onMode;
    std::function<void()> m_onReview;
};

} // namespace corvane
