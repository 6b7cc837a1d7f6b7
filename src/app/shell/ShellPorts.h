#pragma once

#include "kit/learning/Calendar.h"
#include "kit/models/LLMModel.h"
#include "kit/models/ModelInstallState.h"

#include <QCoroTask>
#include <QDateTime>
#include <functional>

namespace corvane {

// The model's download state as the shell reads and drives it: the self-test's model line, the first
// window, the update policy and the end of a download. GUI thread.
class ModelCatalogPort {
public:
    virtual ~ModelCatalogPort() = default;

    virtual const LLMModel& model() const = 0;
    virtual ModelInstallState state() const = 0;
    bool isReady() const { return state().isReady(); }
    bool isDownloading() const { return state().kind == ModelInstallState::Kind::downloading; }
    // Starts a download unless one runs; returns at once.
    virtual void startInstall() = 0;
    // Called once at the end of an install that left the model ready, or that failed; never for a
    // cancelled one. Setting them replaces earlier ones.
    virtual void setCallbacks(std::function<void()> onInstalled, std::function<void()> onInstallFailed) = 0;
};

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

// Until the progress window lands: nothing to load or show.
class InertProgress final : public ProgressPort {
public:
    QCoro::Task<> load() override { co_return; }
    QCoro::Task<> reviewLevelsIfDue(QDateTime, Calendar) override { co_return; }
    void startReview() override {}
    void refresh() override {}
    void dropReview() override {}
};

} // namespace corvane
