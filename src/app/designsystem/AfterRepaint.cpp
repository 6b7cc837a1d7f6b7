#include "designsystem/AfterRepaint.h"

#include <QCoreApplication>
#include <QEvent>

namespace corvane {

namespace {

// Below Qt::LowEventPriority, at which widgets post their repaints.
constexpr int afterRepaintPriority = Qt::LowEventPriority - 1;

const QEvent::Type runEvent = QEvent::Type(QEvent::registerEventType());

// Owned by the context, so that its destruction drops the event posted to it.
class Runner final : public QObject {
public:
    Runner(std::function<void()> work, QObject* context) : QObject(context), work_(std::move(work)) {}

    bool event(QEvent* event) override {
        if (event->type() != runEvent)
            return QObject::event(event);
        const std::function<void()> work = std::move(work_);
        delete this;
        work();
        return true;
    }

private:
    std::function<void()> work_;
};

} // namespace

void runAfterRepaint(QObject* context, std::function<void()> work) {
    QCoreApplication::postEvent(new Runner(std::move(work), context), new QEvent(runEvent),
                                afterRepaintPriority);
}

} // namespace corvane
