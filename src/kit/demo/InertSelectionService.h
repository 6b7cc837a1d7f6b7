#pragma once

#include "kit/session/SelectionService.h"

namespace corvane {

// A selection service that never touches another application, for the snapshot run: capturing always fails
// (a session starts from a given text), adopted texts look as if taken from the Mail application in the
// situation of its kind, and writes and copies do nothing. GUI thread only; its kind never changes.
class InertSelectionService final : public SelectionService {
public:
    enum class Kind {
        editable,   // an editable field: no notice
        readOnly,   // a read-only text: the session's read-only notice
        underCaret, // the sentence under the caret: the session's notice for it
    };

    explicit InertSelectionService(Kind kind) : m_kind(kind) {}

    static const QString& appName();
    static const QString& appID();

    QCoro::Task<CapturedSelection> capture(bool expandingToSentence, bool ignoringSecureFields) override;
    CapturedSelection adopt(const QString& text) override;
    QCoro::Task<void> replace(CapturedSelection selection, QString text) override;
    void copy(const QString&) override {}

private:
    const Kind m_kind;
};

} // namespace corvane
