#pragma once

#include "kit/onboarding/DailyRhythm.h"

#include <QWidget>
#include <map>

namespace corvane {

class ChoiceButton;
class CorvaneToggle;
class OnboardingModel;

// The daily goal among three rhythms, and the explanation, review-reminder and challenge options. Every
// control writes into the model; nothing reaches the settings before the run finishes.
class OnboardingRhythmStep : public QWidget {
    Q_OBJECT
public:
    OnboardingRhythmStep(OnboardingModel& model, const QString& reminderTitle, QWidget* parent = nullptr);
    ChoiceButton* card(DailyRhythm rhythm) const { return m_cards.at(rhythm); }
    CorvaneToggle* explainsToggle() const { return m_explains; }
    CorvaneToggle* remindsToggle() const { return m_reminds; }
    CorvaneToggle* challengeToggle() const { return m_challenge; }

private:
    void refresh();

    OnboardingModel& m_model;
    std::map<DailyRhythm, ChoiceButton*> m_cards;
    CorvaneToggle* m_explains;
    CorvaneToggle* m_reminds;
    CorvaneToggle* m_challenge;
};

} // namespace corvane
