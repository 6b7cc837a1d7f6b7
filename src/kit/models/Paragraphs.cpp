/*
 * Cuts text into paragraphs and derives from them the counts and label that show progress.
 */
#include "kit/models/Paragraphs.h"

#include "kit/text/TextRules.h"

#include <QRegularExpression>

namespace corvane::Paragraphs {

QStringList split(QStringView text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    QStringList out;
    for (const QString& piece : text.toString().split(breaks, Qt::SkipEmptyParts)) {
        QString trimmedPiece = text::trimmed(piece);
        if (!trimmedPiece.isEmpty())
            out << trimmedPiece;
    }
    return out;
}

qsizetype finishedCount(QStringView text, bool isComplete) {
    // For unfinished "A\nB" the count is 1. "A\n" gives 0, since A stays last until more text
    // follows; empty text is held at 0.
    const qsizetype count = split(text).size();
    return isComplete ? count : std::max<qsizetype>(count - 1, 0);
}

QString progressLabel(qsizetype finished, qsizetype total) {
    // With nothing finished of 0 the label reads 1 of 1; with 3 finished of 3 it stays at 3.
    const qsizetype m = std::max<qsizetype>(total, 1);
    const qsizetype n = std::min(finished + 1, m);
    return QStringLiteral("Paragraphe %1 sur %2").arg(n).arg(m);
}

} // namespace corvane::Paragraphs
