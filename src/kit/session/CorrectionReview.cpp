/*
 * Splits a correction into unchanged text and numbered changes, and rebuilds a text from the
 * decision taken on each change. make() fills two linked lists from the word diff: pieces keeps
 * the reading order, and each ItemPiece in it points into items by index. The actions return
 * copies in which only decisions, explanations or currentIndex differ, so composedText() and
 * currentPosition() can walk the same pieces at any moment. result() then packs the accepted
 * changes into a new correction.
 */
#include "kit/session/CorrectionReview.h"

#include "kit/diff/WordDiff.h"
#include "kit/text/TextRules.h"

namespace corvane {

namespace {

// Case-sensitive, canonically equivalent forms equal; an empty needle is never contained.
bool contains(const QString& haystack, const QString& needle) {
    // QString finds an empty string in any text, so without this test an explanation with an empty
    // side would match every change.
    if (needle.isEmpty())
        return false;
    return haystack.contains(needle) || text::canonical(haystack).contains(text::canonical(needle));
}

bool same(const QString& a, const QString& b) {
    return a == b || text::canonicallyEqual(a, b);
}

// Accepts the exact phrase pair first, then an explanation that covers part of the change. A pure
// deletion is judged by its wrong text alone and a pure insertion by its right text alone, as the
// other side has nothing to compare.
bool matches(const Explanation& explanation, const CorrectionReview::Item& item) {
    if (same(explanation.wrong, item.wrong) && same(explanation.right, item.right))
        return true;
    const QString deleted = text::trimmed(item.deleted);
    const QString inserted = text::trimmed(item.inserted);
    if (!deleted.isEmpty())
        return contains(deleted, explanation.wrong) &&
               (inserted.isEmpty() || contains(inserted, explanation.right));
    return !inserted.isEmpty() && contains(inserted, explanation.right);
}

} // namespace

std::optional<CorrectionReview> CorrectionReview::make(const CorrectionResult& correction) {
    CorrectionReview review;
    for (const WordDiff::Edit& edit : WordDiff::edits(correction.original, correction.corrected)) {
        if (const auto* equal = std::get_if<WordDiff::EqualEdit>(&edit)) {
            review.pieces.append(TextPiece{equal->text});
            continue;
        }
        const auto& change = std::get<WordDiff::ChangeEdit>(edit);
        Item item;
        // The id is taken before the append, so it equals the item's index; the lookups through
        // ItemPiece depend on this.
        item.id = review.items.size();
        item.deleted = change.deleted;
        item.inserted = change.inserted;
        item.wrong = change.hunk.wrong;
        item.right = change.hunk.right;
        review.items.append(item);
        review.pieces.append(ItemPiece{item.id});
    }
    if (review.items.isEmpty())
        return std::nullopt;
    return review.attaching(correction.explanations);
}

CorrectionReview CorrectionReview::deciding(Decision decision) const {
    CorrectionReview next = *this;
    next.items[currentIndex].decision = decision;
    const qsizetype count = items.size();
    // Starts after the current change and wraps: with three changes and the last one current, it
    // tries 0, 1, then 2. When nothing is pending, currentIndex stays on the change just decided.
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype index = (currentIndex + step) % count;
        if (next.items[index].decision == Decision::pending) {
            next.currentIndex = index;
            break;
        }
    }
    return next;
}

CorrectionReview CorrectionReview::acceptingAll() const {
    CorrectionReview next = *this;
    // Changes already ignored stay ignored, and the current change does not move.
    for (Item& item : next.items)
        if (item.decision == Decision::pending)
            item.decision = Decision::accepted;
    return next;
}

CorrectionReview CorrectionReview::moving(qint64 offset) const {
    CorrectionReview next = *this;
    const qint64 count = items.size();
    // The remainder of a negative number is negative in C++, hence the added count: from 0 with
    // offset -1 and three changes, -1 becomes 2. Decided changes are not skipped, and items must
    // not be empty.
    next.currentIndex = ((currentIndex + offset) % count + count) % count;
    return next;
}

CorrectionReview CorrectionReview::selecting(qint64 index) const {
    if (index < 0 || index >= items.size())
        return *this;
    CorrectionReview next = *this;
    next.currentIndex = index;
    return next;
}

CorrectionReview CorrectionReview::attaching(const QList<Explanation>& explanations) const {
    if (explanations.isEmpty())
        return *this;
    CorrectionReview next = *this;
    QList<Explanation> pool = explanations;
    // Equal counts are taken as one explanation per change in the same order, without comparing
    // any text.
    const bool byPosition = explanations.size() == items.size();
    for (Item& item : next.items) {
        // Drops what an earlier call attached, so a change that finds no match in the new list
        // ends with no explanation.
        item.explanation.reset();
        for (qsizetype i = 0; i < pool.size(); ++i) {
            if (byPosition || matches(pool[i], item)) {
                // Taking the explanation out of the pool keeps it from serving a second change. By
                // position, this takes the head of the pool each time.
                item.explanation = pool.takeAt(i);
                break;
            }
        }
    }
    return next;
}

qint64 CorrectionReview::acceptedCount() const {
    return std::count_if(items.begin(), items.end(),
                         [](const Item& i) { return i.decision == Decision::accepted; });
}

qint64 CorrectionReview::pendingCount() const {
    return std::count_if(items.begin(), items.end(),
                         [](const Item& i) { return i.decision == Decision::pending; });
}

QSet<qint64> CorrectionReview::acceptedIDs() const {
    QSet<qint64> ids;
    for (const Item& item : items)
        if (item.decision == Decision::accepted)
            ids.insert(item.id);
    return ids;
}

QString CorrectionReview::composedText() const {
    QString out;
    for (const Piece& piece : pieces) {
        if (const auto* text = std::get_if<TextPiece>(&piece)) {
            out += text->text;
        } else {
            const Item& item = items[std::get<ItemPiece>(piece).id];
            // Pending changes count as ignored here: their original stretch is kept.
            out += item.decision == Decision::accepted ? item.inserted : item.deleted;
        }
    }
    return out;
}

CorrectionResult CorrectionReview::result(const CorrectionResult& reviewed) const {
    QList<Explanation> explanations;
    for (const Item& item : items)
        if (item.decision == Decision::accepted && item.explanation)
            explanations.append(*item.explanation);
    // The original and the language come from the argument but the text from this review, so the
    // argument should be the correction the review was made from.
    return CorrectionResult(reviewed.original, composedText(), reviewed.language, explanations);
}

double CorrectionReview::currentPosition() const {
    if (pieces.isEmpty())
        return 0;
    qsizetype total = 0;
    qsizetype middle = 0;
    for (const Piece& piece : pieces) {
        if (const auto* text = std::get_if<TextPiece>(&piece)) {
            total += text::graphemeCount(text->text);
            continue;
        }
        const Item& item = items[std::get<ItemPiece>(piece).id];
        // The longer side is used whatever the decision, so the position does not jump when a
        // change is accepted or ignored.
        const qsizetype length =
            std::max(text::graphemeCount(item.deleted), text::graphemeCount(item.inserted));
        // Points at the middle of the change. With 10 characters before it, 4 deleted, 2 inserted
        // and 6 after it, the middle is 12 of 20, which gives 0.6.
        if (item.id == currentIndex)
            middle = total + length / 2;
        total += length;
    }
    return total == 0 ? 0 : double(middle) / double(total);
}

QString CorrectionReview::statusLabel(int xp) const {
    const qint64 accepted = acceptedCount();
    const qint64 pending = pendingCount();
    const QString count =
        accepted == 1 ? QStringLiteral("1 acceptée") : QStringLiteral("%1 acceptées").arg(accepted);
    // The XP appears only once nothing is pending and at least one change is accepted.
    if (pending > 0)
        return count + QStringLiteral(" · %1 à voir").arg(pending);
    if (accepted == 0)
        return QStringLiteral("Rien à remplacer");
    return count + QStringLiteral(" · +%1 XP").arg(xp);
}

} // namespace corvane
