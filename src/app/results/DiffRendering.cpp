/*
 * Turns diff segments, challenge segments and review pieces into styled runs for painting, and
 * into phrases for a screen reader. Small builders fix the look of a plain, a deleted and an
 * inserted run; the public functions walk their input in order and pick a builder for each
 * element, so the runs keep the order of the text. The two review functions find a change by using
 * the piece's id as an index, so pieces and items must come from the same review.
 */
#include "results/DiffRendering.h"

#include "kit/text/TextRules.h"

namespace corvane::DiffRendering {

namespace {

// The spaces are part of the run's text, so neither user of the arrow adds any around it.
const QString arrow = QStringLiteral("  →  ");

StyledRun plain(const QString& text, Ink ink) {
    return StyledRun::plain(text, ink);
}

// Laid over the focus fill when the change is current.
RunFill fill(Ink ink, bool isCurrent) {
    return isCurrent ? RunFill{ink, Ink::focusFill} : RunFill{ink, std::nullopt};
}

StyledRun deleted(const QString& text, bool isCurrent = false) {
    return {text, Ink::deletionText, fill(Ink::deletionFill, isCurrent), RunLine::strike, Ink::deletionText,
            false};
}

StyledRun inserted(const QString& text, bool isCurrent = false) {
    return {text,          Ink::insertionText, fill(Ink::insertionFill, isCurrent),
            RunLine::none, Ink::insertionText, true};
}

} // namespace

StyledText attributed(const QList<DiffSegment>& segments) {
    StyledText runs;
    // Two runs per segment is the upper bound: an insertion right after a deletion adds the space
    // and itself.
    runs.reserve(segments.size() * 2);
    // Empty before the first segment, and an empty optional equals no kind, so a leading insertion
    // gets no space.
    std::optional<DiffSegment::Kind> previous;
    for (const DiffSegment& segment : segments) {
        switch (segment.kind) {
        case DiffSegment::Kind::equal:
            runs.append(plain(segment.text, Ink::textBody));
            break;
        case DiffSegment::Kind::deletion:
            runs.append(deleted(segment.text));
            break;
        case DiffSegment::Kind::insertion:
            // Deleted "a" then inserted "à" gives three runs: struck "a", a space, bold "à". An
            // insertion followed by a deletion gets no space.
            if (previous == DiffSegment::Kind::deletion)
                runs.append(StyledRun::plain(QStringLiteral(" ")));
            runs.append(inserted(segment.text));
            break;
        }
        // Updated for each kind, so an equal segment between a deletion and an insertion cancels
        // the extra space.
        previous = segment.kind;
    }
    return runs;
}

StyledText challenge(const QList<ChallengeQuiz::Segment>& segments) {
    StyledText runs;
    runs.reserve(segments.size());
    for (const ChallengeQuiz::Segment& segment : segments) {
        // The last branch takes what is neither Plain nor Current as Fixed; std::get throws if the
        // segment holds anything else.
        if (const auto* text = std::get_if<ChallengeQuiz::Plain>(&segment))
            runs.append(plain(text->text, Ink::textStrong));
        else if (const auto* current = std::get_if<ChallengeQuiz::Current>(&segment))
            runs.append({current->text, Ink::deletionText, RunFill{Ink::deletionFill}, RunLine::underline,
                         Ink::deletionText, false});
        else
            runs.append(inserted(std::get<ChallengeQuiz::Fixed>(segment).text));
    }
    return runs;
}

StyledText review(const CorrectionReview& review) {
    StyledText runs;
    // An estimate, not a bound: one text piece and one two-sided pending change give 1 + 3 = 4
    // runs for two pieces, but a review with more changes than texts can need more, and the list
    // then grows.
    runs.reserve(review.pieces.size() * 2);
    for (const CorrectionReview::Piece& piece : review.pieces) {
        if (const auto* text = std::get_if<CorrectionReview::TextPiece>(&piece)) {
            runs.append(plain(text->text, Ink::textBody));
            continue;
        }
        // The id doubles as the position in items, so items must stay in id order starting at 0.
        const qint64 index = std::get<CorrectionReview::ItemPiece>(piece).id;
        const CorrectionReview::Item& item = review.items[index];
        const bool isCurrent = index == review.currentIndex;
        // For the runs that have no fill of their own, the ignored words and the arrow; inserted()
        // and deleted() set theirs from isCurrent.
        const std::optional<RunFill> focus =
            isCurrent ? std::optional<RunFill>(RunFill{Ink::focusFill}) : std::nullopt;
        switch (item.decision) {
        case CorrectionReview::Decision::accepted:
            runs.append(inserted(item.inserted, isCurrent));
            break;
        case CorrectionReview::Decision::ignored:
            runs.append(
                {item.deleted, Ink::textBody, focus, RunLine::dottedUnderline, Ink::textLabel, false});
            break;
        case CorrectionReview::Decision::pending:
            // A replacement gives three runs, a pure deletion or insertion one. The arrow carries
            // the focus fill too, so the highlight of the current change has no gap in the middle.
            if (!item.deleted.isEmpty())
                runs.append(deleted(item.deleted, isCurrent));
            if (!item.deleted.isEmpty() && !item.inserted.isEmpty())
                runs.append({arrow, Ink::textLabel, focus, RunLine::none, Ink::textLabel, false});
            if (!item.inserted.isEmpty())
                runs.append(inserted(item.inserted, isCurrent));
            break;
        }
    }
    return runs;
}

StyledText changeLine(const QString& wrong, const QString& right) {
    StyledText runs;
    // Same three checks as a pending change in review(), but without any focus fill; two empty
    // sides give an empty list.
    if (!wrong.isEmpty())
        runs.append(deleted(wrong));
    if (!wrong.isEmpty() && !right.isEmpty())
        runs.append(plain(arrow, Ink::textLabel));
    if (!right.isEmpty())
        runs.append(inserted(right));
    return runs;
}

StyledRun struck(const QString& text) {
    return deleted(text);
}

QString spoken(const QList<DiffSegment>& segments) {
    QStringList parts;
    for (const DiffSegment& segment : segments) {
        const QStringView kept = text::trimmedView(segment.text);
        // A segment of spaces alone would otherwise leave two commas in a row in the joined
        // phrase.
        if (kept.isEmpty())
            continue;
        switch (segment.kind) {
        case DiffSegment::Kind::equal:
            parts.append(kept.toString());
            break;
        case DiffSegment::Kind::deletion:
            parts.append(QStringLiteral("supprimé : ") + kept.toString());
            break;
        case DiffSegment::Kind::insertion:
            parts.append(QStringLiteral("ajouté : ") + kept.toString());
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Text and decided changes gather in one buffer, so they are read as a continuous sentence; only a
// pending change breaks it. "Il ", "a" to "à", " raison" gives "Il à raison" once accepted, and
// "Il, supprimé : a, ajouté : à, raison" while pending.
QString spoken(const CorrectionReview& review) {
    QStringList parts;
    QString buffer;
    const auto flush = [&] {
        const QStringView kept = text::trimmedView(buffer);
        if (!kept.isEmpty())
            parts.append(kept.toString());
        buffer.clear();
    };
    for (const CorrectionReview::Piece& piece : review.pieces) {
        if (const auto* text = std::get_if<CorrectionReview::TextPiece>(&piece)) {
            buffer += text->text;
            continue;
        }
        const CorrectionReview::Item& item = review.items[std::get<CorrectionReview::ItemPiece>(piece).id];
        switch (item.decision) {
        case CorrectionReview::Decision::accepted:
            buffer += item.inserted;
            break;
        case CorrectionReview::Decision::ignored:
            buffer += item.deleted;
            break;
        case CorrectionReview::Decision::pending:
            // The words before the change must become a part first, or they would be read after
            // it.
            flush();
            // The diff overload drops a blank side, and returns an empty string when both are
            // blank.
            parts.append(spoken(QList<DiffSegment>{{DiffSegment::Kind::deletion, item.deleted},
                                                   {DiffSegment::Kind::insertion, item.inserted}}));
            break;
        }
    }
    flush();
    // Removes what a pending change with two blank sides left behind; a null QString compares
    // equal to an empty one.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

} // namespace corvane::DiffRendering
