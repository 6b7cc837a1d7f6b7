#pragma once

#include "kit/models/Language.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingPieces.h"

#include <QWidget>
#include <map>

namespace corvane {

class OnboardingModel;
class RunText;
class SegmentedTrack;

// A language chip: the name on the leading side, a short mark on the trailing side, 42 high, the choice
// chrome when on; dimmed and disabled when the look says so.
class LanguageChip : public ChoiceButton {
    Q_OBJECT
public:
    explicit LanguageChip(QWidget* parent = nullptr);
    void apply(const OnboardingLook::Chip& look);
    const OnboardingLook::Chip& look() const { return m_look; }

private:
    OnboardingLook::Chip m_look;
    RunText* m_name;
    RunText* m_mark;
};

// The language mostly written in, the languages learned, and the level in the first learned one. Every
// change goes through the model; the level row shows only while a language is learned.
class OnboardingLanguagesStep : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingLanguagesStep(OnboardingModel& model, QWidget* parent = nullptr);
    LanguageChip* nativeChip(Language language) const { return m_native.at(language); }
    LanguageChip* learnedChip(Language language) const { return m_learned.at(language); }
    QWidget* levelRow() const { return m_levelRow; }
    SegmentedTrack* levelPicker() const { return m_levels; }

private:
    void refresh();

    OnboardingModel& m_model;
    std::map<Language, LanguageChip*> m_native;
    std::map<Language, LanguageChip*> m_learned;
    QWidget* m_levelRow;
    RunText* m_levelTitle;
    SegmentedTrack* m_levels;
};

} // namespace corvane
