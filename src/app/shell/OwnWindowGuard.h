#pragma once

#include "kit/session/SelectionService.h"

#include <functional>
#include <memory>

namespace corvane {

// Keeps captures away from Corvane's own windows: when the window in front belongs to this process (the
// panel showing a result), a capture reads the application behind it through `captureBehind`, or without
// one fails at once as an empty selection would, never waiting on our own accessibility bridge. Everything
// else passes to the wrapped service. GUI thread.
class OwnWindowGuard final : public SelectionService {
public:
    using IsOwnWindowInFront = std::function<bool()>;
    using Capture = std::function<QCoro::Task<CapturedSelection>(bool expandingToSentence,
                                                                 bool ignoringSecureFields)>;

    OwnWindowGuard(std::shared_ptr<SelectionService> base, IsOwnWindowInFront isOwnWindowInFront,
                   Capture captureBehind = {})
        : m_base(std::move(base)), m_isOwnWindowInFront(std::move(isOwnWindowInFront)),
          m_captureBehind(std::move(captureBehind)) {}

    bool isOwnWindowInFront() override { return m_isOwnWindowInFront(); }
    QCoro::Task<CapturedSelection> capture(bool expandingToSentence, bool ignoringSecureFields) override;
    CapturedSelection adopt(const QString& text) override { return m_base->adopt(text); }
    QCoro::Task<void> replace(CapturedSelection selection, QString text) override {
        return m_base->replace(std::move(selection), std::move(text));
    }
    void copy(const QString& text) override { m_base->copy(text); }
    std::optional<SelectionPeek> peek(QPointF point, bool ignoringSecureFields) override;
    std::optional<QList<std::optional<QRectF>>> frames(const QList<TextRange>& ranges,
                                                       const CapturedSelection& selection) override {
        return m_base->frames(ranges, selection);
    }

private:
    std::shared_ptr<SelectionService> m_base;
    IsOwnWindowInFront m_isOwnWindowInFront;
    Capture m_captureBehind;
};

} // namespace corvane
