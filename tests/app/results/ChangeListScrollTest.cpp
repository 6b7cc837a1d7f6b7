#include "ResultRender.h"
#include "results/ChangeRow.h"
#include "results/LongReviewBody.h"
#include "results/ReviewParts.h"
#include "results/RunText.h"
#include "results/ScrollingText.h"
#include "results/TextBandJob.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using Decision = CorrectionReview::Decision;

// A long text with one change per sentence, enough rows for the list to scroll far.
ReviewInput longCorrection(int changes, qint64 current) {
    ReviewInput input;
    using T = CorrectionReview::TextPiece;
    using I = CorrectionReview::ItemPiece;
    const Explanation agreement{
        MistakeCategory::agreement, "Accord", "Le participe s'accorde.", "", "", {}, {}};
    for (int i = 0; i < changes; ++i) {
        input.review.items.append({i, "était", "étaient", "était", "étaient", agreement, Decision::pending});
        input.review.pieces.append(T{QString("Phrase %1 : les pommes ").arg(i + 1)});
        input.review.pieces.append(I{i});
        input.review.pieces.append(T{" bonnes. "});
        input.correction.original += QString("Phrase %1 : les pommes était bonnes. ").arg(i + 1);
        input.correction.explanations.append(agreement);
    }
    input.review.currentIndex = current;
    return input;
}

ThemeEnvironment liveTheme(const CorvanePalette& palette = CorvanePalette::givre()) {
    ThemeEnvironment theme;
    theme.palette = palette;
    theme.reducesMotion = true; // scrolls land at once
    return theme;
}

// The list's scroller: the one that is not the reviewed text's.
ScrollingText* listScroller(LongReviewBody& body) {
    for (ScrollingText* scroller : body.findChildren<ScrollingText*>())
        if (!body.reviewedText()->isAncestorOf(scroller))
            return scroller;
    return nullptr;
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// The current row's extent within the list's visible height.
std::pair<int, int> currentRowInView(LongReviewBody& body) {
    QWidget* row = body.findChild<QWidget*>("current-row");
    ScrollingText* scroller = listScroller(body);
    const QPoint top = row->mapTo(scroller, QPoint(0, 0));
    return {top.y(), top.y() + row->height()};
}

TEST(ChangeListScroll, KeepingASpanInViewMovesTheLeast) {
    const ScrollingGeometry geometry{400, true, 2000};
    struct Case {
        double offset, top, bottom, expected;
        const char* what;
    };
    for (const Case& c : {Case{500, 600, 650, 500, "already whole: stays"},
                          Case{500, 480, 530, 480, "cut at the top: its top at the top"},
                          Case{500, 880, 930, 530, "cut at the bottom: its bottom at the bottom"},
                          Case{500, 300, 900, 300, "taller than the view: its top"},
                          Case{1600, 1950, 2000, 1600, "within the scrollable range"},
                          Case{10, -20, 30, 0, "never above the content"}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(geometry.keepingInView(c.offset, c.top, c.bottom, 400), c.expected);
    }
}

class ChangeListScrollIn : public testing::TestWithParam<const CorvanePalette*> {};

TEST_P(ChangeListScrollIn, OpensAtTheTopThenFollowsTheCurrentRow) {
    const QString suffix = QString("-") + test::paletteName(*GetParam());
    LongReviewBody body(liveTheme(*GetParam()));
    body.setState(longCorrection(70, 0));
    test::layOut(body, 1100);
    settle();
    ScrollingText* scroller = listScroller(body);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->scrollOffset(), 0) << "the first change is shown with the list at its top, group "
                                              "label whole";
    test::renderBody(body, 1100, "review-wide-long-opened" + suffix);
    const auto rowAccepts = [&] {
        int count = 0;
        for (ChangeRow* row : scroller->findChildren<ChangeRow*>())
            count += row->tileCount() == 2 && row->tile(1).name == "Accepter";
        return count;
    };
    EXPECT_EQ(rowAccepts(), 70) << "the rows out of view are made once the list shows";

    // An update that keeps the current change (explanations, statuses) scrolls nothing.
    body.setState(longCorrection(70, 0));
    settle();
    EXPECT_EQ(listScroller(body), scroller) << "the list keeps its scroller for the body's life";
    EXPECT_EQ(scroller->scrollOffset(), 0);

    // Mid-list the row's place alone brings it into view; at the end the last row would be cut by the
    // bottom edge without the nudge that keeps it whole.
    for (const qint64 current : {40, 69, 3}) {
        SCOPED_TRACE(current);
        body.setState(longCorrection(70, current));
        settle();
        if (current == 40) {
            const ScrollingGeometry geometry = scroller->geometryAt(scroller->width());
            const double focus = *body.listPlan().currentRowPosition;
            EXPECT_EQ(scroller->scrollOffset(), int(std::lround(geometry.offset(focus, scroller->height()))));
        }
        const auto [top, bottom] = currentRowInView(body);
        EXPECT_GE(top, 0) << "the current row is whole in view";
        EXPECT_LE(bottom, scroller->height());
        if (current == 69)
            test::renderBody(body, 1100, "review-wide-long-last" + suffix);
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ChangeListScrollIn,
                         testing::Values(&CorvanePalette::graphite(), &CorvanePalette::givre()));

TEST(ChangeListScroll, AFilterHidingTheCurrentRowLeavesTheScroll) {
    LongReviewBody body(liveTheme());
    ReviewInput input = longCorrection(70, 0);
    // One change of another family, far down the text: filtering on the main family hides its row.
    const Explanation style{MistakeCategory::register_, "Registre", "", "", "", {}, {}};
    input.review.items[50].explanation = style;
    input.correction.explanations[50] = style;
    body.setState(input);
    test::layOut(body, 1100);
    settle();
    input.review.currentIndex = 50;
    body.setState(input);
    settle();
    const int offset = listScroller(body)->scrollOffset();
    ASSERT_GT(offset, 0);

    ASSERT_EQ(body.listPlan().families.size(), 2);
    body.setFamilyFilter(body.listPlan().families.first().name);
    settle();
    EXPECT_FALSE(body.listPlan().currentRowPosition);
    EXPECT_EQ(body.findChild<QWidget*>("current-row"), nullptr);
    EXPECT_EQ(listScroller(body)->scrollOffset(), offset) << "a hidden current row scrolls nothing";
}

// Shown before all of it is laid out, as the test below describes.
void layOutPastTheViewOnlyAfterTheFrame(bool textThread) {
    // The text once shown and everything set off for later has run: the text whole.
    LongReviewBody settled(liveTheme());
    settled.setState(longCorrection(70, 0));
    test::layOut(settled, 1100);
    settled.grab();
    settle();
    settle(); // the height the finished layout measured
    LongReviewBody shown(liveTheme());
    shown.setState(longCorrection(70, 0));
    test::layOut(shown, 1100);
    RunText* text = shown.reviewedText()->text();
    RunText* whole = settled.reviewedText()->text();
    ScrollingText* scroller = shown.reviewedText()->scroller();
    ASSERT_TRUE(whole->isLaidOutWhole());
    ASSERT_EQ(text->width(), whole->width());
    const QRect view(0, 0, text->width(), scroller->height());
    const auto pixels = [&](RunText* of) { return of->grab(view).toImage(); };

    ASSERT_FALSE(text->isLaidOutWhole()) << "a text of " << whole->laidLineCount() << " lines";
    const double horizon = scroller->maximumViewHeight();
    const double pitch = double(whole->height()) / whole->laidLineCount();
    if (textThread)
        EXPECT_LT(text->laidLineCount() * pitch, horizon / 2)
            << "a few lines, for the estimate of the height";
    settle();
    EXPECT_FALSE(text->isLaidOutWhole()) << "the rest waits for the frame: a turn of the event loop before "
                                            "it would delay the frame";
    if (!textThread)
        EXPECT_GE(text->laidLineCount() * pitch, horizon) << "laid out down to the view's bottom";
    // With the text thread, as many lines again when a frame came before the thread had started (a busy
    // machine): the frame then draws the view itself.
    EXPECT_LT((text->laidLineCount() - 2) * pitch, horizon) << "and no further";
    TextBandJob::waitForTextThread();
    EXPECT_GT(text->height(), scroller->height()) << "it scrolls already";
    EXPECT_TRUE(pixels(text) == pixels(whole)) << "what shows is what the whole text shows";
    EXPECT_FALSE(text->isLaidOutWhole()) << "showing the view lays out nothing more";

    settle();
    settle(); // the height the finished layout measured
    EXPECT_TRUE(text->isLaidOutWhole());
    EXPECT_EQ(text->laidLineCount(), whole->laidLineCount());
    EXPECT_EQ(text->height(), whole->height());
    EXPECT_EQ(scroller->scrollOffset(), 0);
    EXPECT_TRUE(pixels(text) == pixels(whole));

    // A step to a change far down scrolls to it and shows it as a text laid out whole would.
    shown.setState(longCorrection(70, 66));
    settled.setState(longCorrection(70, 66));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int offset = scroller->scrollOffset();
    EXPECT_GT(offset, scroller->height());
    const QRect current = view.translated(0, offset);
    const QImage before = text->grab(current).toImage();
    settle();
    settle();
    EXPECT_EQ(scroller->scrollOffset(), offset) << "finishing the layout moves nothing in view";
    EXPECT_EQ(settled.reviewedText()->scroller()->scrollOffset(), offset);
    EXPECT_EQ(text->height(), whole->height());
    EXPECT_TRUE(before == whole->grab(current).toImage());
}

// The long text shows before all of it is laid out: its lines down to a view below what shows are laid out
// at once (or, when the text thread draws that view, only its first lines), the rest on the turn of the
// event loop after the frame, which leaves what shows as it was.
TEST(ReviewedTextScroll, LaysOutPastTheViewOnlyAfterTheFrame) {
    for (const bool textThread : {false, true}) {
        SCOPED_TRACE(textThread ? "view drawn on the text thread" : "view drawn here");
        RunText::setDrawsOnTextThread(textThread);
        layOutPastTheViewOnlyAfterTheFrame(textThread);
    }
    RunText::setDrawsOnTextThread(true);
}

} // namespace
} // namespace corvane
