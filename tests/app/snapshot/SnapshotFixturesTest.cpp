/*
 * Checks the parts the snapshot pictures are built from: sessions held at a chosen moment, the
 * helper that answers a challenge, the frames of the replacement demo and the widgets that are
 * drawn. Most tests create a Fixtures object, ask it for a session and then read the session's
 * state or build a picture from it. Sessions made by one Fixtures share its settings, so the
 * latest one decides the challenge mode. Asynchronous calls are run to their end with runTask
 * before anything is checked.
 */
#include "snapshot/SnapshotFixtures.h"

#include "kit/demo/DemoData.h"
#include "results/ChangeRow.h"
#include "results/ScrollingText.h"
#include "snapshot/ChallengeAnswers.h"
#include "snapshot/ReplacementDemo.h"
#include "snapshot/SnapshotPanels.h"
#include "snapshot/SnapshotWindows.h"
#include "snapshot/SnapshotWriter.h"
#include "support/RunTask.h"

#include <QFontMetricsF>
#include <QPointer>
#include <cmath>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using Moment = DemoAssistant::Moment;
using Kind = InertSelectionService::Kind;

namespace {

// Owns the fixtures for one test. They are made for a fixed instant in UTC instead of the current
// time, so the clock does not change what the tests see.
struct Fixtures {
    std::unique_ptr<SnapshotFixtures> fixtures =
        runTask(SnapshotFixtures::make(QDateTime(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC)));
    // The body of the destructor runs before the members go, so the fixtures still exist while
    // close() runs to its end.
    ~Fixtures() { runTask(fixtures->close()); }
    // Waits until the session has reached `upTo`, then hands it out by reference for use while
    // this object lives.
    AssistSession& session(WritingMode mode, const QString& text, bool challenge, Moment upTo,
                           Kind kind = Kind::editable) {
        return *runTask(fixtures->session(mode, text, challenge, upTo, kind));
    }
};

} // namespace

TEST(SnapshotFixtures, HoldsEachSessionAtItsMoment) {
    Fixtures f;
    AssistSession& read = f.session(WritingMode::correct, DemoData::sentence(), false, Moment::read);
    EXPECT_TRUE(read.phase().isLoading());
    EXPECT_TRUE(read.selection().has_value());
    EXPECT_FALSE(read.isDrafting());

    AssistSession& half =
        f.session(WritingMode::translate, DemoData::frenchSentence(), false, Moment::halfWritten);
    // Asserted, not just expected, because the result is dereferenced on the lines that follow.
    ASSERT_TRUE(half.isDrafting());
    ASSERT_TRUE(half.shownResult().has_value());
    EXPECT_EQ(half.shownResult()->outputText(), QStringLiteral("Could we move the meeting"));
    // The draft is checked again after settling, since a run that was only slow, and not held,
    // could have moved on by then.
    settle();
    EXPECT_TRUE(half.isDrafting()) << "the run stays held while the picture is drawn";

    // Done: the result and its second pass, and the selection's kind reaches the session's notice.
    AssistSession& done =
        f.session(WritingMode::correct, DemoData::sentence(), false, Moment::done, Kind::underCaret);
    ASSERT_TRUE(done.result().has_value());
    ASSERT_TRUE(done.phase().correction());
    EXPECT_EQ(done.phase().correction()->corrected, DemoData::sentenceCorrected());
    // Two explanations and no enrichment still under way: the second pass has ended and not merely
    // begun.
    EXPECT_EQ(done.phase().correction()->explanations.size(), 2);
    EXPECT_FALSE(done.isEnriching());
    EXPECT_EQ(done.banner(), AssistSession::Banner::sentenceUnderCaret);
}

TEST(SnapshotFixtures, TheLastSessionSetsTheChallengeModeAndAChallengeIsAnsweredRight) {
    Fixtures f;
    AssistSession& challenged = f.session(WritingMode::correct, DemoData::sentence(), true, Moment::done);
    // The setting is shared, so it is read after each session is made: first `always` for the
    // challenged one, then `never` once a session without a challenge follows.
    EXPECT_EQ(f.fixtures->settings->challengeMode(), ChallengeMode::always);
    ASSERT_TRUE(challenged.challenge().isPlaying());
    // Counted before answering. One right pick per question has to return this same number and win
    // the challenge.
    const qsizetype questions = challenged.challenge().quiz()->questions.size();
    EXPECT_EQ(answerEveryQuestion(challenged), questions);
    EXPECT_TRUE(challenged.challenge().isWon());

    f.session(WritingMode::correct, DemoData::sentence(), false, Moment::done);
    EXPECT_EQ(f.fixtures->settings->challengeMode(), ChallengeMode::never);
}

namespace {

// A session whose quiz may refuse to move on after a right answer. Picking far more often than a quiz has
// questions means the answering loop never ends.
struct StuckSession {
    SessionChallenge state;
    bool advances = true;
    int picks = 0;

    // answerEveryQuestion is called with this struct as well as with AssistSession, so these two
    // members have to keep the names and shapes it uses.
    const SessionChallenge& challenge() const { return state; }
    void pickChallengeOption(qint64 option) {
        // Counted before the refusal below, so refused picks count too. An endless loop then ends
        // in an exception at pick 101 and does not hang the test.
        if (++picks > 100)
            throw std::runtime_error("the answering loop does not end");
        if (!advances)
            return;
        // picking() gives back a quiz and the state is rebuilt from it: finished after the last
        // question, otherwise still playing.
        ChallengeQuiz quiz = state.quiz()->picking(option);
        state = quiz.isFinished() ? SessionChallenge::finished(quiz) : SessionChallenge::playing(quiz);
    }
};

// Question 0 has the word "w0", the answer "r0" and the options "x" and "r0"; the 1 is the
// zero-based position of "r0" among them. With zero questions the quiz is empty.
ChallengeQuiz quizOf(int questions) {
    ChallengeQuiz quiz;
    for (int i = 0; i < questions; ++i)
        quiz.questions.append({QStringLiteral("w%1").arg(i),
                               QStringLiteral("r%1").arg(i),
                               {QStringLiteral("x"), QStringLiteral("r%1").arg(i)},
                               1,
                               QString()});
    return quiz;
}

} // namespace

TEST(ChallengeAnswers, AnswersEachQuestionOnceAndStopsOnAQuizThatNeverMovesOn) {
    const struct {
        int questions;
        bool advances;
        int picks;
        // Two questions take two picks. An empty quiz takes none and is not counted as finished.
        // When the quiz refuses to advance, the helper gives up after three picks, one more than
        // there are questions.
        bool finished;
    } cases[] = {{2, true, 2, true}, {0, true, 0, false}, {2, false, 3, false}};
    for (const auto& c : cases) {
        StuckSession session{SessionChallenge::playing(quizOf(c.questions)), c.advances};
        EXPECT_EQ(answerEveryQuestion(session), c.picks) << c.questions << " " << c.advances;
        EXPECT_EQ(session.state.isFinished(), c.finished);
        if (c.finished)
            EXPECT_TRUE(session.state.isWon());
    }
    // With no challenge at all, nothing is picked.
    StuckSession off{SessionChallenge::off()};
    EXPECT_EQ(answerEveryQuestion(off), 0);
}

TEST(ReplacementDemo, FramesLieOnTheTextLineInsideItsPadding) {
    const QFont font = ReplacementDemo::font();
    const QFontMetricsF metrics(font);
    // The expected height of a frame: the font's line height, leading included, rounded up to a
    // whole number.
    const double line = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    const QString& text = ReplacementDemo::newText();

    EXPECT_FALSE(ReplacementDemo::frame({5, 0}, text, font)) << "an insertion has no old frame";
    const auto first = ReplacementDemo::frame({0, 9}, text, font); // "Yesterday"
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, QRectF(22, 30, metrics.horizontalAdvance(QStringLiteral("Yesterday")), line));
    // The pair is a start and a length. "Yesterday I " has 9 + 1 + 1 + 1 = 12 characters, so the
    // word at 12 begins after the advance of that text, counted from the left padding of 22.
    const auto went = ReplacementDemo::frame({12, 4}, text, font);
    ASSERT_TRUE(went);
    EXPECT_EQ(went->x(), 22 + metrics.horizontalAdvance(QStringLiteral("Yesterday I ")));
    EXPECT_EQ(went->y(), 30);
    EXPECT_EQ(went->height(), line);
}

// The popover's picture lies on the pale surface standing for the desktop's: between and around its
// tiles that surface shows, not one the view paints over it.
TEST(MenuPicture, ThePaleSurfaceShowsAroundTheTiles) {
    Fixtures f;
    const std::unique_ptr<QWidget> picture =
        menuPopover(*f.fixtures, std::nullopt, SnapshotWriter::environment());
    picture->ensurePolished();
    // The widget is not shown or put in a layout here, so it has to be given its size by hand
    // before it is drawn.
    picture->resize(picture->sizeHint());
    QImage image(picture->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the
    // transparent image and hide the surface's own alpha.
    picture->render(&image, {}, {}, QWidget::DrawChildren);
    // Points close to the left, top and right edges, outside the tiles, where only the surface
    // should be seen.
    for (const QPoint at : {QPoint(3, picture->height() / 2), QPoint(picture->width() / 2, 3),
                            QPoint(picture->width() - 4, picture->height() / 2)}) {
        const QColor seen = image.pixelColor(at);
        EXPECT_NEAR(seen.alphaF(), 0.86, 0.01) << at.x() << "," << at.y();
        EXPECT_NEAR(seen.red(), 246, 1);
        EXPECT_NEAR(seen.blue(), 252, 1);
    }
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "the surface's rounded corner";
}

// Every text of a panel picture is as tall as its lines at its width (none stops at its first line), and
// a row of the wide review's list is drawn whole or not at all where the still list is cut.
TEST(PanelPicture, ShowsEveryTextWholeAndTheListsRowsWhole) {
    Fixtures f;
    const QString letter =
        QStringLiteral("I wanted to ask if maybe you could send me the report when you have time.");
    struct Row {
        const char* name;
        WritingMode mode;
        QString text;
        // How many changes are accepted, one after the other, before the pictures are made.
        int accepted;
    };
    const Row rows[] = {
        {"rephrase", WritingMode::rephrase, letter, 0},
        {"translation", WritingMode::translate, DemoData::frenchSentence(), 0},
        {"correction", WritingMode::correct, DemoData::sentence(), 0},
        {"paragraph", WritingMode::correct, DemoData::paragraph(), 1},
        {"long-correction", WritingMode::correct, DemoData::longText(), 3},
    };
    for (const Row& row : rows) {
        AssistSession& session = f.session(row.mode, row.text, false, Moment::done);
        for (int i = 0; i < row.accepted; ++i)
            runTask(session.accept());
        // Both palettes are drawn from the same session, so the accepted changes show in each.
        for (const CorvanePalette* palette : {&CorvanePalette::givre(), &CorvanePalette::graphite()}) {
            SCOPED_TRACE(std::string(row.name) + (palette->isDark ? " graphite" : " givre"));
            const std::unique_ptr<QWidget> picture =
                panelPicture(session, *f.fixtures->settings, *palette, SnapshotWriter::environment());
            // Rendered before the checks below, which read the sizes and places of the widgets.
            ASSERT_FALSE(SnapshotWriter::render(*picture, palette->isDark, std::nullopt).isNull());
            int rows = 0;
            for (QWidget* w : picture->findChildren<QWidget*>()) {
                // Asks whether the widget would show if the picture did; isVisible() would depend
                // on the picture itself being on screen.
                if (!w->isVisibleTo(picture.get()))
                    continue;
                // A direct child of a ScrollingText is left out, because that container may cut
                // its content.
                if (w->hasHeightForWidth() && !qobject_cast<ScrollingText*>(w->parentWidget()))
                    EXPECT_GE(w->height(), w->heightForWidth(w->width()))
                        << w->metaObject()->className() << " " << w->width() << " wide";
                auto* changeRow = qobject_cast<ChangeRow*>(w);
                QWidget* list = changeRow ? changeRow->parentWidget() : nullptr;
                // Climbs to the list that holds the row. It ends at null for a widget that is not
                // a ChangeRow and for a row outside such a list, and both are skipped.
                while (list && !qobject_cast<ScrollingText*>(list))
                    list = list->parentWidget();
                if (!list)
                    continue;
                const QRect shown = list->rect();
                // The row's place in the list's own coordinates. In a list 100 high, a row 30 high
                // at 80 would reach 109 and fail as cut, while one at 100 lies wholly outside and
                // passes.
                const QRect place(changeRow->mapTo(list, QPoint()), changeRow->size());
                EXPECT_TRUE(shown.contains(place) || !shown.intersects(place))
                    << "row " << rows << " at " << place.top() << ".." << place.bottom() << " in a list of "
                    << shown.height();
                ++rows;
            }
            // Guards against a check that passes for want of rows: the long text has to bring more
            // than four into the list.
            if (std::string(row.name) == "long-correction")
                EXPECT_GT(rows, 4) << "the wide review's list";
        }
    }
}
