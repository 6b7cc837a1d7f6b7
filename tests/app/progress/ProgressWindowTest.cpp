#include "kit/learning/InMemoryLearningStore.h"
#include "kit/learning/LearningFixtures.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/support/RunTask.h"
#include "progress/ProgressWindowView.h"
#include "progress/ReviewCardView.h"
#include "support/RenderOutput.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

const QDateTime now = QDateTime::currentDateTimeUtc();

struct Progress {
    std::shared_ptr<InMemoryLearningStore> store = std::make_shared<InMemoryLearningStore>();
    Calendar calendar{QTimeZone::utc()};
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    ProgressModel model{ProgressService(store, calendar, [] { return now; }),
                        LearningRecorder(store, calendar, [] { return now; }), &settings, true};

    // A few months of uneven use, repeated mistakes and two cards due.
    void fill() {
        settings.setLearnedLanguages({{Language::french, CEFRLevel::b1}});
        const MistakeCategory categories[] = {MistakeCategory::agreement, MistakeCategory::tense,
                                              MistakeCategory::conjugation};
        for (int day = 0; day < 120; ++day)
            for (int n = 0; n < (day * 7) % 9; ++n) {
                const QDateTime at = now.addDays(-day).addSecs(-60 * n);
                CompletionRecord c =
                    completion(at, n % 4 == 0 ? WritingMode::translate : WritingMode::correct);
                c.scoreBefore = 60 + (day + n) % 35;
                QList<MistakeRecord> mistakes;
                if (day < 30 && n % 2 == 0)
                    mistakes.append(mistake(at, categories[(day + n) % 3], Language::french, c.id));
                runTask(store->save(c, mistakes, {}));
            }
        runTask(store->append({}, {card(now.addDays(-3)), card(now.addDays(-2), u"venue"_s)}));
    }
};

QImage render(QWidget& widget) {
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

bool showsText(const QWidget& root, const QString& text) {
    const auto labels = root.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&](const QLabel* l) { return l->text().contains(text); });
}

} // namespace

TEST(ProgressWindowView, RendersTheSnapshotItIsGivenWithoutLoading) {
    for (const bool withData : {true, false}) {
        Progress p;
        if (withData)
            p.fill();
        runTask(p.model.load());
        const qint64 serial = p.model.loadSerial();
        ProgressWindowView view(p.model);
        ThemeEnvironment still;
        still.usesStaticBackdrop = true;
        view.setEnvironment(still);
        QCoreApplication::processEvents();
        test::keepRender(render(view), withData ? u"progress-window"_s : u"progress-window-empty"_s);
        EXPECT_EQ(p.model.loadSerial(), serial); // rendering never loads
        EXPECT_EQ(view.size(), QSize(940, 700));
        EXPECT_TRUE(showsText(view, u"Progression"_s));
        if (!withData) {
            EXPECT_TRUE(showsText(view, u"Rien à signaler pour l'instant."_s));
            EXPECT_TRUE(showsText(view, u"Corrige une phrase pour commencer"_s));
            EXPECT_TRUE(showsText(view, u"Rien à réviser aujourd'hui"_s));
        }
    }
}

TEST(ReviewCardView, AnswersShakeOnWrongAndReportOnlyFirstAnswers) {
    Progress p;
    auto session = std::make_shared<ReviewSessionModel>(
        QList<ReviewCard>{card(now.addDays(-3)), card(now.addDays(-2), u"venue"_s)},
        LearningRecorder(p.store, p.calendar, [] { return now; }));
    int answered = 0;
    ReviewCardView view(session, [&]() -> QCoro::Task<> {
        ++answered;
        co_return;
    });
    view.resize(388, 330);
    const auto keep = [&](const QString& name) {
        QCoreApplication::processEvents();
        test::keepRender(render(view), u"review-card-"_s + name);
    };
    keep(u"to-answer"_s);
    view.answer(u"allé"_s); // wrong
    QTest::qWaitFor([&] { return answered == 1; });
    EXPECT_EQ(view.shakes(), 1);
    EXPECT_EQ(answered, 1);
    keep(u"wrong"_s);
    view.answer(u"allée"_s); // a second pick while the wrong answer shows: no report
    QTest::qWait(50);
    EXPECT_EQ(answered, 1);
    keep(u"right"_s);
    session->next();
    view.answer(u"allé"_s);
    QTest::qWaitFor([&] { return answered == 2; });
    session->retry(); // the first answer after a retry is reported again
    view.answer(u"venue"_s);
    QTest::qWaitFor([&] { return answered == 3; });
    EXPECT_EQ(answered, 3);
    session->next();
    keep(u"finished"_s);
    EXPECT_EQ(view.shakes(), 2);
}
