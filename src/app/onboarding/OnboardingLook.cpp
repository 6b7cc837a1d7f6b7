/*
 * Works out the texts, looks and timings that the onboarding widgets show, keeping no state
 * between calls. Animation functions take a progress or a time in seconds and return the value for
 * that instant; an empty timing means that there is no fade to play. The shortcut functions all
 * separate a binding that works from one that does not, and take the wording for the second case
 * from ShortcutBindingText, so that the practice heading, the recap and the tip agree.
 */
#include "onboarding/OnboardingLook.h"

#include "design/CorvaneMotion.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneWindowPalette.h"
#include "kit/models/Percent.h"
#include "kit/onboarding/OnboardingSteps.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace corvane::OnboardingLook {

// With direction +1, progress 0.5 gives half the offset and half the blur. At 1.05 the opacity is
// held at 1 and the blur at 0, while the offset becomes -0.05 of stepOffset, slightly past the
// resting place.
StepIn stepIn(double progress, double direction, bool reducesMotion) {
    // A spring may pass 1 on its way: the opacity and the blur stay in range, the slide overshoots.
    const double opacity = std::clamp(progress, 0.0, 1.0);
    if (reducesMotion)
        return {opacity, 0, 0};
    return {opacity, direction * (1 - progress) * CorvaneMotion::stepOffset,
            std::max(0.0, (1 - progress) * CorvaneMotion::stepBlur)};
}

MotionTiming stepTiming(bool reducesMotion) {
    return reducesMotion ? MotionTiming::curve(CorvaneMotion::easeOut, 0.15)
                         : MotionTiming::spring(CorvaneMotion::stepSpring);
}

std::optional<MotionTiming> stepOutTiming(bool reducesMotion, bool isStill) {
    // Tested first, so a still picture has no leaving step even when motion is reduced too.
    if (isStill)
        return std::nullopt;
    return reducesMotion ? stepTiming(true) : MotionTiming::curve(CorvaneMotion::easeOut, 0.1);
}

std::optional<MotionTiming> readySwitchTiming(bool reducesMotion, bool isStill) {
    if (reducesMotion || isStill)
        return std::nullopt;
    return MotionTiming::curve(CorvaneMotion::easeOut, 0.25);
}

// A spring's progress can pass 1: at 1.05 the difference is -0.05, which the clamp turns into 0.
double fadeOut(const MotionTiming& timing, double elapsed) {
    return std::clamp(1 - timing.progress(elapsed), 0.0, 1.0);
}

// Compares the enum's numeric values, so the steps must be declared in the order they are shown.
// If they run from 1 to 6 and the third is current, the widths are 8, 8, 28, 8, 8, 8 and the first
// three are reached.
std::vector<Capsule> indicator(OnboardingStep current) {
    std::vector<Capsule> capsules;
    for (const OnboardingStep step : numberedOnboardingSteps())
        capsules.push_back({step == current ? 28.0 : 8.0, int(step) <= int(current)});
    return capsules;
}

// Prints the enum value itself as the step's number, so the numbered steps must count from 1
// without gaps.
QString indicatorLabel(OnboardingStep current) {
    return QStringLiteral("Étape %1 sur %2").arg(int(current)).arg(numberedOnboardingSteps().size());
}

// The glow uses half the alpha of the shared shadow colour, and only for a choice that is on;
// otherwise the shadow stays in the result with alpha 0.
Choice choice(const CorvanePalette& palette, bool isOn, bool glows) {
    const RGBA shadow = CorvaneOnboardingPalette::choiceOnShadow;
    return {isOn ? CorvaneOnboardingPalette::choiceOnFill : palette.cardFill,
            isOn ? CorvaneOnboardingPalette::choiceOnStroke : palette.cardStroke, isOn ? 1.5 : 1.0,
            shadow.opacity(isOn && glows ? shadow.alpha * 0.5 : 0)};
}

// A time before the start counts as 0, and a still frame ignores the clock altogether.
double wordFlowTime(double sinceStart, bool isStill) {
    return isStill ? stillWordFlowTime : std::max(0.0, sinceStart);
}

Chip nativeChip(Language language, Language native) {
    const bool isNative = language == native;
    return {displayName(language), isNative ? QStringLiteral("Choisi") : QString(), isNative, true, 1};
}

Chip learnedChip(Language language, Language native, bool isLearned) {
    // Checked before isLearned: the main language cannot be picked as learned, whatever the model
    // says, though its chip still carries the on state it was given.
    if (language == native)
        return {displayName(language), QStringLiteral("Ta langue"), isLearned, false, 0.4};
    // LanguageChip::apply looks for this exact "+" to leave it out of the spoken name, so the two
    // must change together.
    return {displayName(language), isLearned ? QStringLiteral("Choisi") : QStringLiteral("+"), isLearned,
            true, 1};
}

QStringList allKeys(const ShortcutKeys& keys) {
    return keys.modifiers + QStringList{keys.key};
}

// Counts what a reader sees as characters, not code units: an "e" followed by a combining accent
// is one and stays narrow, while "Esc" is three and wide. An empty name counts 0 and is not wide.
bool isWideKey(const QString& key) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, key);
    int count = 0;
    while (graphemes.toNextBoundary() != -1)
        ++count;
    return count > 1;
}

double keyPress(double now) {
    const double period = CorvaneMotion::keyPressPeriod;
    double within = std::fmod(now, period);
    // An infinite or undefined time leaves no usable remainder, so the key rests.
    if (!std::isfinite(within))
        return 0;
    // fmod keeps the sign of its first argument. With a period of 2.6, a time of -0.6 becomes 2.0,
    // its true place in the cycle.
    if (within < 0)
        within += period;
    const double t = within / period;
    // The way down: 0 at t = 0.7, 0.5 at t = 0.74, and close to 1 just before 0.78.
    if (t >= 0.7 && t < 0.78)
        return (t - 0.7) / 0.08;
    // The way up: 1 at t = 0.78, 0.5 at t = 0.89 and 0 at the end, where it meets the rest of the
    // next cycle. The min absorbs rounding at the start.
    if (t >= 0.78)
        return std::min(1.0, (1 - t) / 0.22);
    return 0;
}

std::optional<TranslateHint> translateHint(const std::optional<ShortcutKeys>& correct,
                                           const std::optional<ShortcutKeys>& translate) {
    if (!translate)
        return std::nullopt;
    // The short form needs both shortcuts and a single added modifier; when either condition
    // fails, the full list of keys below is used.
    if (correct)
        if (const auto added = correct->modifierAdded(*translate))
            return TranslateHint{true, {*added}};
    return TranslateHint{false, allKeys(*translate)};
}

PracticeHeading practiceHeading(const ShortcutBinding& correct) {
    if (correct.isBound())
        return {QStringLiteral("Corriger la sélection"), {}, {}};
    // Keys that exist but do not work call for "un autre"; with no keys at all there is nothing to
    // replace, so the text says "un".
    const bool none = correct.state == ShortcutBinding::State::unset || !correct.keys;
    return {ShortcutBindingText::notSet(), ShortcutBindingText::reasonSentence(correct),
            none ? QStringLiteral("Enregistre-en un :") : QStringLiteral("Enregistre-en un autre :")};
}

QString practiceTitle(const std::optional<ShortcutKeys>& keys) {
    return keys ? QStringLiteral("Appuyer sur") : QStringLiteral("Voir la correction");
}

QString practiceAccessibleName(const std::optional<ShortcutKeys>& keys) {
    if (!keys)
        return QStringLiteral("Voir la correction");
    return QStringLiteral("Essayer le raccourci ") + allKeys(*keys).join(QLatin1Char('+'));
}

// Must stay in step with sampleSentence: "have" and "tomorrow" replace its "has" and "tomorow".
// The spaces belong to the plain runs, so the fill covers the words alone.
StyledText correctedSentence() {
    const auto inserted = [](const char* text) {
        StyledRun run = StyledRun::plain(QString::fromUtf8(text), Ink::insertionText);
        run.background = RunFill(Ink::insertionFill);
        return run;
    };
    return {StyledRun::plain(QStringLiteral("I ")), inserted("have"),
            StyledRun::plain(QStringLiteral(" a meeting ")), inserted("tomorrow"),
            StyledRun::plain(QStringLiteral(" with the team."))};
}

QString rhythmMark(DailyRhythm rhythm) {
    // A space keeps the line, so that the three titles stay aligned.
    return isRecommended(rhythm) ? QStringLiteral("Recommandé") : QStringLiteral(" ");
}

QString rhythmAccessibleName(DailyRhythm rhythm) {
    return QStringLiteral("%1, %2 corrections par jour. %3")
        .arg(title(rhythm))
        .arg(goal(rhythm))
        .arg(detail(rhythm));
}

QString reminderRowText(const QString& reminderTitle) {
    return QStringLiteral("Révision du jour à ") + reminderTitle;
}

double barFraction(double raw) {
    return Percent::clamped(raw);
}

QList<RGBA> barGradient(const CorvanePalette& palette, bool isReady) {
    // Two equal stops draw as one solid colour, so the bar receives a gradient in both states.
    if (isReady)
        return {palette.success, palette.success};
    return {CorvaneWindowPalette::levelGradient.begin(), CorvaneWindowPalette::levelGradient.end()};
}

QString shortcutRecap(const ShortcutBinding& correct) {
    const auto keys = ShortcutKeys::ofBound(correct);
    return keys ? allKeys(*keys).join(QLatin1Char('+')) : ShortcutBindingText::notSet();
}

QString shortcutRecapNote(const ShortcutBinding& correct) {
    if (correct.isBound())
        return {};
    // The reason can be empty; the remedy then stands alone, without a leading space.
    const QString why = ShortcutBindingText::reasonSentence(correct);
    const QString remedy = ShortcutBindingText::remedy(correct);
    return why.isEmpty() ? remedy : why + u' ' + remedy;
}

StyledText tipMessage(const ShortcutBinding& correct) {
    const auto bold = [](const QString& text) {
        StyledRun run = StyledRun::plain(text, Ink::textPrimary);
        run.bold = true;
        return run;
    };
    if (const auto keys = ShortcutKeys::ofBound(correct))
        return {
            StyledRun::plain(QStringLiteral("Sélectionne du texte n'importe où et appuie sur ")),
            bold(allKeys(*keys).join(QLatin1Char('+'))),
            StyledRun::plain(QStringLiteral(". Clique sur l'icône pour ta progression et les réglages."))};
    // As the settings row and its recorder say it: "Corriger", then "Non défini" and why.
    const QString why = ShortcutBindingText::reasonSentence(correct);
    // Needs the remedy to end in a one-character full stop: chop drops that last character so that
    // ", depuis cette icône" can follow.
    QString remedy = ShortcutBindingText::remedy(correct);
    remedy.chop(1); // the sentence goes on
    return {StyledRun::plain(QStringLiteral("Corriger : ")), bold(ShortcutBindingText::notSet()),
            StyledRun::plain((why.isEmpty() ? QStringLiteral(". ") : QStringLiteral(". ") + why + u' ') +
                             remedy +
                             QStringLiteral(", depuis cette icône. Tu y trouveras aussi ta progression."))};
}

} // namespace corvane::OnboardingLook
