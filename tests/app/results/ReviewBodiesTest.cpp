/*
 * Exercises the compact and the wide review bodies on the same paragraph of four changes. A
 * fixture supplies the review, the correction and the rule statuses; setState passes them to a
 * body, and the tests read back its texts, buttons and accessible names. User actions come out as
 * ResultBody signals, which the tests record and check for arguments and order. The scrolling
 * arithmetic and the height of the wide text card are tested apart from the drawing.
 */
#include "ResultRender.h"
#include "WidgetQueries.h"
#include "results/LongReviewBody.h"
#include "results/ReviewBody.h"
#include "results/ReviewParts.h"
#include "results/ScrollingText.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::renderBody;
using test::shownTexts;
using test::staticTheme;
using Decision = CorrectionReview::Decision;

Explanation rule(MistakeCategory category, QString title, QString detail) {
    return Explanation{category, title, detail, "", "", {}, {}};
}

// Statuses match the correction's explanations by position, and the list may be shorter: the
// paragraph below has three rules and two statuses, so the style rule has none.
struct Fixture {
    CorrectionReview review;
    CorrectionResult correction;
    QList<RuleStatus> statuses;
};

// A paragraph with four changes: two grammar rules (one met before), one style rule, one unexplained.
Fixture paragraph() {
    Fixture f;
    const Explanation tense =
        rule(MistakeCategory::tense, "Passé composé", "Avec « hier », le passé composé.");
    const Explanation agreement = rule(MistakeCategory::agreement, "Accord", "Le participe s'accorde.");
    const Explanation style = rule(MistakeCategory::register_, "Registre", "");
    f.correction.original = "Hier je vais au marché et les pommes était bonnes. Je veux acheter des trucs.";
    f.correction.explanations = {tense, agreement, style};
    f.statuses = {RuleStatus{3, RuleStatus::Review::joinsWhenUsed},
                  RuleStatus{1, RuleStatus::Review::available}};
    // Stores the wrong and right words twice, since an item has two pairs of them and these tests
    // need no difference between the two.
    const auto item = [](qint64 id, QString wrong, QString right, std::optional<Explanation> e, Decision d) {
        return CorrectionReview::Item{id, wrong, right, wrong, right, e, d};
    };
    // The items are not in reading order: "veux" has id 3 but comes before "trucs", id 2, in the
    // text. The pieces below give the order in which the changes appear.
    f.review.items = {item(0, "vais", "suis allé", tense, Decision::accepted),
                      item(1, "était", "étaient", agreement, Decision::pending),
                      item(2, "trucs", "choses", style, Decision::ignored),
                      item(3, "veux", "voudrais", std::nullopt, Decision::pending)};
    using T = CorrectionReview::TextPiece;
    using I = CorrectionReview::ItemPiece;
    f.review.pieces = {T{"Hier je "},
                       I{0},
                       T{" au marché et les pommes "},
                       I{1},
                       T{" bonnes. Je "},
                       I{3},
                       T{" acheter des "},
                       I{2},
                       T{"."}};
    // Points at the pending change "était", so a body starts on a change that can still be
    // accepted or ignored.
    f.review.currentIndex = 1;
    return f;
}

TEST(ScrollingGeometry, HeightAndScrollingAtTheLimit) {
    struct Case {
        double content;
        bool fills;
        bool still;
        double height;
        bool scrolls;
    };
    // Content up to the limit sets its own height, and longer content stops at 232. Filling takes
    // the full 232 even for content of 120, and then also counts as scrollable. The still flag
    // lets 600 show in full, but only without filling, and it does not affect isScrollable().
    const Case cases[] = {
        {120, false, false, 120, false}, {600, false, false, 232, true}, {120, true, false, 232, true},
        {0, false, false, 0, false},     {600, false, true, 600, true},  {600, true, true, 232, true},
    };
    for (const Case& c : cases) {
        const ScrollingGeometry g{232, c.fills, c.content};
        EXPECT_EQ(g.viewportHeight(c.still), c.height) << c.content << c.fills << c.still;
        EXPECT_EQ(g.isScrollable(), c.scrolls) << c.content << c.fills;
    }
    // The offset centres the given fraction of the content: 0.5 × 600 - 232 / 2 = 184. At the ends
    // it is held in range, so -116 becomes 0 and 484 becomes 600 - 232 = 368.
    const ScrollingGeometry long_{232, false, 600};
    EXPECT_EQ(long_.offset(0, 232), 0);
    EXPECT_EQ(long_.offset(0.5, 232), 184) << "the middle of the content at the middle of the view";
    EXPECT_EQ(long_.offset(1, 232), 368);
}

// Runs each rendering test once for each palette; the palette name goes into the image name so
// that the two runs stay apart.
class ReviewRender : public testing::TestWithParam<const CorvanePalette*> {};

TEST_P(ReviewRender, CompactBodyAcrossDecisionsAndEnrichment) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);
    const Fixture f = paragraph();
    ReviewBody body(staticTheme(palette));
    body.setState({f.review, f.correction, f.statuses, false});
    renderBody(body, 560, "review-compact" + suffix);
    const QStringList shown = shownTexts(body);
    // The header counts the decided changes too: one of the four is accepted and one is ignored.
    EXPECT_TRUE(shown.contains("TON TEXTE · 4 CORRECTIONS"));
    EXPECT_TRUE(shown.contains("2 sur 4"));
    EXPECT_TRUE(shown.contains("était  →  étaient"));
    EXPECT_TRUE(shown.contains("Le participe s'accorde."));
    EXPECT_TRUE(shown.contains("Grammaire"));
    // Decided changes blend into the sentence, with "suis allé" for the accepted one and the old
    // word "trucs" for the ignored one. The two pending changes are set off by commas.
    EXPECT_EQ(
        body.reviewedText()->text()->accessibleName(),
        "Hier je suis allé au marché et les pommes, supprimé : était, ajouté : étaient, bonnes. Je, supprimé "
        ": veux, ajouté : voudrais, acheter des trucs.");

    // Moves to the change that has no explanation. The last field of the state tells the body that
    // explanations may still arrive, so it shows placeholders rather than the bare tag.
    CorrectionReview unexplained = f.review;
    unexplained.currentIndex = 3;
    body.setState({unexplained, f.correction, f.statuses, true});
    renderBody(body, 560, "review-compact-enriching" + suffix);
    EXPECT_EQ(body.findChildren<SkeletonBar*>().size(), 2)
        << "two placeholder lines while explanations arrive";
    EXPECT_FALSE(shownTexts(body).contains("Correction"));
    // The same review with that flag off: the texts are read without another render, so setState
    // must have replaced the placeholders by the time it returns.
    body.setState({unexplained, f.correction, f.statuses, false});
    EXPECT_TRUE(shownTexts(body).contains("Correction")) << "after the second pass, the bare tag";

    CorrectionReview accepted = f.review;
    accepted.currentIndex = 0;
    body.setState({accepted, f.correction, f.statuses, false});
    renderBody(body, 560, "review-compact-accepted" + suffix);
    EXPECT_TRUE(shownTexts(body).contains("✓ Acceptée"));
    EXPECT_FALSE(shownTexts(body).contains("↵")) << "a decided change loses the Return hint";
}

TEST_P(ReviewRender, WideBodyWithAndWithoutAFilter) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);
    const Fixture f = paragraph();
    LongReviewBody body(staticTheme(palette));
    body.setState({f.review, f.correction, f.statuses, false});
    renderBody(body, 1100, "review-wide" + suffix);
    QStringList names = test::buttonNames(body);
    // The family counts add up to 3, not 4: the change without an explanation belongs to no family
    // and is counted under "Toutes" alone.
    EXPECT_TRUE(names.contains("Toutes 4"));
    EXPECT_TRUE(names.contains("Grammaire 2"));
    EXPECT_TRUE(names.contains("Style 1"));
    EXPECT_TRUE(shownTexts(body).contains("Acceptée"));
    EXPECT_TRUE(shownTexts(body).contains("Ignorée"));
    // Of the two rules with a status, just the tense rule has been met more than once.
    EXPECT_TRUE(shownTexts(body).contains("Fautes répétées · 1"));
    EXPECT_TRUE(shownTexts(body).contains("Grammaire · 3e fois ce mois"));
    EXPECT_NE(body.findChild<QWidget*>("current-row"), nullptr);

    // The current change is a grammar one, so filtering by style leaves a single row, "trucs", and
    // no current row to find.
    test::buttonNamed(body, "Style 1")->click();
    EXPECT_EQ(body.familyFilter(), "Style");
    renderBody(body, 1100, "review-wide-filtered" + suffix);
    EXPECT_EQ(body.findChild<QWidget*>("current-row"), nullptr) << "the filter hides the current change";
    EXPECT_EQ(body.listPlan().rows().size(), 1);
    // The state carries no filter. The body keeps its own, and a new state must not reset it while
    // the user is reading a filtered list.
    body.setState({f.review, f.correction, f.statuses, false});
    EXPECT_EQ(body.familyFilter(), "Style") << "updates keep the filter";
}

INSTANTIATE_TEST_SUITE_P(Palettes, ReviewRender,
                         testing::Values(&CorvanePalette::graphite(), &CorvanePalette::givre()));

TEST(ReviewBodies, IntentsOfTheStepperCardAndRows) {
    const Fixture f = paragraph();
    ReviewBody compact(staticTheme(CorvanePalette::graphite()));
    compact.setState({f.review, f.correction, f.statuses, false});
    // The spies are connected before the clicks. No new state is set in between, so the steps back
    // and forward are checked as requests sent by the body, -1 and then 1.
    QSignalSpy move(&compact, &ResultBody::moveChange);
    QSignalSpy accept(&compact, &ResultBody::acceptChange);
    test::buttonNamed(compact, "Correction précédente")->click();
    test::buttonNamed(compact, "Correction suivante")->click();
    test::buttonNamed(compact, "Accepter")->click();
    ASSERT_EQ(move.size(), 2);
    EXPECT_EQ(move[0][0].toInt(), -1);
    EXPECT_EQ(move[1][0].toInt(), 1);
    EXPECT_EQ(accept.size(), 1);

    LongReviewBody wide(staticTheme(CorvanePalette::graphite()));
    wide.setState({f.review, f.correction, f.statuses, false});
    // Both signals write to one list, because separate spies would count them but could not show
    // which came first.
    QStringList order;
    QObject::connect(&wide, &ResultBody::selectChange,
                     [&](int id) { order << QString("select %1").arg(id); });
    QObject::connect(&wide, &ResultBody::ignoreChange, [&] { order << "ignore"; });
    // The unexplained pending change (id 3) has its own Ignorer tile, pressed as assistive technologies
    // press it.
    QList<QAccessibleInterface*> ignores;
    // Looks for the tiles among each row's accessible children rather than its child widgets, and
    // keeps those named "Ignorer".
    for (ChangeRow* row : wide.findChildren<ChangeRow*>()) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
        for (int i = 0; i < element->childCount(); ++i)
            if (element->child(i)->text(QAccessible::Name) == "Ignorer")
                ignores << element->child(i);
    }
    // The accepted and ignored rows offer no such tile, which leaves "était" and "veux". The check
    // also guards the use of last() below.
    ASSERT_EQ(ignores.size(), 2) << "two pending rows";
    ignores.last()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The current change is still "était" when the tile of "veux" is pressed, so the selection has
    // to be sent first for the decision to reach the right change.
    EXPECT_EQ(order, (QStringList{"select 3", "ignore"})) << "a row selects its change before deciding it";
}

TEST(ReviewBodies, TextCardHeightsFollowTheLimit) {
    const Fixture f = paragraph();
    LongReviewBody wide(staticTheme(CorvanePalette::graphite()));
    ThemeEnvironment theme = staticTheme(CorvanePalette::graphite());
    // A limit of 600 gives a list height of 600 - 296 = 304, the figure expected at the end.
    theme.maxGlassHeight = 600;
    wide.setTheme(theme);
    wide.setState({f.review, f.correction, f.statuses, false});
    // The height is meaningful only after a layout pass, so the body is laid out before it is
    // measured.
    test::layOut(wide, 1100);
    EXPECT_EQ(wide.reviewedText()->height(), 304) << "the wide text card is always listHeight high";
}

} // namespace
} // namespace corvane
