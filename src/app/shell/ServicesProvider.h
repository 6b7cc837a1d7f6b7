#pragma once

#include "kit/models/WritingMode.h"

#include <QObject>
#include <QString>
#include <functional>

namespace corvane {

// The desktop's way to hand Corvane a text: the session-bus object /org/corvane/Corvane of the service
// org.corvane.Corvane, with one method per operation and Activate for a second launch. An empty text
// does nothing; any other is passed on unchanged (spaces and line breaks included). GUI thread: the bus
// delivers its calls there.
class ServicesProvider : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvane.Corvane")

public:
    static constexpr const char* serviceName = "org.corvane.Corvane";
    static constexpr const char* objectPath = "/org/corvane/Corvane";

    using Run = std::function<void(WritingMode mode, const QString& text)>;

    ServicesProvider(Run run, std::function<void()> activate, QObject* parent = nullptr)
        : QObject(parent), m_run(std::move(run)), m_activate(std::move(activate)) {}

    // How the desktop file's actions ("correct", ..., and "dailyReview" for the desktop's keybindings) run
    // where they capture the selection themselves: true when the action was taken. Without it they run on
    // the primary selection's text.
    void setDesktopActions(std::function<bool(const QString& action)> run) { m_desktopActions = std::move(run); }
    bool runDesktopAction(const QString& action) { return m_desktopActions && m_desktopActions(action); }

public Q_SLOTS:
    Q_SCRIPTABLE void correctSelection(const QString& text) { handle(WritingMode::correct, text); }
    Q_SCRIPTABLE void translateSelection(const QString& text) { handle(WritingMode::translate, text); }
    Q_SCRIPTABLE void rephraseSelection(const QString& text) { handle(WritingMode::rephrase, text); }
    Q_SCRIPTABLE void Activate() {
        if (m_activate)
            m_activate();
    }

private:
    void handle(WritingMode mode, const QString& text) {
        if (!text.isEmpty())
            m_run(mode, text);
    }

    Run m_run;
    std::function<void()> m_activate;
    std::function<bool(const QString&)> m_desktopActions;
};

} // namespace corvane
