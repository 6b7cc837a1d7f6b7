/*
 * Checks the plain values that describe a session, its phase and its challenge, and the texts
 * chosen from them, without running a session, an engine or a task. Inputs are built by hand and
 * passed straight to the functions under test. The expected texts are compared in full, so a
 * change of wording has to be made here as well.
 */
#include "kit/session/SessionStatus.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

CorrectionResult correction(int score) {
    CorrectionResult c(u"I has"_s, u"I have"_s, Language::english);
    c.scoreBefore = score;
    return c;
}

} // namespace

TEST(SessionState, PhaseEqualityIsByCaseAndPayload) {
    EXPECT_EQ(SessionPhase::idle(), SessionPhase::idle());
    EXPECT_NE(SessionPhase::idle(), SessionPhase::loading());
    // The same correction on both sides, so only the case can tell them apart.
    EXPECT_NE(SessionPhase::drafting(AssistDraft{correction(50)}),
              SessionPhase::result(AssistResult{correction(50)}));
    // The same case with scores 50 and 51: equality has to look inside the payload.
    EXPECT_NE(SessionPhase::drafting(AssistDraft{correction(50)}),
              SessionPhase::drafting(AssistDraft{correction(51)}));
    EXPECT_EQ(SessionPhase::failed(CorvaneError::generationFailed(u"a"_s)),
              SessionPhase::failed(CorvaneError::generationFailed(u"a"_s)));
    EXPECT_NE(SessionPhase::failed(CorvaneError::generationFailed(u"a"_s)),
              SessionPhase::failed(CorvaneError::generationFailed(u"b"_s)));
}

TEST(SessionState, ChallengeLocksWhilePreparingOrPlaying) {
    ChallengeQuiz quiz;
    // One question that offers b and c, where index 0 points to b, the right answer.
    quiz.questions = {ChallengeQuiz::Question{u"a"_s, u"b"_s, {u"b"_s, u"c"_s}, 0, u"r"_s}};
    EXPECT_FALSE(SessionChallenge::off().isLocking());
    EXPECT_TRUE(SessionChallenge::preparing().isLocking());
    EXPECT_TRUE(SessionChallenge::playing(quiz).isLocking());
    EXPECT_FALSE(SessionChallenge::finished(quiz).isLocking());
    EXPECT_NE(SessionChallenge::playing(quiz), SessionChallenge::finished(quiz));
    // A finished quiz is not won by itself: no answer has been picked here. Picking choice 0,
    // which is b, wins it.
    EXPECT_FALSE(SessionChallenge::finished(quiz).isWon());
    EXPECT_TRUE(SessionChallenge::finished(quiz.picking(0)).isWon());
}

TEST(SessionState, BannerTexts) {
    const QString caret = u"Rien n'était sélectionné : j'ai pris la phrase sous ton curseur."_s;
    // This banner does not depend on the mode, while the read-only one names what the user gets to
    // copy.
    for (WritingMode mode : allCases<WritingMode>())
        EXPECT_EQ(bannerText(SessionBanner::sentenceUnderCaret, mode), caret);
    EXPECT_EQ(bannerText(SessionBanner::readOnly, WritingMode::correct),
              u"Ce texte ne peut pas être modifié : Corvane te donne la correction à copier."_s);
    EXPECT_EQ(bannerText(SessionBanner::readOnly, WritingMode::rephrase),
              u"Ce texte ne peut pas être modifié : Corvane te donne la reformulation à copier."_s);
}

TEST(SessionStatus, PillTexts) {
    // The format chooses the noun: the long one gives "ton texte", a sentence gives "ta phrase".
    EXPECT_EQ(SessionStatus::pillSpokenLabel(WritingMode::translate, PanelFormat::long_),
              u"Corvane traduit ton texte"_s);
    EXPECT_EQ(SessionStatus::pillSpokenLabel(WritingMode::correct, PanelFormat::sentence),
              u"Corvane relit ta phrase"_s);
    for (WritingMode mode : allCases<WritingMode>()) {
        const QStringList words = SessionStatus::pillWords(mode);
        ASSERT_EQ(words.size(), 5);
        for (const QString& word : words)
            EXPECT_TRUE(word.endsWith(QChar(0x2026)));
    }
    EXPECT_EQ(SessionStatus::pillWords(WritingMode::translate)[3], u"Ich übersetze…"_s);
}

TEST(SessionStatus, StatusLineTable) {
    const auto loading = SessionPhase::loading();
    const auto drafting = SessionPhase::drafting(AssistDraft{correction(1)});
    const auto result = SessionPhase::result(AssistResult{correction(1)});
    const auto off = SessionChallenge::off();
    const auto preparing = SessionChallenge::preparing();
    struct Case {
        SessionPhase phase;
        WritingMode mode;
        PanelFormat format;
        bool slow, enriching;
        SessionChallenge challenge;
        std::optional<QString> label;
    };
    using M = WritingMode;
    using F = PanelFormat;
    // The rows show which input wins. Idle and failed give no label even when slow. In loading and
    // drafting, slow replaces the text of the mode; otherwise a loading correction says "ta
    // phrase" for a sentence and "ton texte" for a paragraph. In a result, a challenge being
    // prepared comes before enriching in correct mode, but gives nothing in translate mode.
    const QList<Case> cases{
        {SessionPhase::idle(), M::correct, F::sentence, true, true, off, std::nullopt},
        {SessionPhase::failed(CorvaneError::emptySelection()), M::correct, F::sentence, true, false, off,
         std::nullopt},
        {loading, M::translate, F::sentence, true, false, off, u"Encore un instant…"_s},
        {loading, M::correct, F::sentence, false, false, off, u"Je relis ta phrase…"_s},
        {loading, M::correct, F::paragraph, false, false, off, u"Je relis ton texte…"_s},
        {drafting, M::correct, F::sentence, true, false, off, u"Encore un instant…"_s},
        {drafting, M::correct, F::long_, false, false, off, u"J'écris la correction…"_s},
        {drafting, M::translate, F::sentence, false, false, off, u"Je traduis…"_s},
        {loading, M::rephrase, F::sentence, false, false, off, u"Je reformule…"_s},
        {result, M::correct, F::sentence, false, true, preparing, u"Je prépare le défi…"_s},
        {result, M::translate, F::sentence, false, false, preparing, std::nullopt},
        {result, M::correct, F::sentence, false, true, off, u"J'explique les règles…"_s},
        {result, M::rephrase, F::sentence, false, true, off, u"Je note l'essentiel…"_s},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // All the rows share this one check, so the index is printed to tell which of them failed.
        EXPECT_EQ(SessionStatus::statusLabel(c.phase, c.mode, c.format, c.slow, c.enriching, c.challenge),
                  c.label)
            << "case " << i;
    }
}
