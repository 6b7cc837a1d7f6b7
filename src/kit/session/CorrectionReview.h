#pragma once

#include "kit/models/CorrectionResult.h"

#include <QList>
#include <QSet>
#include <optional>
#include <variant>

namespace corvane {

// A long correction taken change by change: each word-level change is accepted or ignored, and the text
// written back is composed from those decisions. A plain value: every action returns a changed copy.
struct CorrectionReview {
    enum class Decision { pending, accepted, ignored };

    struct Item {
        qint64 id = 0;    // its index in items
        QString deleted;  // the stretch of the original, spaces included
        QString inserted; // the stretch of the correction that takes its place
        QString wrong;    // the removed words as a short phrase
        QString right;
        std::optional<Explanation> explanation;
        Decision decision = Decision::pending;

        bool operator==(const Item&) const = default;
    };

    struct TextPiece {
        QString text;
        bool operator==(const TextPiece&) const = default;
    };
    struct ItemPiece {
        qint64 id = 0;
        bool operator==(const ItemPiece&) const = default;
    };
    using Piece = std::variant<TextPiece, ItemPiece>;

    QList<Item> items; // never empty
    QList<Piece> pieces;
    qint64 currentIndex = 0;

    // Nothing when the texts have no word-level change.
    static std::optional<CorrectionReview> make(const CorrectionResult& correction);

    const Item& current() const { return items[currentIndex]; }

    CorrectionReview accepting() const { return deciding(Decision::accepted); }
    CorrectionReview ignoring() const { return deciding(Decision::ignored); }
    // Sets the current change's decision, then moves to the next pending change, wrapping around.
    CorrectionReview deciding(Decision decision) const;
    CorrectionReview acceptingAll() const;
    CorrectionReview moving(qint64 offset) const;
    CorrectionReview selecting(qint64 index) const;
    // Gives each change the explanation that matches it; an empty list changes nothing.
    CorrectionReview attaching(const QList<Explanation>& explanations) const;

    qint64 acceptedCount() const;
    qint64 pendingCount() const;
    qint64 decidedCount() const { return items.size() - pendingCount(); }
    bool isComplete() const { return pendingCount() == 0; }
    QSet<qint64> acceptedIDs() const;

    // The original with only the accepted changes applied.
    QString composedText() const;
    // The correction of the accepted changes: their explanations, diff and score computed again.
    CorrectionResult result(const CorrectionResult& reviewed) const;

    // Where the current change sits in the text, from 0 to 1.
    double currentPosition() const;
    QString statusLabel(int xp) const;

    bool operator==(const CorrectionReview&) const = default;
};

} // namespace corvane
