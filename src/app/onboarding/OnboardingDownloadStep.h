#pragma once

#include "shortcuts/ShortcutKeys.h"

#include <QWidget>
#include <optional>

class QBoxLayout;

namespace corvane {

class OnboardingModel;
class ProgressBar;
struct ThemeEnvironment;
class RunText;
class TabularText;

// The last step: the model download in a card (its texts from the model's OnboardingDownload, a bar, a
// retry while nothing is installed) and a recap of the run's choices. It draws its own header: the logo,
// the caption and the headline.
class OnboardingDownloadStep : public QWidget {
    Q_OBJECT
public:
    // `shortcut`: the correct shortcut's binding, recapped by the keys that work or as "Non défini" and why.
    OnboardingDownloadStep(OnboardingModel& model, const ShortcutBinding& shortcut,
                           QWidget* parent = nullptr);
    RunText* headline() const { return m_headline; }
    RunText* note() const { return m_note; }
    // Under the recap's "Non défini": why, and where to choose another; null when the shortcut works.
    RunText* shortcutNote() const { return m_shortcutNote; }
    TabularText* trailing() const { return m_trailing; }
    QWidget* retryButton() const { return m_retry; }
    ProgressBar* bar() const { return m_bar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refresh(const ThemeEnvironment& environment);

    OnboardingModel& m_model;
    RunText* m_headline;
    RunText* m_shortcutNote = nullptr;
    RunText* m_message;
    QBoxLayout* m_titleGroup;
    QWidget* m_icon = nullptr;
    RunText* m_title;
    TabularText* m_trailing;
    QBoxLayout* m_barHolder;
    ProgressBar* m_bar = nullptr;
    bool m_barJumps = false; // the bar replaced another one on a switch of readiness
    RunText* m_note;
    QWidget* m_retry;
    RunText* m_languages;
    RunText* m_goal;
    RunText* m_sharing;
    std::optional<bool> m_shownReady;
};

} // namespace corvane
