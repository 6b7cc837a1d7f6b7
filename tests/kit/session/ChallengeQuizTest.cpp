/*
 * Plays whole quizzes against short French and English texts, from building the questions to the
 * closing titles. A quiz comes from the explanations attached to a correction plus a seeded random
 * generator, and there is none when no explanation yields a question. It behaves as a value:
 * picking and revealing hand back another quiz, so one starting quiz can feed several scenarios.
 * The helpers answer it to the end and join its segments back into text, which lets a test compare
 * what the learner finally reads.
 */
#include "kit/session/ChallengeQuiz.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

Explanation mistake(QString wrong, QString right, QStringList distractors,
                    QString title = QStringLiteral("Règle")) {
    Explanation e;
    e.category = MistakeCategory::grammar;
    e.title = std::move(title);
    e.wrong = std::move(wrong);
    e.right = std::move(right);
    e.distractors = std::move(distractors);
    return e;
}

// The original also stands in for the corrected text, so the questions must come from the
// explanations and not from a difference between the two texts. The fixed default seed makes the
// shuffle the same on each run.
std::optional<ChallengeQuiz> quizOf(const QString& original, const QList<Explanation>& explanations,
                                    quint32 seed = 7) {
    CorrectionResult correction(original, original, Language::english, explanations);
    QRandomGenerator random(seed);
    return ChallengeQuiz::make(correction, random);
}

// Joins the text of each segment whatever its type, so every alternative of the segment variant
// needs a text member. On an unfinished quiz the result still holds the wrong text of the current
// question.
QString answered(const ChallengeQuiz& quiz) {
    QString text;
    for (const auto& segment : quiz.segments())
        std::visit([&](const auto& piece) { text += piece.text; }, segment);
    return text;
}

// Takes the quiz by value, leaving the caller's one untouched. The loop ends because a right pick
// moves to the next question, and current() is empty after the last.
ChallengeQuiz solved(ChallengeQuiz quiz) {
    while (const auto question = quiz.current())
        quiz = quiz.picking(question->answerIndex);
    return quiz;
}

} // namespace

TEST(ChallengeQuiz, OptionsComeFromTheUsableDistractors) {
    // No distractor left once the right and wrong texts are dropped: no question at all.
    EXPECT_FALSE(quizOf(u"I has a cat."_s, {mistake(u"has"_s, u"have"_s, {u"have"_s, u"has"_s})}));

    // In the first explanation "have" is dropped because it equals the right text, which leaves
    // "had" and so two options. In the second, the right text takes one of three places and the
    // first two distractors fill the others.
    const auto quiz =
        quizOf(u"I has a cat and he go home."_s, {mistake(u"has"_s, u"have"_s, {u"have"_s, u"had"_s}),
                                                  mistake(u"go"_s, u"goes"_s, {u"d1"_s, u"d1"_s, u"d2"_s})});
    ASSERT_TRUE(quiz);
    ASSERT_EQ(quiz->questions.size(), 2);
    const auto& two = quiz->questions[0];
    EXPECT_EQ(two.options.size(), 2);
    EXPECT_EQ(two.options[two.answerIndex], u"have"_s);
    // Compared as sets because the shuffle may put either option first.
    EXPECT_EQ(QSet<QString>(two.options.begin(), two.options.end()), (QSet<QString>{u"have"_s, u"had"_s}));
    // Duplicated distractors both stay; the third is cut by the three-option limit.
    auto three = quiz->questions[1].options;
    // Sorts a copy: answerIndex refers to the shuffled order, so the check on it below reads the
    // quiz's own list.
    std::sort(three.begin(), three.end());
    EXPECT_EQ(three, (QStringList{u"d1"_s, u"d1"_s, u"goes"_s}));
    EXPECT_EQ(quiz->questions[1].options[quiz->questions[1].answerIndex], u"goes"_s);
}

TEST(ChallengeQuiz, ShuffleKeepsTheAnswerIndexRightForEverySeed) {
    QSet<qint64> positions;
    // Thirty-nine seeds over three options give each position ample chance to hold the right
    // answer at least once.
    for (quint32 seed = 1; seed < 40; ++seed) {
        const auto quiz =
            quizOf(u"He go home."_s, {mistake(u"go"_s, u"goes"_s, {u"gone"_s, u"going"_s})}, seed);
        ASSERT_TRUE(quiz);
        const auto& q = quiz->questions[0];
        EXPECT_EQ(q.options[q.answerIndex], u"goes"_s);
        positions.insert(q.answerIndex);
    }
    EXPECT_EQ(positions.size(), 3); // the right answer is not stuck in one place
}

TEST(ChallengeQuiz, QuestionsFollowTheTextAsWholeWords) {
    // "le" inside "lequel" is skipped; the search is case-sensitive; a second explanation of the same word
    // takes its next occurrence; one found only before the previous question gives nothing.
    const auto quiz =
        quizOf(u"Lequel le chat, le chien. Je mange"_s,
               {mistake(u"le"_s, u"la"_s, {u"les"_s}), mistake(u"le"_s, u"les"_s, {u"la"_s}),
                mistake(u"Lequel"_s, u"Laquelle"_s, {u"Lesquels"_s}), mistake(u"je"_s, u"j'"_s, {u"moi"_s}),
                mistake(u"mange"_s, u"manges"_s, {u"x"_s})});
    ASSERT_TRUE(quiz);
    // Five explanations give three questions. "Lequel" stands at the start of the text, behind the
    // questions already placed, and "je" differs from "Je" by its case. Neither stops the search,
    // since "mange" is still found after them.
    ASSERT_EQ(quiz->questions.size(), 3);
    EXPECT_EQ(quiz->questions[0].right, u"la"_s);
    EXPECT_EQ(quiz->questions[1].right, u"les"_s);
    EXPECT_EQ(quiz->questions[2].wrong, u"mange"_s);
    const auto segments = quiz->segments();
    // Text before the first question forms one plain segment that keeps its trailing space, so the
    // question itself is the segment at index 1.
    EXPECT_EQ(segments[0], ChallengeQuiz::Segment(ChallengeQuiz::Plain{u"Lequel "_s}));
    EXPECT_EQ(segments[1], ChallengeQuiz::Segment(ChallengeQuiz::Current{u"le"_s}));
    // An apostrophe-ended wrong text matches before a letter.
    EXPECT_TRUE(quizOf(u"Je vois l'homme."_s, {mistake(u"l'"_s, u"le "_s, {u"la"_s})}));
}

TEST(ChallengeQuiz, WideningCoversTheWordsTheCorrectionRepeats) {
    // "question" is the wrong text after widening, and "answered" is the whole text once the right
    // option has been picked.
    struct Case {
        QString original, wrong, right, question, answered;
    };
    // Replacing just "a" by "an apple" in the first row would give "an apple apple", so the
    // question grows to "a apple". With "pear" next, or with no next word at all as in "He go",
    // nothing is repeated and the wrong text stays as it was. The "a" that opens "ate" must not
    // match either.
    const QList<Case> cases{
        {u"I ate a apple."_s, u"a"_s, u"an apple"_s, u"a apple"_s, u"I ate an apple."_s},
        // A right text that repeats two following words must take both, never only the first match.
        {u"I ate a old apple."_s, u"a"_s, u"an old apple"_s, u"a old apple"_s, u"I ate an old apple."_s},
        {u"I ate a pear."_s, u"a"_s, u"an apple"_s, u"a"_s, u"I ate an apple pear."_s},
        {u"He go"_s, u"go"_s, u"goes home"_s, u"go"_s, u"He goes home"_s},
        {u"He go"_s, u"go"_s, u"goes"_s, u"go"_s, u"He goes"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right.toStdString() + " in " + c.original.toStdString());
        // A question needs at least one wrong option; "zzz" supplies it and has no part in the
        // widening.
        const auto quiz = quizOf(c.original, {mistake(c.wrong, c.right, {u"zzz"_s})});
        ASSERT_TRUE(quiz);
        EXPECT_EQ(quiz->questions[0].wrong, c.question);
        EXPECT_EQ(quiz->prompt(), u"Par quoi remplacer « "_s + c.question + u" » ?"_s);
        EXPECT_EQ(answered(solved(*quiz)), c.answered);
    }
}

TEST(ChallengeQuiz, PickingRevealingAndOutcomes) {
    auto quiz =
        *quizOf(u"I has a cats and he go."_s, {mistake(u"has"_s, u"have"_s, {u"had"_s}, u"Accord du verbe"_s),
                                               mistake(u"cats"_s, u"cat"_s, {u"catz"_s}, u"Nombre…"_s),
                                               mistake(u"go"_s, u"goes"_s, {u"gone"_s})});
    EXPECT_EQ(quiz.headline(), u"À toi · faute 1 sur 3"_s);
    // Each explanation here has one distractor, so there are two options and 1 - answerIndex is
    // the other one: 0 gives 1, and 1 gives 0.
    const qint64 wrong = 1 - quiz.questions[0].answerIndex;
    // An index outside the options changes nothing at all, so it does not count as a miss.
    EXPECT_EQ(quiz.picking(7), quiz);
    EXPECT_EQ(quiz.picking(-1), quiz);
    // The same wrong option picked twice counts as two misses, and the quiz stays on its question.
    auto missed = quiz.picking(wrong).picking(wrong);
    EXPECT_EQ(missed.misses, 2);
    EXPECT_EQ(missed.wrongPick, wrong);
    EXPECT_EQ(missed.prompt(), u"Pas celle-ci. Accord du verbe."_s);
    // The right pick clears the mark of the wrong one and moves on, but the misses stay, which is
    // why this run ends as helped below.
    missed = missed.picking(missed.questions[0].answerIndex);
    EXPECT_FALSE(missed.wrongPick);
    EXPECT_EQ(missed.headline(), u"À toi · faute 2 sur 3"_s);
    // The title closes the sentence of the prompt. "Accord du verbe" gains a full stop above,
    // while "Nombre…" already ends in punctuation and gets none.
    EXPECT_EQ(missed.picking(1 - missed.questions[1].answerIndex).prompt(), u"Pas celle-ci. Nombre…"_s);

    const auto helped = solved(missed);
    EXPECT_EQ(helped.outcome(), ChallengeQuiz::Outcome::helped);
    EXPECT_EQ(helped.headline(), u"Défi terminé"_s);
    EXPECT_EQ(helped.prompt(), QString());
    // A finished quiz ignores further picks, and revealing it cannot turn a helped outcome into a
    // revealed one.
    EXPECT_EQ(helped.picking(0), helped);
    EXPECT_EQ(helped.revealing(), helped);

    // The starting quiz has been left unchanged by everything above, so it can be solved again
    // without a miss.
    const auto perfect = solved(quiz);
    EXPECT_EQ(perfect.outcome(), ChallengeQuiz::Outcome::perfect);
    EXPECT_TRUE(ChallengeQuiz::doublesXP(*perfect.outcome()));
    EXPECT_FALSE(ChallengeQuiz::doublesXP(ChallengeQuiz::Outcome::helped));
    EXPECT_EQ(answered(perfect), u"I have a cat and he goes."_s);

    // Revealed after two of three: every mistake shows its right text, no bonus.
    auto revealed = quiz.picking(quiz.questions[0].answerIndex);
    revealed = revealed.picking(revealed.questions[1].answerIndex).picking(wrong == 0 ? 1 : 0).revealing();
    // Revealing leaves the step on the third question, index 2, and does not count it as answered.
    // The mark of a wrong pick is cleared all the same.
    EXPECT_EQ(revealed.step, 2);
    EXPECT_FALSE(revealed.wrongPick);
    EXPECT_EQ(revealed.outcome(), ChallengeQuiz::Outcome::revealed);
    EXPECT_EQ(ChallengeQuiz::title(ChallengeQuiz::Outcome::revealed, 3), u"Réponse affichée"_s);
    EXPECT_EQ(ChallengeQuiz::detail(ChallengeQuiz::Outcome::revealed), u"Pas de bonus cette fois."_s);
    // Although the step still points at a question, no segment may be shown as the one to answer.
    for (const auto& segment : revealed.segments())
        EXPECT_FALSE(std::holds_alternative<ChallengeQuiz::Current>(segment));
    EXPECT_EQ(answered(revealed), u"I have a cat and he goes."_s);
}

TEST(ChallengeQuiz, Titles) {
    using O = ChallengeQuiz::Outcome;
    // The perfect title depends on the number of questions: one and three have wordings of their
    // own, and five gets the general one.
    EXPECT_EQ(ChallengeQuiz::title(O::perfect, 1), u"Trouvé, du premier coup"_s);
    EXPECT_EQ(ChallengeQuiz::title(O::perfect, 3), u"Trois sur trois, du premier coup"_s);
    EXPECT_EQ(ChallengeQuiz::title(O::perfect, 5), u"Tout trouvé, du premier coup"_s);
    EXPECT_EQ(ChallengeQuiz::title(O::helped, 2), u"Trouvé, avec un indice"_s);
    EXPECT_EQ(ChallengeQuiz::detail(O::perfect), u"Tu as corrigé toi-même : c'est comme ça que ça rentre."_s);
}
