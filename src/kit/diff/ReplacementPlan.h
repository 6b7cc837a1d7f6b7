#pragma once

#include "kit/text/TextRange.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace corvane {

// One change in place; ranges are UTF-16 (location, length) in the old and the new text.
struct ReplacementChange {
    using Range = TextRange;

    QString old;
    QString new_;
    Range oldRange;
    Range newRange;

    bool isDeletion() const { return new_.isEmpty(); }
    bool isInsertion() const { return old.isEmpty(); }
    bool operator==(const ReplacementChange&) const = default;
};

namespace ReplacementPlan {

// The most changes an in-place replacement animates.
inline constexpr int maxAnimatedChanges = 24;

// Word-level changes in text order; whitespace takes no part, and a word that mostly stays is narrowed to
// the characters that change.
QList<ReplacementChange> changes(const QString& from, const QString& to);

} // namespace ReplacementPlan

// What the replacement animation draws: the old words leaving and where the new words land. Frames are the
// caller's screen rectangles, never converted.
struct ReplacementScene {
    struct Ghost {
        QString text;
        QRectF frame;
        bool isDeletion = false;
        bool operator==(const Ghost&) const = default;
    };

    QList<Ghost> ghosts;
    QList<QRectF> arrivals;

    ReplacementScene() = default;
    // Frame lists are aligned by index with the changes; they may be shorter, and entries may be absent.
    ReplacementScene(const QList<ReplacementChange>& changes, const QList<std::optional<QRectF>>& oldFrames,
                     const QList<std::optional<QRectF>>& newFrames);

    bool isEmpty() const { return ghosts.isEmpty() && arrivals.isEmpty(); }
    // The union of every frame; a null rectangle when there is none.
    QRectF bounds() const;

    bool operator==(const ReplacementScene&) const = default;
};

} // namespace corvane
