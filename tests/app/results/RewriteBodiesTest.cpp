/*
 * Drives the translation, rephrase and long rewrite bodies with hand-made results and checks which
 * widgets and texts they show at each stage. State goes in through setTranslation, setRephrase or
 * setState, often several times on one body, to see what an update keeps, replaces or clears. The
 * tests then look up children by object name, or read the shown texts and button names, and spy on
 * the signals the body sends out. Listening views and the wave come from makers that are installed
 * before the state is set, so a test can tell when the body asks for them. The RewriteRender tests
 * run once for each palette and put its name in the names of their renders.
 */
#include "ResultRender.h"
#include "WidgetQueries.h"
#include "design/CorvaneType.h"
#include "designsystem/RevealingText.h"
#include "results/LongRewriteBody.h"
#include "results/ResultParts.h"
#include "results/TranslationBody.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::renderBody;
using test::shownTexts;
using test::staticTheme;

// The line breaks around the translation are deliberate: the wave test expects the text handed to
// the voice without them.
TranslationResult translation() {
    TranslationResult t;
    t.source = "Je me réjouis de te revoir la semaine prochaine.";
    t.translation = "\nI look forward to seeing you again next week.\n";
    t.sourceLanguage = Language::french;
    t.targetLanguage = Language::english;
    t.notes = {
        {"look forward to", "Suivi d'un verbe en **-ing** : *to* est ici une préposition.", std::nullopt},
        {"next week", "Sans article : **next week**, pas *the next week*.", std::nullopt}};
    return t;
}

// The source has blank space around it, which the pending render expects to be gone. One of the
// two notes from translation() is marked as already in reviews, so a ready render shows both the
// mark and the button that adds a note.
RewriteBodyInput inputAt(ResultStage stage) {
    RewriteBodyInput input;
    input.source = "\n  Je me réjouis de te revoir la semaine prochaine.\n";
    input.stage = stage;
    input.sourceLabel = "Ton texte · français";
    input.notesInReviews = {1};
    return input;
}

TEST(TranslationBody, ALongerDraftKeepsItsRevealedTextAndAnotherToneStartsANewOne) {
    TranslationBody body(staticTheme(CorvanePalette::graphite()));
    TranslationResult draft = translation();
    draft.translation = "I look forward";
    body.setTranslation(inputAt(ResultStage::writing), draft, Tone::natural, {});
    // A QPointer turns null when its widget is destroyed, so it can tell a label that was updated
    // in place from one that was replaced.
    const QPointer<RevealingText> first = body.findChild<RevealingText*>("result-text");
    ASSERT_NE(first, nullptr);

    draft.translation = "I look forward to seeing you";
    body.setTranslation(inputAt(ResultStage::writing), draft, Tone::natural, {});
    EXPECT_EQ(body.findChild<RevealingText*>("result-text"), first.data())
        << "the words already revealed stay revealed";
    EXPECT_EQ(first->text(), "I look forward to seeing you");

    // Only the tone changes here, not the text, so the tone alone must cause the new label. No
    // event loop runs before the next check, so the old label has to be gone by the time the call
    // returns.
    body.setTranslation(inputAt(ResultStage::writing), draft, Tone::formal, {});
    EXPECT_TRUE(first.isNull()) << "another tone reveals its text from the first word";
    EXPECT_NE(body.findChild<RevealingText*>("result-text"), nullptr);
}

TEST(TranslationBody, TheWaveShowsUnderAReadyTranslationThatAVoiceCanRead) {
    TranslationBody body(staticTheme(CorvanePalette::graphite()));
    body.setWaveMaker([](const QString& text) {
        auto* wave = new QWidget;
        wave->setObjectName("wave");
        wave->setAccessibleName(text);
        return wave;
    });
    struct Case {
        ResultStage stage;
        bool canRead;
        bool shows;
    };
    // One body goes through all the cases, so the second also checks that the wave shown by the
    // first is removed.
    for (const Case& c : {Case{ResultStage::ready, true, true}, Case{ResultStage::ready, false, false},
                          Case{ResultStage::writing, true, false}}) {
        // Packs both inputs into one number: the stage's value times ten, plus 1 if a voice can
        // read.
        SCOPED_TRACE(int(c.stage) * 10 + c.canRead);
        body.setTranslation(inputAt(c.stage), translation(), Tone::natural, ReadingState{c.canRead});
        const auto* wave = body.findChild<QWidget*>("wave");
        ASSERT_EQ(wave != nullptr, c.shows);
        if (wave)
            EXPECT_EQ(wave->accessibleName(), "I look forward to seeing you again next week.");
    }
}

// The parameter is a pointer, so a palette must outlive the test run.
class RewriteRender : public testing::TestWithParam<const CorvanePalette*> {};

TEST_P(RewriteRender, TranslationPhasesAndBeingRead) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);
    TranslationBody body(staticTheme(palette));

    // With no result yet, the heading leaves out the target language; the ready state below adds
    // it.
    body.setTranslation(inputAt(ResultStage::pending), std::nullopt, Tone::natural, {});
    renderBody(body, 480, "translation-pending" + suffix);
    EXPECT_TRUE(shownTexts(body).contains("TRADUCTION"));
    EXPECT_TRUE(shownTexts(body).contains("Notes en cours d'écriture"));
    EXPECT_TRUE(shownTexts(body).contains("Je me réjouis de te revoir la semaine prochaine."));

    ReadingState reading{true, false};
    body.setTranslation(inputAt(ResultStage::ready), translation(), Tone::formal, reading);
    renderBody(body, 480, "translation-ready" + suffix);
    EXPECT_TRUE(shownTexts(body).contains("TRADUCTION · ANGLAIS"));
    EXPECT_TRUE(shownTexts(body).contains("✓ Dans tes révisions"));
    EXPECT_TRUE(test::buttonNames(body).contains("+ Réviser plus tard"));
}

// The panel's listening views, as simple stand-ins that say how they were asked for.
void installListening(TranslationBody& body) {
    body.setListenButtonMaker([](bool isReading) {
        auto* button = new QPushButton;
        button->setAccessibleName(isReading ? "reading" : "idle");
        return button;
    });
    body.setKaraokeMaker([](const QFont& font) {
        auto* karaoke = new QWidget;
        karaoke->setFont(font);
        return karaoke;
    });
}

TEST(TranslationBody, TheListenButtonAndKaraokeComeFromThePanelOnlyWhenTheyApply) {
    TranslationBody body(staticTheme(CorvanePalette::graphite()));
    installListening(body);
    struct Case {
        ResultStage stage;
        ReadingState reading;
        const char* button; // the button asked for, or none
        bool karaoke;
    };
    // The order matters: the last case must leave a listen button in place, because the click
    // after the loop uses it.
    const Case cases[] = {
        {ResultStage::writing, {true, false}, nullptr, false}, // not before the result is final
        {ResultStage::ready, {false, false}, nullptr, false},  // no voice for the target language
        {ResultStage::ready, {true, false}, "idle", false},
        {ResultStage::ready, {true, true}, "reading", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("stage %1 canRead %2 isReading %3")
                         .arg(int(c.stage))
                         .arg(c.reading.canRead)
                         .arg(c.reading.isReading)
                         .toStdString());
        body.setTranslation(inputAt(c.stage), translation(), Tone::natural, c.reading);
        auto* button = body.findChild<QAbstractButton*>("listen");
        // A failed ASSERT leaves the test, so neither the checks below nor the click after the
        // loop can reach a missing button.
        ASSERT_EQ(button != nullptr, c.button != nullptr);
        if (button)
            EXPECT_EQ(button->accessibleName(), c.button);
        auto* karaoke = body.findChild<QWidget*>("karaoke");
        ASSERT_EQ(karaoke != nullptr, c.karaoke);
        // The revealed text must exist in each case, even under the karaoke: it is hidden, not
        // removed.
        auto* revealed = body.findChild<RevealingText*>("result-text");
        ASSERT_NE(revealed, nullptr);
        EXPECT_EQ(revealed->isHidden(), c.karaoke) << "the karaoke text stands in for the revealed text";
        if (karaoke)
            EXPECT_EQ(karaoke->font(), CorvaneType::font(20, FontWeight::semibold))
                << "the revealed text's font on a dark palette, so nothing moves";
    }

    QSignalSpy listen(&body, &ResultBody::toggleListening);
    body.findChild<QAbstractButton*>("listen")->click();
    EXPECT_EQ(listen.size(), 1) << "the button asks for the reading through the body";
}

TEST(TranslationBody, TheRevealedTextKeepsItsPlaceUnderTheKaraoke) {
    TranslationBody body(staticTheme(CorvanePalette::graphite()));
    installListening(body);
    body.setTranslation(inputAt(ResultStage::ready), translation(), Tone::natural, {true, false});
    test::layOut(body, 480);
    const int idle = body.height();
    body.setTranslation(inputAt(ResultStage::ready), translation(), Tone::natural, {true, true});
    test::layOut(body, 480);
    EXPECT_EQ(body.height(), idle) << "an empty karaoke widget does not shrink the card";
}

TEST_P(RewriteRender, RephraseWithWordCountAndStyles) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);
    RephraseResult rephrase;
    // Ten words here and seven in the rephrased text give the expected "10 mots → 7".
    rephrase.original = "I want that you send me the file quickly please.";
    rephrase.rephrased = "Could you send me the file soon?";
    rephrase.style = RephraseStyle::warm;
    rephrase.notes = {{"I want that you", "Tournure calquée du français ; **could you** est plus naturel.",
                       QString("Could you")},
                      {"please", "La demande polie suffit.", std::nullopt}};
    TranslationBody body(staticTheme(palette));
    RewriteBodyInput input = inputAt(ResultStage::ready);
    // With no note in reviews, the missing rewrite is the only thing that can keep the second note
    // from offering its button.
    input.notesInReviews = {};
    body.setRephrase(input, rephrase, RephraseStyle::warm);
    renderBody(body, 480, "rephrase-ready" + suffix);
    EXPECT_TRUE(shownTexts(body).contains("REFORMULATION · PLUS CHALEUREUX"));
    EXPECT_TRUE(shownTexts(body).contains("10 mots → 7"));
    const QStringList buttons = test::buttonNames(body);
    EXPECT_EQ(buttons.count("+ Réviser plus tard"), 1)
        << "a rephrasing note without a rewrite cannot be added";
    QSignalSpy style(&body, &ResultBody::pickStyle);
    test::buttonNamed(body, "Plus direct")->click();
    // Stops the test before the next line reads the arguments of a signal that was not sent.
    ASSERT_EQ(style.size(), 1);
    EXPECT_EQ(style[0][0].value<RephraseStyle>(), RephraseStyle::direct);
}

TEST_P(RewriteRender, WideColumnsWritingAndReady) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);
    LongRewriteBody body(staticTheme(palette));
    LongRewriteBody::Input input;
    // Both the blank line and the single line break separate paragraphs, and the empty line is not
    // counted, so the source has three. The result below has reached its second, hence "Paragraphe
    // 2 sur 3".
    input.source = "Premier paragraphe de la lettre.\n\nDeuxième paragraphe, un peu plus long que le "
                   "premier.\nTroisième.";
    input.sourceTitle = "Ton texte · français";
    input.result = "First paragraph of the letter.\nSecond paragraph, a little";
    input.resultTitle = "Traduction · anglais";
    input.stage = ResultStage::writing;
    // Reading is allowed from the start, so only the writing stage can hold the listen button
    // back.
    input.readsAloud = true;
    input.canRead = true;
    body.setState(input);
    renderBody(body, 1120, "rewrite-wide-writing" + suffix);
    EXPECT_TRUE(shownTexts(body).contains("Paragraphe 2 sur 3"));
    // The unfinished paragraph ends with a thin space and a narrow bar that serves as a caret.
    EXPECT_TRUE(shownTexts(body).contains("Second paragraph, a little\u2009\u258F"));
    EXPECT_FALSE(test::buttonNamed(body, "Écouter ce paragraphe")) << "no listening before ready";

    // The result now has three paragraphs like the source, so the two columns can be paired one to
    // one.
    input.result =
        "First paragraph of the letter.\nSecond paragraph, a little longer than the first.\nThird.";
    input.stage = ResultStage::ready;
    body.setState(input);
    // The spy starts after the ready state is set, so its count covers just the hover and what
    // follows.
    QSignalSpy focus(&body, &ResultBody::focusParagraph);
    // Called directly in place of a mouse move. Index 1 is on the source side, and it must still
    // be sent on as the paragraph to read.
    body.paragraphEntered(1, false);
    ASSERT_EQ(focus.size(), 1) << "paired columns: a source paragraph moves what the link reads";
    EXPECT_EQ(focus[0][0].toInt(), 1);
    renderBody(body, 1120, "rewrite-wide-ready-hovered" + suffix);
    EXPECT_NE(test::buttonNamed(body, "Écouter ce paragraphe"), nullptr);

    // A changed source is what marks a new run; the result and the stage stay as they were. The
    // index -1 then tells listeners that no paragraph is in focus.
    input.source = "Un autre texte.";
    body.setState(input);
    EXPECT_FALSE(body.hovered()) << "a new run clears the hover";
    ASSERT_EQ(focus.size(), 2);
    EXPECT_EQ(focus[1][0].toInt(), -1) << "and the paragraph being read";
}

// Runs the three RewriteRender tests with both palettes, six runs in all; a new palette is covered
// by adding it here.
INSTANTIATE_TEST_SUITE_P(Palettes, RewriteRender,
                         testing::Values(&CorvanePalette::graphite(), &CorvanePalette::givre()));

} // namespace
} // namespace corvane
