/*
 * Turns progress data into the French texts, colours and symbol names that the widgets draw. The
 * functions keep no state and take what they need as arguments, so equal input gives equal output.
 * Two kinds of absence run through them: an optional without a value means there is nothing to
 * show, whereas a value of 0 is shown like other numbers. Several texts are built from one
 * another, so a change to a shared piece also reaches what is read aloud.
 */
#include "progress/ProgressText.h"

#include "design/CorvaneWindowPalette.h"
#include "kit/text/FrenchFormat.h"

#include <numeric>

namespace corvane::ProgressText {

QString grouped(qint64 value) {
    return FrenchFormat::groupedNumber(value);
}

QString dayUnit(qint64 days) {
    return days == 1 ? QStringLiteral("jour") : QStringLiteral("jours");
}

QString recordLine(qint64 longest) {
    return QStringLiteral("Record : %1 %2").arg(longest).arg(dayUnit(longest));
}

QString levelCaption(const LevelProgress& level) {
    return grouped(level.totalXP) + QStringLiteral(" / ") + grouped(level.nextLevelXP) +
           QStringLiteral(" XP");
}

QString translationsCaption(qint64 translations) {
    if (translations == 1)
        return QStringLiteral("dont 1 traduction");
    return QStringLiteral("dont %1 traductions").arg(translations);
}

QString languageChip(const LearnedLanguage& language) {
    return displayName(language.language) + QStringLiteral(" · ") + label(language.level);
}

QString precisionFigure(const PrecisionSummary& precision) {
    // Tests whether a percent exists, not its value, so a score of 0 gives "0 %" and not the dash.
    if (!precision.percent)
        return QStringLiteral("—");
    return QStringLiteral("%1 %").arg(*precision.percent);
}

PrecisionCaption precisionCaption(const PrecisionSummary& precision, const CorvanePalette& palette) {
    // A delta label takes precedence over both hints. A delta of 0, or a label that comes without
    // points, counts as no drop and gets the success colour.
    if (const auto delta = precision.deltaLabel()) {
        const bool isDrop = precision.deltaPoints.value_or(0) < 0;
        return {*delta, isDrop ? palette.warningText : palette.successText, true};
    }
    return {precision.percent ? QStringLiteral("Score moyen de tes phrases")
                              : QStringLiteral("Corrige une phrase pour commencer"),
            palette.textMuted, false};
}

std::optional<RGBA> heatColour(const HeatCell& cell) {
    if (!cell.level)
        return std::nullopt;
    const auto& levels = CorvaneWindowPalette::heatLevels;
    // The clamp is done in qint64 because both bounds and the level must have one type. A negative
    // level takes the first colour, and a level past the end takes the last.
    return levels[std::clamp<qint64>(*cell.level, 0, qint64(levels.size()) - 1)];
}

std::optional<QString> heatTooltip(const HeatCell& cell) {
    if (!cell.level)
        return std::nullopt;
    // French takes the plural from 2 up, so 0 and 1 go without the "s". dayUnit differs: it gives
    // the plural for 0.
    return QStringLiteral("%1 action%2")
        .arg(cell.count)
        .arg(cell.count >= 2 ? QStringLiteral("s") : QString());
}

QString heatSummary(const QList<HeatCell>& cells) {
    // The start value sets the type of the running sum, so qint64(0) keeps the total in 64 bits.
    const qint64 total = std::accumulate(cells.begin(), cells.end(), qint64(0),
                                         [](qint64 sum, const HeatCell& cell) { return sum + cell.count; });
    return QStringLiteral("Activité des 20 dernières semaines : %1 actions").arg(total);
}

QString mistakesEmptyText() {
    return QStringLiteral("Rien à signaler pour l'instant. Tes erreurs les plus fréquentes apparaîtront ici, "
                          "avec leur tendance.");
}

// Parts are trimmed before joining, and one made only of spaces is dropped: "Accords ", " " and "3
// fois" give "Accords, 3 fois", with no doubled comma.
QString spoken(const QStringList& parts) {
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    return kept.join(QStringLiteral(", "));
}

QString mistakeRowSpoken(const MistakeInsight& insight) {
    // The count text already ends in a separator, so the trend is appended to it directly and the
    // two form one part. An insight without an example adds nothing, since spoken drops empty
    // parts.
    return spoken({insight.title(), mistakeCountText(insight.count) + label(insight.trend), insight.example});
}

QString mistakeCountText(qint64 count) {
    return QStringLiteral("%1 fois · ").arg(count);
}

RGBA trendColour(const MistakeInsight::Trend& trend, const CorvanePalette& palette) {
    // Improvement is tested first; a trend that is neither an improvement nor a regression takes
    // the muted colour.
    if (isImprovement(trend))
        return palette.successText;
    if (isRegression(trend))
        return palette.deletionText;
    return palette.textMuted;
}

std::array<RGBA, 2> mistakeBarGradient(qsizetype row) {
    return row == 0 ? CorvaneWindowPalette::mistakeTopGradient : CorvaneWindowPalette::mistakeGradient;
}

QList<BadgeProgress> visibleBadges(const QList<BadgeProgress>& badges) {
    // mid stops at the end of the list, so fewer than eight badges come back whole and an empty
    // list stays empty.
    return badges.mid(0, shownBadges);
}

QString badgesHeader(qint64 earned, qsizetype total) {
    return QStringLiteral("%1 sur %2").arg(earned).arg(total);
}

QString badgeAccessibleName(const BadgeProgress& badge) {
    if (badge.isEarned)
        return QStringLiteral("Badge obtenu : ") + badge.badge.title;
    return QStringLiteral("Badge à débloquer : ") + badge.badge.title + QStringLiteral(", ") +
           badge.caption();
}

QString badgeCaption(const BadgeProgress& badge) {
    if (badge.isEarned)
        return badge.badge.title;
    // The line break splits the title from the progress text; the medal wraps both within the
    // caption's height.
    return badge.badge.title + QLatin1Char('\n') + badge.caption();
}

std::array<RGBA, 2> medalGradient(BadgeFamily family) {
    // There is no default case, so a compiler can warn when a new family is not handled here. The
    // return after the switch covers a value outside the listed ones.
    switch (family) {
    case BadgeFamily::streak:
    case BadgeFamily::challenge:
        return CorvaneWindowPalette::medalOrange;
    case BadgeFamily::corrections:
    case BadgeFamily::flawless:
        return CorvaneWindowPalette::medalGreen;
    case BadgeFamily::translations:
    case BadgeFamily::rephrases:
    case BadgeFamily::languages:
        return CorvaneWindowPalette::medalIndigo;
    case BadgeFamily::reviews:
    case BadgeFamily::level:
        return CorvaneWindowPalette::medalPink;
    }
    return CorvaneWindowPalette::medalIndigo;
}

QString medalSymbol(const BadgeProgress& badge) {
    // The lock comes before the choice by family, so a locked badge shows no sign of its family in
    // the symbol.
    if (!badge.isEarned)
        return QStringLiteral("lock.fill");
    switch (badge.badge.family) {
    case BadgeFamily::streak:
        return QStringLiteral("calendar");
    case BadgeFamily::corrections:
        return QStringLiteral("pencil");
    case BadgeFamily::flawless:
        return QStringLiteral("checkmark");
    case BadgeFamily::translations:
        return QStringLiteral("character.bubble");
    case BadgeFamily::rephrases:
        return QStringLiteral("text.quote");
    case BadgeFamily::reviews:
        return QStringLiteral("rectangle.stack");
    case BadgeFamily::level:
        return QStringLiteral("star.fill");
    case BadgeFamily::challenge:
        return QStringLiteral("bolt.fill");
    case BadgeFamily::languages:
        return QStringLiteral("globe");
    }
    // Reached only by a family value not listed above; the result is then an empty symbol name.
    return {};
}

QString gapText(const ReviewSessionModel& session) {
    const QString blank = session.blankText();
    // The gap needs characters for its underline to run under, and no-break spaces keep the line
    // from wrapping inside it.
    return blank.isEmpty() ? QString(22, QChar(0x00A0)) : blank;
}

QString clozeAccessibleName(const ReviewSessionModel& session) {
    const ReviewCard* card = session.current();
    if (!card)
        return {};
    const auto cloze = card->cloze();
    const QString blank = session.blankText();
    // Goes by the same blankText test as gapText, so the word "blanc" is read exactly while the
    // padding is on screen.
    return cloze.before + (blank.isEmpty() ? QStringLiteral("blanc") : blank) + cloze.after;
}

QString closingNote(const ReviewSessionModel& session) {
    // An empty session gets a text about where cards come from; a session that had cards gets the
    // one about their return.
    if (session.cards().isEmpty())
        return QStringLiteral(
            "Tes prochaines cartes viendront de tes corrections : chaque faute expliquée devient "
            "une carte, à revoir au bon moment.");
    return QStringLiteral(
        "À demain pour la suite. Les cartes réussies reviendront plus tard, les autres dès demain.");
}

QString nextTitle(const ReviewSessionModel& session) {
    // With three cards, index 1 gives 2 < 3 and "Suivante", while index 2 gives 3 < 3, which is
    // false, and "Terminer". A session without cards also gives "Terminer".
    return session.index() + 1 < session.cards().size() ? QStringLiteral("Suivante")
                                                        : QStringLiteral("Terminer");
}

std::optional<QString> headerProgress(const ReviewSessionModel& session) {
    if (session.cards().isEmpty() || session.isFinished())
        return std::nullopt;
    return session.progressLabel();
}

bool isCapsuleFilled(const ReviewSessionModel& session, qsizetype n) {
    // The current card's capsule is filled before it is completed: with one card completed and
    // index 1, capsules 0 and 1 are filled.
    return n < session.completedCount() || n == session.index();
}

OptionLook optionLook(const std::optional<QString>& mark, bool isRight, const CorvanePalette& palette) {
    // Without a mark the option keeps its neutral look and isRight is ignored; it counts only once
    // a mark is set.
    if (!mark)
        return {palette.textPrimary, RGBA::white.opacity(0.85), RGBA::hex(0x1C1C28, 0.08), 1};
    if (isRight)
        return {palette.successText, RGBA::hex(0x16A34A, 0.14), palette.success, 1.5};
    return {palette.warningText, palette.warningFill, RGBA::hex(0xEA580C), 1.5};
}

} // namespace corvane::ProgressText
