/*
 * Stands in for real selection access: it wraps given text in a selection whose flags follow from
 * the kind fixed at construction.
 */
#include "kit/demo/InertSelectionService.h"

#include "kit/app/CorvaneError.h"

#include <QUuid>

namespace corvane {

const QString& InertSelectionService::appName() {
    static const QString name = QStringLiteral("Mail");
    return name;
}

const QString& InertSelectionService::appID() {
    static const QString id = QStringLiteral("mail");
    return id;
}

// The unreachable co_return makes this a coroutine, so the error is stored in the task and
// surfaces when awaited, not at the call.
QCoro::Task<CapturedSelection> InertSelectionService::capture(bool, bool) {
    throw CorvaneError::emptySelection();
    co_return {};
}

CapturedSelection InertSelectionService::adopt(const QString& text) {
    CapturedSelection selection;
    selection.id = QUuid::createUuid();
    selection.text = text;
    selection.appName = appName();
    selection.bundleID = appID();
    selection.isEditable = m_kind != Kind::readOnly;
    selection.isExpandedFromCaret = m_kind == Kind::underCaret;
    return selection;
}

QCoro::Task<void> InertSelectionService::replace(CapturedSelection, QString) {
    co_return;
}

} // namespace corvane
