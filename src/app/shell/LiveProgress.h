/*
 * Adapts the progress model to the port interface by forwarding the calls unchanged, so callers of
 * the port need not depend on the model.
 */
#pragma once

#include "kit/progress/ProgressModel.h"
#include "shell/ShellPorts.h"

#include <memory>

namespace corvane {

// The launch sequence's and entry points' view of the progress model. GUI thread.
class LiveProgress final : public ProgressPort {
public:
    explicit LiveProgress(std::shared_ptr<ProgressModel> model) : m_model(std::move(model)) {}

    const std::shared_ptr<ProgressModel>& model() const { return m_model; }

    QCoro::Task<> load() override { co_await m_model->load(); }
    // The arguments are taken by value, so they live in the coroutine while it is suspended and
    // can be moved into the model's call.
    QCoro::Task<> reviewLevelsIfDue(QDateTime now, Calendar calendar) override {
        co_await m_model->reviewLevelsIfDue(std::move(now), std::move(calendar));
    }
    void startReview() override { m_model->startReview(); }
    void refresh() override { m_model->refresh(); }
    void dropReview() override { m_model->dropReview(); }

private:
    // Shared ownership keeps the model alive as long as this port exists.
    std::shared_ptr<ProgressModel> m_model;
};

} // namespace corvane
