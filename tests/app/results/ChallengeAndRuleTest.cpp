/*
 * Renders the challenge and rule-detail bodies in both palettes and checks what a user would see
 * and tap. Each test gives a body its whole state through setState, then reads it back through the
 * texts shown, the names of its buttons and, for one case, a pixel of the rendered picture. Clicks
 * are checked through the signals the bodies inherit from ResultBody, which carry an index rather
 * than a text. The state has to be set before rendering or searching, since the buttons found are
 * those of the latest state.
 */
#include "ResultRender.h"
#include "WidgetQueries.h"
#include "results/ChallengeBody.h"
#include "results/ResultParts.h"
#include "results/RuleDetailBody.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::renderBody;
using test::shownTexts;
using test::staticTheme;

// The right answer comes first in both option lists, so picking(1) on the first question is a
// wrong pick, of "las".
ChallengeQuiz quiz() {
    ChallengeQuiz q;
    q.original = "Hier, je suis allé la pour voir ma soeur.";
    q.questions = {{"la", "là", {"là", "las", "l'a"}, 0, "« Là » avec un accent désigne un lieu"},
                   {"soeur", "sœur", {"sœur", "seur"}, 0, "Le e dans l'o s'écrit « œ »"}};
    return q;
}

class ChallengeRender : public testing::TestWithParam<const CorvanePalette*> {};

TEST_P(ChallengeRender, PreparingAskingAndAfterAWrongPick) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);
    ChallengeBody body(staticTheme(palette));

    // The padding of line breaks and spaces is deliberate: the text expected below has none, so
    // the body has to trim what it shows.
    body.setState(std::nullopt, "\n  Hier, je suis allé la.  \n");
    renderBody(body, 480, "challenge-preparing" + suffix);
    EXPECT_TRUE(shownTexts(body).contains("Hier, je suis allé la."));
    EXPECT_TRUE(shownTexts(body).contains("Je prépare les questions…"));
    EXPECT_TRUE(shownTexts(body).contains("XP doublés si tu trouves"));
    EXPECT_EQ(body.findChildren<SkeletonBar*>().size(), 3);
    EXPECT_TRUE(body.findChildren<QAbstractButton*>().isEmpty()) << "nothing can be tapped while preparing";

    // The same body goes from state to state, so each exact list of button names also proves that
    // nothing of the state before is left behind.
    body.setState(quiz(), quiz().original);
    renderBody(body, 480, "challenge-asking" + suffix);
    EXPECT_EQ(test::buttonNames(body), (QStringList{"là", "las", "l'a"}));

    body.setState(quiz().picking(1), quiz().original);
    const QImage wrong = renderBody(body, 480, "challenge-wrong-pick" + suffix);
    EXPECT_EQ(test::buttonNames(body), (QStringList{"là", "las, non", "l'a"}));
    EXPECT_TRUE(shownTexts(body).contains("Pas celle-ci. « Là » avec un accent désigne un lieu."));
    EXPECT_TRUE(shownTexts(body).contains("Non"));
    // The wrong pick's button is drawn on the warning fill.
    QAbstractButton* picked = test::buttonNamed(body, "las, non");
    // Six points in from the button's left edge at half its height, to meet the fill and not the
    // label. The picture holds the body 20 points in from its corner at two pixels a point: a
    // button at (30, 100) and 40 high is read at point (56, 140), pixel (112, 280).
    const QPoint inside = picked->mapTo(&body, QPoint(6, picked->height() / 2)) + QPoint(20, 20);
    const QColor pixel = wrong.pixelColor(inside * 2);
    // The expected colour is built from the back forwards: the glass fill over the backdrop, then
    // the warning fill over that. A difference of 3 per channel is let through for rounding.
    const QColor plain =
        toQColor(palette.warningFill.composited(palette.glassFill.composited(palette.referenceBackdrop())));
    EXPECT_NEAR(pixel.red(), plain.red(), 3);
    EXPECT_NEAR(pixel.green(), plain.green(), 3);

    QSignalSpy pick(&body, &ResultBody::pickChallengeOption);
    // The other options still answer after a wrong pick. "l'a" is third in the list, so the signal
    // carries 2.
    test::buttonNamed(body, "l'a")->click();
    ASSERT_EQ(pick.size(), 1);
    EXPECT_EQ(pick[0][0].toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Palettes, ChallengeRender,
                         testing::Values(&CorvanePalette::graphite(), &CorvanePalette::givre()));

Explanation rule() {
    return Explanation{MistakeCategory::preposition,
                       "« À » préposition, « a » verbe",
                       "Remplace par « avait » : si la phrase tient, c'est le verbe avoir sans accent.",
                       "a",
                       "à",
                       {"Il va à Paris.", "Elle a faim."},
                       {}};
}

class RuleDetailRender : public testing::TestWithParam<const CorvanePalette*> {};

TEST_P(RuleDetailRender, EachReviewCardState) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);
    using R = RuleStatus::Review;
    RuleDetail history;
    history.history = {{QUuid::createUuid(), "Hier", "a", "à"}, {QUuid::createUuid(), "Lundi", "", "à"}};
    // Copied before the flag is set, so `history` itself stays out of the reviews and can serve
    // the "joins" case.
    RuleDetail inReviews = history;
    inReviews.isInReviews = true;
    struct Case {
        const char* name;
        std::optional<RuleStatus> status;
        std::optional<RuleDetail> detail;
        bool unavailable;
        QStringList buttons;
    };
    // The second button depends on status and detail together: an available rule offers "Réviser
    // plus tard" while its detail is missing and "Réviser maintenant" once the detail says it is
    // in reviews. A rule that joins when used offers neither.
    const Case cases[] = {
        {"loading-available",
         RuleStatus{1, R::available},
         std::nullopt,
         false,
         {"Retour à la correction", "Réviser plus tard"}},
        {"history-in-reviews",
         RuleStatus{3, R::available},
         inReviews,
         false,
         {"Retour à la correction", "Réviser maintenant"}},
        {"joins", RuleStatus{2, R::joinsWhenUsed}, history, false, {"Retour à la correction"}},
        {"unavailable-no-card", std::nullopt, std::nullopt, true, {"Retour à la correction"}},
    };
    for (const Case& c : cases) {
        RuleDetailBody body(staticTheme(palette));
        // The position is counted from zero: 0 of 3 reads "Règle 1 sur 3".
        body.setState(rule(), 0, 3, c.status, c.detail, c.unavailable);
        renderBody(body, 480, QString("rule-detail-") + c.name + suffix);
        EXPECT_EQ(test::buttonNames(body), c.buttons) << c.name;
        EXPECT_TRUE(shownTexts(body).contains("Règle 1 sur 3")) << c.name;
        // A status alone is enough for the card: "joins" has a single button and still shows it,
        // while the last case has neither a status nor a second button and shows none.
        EXPECT_EQ(body.findChild<QWidget*>("review-card") != nullptr, c.buttons.size() > 1 || c.status)
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, RuleDetailRender,
                         testing::Values(&CorvanePalette::graphite(), &CorvanePalette::givre()));

TEST(RuleDetailBody, ButtonsReportTheirIntents) {
    RuleDetailBody body(staticTheme(CorvanePalette::graphite()));
    // With the history unavailable, the review button has to stay, as the status alone allows it.
    // Index 2 is the last of three rules and comes back unchanged in reviseRule.
    body.setState(rule(), 2, 3, RuleStatus{1, RuleStatus::Review::available}, std::nullopt, true);
    EXPECT_TRUE(shownTexts(body).contains("Historique indisponible pour le moment."));
    QSignalSpy back(&body, &ResultBody::toggleDetail);
    QSignalSpy later(&body, &ResultBody::reviseRule);
    test::buttonNamed(body, "Retour à la correction")->click();
    test::buttonNamed(body, "Réviser plus tard")->click();
    EXPECT_EQ(back.size(), 1);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0][0].toInt(), 2);
}

} // namespace
} // namespace corvane
