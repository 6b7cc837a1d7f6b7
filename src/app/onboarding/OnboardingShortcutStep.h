#pragma once

#include "shortcuts/OnboardingShortcuts.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace corvane {

class GlobalShortcuts;
class OnboardingModel;
class RunText;

// Makes the recorder of the correct shortcut for the practice step; `onChanged` runs after each change
// of the shortcut or of what the desktop made of it. None: the step shows no recorder.
using OnboardingRecorderFactory = std::function<QWidget*(std::function<void()> onChanged)>;
// The settings' recorder of the correct shortcut, reporting every change of it.
OnboardingRecorderFactory liveOnboardingRecorder(GlobalShortcuts& shortcuts);

// One large key cap that presses itself every 2.6 s (all caps on screen together, from the animation
// clock), while the window is active and motion is allowed; otherwise it rests.
class BigKey : public QWidget {
    Q_OBJECT
public:
    BigKey(QString label, bool isWide, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    double pressed() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    bool m_isWide;
};

// The practice of the correct shortcut: its keys as big caps when they really work (else "Non défini",
// why, and the recorder at once), how the translate shortcut relates to it, a recorder to change it, and a
// practice card whose staged correction shows once the shortcut is tried
// (by the button or by the real shortcut, which the shell hands to the model).
class OnboardingShortcutStep : public QWidget {
    Q_OBJECT
public:
    OnboardingShortcutStep(OnboardingModel& model, OnboardingShortcuts shortcuts,
                           OnboardingRecorderFactory recorder, QWidget* parent = nullptr);
    bool isRecording() const { return m_isRecording; }
    // The keys shown: those of a binding that works, none otherwise.
    const std::optional<ShortcutKeys>& keys() const { return m_keys; }
    // The title, and under it why the shortcut does not work (empty when it does).
    QString title() const;
    QString reason() const;
    QWidget* practiceButton() const { return m_practice; }
    QWidget* triedCard() const { return m_tried; }
    // The links of the hint, when shown.
    QWidget* modifyLink() const { return m_modify; }
    QWidget* okLink() const { return m_ok; }

private:
    void reread();
    void setRecording(bool recording);
    void rebuildKeys();
    void rebuildCard();

    OnboardingModel& m_model;
    OnboardingShortcuts m_shortcuts;
    OnboardingRecorderFactory m_recorder;
    ShortcutBinding m_binding;
    std::optional<ShortcutKeys> m_keys;
    bool m_isRecording = false;
    QVBoxLayout* m_keysHolder;
    QVBoxLayout* m_cardHolder;
    QPointer<QWidget> m_keysRow;
    QPointer<QWidget> m_cardBody;
    QPointer<QWidget> m_practice;
    QPointer<QWidget> m_tried;
    QPointer<QWidget> m_modify;
    QPointer<QWidget> m_ok;
    QPointer<RunText> m_title;
    QPointer<RunText> m_reason;
};

} // namespace corvane
