/*
 * Checks the functions that turn onboarding state into plain values to draw: capsule sizes, fade
 * amounts, card and chip looks, key-press positions and French texts. No window is opened and no
 * event loop runs; a test passes values in and compares what comes back. Many tests walk a table
 * of cases, with a trace or a streamed value that names the failing row. Times and progress are
 * handed in as numbers, so a clock set back, an overshoot, NaN or infinity can be tried directly.
 */
#include "onboarding/OnboardingLook.h"

#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneWindowPalette.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace corvane;
using namespace corvane::OnboardingLook;

namespace {

// Modifiers are kept in a list apart from the final key. These two share Alt and Space and differ
// by Maj alone, which is the one difference the short translate hint shows.
const ShortcutKeys optionSpace{{QStringLiteral("Alt")}, QStringLiteral("Space")};
const ShortcutKeys optionShiftSpace{{QStringLiteral("Alt"), QStringLiteral("Maj")}, QStringLiteral("Space")};

} // namespace

// Filled means reached, wide means current. The two ends are tried: at access index 0 is wide and
// the five after it are unfilled, at download index 5 is wide and the five before it are filled.
// The widths add up to 28 + 5 × 8 = 68 in both.
TEST(OnboardingLook, IndicatorWidensTheCurrentStepAndFillsUpToIt) {
    const auto access = indicator(OnboardingStep::access);
    // An assertion that stops the test, because the indexing below would read past the end of a
    // shorter list.
    ASSERT_EQ(access.size(), 6u);
    EXPECT_EQ(access[0], (Capsule{28, true}));
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(access[i], (Capsule{8, false})) << i;
    const auto download = indicator(OnboardingStep::download);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(download[i], (Capsule{8, true})) << i;
    EXPECT_EQ(download[5], (Capsule{28, true}));
    // The label counts from one while the capsules are indexed from zero, so access, at index 0,
    // reads as step 1. The welcome comes before it and is not counted.
    EXPECT_EQ(indicatorLabel(OnboardingStep::access), QStringLiteral("Étape 1 sur 6"));
}

// The expected slide is direction × 18 × (1 − progress) and the expected blur 6 × (1 − progress),
// so half way in a forward step sits 9 to the side with a blur of 3. A direction of -1 mirrors the
// slide. Reduced motion drops slide and blur and leaves the opacity to follow the progress.
TEST(OnboardingLook, StepEntrance) {
    struct Case {
        double progress;
        double direction;
        bool reducesMotion;
        StepIn look;
    };
    // At a progress of 1.1 the slide is 18 × (1 − 1.1) = -1.8, past its resting place, while the
    // opacity stops at 1 and the blur at 0.
    for (const Case c : {Case{0, 1, false, {0, 18, 6}}, Case{0, -1, false, {0, -18, 6}},
                         Case{0.5, 1, false, {0.5, 9, 3}}, Case{1, -1, false, {1, 0, 0}},
                         // A spring passing its target overshoots the slide, never the opacity or blur.
                         Case{1.1, 1, false, {1, 1.8 * -1, 0}}, Case{0, 1, true, {0, 0, 0}},
                         Case{0.4, -1, true, {0.4, 0, 0}}}) {
        const StepIn look = stepIn(c.progress, c.direction, c.reducesMotion);
        EXPECT_NEAR(look.opacity, c.look.opacity, 1e-9) << c.progress;
        EXPECT_NEAR(look.offsetX, c.look.offsetX, 1e-9) << c.progress;
        EXPECT_NEAR(look.blur, c.look.blur, 1e-9) << c.progress;
    }
    // Reduced: a 0.15 s ease-out; otherwise the step spring, which takes longer.
    EXPECT_NEAR(stepTiming(true).totalDuration(), 0.15, 1e-9);
    // Only a lower bound is checked for the spring, so its tuning can change as long as it lasts
    // longer than the reduced fade.
    EXPECT_GT(stepTiming(false).totalDuration(), 0.15);
}

// The first flag is reduce motion, the second a still picture. Reduce motion lengthens the step's
// fade from 0.1 to 0.15 s but removes the ready switch's fade altogether. A still picture removes
// both, whatever the first flag says.
TEST(OnboardingLook, LeavingStepAndReadySwitchFades) {
    struct Case {
        const char* name;
        std::optional<MotionTiming> timing;
        std::optional<double> lasts; // none: no fade at all
    };
    for (const Case& c : {Case{"step out", stepOutTiming(false, false), 0.1},
                          Case{"step out, reduced", stepOutTiming(true, false), 0.15},
                          Case{"step out, still", stepOutTiming(false, true), std::nullopt},
                          Case{"step out, reduced and still", stepOutTiming(true, true), std::nullopt},
                          Case{"ready", readySwitchTiming(false, false), 0.25},
                          Case{"ready, reduced", readySwitchTiming(true, false), std::nullopt},
                          Case{"ready, still", readySwitchTiming(false, true), std::nullopt}}) {
        SCOPED_TRACE(c.name);
        // Comparing presence first means that, past the check for an empty timing, both optionals
        // hold a value and can be dereferenced.
        ASSERT_EQ(c.timing.has_value(), c.lasts.has_value());
        if (!c.timing)
            continue;
        EXPECT_NEAR(c.timing->totalDuration(), *c.lasts, 1e-9);
        // The ends are compared exactly: the picture is whole at the start, fully gone at its
        // duration, and stays gone for later times such as 10 s.
        EXPECT_EQ(fadeOut(*c.timing, 0), 1);
        EXPECT_EQ(fadeOut(*c.timing, -1), 1) << "a clock set back keeps the picture whole";
        EXPECT_EQ(fadeOut(*c.timing, *c.lasts), 0);
        EXPECT_EQ(fadeOut(*c.timing, 10), 0);
        // An ease-out: most of the fade is done by half time.
        const double half = fadeOut(*c.timing, *c.lasts / 2);
        EXPECT_GT(half, 0);
        EXPECT_LT(half, 0.5);
    }
    EXPECT_EQ(stepOutTiming(true, false), stepTiming(true)) << "under reduce motion both steps fade alike";
}

// The second argument says whether the card is chosen, the third whether it may glow. An unchosen
// card has no shadow even when the glow is allowed, and a chosen one without the glow keeps its
// fill and loses only the shadow.
TEST(OnboardingLook, ChoiceChrome) {
    const CorvanePalette& p = CorvaneOnboardingPalette::look();
    const Choice off = choice(p, false, true);
    EXPECT_EQ(off.fill, p.cardFill);
    EXPECT_EQ(off.stroke, p.cardStroke);
    EXPECT_EQ(off.strokeWidth, 1);
    EXPECT_EQ(off.shadow.alpha, 0);
    const Choice glowing = choice(p, true, true);
    EXPECT_EQ(glowing.fill, CorvaneOnboardingPalette::choiceOnFill);
    EXPECT_EQ(glowing.stroke, CorvaneOnboardingPalette::choiceOnStroke);
    EXPECT_EQ(glowing.strokeWidth, 1.5);
    // The glow is drawn at half the alpha held in the palette, so changing the palette's value
    // moves the expected one with it.
    EXPECT_NEAR(glowing.shadow.alpha, CorvaneOnboardingPalette::choiceOnShadow.alpha * 0.5, 1e-9);
    const Choice quiet = choice(p, true, false);
    EXPECT_EQ(quiet.fill, CorvaneOnboardingPalette::choiceOnFill);
    EXPECT_EQ(quiet.shadow.alpha, 0) << "on without a glow: no shadow";
}

// The five values of a chip are its name, its mark, whether it is chosen, whether it can be
// clicked, and its opacity. An unchosen language has an empty mark in the native row but a plus
// sign in the learned one.
TEST(OnboardingLook, LanguageChips) {
    EXPECT_EQ(nativeChip(Language::french, Language::french), (Chip{"Français", "Choisi", true, true, 1}));
    EXPECT_EQ(nativeChip(Language::english, Language::french), (Chip{"Anglais", "", false, true, 1}));
    // The native language in the learned grid: named, dimmed and not clickable.
    EXPECT_EQ(learnedChip(Language::french, Language::french, false),
              (Chip{"Français", "Ta langue", false, false, 0.4}));
    EXPECT_EQ(learnedChip(Language::german, Language::french, true),
              (Chip{"Allemand", "Choisi", true, true, 1}));
    EXPECT_EQ(learnedChip(Language::italian, Language::french, false),
              (Chip{"Italien", "+", false, true, 1}));
}

// The key rests until 0.7 of the cycle, goes down linearly until 0.78 and comes back up linearly
// until 1. So 0.74 is half way down, 0.7799 gives 0.0799 / 0.08 = 0.99875, and 0.999 gives 0.001 /
// 0.22, written as 0.1 / 22.
TEST(OnboardingLook, KeyPressCycle) {
    struct Case {
        double share; // of the 2.6 s cycle
        double pressed;
    };
    // Each share is tried in cycle 0, far ahead and before zero, and must give the same press.
    // Three cycles back, 0.74 becomes -2.26 cycles, whose plain remainder is -0.26, so a negative
    // time has to be wrapped up to 0.74.
    for (const Case c : {Case{0, 0}, Case{0.5, 0}, Case{0.7, 0}, Case{0.74, 0.5}, Case{0.7799, 0.99875},
                         Case{0.78, 1}, Case{0.89, 0.5}, Case{0.999, 0.1 / 22}})
        for (const double cycles : {0.0, 1000.0, -3.0})
            EXPECT_NEAR(keyPress((cycles + c.share) * 2.6), c.pressed, 1e-6) << c.share << " " << cycles;
    // A time that is not finite has no place in the cycle, so the key is drawn at rest.
    EXPECT_EQ(keyPress(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(keyPress(std::numeric_limits<double>::infinity()), 0);
}

// The short form, marked true, names just the extra modifier when the translate shortcut is the
// correct one plus a single modifier. Another key, two added modifiers or no correct shortcut to
// build on lists the keys in full. Without a translate shortcut there is no hint.
TEST(OnboardingLook, TranslateHint) {
    const ShortcutKeys optionR{{QStringLiteral("Alt")}, QStringLiteral("R")};
    const ShortcutKeys threeModifiers{{QStringLiteral("Super"), QStringLiteral("Alt"), QStringLiteral("Maj")},
                                      QStringLiteral("Space")};
    struct Case {
        std::optional<ShortcutKeys> correct;
        std::optional<ShortcutKeys> translate;
        std::optional<TranslateHint> hint;
    };
    for (const Case& c : {
             Case{optionSpace, optionShiftSpace, TranslateHint{true, {"Maj"}}},
             Case{optionSpace, optionR, TranslateHint{false, {"Alt", "R"}}},
             Case{optionSpace, threeModifiers, TranslateHint{false, {"Super", "Alt", "Maj", "Space"}}},
             Case{std::nullopt, optionShiftSpace, TranslateHint{false, {"Alt", "Maj", "Space"}}},
             Case{optionSpace, std::nullopt, std::nullopt},
         })
        EXPECT_EQ(translateHint(c.correct, c.translate), c.hint)
            << (c.translate ? c.translate->key.toStdString() : "none");
}

// The visible title stops before the keys, while the accessible name has to spell them out.
// Without a working shortcut both fall back to the same text.
TEST(OnboardingLook, ShortcutTexts) {
    EXPECT_EQ(practiceTitle(optionSpace), QStringLiteral("Appuyer sur"));
    EXPECT_EQ(practiceAccessibleName(optionSpace), QStringLiteral("Essayer le raccourci Alt+Space"));
    EXPECT_EQ(practiceTitle(std::nullopt), QStringLiteral("Voir la correction"));
    EXPECT_EQ(practiceAccessibleName(std::nullopt), QStringLiteral("Voir la correction"));
    // One user-perceived character is narrow, whatever its code units.
    EXPECT_TRUE(isWideKey(QStringLiteral("Space")));
    EXPECT_FALSE(isWideKey(QStringLiteral("R")));
    // Both this letter with its combining accent and the emoji below take two UTF-16 units, so a
    // test on the string's length would wrongly call them wide.
    EXPECT_FALSE(isWideKey(QStringLiteral("e\u0301")));
    EXPECT_FALSE(isWideKey(QStringLiteral("🌐")));
    const StyledText sentence = correctedSentence();
    EXPECT_EQ(plainText(sentence), QStringLiteral("I have a meeting tomorrow with the team."));
    // Runs 1 and 3 carry the insertion look, checked by ink on one and by fill on the other. Run 2
    // between them must have no fill, so the highlight does not spread over unchanged words.
    ASSERT_EQ(sentence.size(), 5);
    EXPECT_EQ(sentence[1].foreground, Ink::insertionText);
    EXPECT_EQ(sentence[3].background, RunFill(Ink::insertionFill));
    EXPECT_FALSE(sentence[2].background.has_value());
}

// The accessible name joins the title, the daily figure and the description into one sentence; the
// recommendation mark is not part of it.
TEST(OnboardingLook, RhythmTexts) {
    EXPECT_EQ(rhythmAccessibleName(DailyRhythm::regular),
              QStringLiteral("Régulier, 5 corrections par jour. Le bon équilibre."));
    EXPECT_EQ(rhythmMark(DailyRhythm::regular), QStringLiteral("Recommandé"));
    EXPECT_EQ(rhythmMark(DailyRhythm::calm), QStringLiteral(" ")) << "keeps the line so the titles align";
    EXPECT_EQ(reminderRowText(QStringLiteral("12:30")), QStringLiteral("Révision du jour à 12:30"));
}

TEST(OnboardingLook, DownloadBar) {
    struct Case {
        double raw;
        double drawn;
    };
    // Finite values are clamped to the range from 0 to 1. Infinity gives an empty bar rather than
    // a full one, as it is treated like NaN and not like a large number.
    for (const Case c :
         {Case{0.42, 0.42}, Case{1.2, 1}, Case{-1, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0},
          Case{std::numeric_limits<double>::infinity(), 0}})
        EXPECT_EQ(barFraction(c.raw), c.drawn) << c.raw;
    const CorvanePalette& p = CorvaneOnboardingPalette::look();
    // Two equal stops paint one flat colour, so the list has two entries in both states.
    EXPECT_EQ(barGradient(p, true), (QList<RGBA>{p.success, p.success}));
    EXPECT_EQ(barGradient(p, false),
              (QList<RGBA>{CorvaneWindowPalette::levelGradient[0], CorvaneWindowPalette::levelGradient[1]}));
}

// Every onboarding view that names the correct shortcut shows keys only when they really reach Corvane;
// otherwise "Non défini", why, and where to choose another, in the recorder's words.
TEST(OnboardingLook, AShortcutThatDoesNotWorkIsNeverShownByItsKeys) {
    using S = ShortcutBinding::State;
    using R = ShortcutBinding::Reason;
    // In the expected texts the command modifier reads Ctrl and option reads Alt, so this
    // combination is written Ctrl+Alt+Space.
    const KeyCombination ctrlAltSpace{Qt::Key_Space, ShortcutModifier::command | ShortcutModifier::option};
    const KeyCombination altShiftR{Qt::Key_R, ShortcutModifier::option | ShortcutModifier::shift};
    // The tip repeats the recap note but carries its last sentence on, so the note's closing full
    // stop gives way to this comma.
    const QString tipEnd = QStringLiteral(", depuis cette icône. Tu y trouveras aussi ta progression.");
    struct Case {
        const char* name;
        ShortcutBinding binding;
        std::optional<ShortcutKeys> keys;
        QString recap;
        QString recapNote;
        PracticeHeading heading;
        QString tip;
    };
    // A binding lists its state, combination, reason and the desktop's own wording. That wording
    // replaces the keys as a whole: the modifiers stay empty and the text is one key. An empty
    // binding means nothing is recorded, which also changes "un autre" to "un" in the advice.
    const Case cases[] = {
        {"bound",
         {S::bound, altShiftR, R::none, {}},
         ShortcutKeys{{"Alt", "Maj"}, "R"},
         "Alt+Maj+R",
         {},
         {"Corriger la sélection", {}, {}},
         "Sélectionne du texte n'importe où et appuie sur Alt+Maj+R. Clique sur l'icône pour ta progression "
         "et les réglages."},
        {"keys the desktop chose, in its words",
         {S::bound, ctrlAltSpace, R::none, "Ctrl + Alt + Espace"},
         ShortcutKeys{{}, "Ctrl + Alt + Espace"},
         "Ctrl + Alt + Espace",
         {},
         {"Corriger la sélection", {}, {}},
         "Sélectionne du texte n'importe où et appuie sur Ctrl + Alt + Espace. Clique sur l'icône pour ta "
         "progression et les réglages."},
        {"held by another program",
         {S::notBound, ctrlAltSpace, R::heldElsewhere, {}},
         std::nullopt,
         "Non défini",
         "Ctrl+Alt+Space est déjà pris par un autre programme. Choisis-en un autre dans Réglages › "
         "Raccourcis.",
         {"Non défini", "Ctrl+Alt+Space est déjà pris par un autre programme.", "Enregistre-en un autre :"},
         "Corriger : Non défini. Ctrl+Alt+Space est déjà pris par un autre programme. Choisis-en un autre "
         "dans "
         "Réglages › Raccourcis" +
             tipEnd},
        {"none recorded",
         {},
         std::nullopt,
         "Non défini",
         "Aucun raccourci n'est enregistré. Choisis-en un dans Réglages › Raccourcis.",
         {"Non défini", "Aucun raccourci n'est enregistré.", "Enregistre-en un :"},
         "Corriger : Non défini. Aucun raccourci n'est enregistré. Choisis-en un dans Réglages › Raccourcis" +
             tipEnd},
        {"the desktop still asking",
         {S::pending, ctrlAltSpace, R::none, {}},
         std::nullopt,
         "Non défini",
         "Ctrl+Alt+Space attend l'accord du bureau. Réponds à la demande du bureau, ou choisis-en un autre "
         "dans Réglages › Raccourcis.",
         {"Non défini", "Ctrl+Alt+Space attend l'accord du bureau.", "Enregistre-en un autre :"},
         "Corriger : Non défini. Ctrl+Alt+Space attend l'accord du bureau. Réponds à la demande du bureau, "
         "ou "
         "choisis-en un autre dans Réglages › Raccourcis" +
             tipEnd},
        {"no backend",
         {S::notBound, ctrlAltSpace, R::noBackend, {}},
         std::nullopt,
         "Non défini",
         "Ce bureau ne permet pas de raccourci global. Choisis-en un autre dans Réglages › Raccourcis.",
         {"Non défini", "Ce bureau ne permet pas de raccourci global.", "Enregistre-en un autre :"},
         "Corriger : Non défini. Ce bureau ne permet pas de raccourci global. Choisis-en un autre dans "
         "Réglages › Raccourcis" +
             tipEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortcutKeys::ofBound(c.binding), c.keys);
        EXPECT_EQ(shortcutRecap(c.binding), c.recap);
        EXPECT_EQ(shortcutRecapNote(c.binding), c.recapNote);
        EXPECT_EQ(practiceHeading(c.binding), c.heading);
        const StyledText tip = tipMessage(c.binding);
        EXPECT_EQ(plainText(tip), c.tip);
        // The keys, or "Non défini", stand out in bold.
        ASSERT_EQ(tip.size(), 3);
        EXPECT_TRUE(tip[1].bold);
        EXPECT_EQ(tip[1].foreground, Ink::textPrimary);
        // For a bound shortcut the bold run equals the recap, for example Alt+Maj+R.
        EXPECT_EQ(tip[1].text, c.keys ? c.recap : QStringLiteral("Non défini"));
        EXPECT_FALSE(tip[0].bold);
    }
}

// A still stage ignores the time it is given, 42 s here, and shows one fixed moment. A live one
// passes the time through with zero as its floor.
TEST(OnboardingLook, StillWelcomeStage) {
    EXPECT_EQ(wordFlowTime(42, true), stillWordFlowTime);
    EXPECT_EQ(wordFlowTime(1.5, false), 1.5);
    EXPECT_EQ(wordFlowTime(-1, false), 0) << "a clock set back does not run the flow backwards";
}
