#pragma once

#include "kit/session/CapturedSelection.h"
#include "kit/text/TextRange.h"

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <optional>

namespace corvane {

// Everything the assist session needs of the application the user works in. Called on the GUI thread only;
// capture and replace suspend while they wait, so other GUI work (a second capture included) may run
// meanwhile. Failures of capture and replace are thrown as CorvaneError; the other operations never fail.
class SelectionService {
public:
    virtual ~SelectionService() = default;

    // Whether the window in front is one of Corvane's own (its panel). A capture then reads the application
    // the last selection came from, as if that window were not in front, where it can.
    virtual bool isOwnWindowInFront() { return false; }

    // Reads the front application's selection now. With expandingToSentence, an empty selection is widened
    // to the sentence under the caret (isExpandedFromCaret then true); with ignoringSecureFields, a password
    // field is refused.
    virtual QCoro::Task<CapturedSelection> capture(bool expandingToSentence, bool ignoringSecureFields) = 0;

    // Text handed over directly (the desktop's service entry), as a selection that replace() accepts.
    virtual CapturedSelection adopt(const QString& text) = 0;

    // Writes the text over the selection, in the application it came from.
    virtual QCoro::Task<void> replace(CapturedSelection selection, QString text) = 0;

    // The caller no longer waits for the replace() of this selection under way: from now on nothing of it
    // may reach the document, and it ends in failure if it has not written yet.
    virtual void abandonReplace(const QUuid& selectionID) {}

    // Leaves the text on the clipboard.
    virtual void copy(const QString& text) = 0;

    // Which application shows a selected text under the point, without capturing anything. Nothing means
    // nothing usable lies there.
    virtual std::optional<SelectionPeek> peek(QPointF point, bool ignoringSecureFields) {
        return std::nullopt;
    }

    // For each range of the selection's text, in order, its rectangle on screen or nothing where it cannot
    // be located. No list at all: this service cannot locate text of that selection.
    virtual std::optional<QList<std::optional<QRectF>>> frames(const QList<TextRange>& ranges,
                                                               const CapturedSelection& selection) {
        return std::nullopt;
    }
};

} // namespace corvane
