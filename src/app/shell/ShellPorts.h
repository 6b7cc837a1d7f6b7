#pragma once

#include "kit/learning/Calendar.h"

#include <QCoroTask>
#include <QDateTime>

namespace corvane {

// The progress view model's operations that the launch and the entry points drive. GUI thread.
class ProgressPort {
public:
    virtual ~ProgressPort() = default;

    virtual QCoro::Task<> load() = 0;
    virtual QCoro::Task<> reviewLevelsIfDue(QDateTime now, Calendar calendar) = 0;
    // Keeps an unfinished daily review, else starts one over the due cards.
    virtual void startReview() = 0;
    // Reloads in the background.
    virtual void refresh() = 0;
    // Drops the current daily review (after the history was cleared).
    virtual void dropReview() = 0;
};

// Loads and shows nothing: for tests and tools that need no progress.
class InertProgress final : public ProgressPort {
public:
    QCoro::Task<> load() override { co_return; }
    QCoro::Task<> reviewLevelsIfDue(QDateTime, Calendar) override { co_return; }
    void startReview() override {}
    void refresh() override {}
    void dropReview() override {}
};

} // namespace corvane
