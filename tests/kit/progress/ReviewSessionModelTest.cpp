#include "GatedStore.h"

#include "../learning/LearningFixtures.h"
#include "kit/progress/ReviewSessionModel.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

ReviewCard reviewCard(const QString& answer, const QString& wrong, QDate source = QDate(2024, 3, 3)) {
    ReviewCard c = card(QDateTime(source, QTime(10, 0), QTimeZone::utc()), answer);
    c.sourceDate = QDateTime(source, QTime(10, 0), QTimeZone::utc());
    c.options = {wrong, answer};
    c.explanation = u"Le participe s'accorde"_s;
    c.rationales = {{wrong, u"Il manque l'accord"_s}};
    return c;
}

struct Review {
    std::shared_ptr<GatedStore> store = std::make_shared<GatedStore>();
    LearningRecorder recorder{store, Calendar(QTimeZone::utc())};
    ReviewSessionModel session;

    explicit Review(QList<ReviewCard> cards) : session(std::move(cards), recorder) {}
    void pick(const QString& option) { runTask(session.pick(option)); }
    qsizetype logs() { return runTask(store->inner->reviewLogs(std::nullopt, std::nullopt)).size(); }
};

} // namespace

TEST(ReviewSessionModel, AnEmptySessionIsFinishedFromTheStart) {
    Review r({});
    EXPECT_TRUE(r.session.isFinished());
    EXPECT_EQ(r.session.summary(), u"Rien à réviser aujourd'hui"_s);
    EXPECT_EQ(r.session.progressLabel(), u"Carte 1 / 0"_s);
    r.pick(u"x"_s);
    EXPECT_FALSE(r.session.picked());
    EXPECT_EQ(r.store->cardSaves, 0);
}

TEST(ReviewSessionModel, OnlyTheFirstAnswerToACardIsGradedAndRecorded) {
    Review r({reviewCard(u"allée"_s, u"allé"_s), reviewCard(u"venue"_s, u"venu"_s), reviewCard(u"prise"_s, u"pris"_s)});
    EXPECT_EQ(r.session.progressLabel(), u"Carte 1 / 3"_s);

    // First card right at once: 5 points.
    r.pick(u"allée"_s);
    EXPECT_TRUE(r.session.isRight());
    EXPECT_EQ(r.session.lastXP(), 5);
    EXPECT_EQ(r.session.earnedXP(), 5);
    EXPECT_EQ(r.session.feedback(), u"Exact. Le participe s'accorde."_s);
    EXPECT_EQ(r.session.blankText(), u"allée"_s);
    EXPECT_EQ(r.session.mark(u"allée"_s), u"Correct"_s);
    EXPECT_FALSE(r.session.mark(u"allé"_s));
    r.pick(u"allé"_s); // a solved card ignores further choices
    r.session.retry();  // nothing to retry after a right choice
    EXPECT_EQ(r.session.picked(), u"allée"_s);
    r.session.next();

    // Second card wrong first: recorded with 0 points, then found without another record.
    r.pick(u"venu"_s);
    EXPECT_TRUE(r.session.isWrong());
    EXPECT_EQ(r.session.feedback(), u"Il manque l'accord."_s);
    EXPECT_EQ(r.session.mark(u"venu"_s), u"Non"_s);
    EXPECT_FALSE(r.session.lastXP());
    r.session.next(); // nothing after a wrong choice
    EXPECT_EQ(r.session.index(), 1);
    r.session.retry();
    EXPECT_FALSE(r.session.picked());
    r.pick(u"venue"_s);
    EXPECT_TRUE(r.session.feedback()->startsWith(u"Exact. "_s));
    EXPECT_FALSE(r.session.lastXP());
    EXPECT_EQ(r.logs(), 2);
    r.session.next();
    EXPECT_EQ(r.session.progressLabel(), u"Carte 3 / 3"_s);
    r.pick(u"prise"_s);
    r.session.next();
    EXPECT_TRUE(r.session.isFinished());
    EXPECT_EQ(r.session.progressLabel(), u"Carte 3 / 3"_s);
    EXPECT_EQ(r.session.summary(), u"Révision terminée · +10 XP"_s);
}

TEST(ReviewSessionModel, ThreeRightAnswersSumUp) {
    Review r({reviewCard(u"a"_s, u"b"_s), reviewCard(u"c"_s, u"d"_s), reviewCard(u"e"_s, u"f"_s)});
    for (const QString answer : {u"a"_s, u"c"_s, u"e"_s}) {
        r.pick(answer);
        r.session.next();
    }
    EXPECT_EQ(r.session.summary(), u"Révision terminée · +15 XP"_s);
}

TEST(ReviewSessionModel, FeedbackTextsAndSourceCaptions) {
    ReviewCard asking = reviewCard(u"a"_s, u"b"_s, QDate(2024, 1, 14));
    asking.explanation = u"Pourquoi pas ?"_s;
    asking.rationales.clear();
    Review r({asking});
    EXPECT_EQ(r.session.sourceCaption(Calendar(QTimeZone::utc())), u"Tirée de ta phrase du 14 janv. Complète :"_s);
    r.pick(u"b"_s);
    EXPECT_EQ(r.session.feedback(), u"Ce n'est pas la forme attendue ici."_s);
    r.session.retry();
    r.pick(u"a"_s);
    EXPECT_EQ(r.session.feedback(), u"Exact. Pourquoi pas ?"_s);

    Review march({reviewCard(u"a"_s, u"b"_s, QDate(2024, 3, 3))});
    EXPECT_EQ(march.session.sourceCaption(Calendar(QTimeZone::utc())), u"Tirée de ta phrase du 3 mars. Complète :"_s);
    march.session.next();
    EXPECT_EQ(march.session.sourceCaption(Calendar(QTimeZone::utc())), u"Tirée de ta phrase du 3 mars. Complète :"_s);
}

TEST(ReviewSessionModel, AFailedRecordingIsShownAndTriedAgainOnTheNextChoice) {
    Review r({reviewCard(u"allée"_s, u"allé"_s)});
    r.store->cardSaveError = CorvaneError::storageFailed(u"locked"_s);
    r.pick(u"allé"_s);
    EXPECT_EQ(r.session.errorMessage(), u"Ta progression n'a pas pu être enregistrée."_s);
    EXPECT_EQ(r.session.feedback(), u"Il manque l'accord."_s);
    EXPECT_EQ(r.session.earnedXP(), 0);

    r.store->cardSaveError.reset();
    r.session.retry();
    r.pick(u"allée"_s);
    EXPECT_FALSE(r.session.errorMessage());
    EXPECT_EQ(r.session.lastXP(), 5);
    EXPECT_EQ(r.logs(), 1);
}

TEST(ReviewSessionModel, AChoiceMadeWhileTheFirstIsRecordedIsNotRecordedAgain) {
    Review r({reviewCard(u"allée"_s, u"allé"_s)});
    r.store->cardSaveGate = std::make_shared<AsyncEvent>();
    auto first = r.session.pick(u"allé"_s); // eager: waits in the save
    settle();
    r.session.retry();
    r.pick(u"allée"_s);
    EXPECT_EQ(r.session.feedback(), u"Exact. Le participe s'accorde."_s);
    r.store->cardSaveGate->set();
    runTask(std::move(first));
    EXPECT_EQ(r.store->cardSaves, 1);
    EXPECT_EQ(r.session.earnedXP(), 0);
    EXPECT_EQ(r.session.feedback(), u"Exact. Le participe s'accorde."_s); // the later choice keeps its own
    EXPECT_TRUE(r.session.isRight());
}
