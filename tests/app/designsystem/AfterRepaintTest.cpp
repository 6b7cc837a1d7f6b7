#include "designsystem/AfterRepaint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace corvane {
namespace {

class NotedWidget final : public QWidget {
public:
    explicit NotedWidget(QStringList& log) : log_(log) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        log_ << QStringLiteral("paint");
    }

private:
    QStringList& log_;
};

// Work set off while a view changes runs after the repaint it asked for, in the same delivery of posted
// events, and after calls queued later than it; with nothing to repaint it runs all the same.
TEST(AfterRepaintTest, RunsRightAfterThePendingRepaint) {
    QStringList log;
    NotedWidget window(log);
    window.resize(120, 80);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!log.contains(QStringLiteral("paint")) && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(log.contains(QStringLiteral("paint")));
    log.clear();

    window.update();
    runAfterRepaint(&window, [&] { log << QStringLiteral("after"); });
    QMetaObject::invokeMethod(
        &window, [&] { log << QStringLiteral("queued"); }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.join(u' ').toStdString(), "queued paint after");

    log.clear();
    window.hide();
    window.update();
    runAfterRepaint(&window, [&] { log << QStringLiteral("hidden"); });
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.join(u' ').toStdString(), "hidden");
}

// Work whose context is gone is dropped; work may delete its own context.
TEST(AfterRepaintTest, FollowsItsContext) {
    int ran = 0;
    auto gone = std::make_unique<QObject>();
    runAfterRepaint(gone.get(), [&] { ++ran; });
    gone.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, 0);

    auto* context = new QObject;
    runAfterRepaint(context, [&] {
        delete context;
        ++ran;
    });
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace corvane
