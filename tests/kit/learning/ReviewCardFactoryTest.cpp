/*
 * Checks how ReviewCardFactory turns the notes of a correction, a translation or a rephrasing into
 * multiple-choice review cards. Each test builds a result object by hand, passes it to the
 * matching cards overload with a fixed now, the Paris calendar and a random generator, then
 * compares the fields of the cards that come back. A note whose answer cannot be placed in the
 * text, or that has no usable decoy, yields no card, and several cases pin that down. The
 * generator decides the order of the options, so content checks sort them first.
 */
#include "LearningFixtures.h"

#include "kit/learning/ReviewCardFactory.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const Calendar calendar = parisCalendar();
// Six hours before midnight: the due date expected below is that midnight, not 24 hours after now.
const QDateTime now = paris("2024-03-30T18:00:00");

// Builds an explanation whose category and title stay fixed, so cases differ only in the phrases,
// the distractors and the detail. The title doubles as the expected card explanation and as the
// fallback reason when detail is empty. Text goes through fromUtf8 because the accented literals
// arrive as plain char strings.
Explanation explained(const char* wrong, const char* right, QStringList distractors = {}, const char* detail = "Le participe s'accorde.") {
    Explanation e;
    e.category = MistakeCategory::agreement;
    e.title = QStringLiteral("Accord du participe");
    e.detail = QString::fromUtf8(detail);
    e.wrong = QString::fromUtf8(wrong);
    e.right = QString::fromUtf8(right);
    e.distractors = std::move(distractors);
    return e;
}

// Takes its list by value, so sorting leaves the card's own shuffled options as they were.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

TEST(ReviewCardFactory, CorrectionCardsAnswersDecoysAndReasons) {
    struct Case {
        const char* name;
        Explanation explanation;
        QStringList options; // sorted; empty: no card
        // Keyed by decoy and compared as a whole map, so an entry for the right answer would fail
        // the case.
        QMap<QString, QString> rationales;
    };
    const QString notExpected = ReviewCardFactory::notExpectedHere();
    // Two decoys at most are expected: the wrong form, then the first distractor. In the first row
    // "x" comes second among the distractors and is left out. The wrong form is explained by the
    // detail, or by the title when the detail is empty, while a distractor gets the generic
    // notExpected text. In the last row "pomm" occurs only within "pomme", which does not count as
    // finding the answer.
    const Case cases[] = {
        {"wrong and distractor", explained("a mangé", "a mangée", {QStringLiteral("a mangés"), QStringLiteral("x")}),
         {QStringLiteral("a mangé"), QStringLiteral("a mangée"), QStringLiteral("a mangés")},
         {{QStringLiteral("a mangé"), QStringLiteral("Le participe s'accorde.")}, {QStringLiteral("a mangés"), notExpected}}},
        {"empty detail gives the title", explained("a mangé", "a mangée", {}, ""),
         {QStringLiteral("a mangé"), QStringLiteral("a mangée")},
         {{QStringLiteral("a mangé"), QStringLiteral("Accord du participe")}}},
        {"empty right", explained("a mangé", "", {QStringLiteral("a mangés")}), {}, {}},
        {"wrong equal to right, no distractor", explained("a mangée", "a mangée"), {}, {}},
        {"wrong equal to right, one distractor", explained("a mangée", "a mangée", {QStringLiteral("a mangés")}),
         {QStringLiteral("a mangée"), QStringLiteral("a mangés")}, {{QStringLiteral("a mangés"), notExpected}}},
        {"empty wrong uses the first distractor only",
         explained("", "a mangée", {QStringLiteral("a mangés"), QStringLiteral("a manger")}),
         {QStringLiteral("a mangée"), QStringLiteral("a mangés")}, {{QStringLiteral("a mangés"), notExpected}}},
        {"a distractor equal to the answer is no decoy", explained("", "a mangée", {QStringLiteral("a mangée")}), {}, {}},
        {"right only inside a longer word", explained("pom", "pomm", {QStringLiteral("x")}), {}, {}},
    };
    for (const Case& c : cases) {
        // The corrected text holds "a mangée" as whole words in its second sentence, next to the
        // near misses "a mangé" and "mangées", so the search for the answer has to respect word
        // boundaries.
        const CorrectionResult correction(QStringLiteral("Hier, elle a mangé. Elle a mangéeee ? Non, elle a mangée tôt."),
                                          QStringLiteral("Hier, elle a mangé tôt. Puis elle a mangée une pomme. mangées"),
                                          Language::french, {c.explanation});
        const QList<ReviewCard> cards = ReviewCardFactory::cards(correction, now, calendar, *QRandomGenerator::global());
        // The predicate has to agree with cards: true exactly for the rows that produce a card.
        EXPECT_EQ(ReviewCardFactory::canMakeCard(c.explanation, correction.corrected), !c.options.isEmpty()) << c.name;
        if (c.options.isEmpty()) {
            EXPECT_TRUE(cards.isEmpty()) << c.name;
            continue;
        }
        // An assertion that stops the test, because first() must not be called on an empty list.
        ASSERT_EQ(cards.size(), 1) << c.name;
        const ReviewCard& k = cards.first();
        EXPECT_EQ(sorted(k.options), c.options) << c.name;
        EXPECT_EQ(k.rationales, c.rationales) << c.name;
        EXPECT_EQ(k.answer, c.explanation.right) << c.name;
        EXPECT_EQ(k.explanation, QStringLiteral("Accord du participe")) << c.name;
        // A card's key equals the fingerprint computed from the explanation and its correction
        // alone, so the two can be matched without building a card.
        EXPECT_EQ(k.key(), ReviewCardFactory::fingerprint(c.explanation, correction)) << c.name;
    }
}

// The middle explanation's answer, "absent", is not in the corrected text and is skipped without
// disturbing its neighbours: three explanations give two cards, in their original order.
TEST(ReviewCardFactory, CardsOfOneCorrectionShareTheirDatesAndKeepOrder) {
    const CorrectionResult correction(QStringLiteral("Elle est allé. Il sont là. Ils mange."),
                                      QStringLiteral("Elle est allée. Ils sont là. Ils mangent."), Language::french,
                                      {explained("allé", "allée"), explained("", "absent", {}), explained("mange", "mangent")});
    QRandomGenerator random(7);
    const auto cards = ReviewCardFactory::cards(correction, now, calendar, random);
    ASSERT_EQ(cards.size(), 2);
    // The sentence is cut from the corrected text, not from what was first written, and is the one
    // that contains the answer.
    EXPECT_EQ(cards[0].sentence, QStringLiteral("Elle est allée."));
    EXPECT_EQ(cards[1].sentence, QStringLiteral("Ils mangent."));
    for (const ReviewCard& k : cards) {
        EXPECT_EQ(k.createdAt, now);
        EXPECT_EQ(k.sourceDate, now);
        EXPECT_EQ(k.dueDate, paris("2024-03-31T00:00:00")); // the start of the next day, a 23-hour day
        EXPECT_EQ(k.box, 1);
        EXPECT_EQ(k.lapses, 0);
        EXPECT_EQ(k.lastReviewedAt, std::nullopt);
        EXPECT_EQ(k.language, Language::french);
    }
    // Both cards carry the same creation time, so the id has to differ by some other means.
    EXPECT_NE(cards[0].id, cards[1].id);
    // The key joins language code, sentence and answer with bars. Changing the format changes the
    // key of every card.
    EXPECT_EQ(cards[0].key(), QStringLiteral("fr|Elle est allée.|allée"));
}

TEST(ReviewCardFactory, EveryOrderOfTheOptionsComesFromTheGenerator) {
    const CorrectionResult correction(QStringLiteral("a mangé"), QStringLiteral("a mangée"), Language::french,
                                      {explained("a mangé", "a mangée", {QStringLiteral("a mangés")})});
    // Three options have 3 × 2 × 1 = 6 orders, and the set keeps one entry for each distinct order
    // seen.
    QSet<QString> orders;
    // Created once, outside the loop: a generator seeded anew on each pass would repeat the same
    // order 200 times. With an even shuffle, 200 draws miss one of six orders with a chance of
    // about one in 10^15, and the fixed seed makes the outcome repeatable.
    QRandomGenerator random(1);
    for (int i = 0; i < 200; ++i)
        orders.insert(ReviewCardFactory::cards(correction, now, calendar, random).first().options.join(u'|'));
    EXPECT_EQ(orders.size(), 6);
    // Two generators with the same seed, since a call may advance the one it is given. Equal
    // options show that the order depends on nothing but the generator.
    QRandomGenerator a(42), b(42);
    EXPECT_EQ(ReviewCardFactory::cards(correction, now, calendar, a).first().options,
              ReviewCardFactory::cards(correction, now, calendar, b).first().options);
}

TEST(ReviewCardFactory, TranslationNotes) {
    TranslationResult t;
    t.source = QStringLiteral("Je rentre à la maison ce soir, il pleut des cordes.");
    t.translation = QStringLiteral("I am going home tonight. It is raining cats and dogs.");
    t.targetLanguage = Language::english;
    // The terms are the parts between double asterisks. The first note offers two, and only "going
    // home" occurs in the translation, so that one becomes the answer.
    t.notes = {{QStringLiteral("rentrer à la maison"), QStringLiteral("**going home** ou **heading home**"), {}},
               {QStringLiteral("ce soir"), QStringLiteral("**tonight**"), {}},
               {QStringLiteral("il pleut des cordes"), QStringLiteral("**raining cats and dogs**"), {}},
               {QStringLiteral("absent"), QStringLiteral("**nowhere to be seen**"), {}}};
    QRandomGenerator random(3);
    // The list holds answers already known, a reserve of decoys. The nullopt asks for cards from
    // all the notes, where a number picks a single note by its index.
    const auto cards = ReviewCardFactory::cards(t, {QStringLiteral("known"), QStringLiteral("tonight")}, std::nullopt,
                                                now, calendar, random);
    ASSERT_EQ(cards.size(), 3); // the fourth note's term is not in the translation
    EXPECT_EQ(cards[0].answer, QStringLiteral("going home"));
    EXPECT_EQ(cards[0].sentence, QStringLiteral("I am going home tonight."));
    // "heading home" is missing because it belongs to the same note and would be a second right
    // answer. The two places go to "tonight" and "raining cats and dogs", the terms of the next
    // two notes.
    EXPECT_EQ(sorted(cards[0].options), (QStringList{QStringLiteral("going home"), QStringLiteral("raining cats and dogs"),
                                                     QStringLiteral("tonight")}));
    EXPECT_EQ(cards[0].explanation, QStringLiteral("rentrer à la maison \u2192 going home"));
    EXPECT_EQ(cards[0].rationales.value(QStringLiteral("tonight")),
              QStringLiteral("« tonight » ne traduit pas « rentrer à la maison »."));
    // The card takes the target language, since its sentence and answer come from the translation.
    EXPECT_EQ(cards[0].language, Language::english);
    EXPECT_EQ(cards[1].sentence, QStringLiteral("I am going home tonight."));
    // Decoys come from the other notes' terms, in note order, before any known answer.
    EXPECT_EQ(sorted(cards[1].options), (QStringList{QStringLiteral("going home"), QStringLiteral("heading home"),
                                                     QStringLiteral("tonight")}));

    // Only one note, and known answers once the other notes are used up; none left gives no card.
    TranslationResult single = t;
    // With no other note to draw on, decoys come from the known answers. "tonight" is the answer
    // itself and is passed over, which leaves "today" and a card with two options.
    single.notes = {t.notes[1]};
    const auto alone = ReviewCardFactory::cards(single, {QStringLiteral("tonight"), QStringLiteral("today")}, 0, now,
                                                calendar, random);
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(sorted(alone[0].options), (QStringList{QStringLiteral("today"), QStringLiteral("tonight")}));
    EXPECT_TRUE(ReviewCardFactory::cards(single, {QStringLiteral("tonight")}, std::nullopt, now, calendar, random).isEmpty());
    // The four notes have indexes 0 to 3, so 7 gives an empty list rather than an error.
    EXPECT_TRUE(ReviewCardFactory::cards(t, {}, 7, now, calendar, random).isEmpty());
}

TEST(ReviewCardFactory, RephraseNotes) {
    RephraseResult r;
    r.original = QStringLiteral("Merci beaucoup, c'est fait.");
    r.rephrased = QStringLiteral("Merci, c'est déjà fait depuis hier.");
    r.language = Language::french;
    // The first note has stray spaces and punctuation on both sides: " c'est fait. " must become
    // "c'est fait" and "  , déjà fait." must become "déjà fait" before they serve as options. The
    // third has no rewrite at all, and the rewrite of the fourth is the whole text.
    r.notes = {{QStringLiteral(" c'est fait. "), QStringLiteral("plus précis"), QStringLiteral("  , déjà fait.")},
               {QStringLiteral("Merci beaucoup"), QStringLiteral("plus court"), QStringLiteral("Merci")},
               {QStringLiteral("hier"), QStringLiteral("sans réécriture"), std::nullopt},
               {QStringLiteral("tout"), QStringLiteral("phrase entière"), QStringLiteral("Merci, c'est déjà fait depuis hier.")}};
    QRandomGenerator random(5);
    const auto cards = ReviewCardFactory::cards(r, 0, now, calendar, random);
    ASSERT_EQ(cards.size(), 1);
    const ReviewCard& k = cards.first();
    EXPECT_EQ(k.answer, QStringLiteral("déjà fait"));
    // The decoys are the note's own original wording and the rewrite of another note, "Merci".
    EXPECT_EQ(sorted(k.options), (QStringList{QStringLiteral("Merci"), QStringLiteral("c'est fait"), QStringLiteral("déjà fait")}));
    EXPECT_EQ(k.explanation, QStringLiteral("c'est fait \u2192 déjà fait"));
    // The reason depends on where the decoy came from: the user's first wording is named as such,
    // while another note's rewrite is said to belong to a different passage.
    EXPECT_EQ(k.rationales.value(QStringLiteral("c'est fait")),
              QStringLiteral("« c'est fait » est ta première formulation : la reformulation dit « déjà fait »."));
    EXPECT_EQ(k.rationales.value(QStringLiteral("Merci")), QStringLiteral("« Merci » reformule un autre passage."));

    // "Merci beaucoup" contains the answer "Merci": dropped, and nothing else is left.
    RephraseResult thanks = r;
    thanks.notes = {r.notes[1]};
    EXPECT_TRUE(ReviewCardFactory::cards(thanks, 0, now, calendar, random).isEmpty());
    EXPECT_TRUE(ReviewCardFactory::cards(r, 2, now, calendar, random).isEmpty()); // no rewrite
    EXPECT_TRUE(ReviewCardFactory::cards(r, 3, now, calendar, random).isEmpty()); // the whole sentence
    // The indexes just outside the valid range 0 to 3, on either side, give no card.
    EXPECT_TRUE(ReviewCardFactory::cards(r, -1, now, calendar, random).isEmpty());
    EXPECT_TRUE(ReviewCardFactory::cards(r, 4, now, calendar, random).isEmpty());
}
