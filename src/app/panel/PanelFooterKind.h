#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace corvane {

// The situations of the panel's footer (declared outside PanelFooterKind so that their defaults are usable
// inside it).
namespace footer {
struct Busy {
    bool isSlow = false;
    bool operator==(const Busy&) const = default;
};
struct WritingLongText {
    int remainingParagraphs = 1;
    bool hasFinishedParagraph = false;
    bool operator==(const WritingLongText&) const = default;
};
struct Result {
    bool canReplace = false;
    bool operator==(const Result&) const = default;
};
struct Review {
    QString status;
    bool isComplete = false;
    bool hasAccepted = false;
    std::optional<double> progress; // decided share, only in the wide layout
    bool operator==(const Review&) const = default;
};
struct Challenge {
    bool operator==(const Challenge&) const = default;
};
struct CleanText {
    bool operator==(const CleanText&) const = default;
};
} // namespace footer

// What the panel's footer offers, from the state of the request.
struct PanelFooterKind {
    using Busy = footer::Busy;
    using WritingLongText = footer::WritingLongText;
    using Result = footer::Result;
    using Review = footer::Review;
    using Challenge = footer::Challenge;
    using CleanText = footer::CleanText;

    std::variant<Busy, WritingLongText, Result, Review, Challenge, CleanText> value;

    bool operator==(const PanelFooterKind&) const = default;
};

// The footer's content: the leading part and the buttons, decided without drawing.
struct PanelFooterContent {
    enum class Leading { nothing, statusPill, longTextHints, challengeHint, reviewProgress, xpChip };
    enum class Action { none, accept, copy, dismiss, revealChallenge, acceptAllChanges };
    struct Button {
        QString title;
        QString key; // the key-cap label, empty for none
        Action action = Action::none;
        bool isPrimary = false;
        bool isEnabled = true; // a disabled button is also dimmed
        bool operator==(const Button&) const = default;
    };

    Leading leading = Leading::nothing;
    // The review's progress bar and its chip, only with a progress.
    bool showsProgressBar = false;
    bool showsReviewChip = false;
    QList<Button> buttons; // in order, the secondary first

    static PanelFooterContent make(const PanelFooterKind& kind, const std::optional<QString>& status,
                                   std::optional<qint64> xp);
};

} // namespace corvane
