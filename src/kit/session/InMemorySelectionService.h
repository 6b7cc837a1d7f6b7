#pragma once

#include "kit/app/CorvaneError.h"
#include "kit/session/SelectionService.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace corvane {

// A scripted selection service for tests and demos: captures answer what onCapture gives, writes and copies
// are recorded. GUI thread only.
class InMemorySelectionService : public QObject, public SelectionService {
    Q_OBJECT
public:
    struct CaptureCall {
        bool expandingToSentence = false;
        bool ignoringSecureFields = false;
        bool operator==(const CaptureCall&) const = default;
    };
    struct Replacement {
        CapturedSelection selection;
        QString text;
        bool operator==(const Replacement&) const = default;
    };

    explicit InMemorySelectionService(QObject* parent = nullptr);

    // An editable selection of the text with a new id, as a capture through accessibility would give it.
    static CapturedSelection selection(const QString& text, const QString& appName = QStringLiteral("Demo"),
                                       const QString& bundleID = QStringLiteral("demo"));

    // Answers each capture; may throw a CorvaneError. By default every capture fails with emptySelection.
    std::function<CapturedSelection(const CaptureCall&)> onCapture;
    // Thrown by every replace when set; the replacement is still recorded.
    std::optional<CorvaneError> replaceError;
    std::optional<SelectionPeek> peekAnswer;
    // What isOwnWindowInFront() answers.
    bool ownWindowInFront = false;
    std::optional<QList<std::optional<QRectF>>> framesAnswer;

    // While held, captures suspend until releaseCaptures(), so a test can act in the middle of one.
    void holdCaptures() { m_holding = true; }
    void releaseCaptures();

    const QList<CaptureCall>& captureCalls() const { return m_captureCalls; }
    const QList<Replacement>& replacements() const { return m_replacements; }
    const QStringList& adopted() const { return m_adopted; }
    // Every text given to copy(), oldest first; the last one is what the clipboard holds.
    const QStringList& copies() const { return m_copies; }
    // Selections whose write-back the caller gave up, oldest first.
    const QList<QUuid>& abandoned() const { return m_abandoned; }
    const QList<QList<TextRange>>& framesCalls() const { return m_framesCalls; }

    bool isOwnWindowInFront() override { return ownWindowInFront; }
    QCoro::Task<CapturedSelection> capture(bool expandingToSentence, bool ignoringSecureFields) override;
    CapturedSelection adopt(const QString& text) override;
    QCoro::Task<void> replace(CapturedSelection selection, QString text) override;
    void abandonReplace(const QUuid& selectionID) override;
    void copy(const QString& text) override;
    std::optional<SelectionPeek> peek(QPointF point, bool ignoringSecureFields) override;
    std::optional<QList<std::optional<QRectF>>> frames(const QList<TextRange>& ranges,
                                                       const CapturedSelection& selection) override;

Q_SIGNALS:
    void capturesReleased();

private:
    bool m_holding = false;
    QList<CaptureCall> m_captureCalls;
    QList<Replacement> m_replacements;
    QStringList m_adopted;
    QStringList m_copies;
    QList<QUuid> m_abandoned;
    QList<QList<TextRange>> m_framesCalls;
};

} // namespace corvane
