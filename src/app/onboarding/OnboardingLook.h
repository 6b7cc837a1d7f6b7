#pragma once

#include "design/CorvanePalette.h"
#include "design/MotionTiming.h"
#include "kit/models/Language.h"
#include "kit/models/OnboardingStep.h"
#include "kit/onboarding/DailyRhythm.h"
#include "results/StyledRun.h"
#include "shortcuts/ShortcutKeys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

// What the onboarding's views decide before they draw: texts, looks and timelines as plain functions,
// which the widgets only lay out and paint. Any thread (no fonts, no widgets).
namespace OnboardingLook {

// The entrance of a step: faded, shifted 18 pt along the move and blurred at progress 0.
struct StepIn {
    double opacity = 1;
    double offsetX = 0;
    double blur = 0;
    bool operator==(const StepIn&) const = default;
};
// `direction` is +1 for a move forward, −1 for a move back; under reduce motion only the opacity moves.
StepIn stepIn(double progress, double direction, bool reducesMotion);
// The step spring, or a 0.15 s ease-out under reduce motion.
MotionTiming stepTiming(bool reducesMotion);
// The leaving step fades out on its own quick ease-out (0.1 s) while the next one comes in; under reduce
// motion both fade on the step timing. A still picture shows the new step alone: none.
std::optional<MotionTiming> stepOutTiming(bool reducesMotion, bool isStill);
// The download step's switch to ready: a 0.25 s ease-out cross-fade; none under reduce motion or on a
// still picture.
std::optional<MotionTiming> readySwitchTiming(bool reducesMotion, bool isStill);
// The opacity of what leaves, `elapsed` seconds into its fade: 1 down to 0, and in range before and after.
double fadeOut(const MotionTiming& timing, double elapsed);

// One capsule of the step indicator per numbered step: wide for the current one, accent up to it.
struct Capsule {
    double width = 8;
    bool isReached = false;
    bool operator==(const Capsule&) const = default;
};
std::vector<Capsule> indicator(OnboardingStep current);
// "Étape 1 sur 6".
QString indicatorLabel(OnboardingStep current);

// The chrome of a selectable choice (chips, rhythm cards).
struct Choice {
    RGBA fill;
    RGBA stroke;
    double strokeWidth = 1;
    RGBA shadow; // fully clear unless the choice is on and glows
    bool operator==(const Choice&) const = default;
};
Choice choice(const CorvanePalette& palette, bool isOn, bool glows);

// The welcome stage's time: seconds since it first showed, or the still frame's time.
inline constexpr double stillWordFlowTime = 6.2;
double wordFlowTime(double sinceStart, bool isStill);

// A language chip of the languages step.
struct Chip {
    QString name;
    QString mark;
    bool isOn = false;
    bool isEnabled = true;
    double opacity = 1;
    bool operator==(const Chip&) const = default;
};
Chip nativeChip(Language language, Language native);
Chip learnedChip(Language language, Language native, bool isLearned);

// The shortcut step: every key of a shortcut, modifiers first.
QStringList allKeys(const ShortcutKeys& keys);
// A key name of more than one character gets the wide cap.
bool isWideKey(const QString& key);
// How far the demonstrated key is pressed (0 up, 1 down) at a time of the animation clock: it rests,
// goes down in about 0.21 s and comes back up in about 0.57 s, every 2.6 s.
double keyPress(double now);
// The translate part of the resting hint: "Ajoute" and one cap when translating adds one modifier to
// correcting; otherwise every key of the translate shortcut; nothing when it is not set.
struct TranslateHint {
    bool addsModifier = false;
    QStringList caps;
    bool operator==(const TranslateHint&) const = default;
};
std::optional<TranslateHint> translateHint(const std::optional<ShortcutKeys>& correct,
                                           const std::optional<ShortcutKeys>& translate);
// The head of the practice step's text column: "Corriger la sélection" when the correct shortcut works;
// otherwise "Non défini", the reason as a sentence, and what leads to the recorder ("Enregistre-en un :",
// "Enregistre-en un autre :"). The recorder's own wording, so both say the same.
struct PracticeHeading {
    QString title;
    QString reason; // empty when the shortcut works
    QString invite; // empty when the shortcut works
    bool operator==(const PracticeHeading&) const = default;
};
PracticeHeading practiceHeading(const ShortcutBinding& correct);
// The practice button's title and accessible name.
QString practiceTitle(const std::optional<ShortcutKeys>& keys);
QString practiceAccessibleName(const std::optional<ShortcutKeys>& keys);
// The corrected sample sentence, the inserted words marked.
StyledText correctedSentence();
inline constexpr auto sampleSentence = "I has a meeting tomorow with the team.";

// The rhythm step.
QString rhythmMark(DailyRhythm rhythm);
QString rhythmAccessibleName(DailyRhythm rhythm);
QString reminderRowText(const QString& reminderTitle);

// The download step's bar: the fraction as drawn, and its colours.
double barFraction(double raw);
QList<RGBA> barGradient(const CorvanePalette& palette, bool isReady);
// The recap's shortcut: the keys that work, joined by "+" ("Ctrl+Alt+Space"), or "Non défini".
QString shortcutRecap(const ShortcutBinding& correct);
// Under a recap that says "Non défini": why, and where to choose another. Empty when the shortcut works.
QString shortcutRecapNote(const ShortcutBinding& correct);

// The tip under the tray icon: the keys that work in bold, or "Non défini" in bold, why, and where to
// choose another.
StyledText tipMessage(const ShortcutBinding& correct);

} // namespace OnboardingLook
} // namespace corvane
