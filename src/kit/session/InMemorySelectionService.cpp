/*
 * Stands in for a real selection service by keeping everything in lists and answering from public
 * fields. A capture is logged, waits if captures are held, and then asks onCapture; a replacement
 * passes the abandoned list, is logged, and may then throw. Script the answers before the call
 * that needs them.
 */
#include "kit/session/InMemorySelectionService.h"

#include "kit/app/CorvaneError.h"

#include <QCoroSignal>

namespace corvane {

InMemorySelectionService::InMemorySelectionService(QObject* parent)
    : QObject(parent),
      onCapture([](const CaptureCall&) -> CapturedSelection { throw CorvaneError::emptySelection(); }) {}

CapturedSelection InMemorySelectionService::selection(const QString& text, const QString& appName,
                                                      const QString& bundleID) {
    return CapturedSelection{QUuid::createUuid(), text, appName, bundleID, std::nullopt, true, false};
}

void InMemorySelectionService::releaseCaptures() {
    // Cleared before the signal, so a capture started by code that the signal resumes does not
    // wait for another release.
    m_holding = false;
    Q_EMIT capturesReleased();
}

QCoro::Task<CapturedSelection> InMemorySelectionService::capture(bool expandingToSentence,
                                                                 bool ignoringSecureFields) {
    const CaptureCall call{expandingToSentence, ignoringSecureFields};
    // Logged before the wait, so a test can see a held capture. onCapture is read only after it,
    // so its answer can still be changed meanwhile, and what it throws reaches whoever awaits the
    // task.
    m_captureCalls.append(call);
    if (m_holding)
        co_await qCoro(this, &InMemorySelectionService::capturesReleased);
    co_return onCapture(call);
}

CapturedSelection InMemorySelectionService::adopt(const QString& text) {
    m_adopted.append(text);
    return CapturedSelection{QUuid::createUuid(), text, std::nullopt, std::nullopt,
                             std::nullopt,        true, false};
}

QCoro::Task<void> InMemorySelectionService::replace(CapturedSelection selection, QString text) {
    // Like the live service: a write given up by its caller never reaches the document.
    if (m_abandoned.contains(selection.id))
        throw CorvaneError::replacementFailed();
    // Logged before the scripted error, so failed writes show up in replacements() while abandoned
    // ones do not.
    m_replacements.append(Replacement{std::move(selection), std::move(text)});
    if (replaceError)
        throw *replaceError;
    co_return;
}

void InMemorySelectionService::abandonReplace(const QUuid& selectionID) {
    // Stops only later replace() calls for this id; a replacement already logged stays.
    m_abandoned.append(selectionID);
}

void InMemorySelectionService::copy(const QString& text) {
    m_copies.append(text);
}

std::optional<SelectionPeek> InMemorySelectionService::peek(QPointF, bool) {
    return peekAnswer;
}

std::optional<QList<std::optional<QRectF>>> InMemorySelectionService::frames(const QList<TextRange>& ranges,
                                                                             const CapturedSelection&) {
    m_framesCalls.append(ranges);
    return framesAnswer;
}

} // namespace corvane
