// The correction body for a 4000-character selection with 70 changes, at pixel ratio 2. Goal: under 8 ms per
// frame once it is laid out.
//
// CorrectionBodyFrame paints the whole laid-out body (about 2170 pt high) into a pixel-ratio-2 image;
// CorrectionBodyVisibleFrame paints the 720 pt that the panel's glass shows at most.
// CorrectionBodyBuild builds the body from the session's values, lays it out and paints its first frame.
// CorrectionBodyDraft gives a laid-out body the next streamed draft and paints it whole. At 4000 characters
// the live diff of a draft is past its size limit, so the sentence shows the original until the result.
// CorrectionBodyLiveDraft streams a 1000-character paragraph, whose drafts are diffed live: the sentence
// changes at each draft and the panel repaints what its glass shows.
#include "results/CorrectionBody.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

// 70 sentences of about 57 characters, each with one mistake: 4000 characters, 70 changes.
std::pair<QString, QString> texts() {
    QString original, corrected;
    for (int i = 0; i < 70; ++i) {
        original += QStringLiteral("Hier, il a dit que elle viendrait au marché numéro %1. ").arg(i % 10);
        corrected += QStringLiteral("Hier, il a dit qu'elle viendrait au marché numéro %1. ").arg(i % 10);
    }
    return {original, corrected};
}

CorrectionBodyInput readyInput() {
    const auto [original, corrected] = texts();
    CorrectionBodyInput input;
    input.original = original;
    input.correction = CorrectionResult(original, corrected, Language::french,
                                        {Explanation{MistakeCategory::spelling,
                                                     "Élision",
                                                     "« que » devient « qu' ».",
                                                     "que elle",
                                                     "qu'elle",
                                                     {"Qu'il vienne."},
                                                     {}}});
    input.stage = ResultStage::ready;
    input.title = QStringLiteral("Ton texte");
    return input;
}

ThemeEnvironment theme() {
    ThemeEnvironment env;
    env.usesStaticBackdrop = true;
    env.reducesMotion = true;
    return env;
}

void layOut(QWidget& body) {
    body.setAttribute(Qt::WA_DontShowOnScreen);
    body.resize(560, 100);
    body.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    body.resize(560, body.layout()->totalHeightForWidth(560));
    body.layout()->activate();
}

void paint(QWidget& body, QImage& image) {
    QPainter painter(&image);
    body.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

QImage frameFor(const QWidget& body) {
    QImage image(body.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    return image;
}

void CorrectionBodyFrame(benchmark::State& state) {
    CorrectionBody body(theme());
    body.setState(readyInput());
    layOut(body);
    QImage image = frameFor(body);
    paint(body, image);
    for (auto _ : state)
        paint(body, image);
    state.counters["height"] = body.height();
}
BENCHMARK(CorrectionBodyFrame)->Unit(benchmark::kMillisecond);

// What a panel frame shows of it: the glass is at most 720 pt high.
void CorrectionBodyVisibleFrame(benchmark::State& state) {
    CorrectionBody body(theme());
    body.setState(readyInput());
    layOut(body);
    QImage image(QSize(560, 720) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    for (auto _ : state) {
        QPainter painter(&image);
        body.render(&painter, QPoint(), QRegion(0, 0, 560, 720), QWidget::DrawChildren);
    }
}
BENCHMARK(CorrectionBodyVisibleFrame)->Unit(benchmark::kMillisecond);

void CorrectionBodyBuild(benchmark::State& state) {
    const CorrectionBodyInput input = readyInput();
    for (auto _ : state) {
        CorrectionBody body(theme());
        body.setState(input);
        layOut(body);
        QImage image = frameFor(body);
        paint(body, image);
    }
}
BENCHMARK(CorrectionBodyBuild)->Unit(benchmark::kMillisecond);

void CorrectionBodyDraft(benchmark::State& state) {
    const auto [original, corrected] = texts();
    CorrectionBodyInput input;
    input.original = original;
    input.stage = ResultStage::writing;
    input.title = QStringLiteral("Ton texte");
    input.correction = CorrectionResult::draft(original, corrected.left(2000), Language::french);
    CorrectionBody body(theme());
    body.setState(input);
    layOut(body);
    QImage image = frameFor(body);
    qsizetype written = 2000;
    for (auto _ : state) {
        written = written >= corrected.size() ? 2000 : written + 12;
        input.correction = CorrectionResult::draft(original, corrected.left(written), Language::french);
        body.setState(input);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        paint(body, image);
    }
}
BENCHMARK(CorrectionBodyDraft)->Unit(benchmark::kMillisecond);

// 18 sentences, about 1000 characters: each draft changes the sentence from the words it reached on.
void CorrectionBodyLiveDraft(benchmark::State& state) {
    QString original, corrected;
    for (int i = 0; i < 18; ++i) {
        original += QStringLiteral("Hier, il a dit que elle viendrait au marché numéro %1. ").arg(i % 10);
        corrected += QStringLiteral("Hier, il a dit qu'elle viendrait au marché numéro %1. ").arg(i % 10);
    }
    CorrectionBodyInput input;
    input.original = original;
    input.stage = ResultStage::writing;
    input.title = QStringLiteral("Ton texte");
    input.correction = CorrectionResult::draft(original, corrected.left(500), Language::french);
    CorrectionBody body(theme());
    body.setState(input);
    layOut(body);
    QImage image(QSize(560, 720) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    qsizetype written = 500;
    for (auto _ : state) {
        written = written >= corrected.size() ? 500 : written + 12;
        input.correction = CorrectionResult::draft(original, corrected.left(written), Language::french);
        body.setState(input);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QPainter painter(&image);
        body.render(&painter, QPoint(), QRegion(0, 0, 560, 720), QWidget::DrawChildren);
    }
}
BENCHMARK(CorrectionBodyLiveDraft)->Unit(benchmark::kMillisecond);

} // namespace
