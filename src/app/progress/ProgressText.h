#pragma once

#include "design/CorvanePalette.h"
#include "design/RGBA.h"
#include "kit/learning/ProgressSnapshot.h"
#include "kit/progress/ReviewSessionModel.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

// The progress window's decisions that need no display: texts, numbers, colours and what the grids show.
namespace ProgressText {

// Groups of three digits with U+202F, U+2212 before a negative.
QString grouped(qint64 value);
// "jour" for exactly 1, "jours" otherwise (0 included).
QString dayUnit(qint64 days);
// "Record : 12 jours".
QString recordLine(qint64 longest);
// "1 234 / 1 500 XP".
QString levelCaption(const LevelProgress& level);
// "dont 1 traduction", "dont 0 traductions".
QString translationsCaption(qint64 translations);
// "Espagnol · B1".
QString languageChip(const LearnedLanguage& language);

// "—" without a percent, else "72 %".
QString precisionFigure(const PrecisionSummary& precision);
struct PrecisionCaption {
    QString text;
    RGBA colour;
    bool isDelta = false; // the delta label, drawn semibold
};
// The delta label when there is one (warning below 0), else the hint for a missing or present percent.
PrecisionCaption precisionCaption(const PrecisionSummary& precision, const CorvanePalette& palette);

// The heat-map colour of a level (above 4 draws as 4); none for a day still to come.
std::optional<RGBA> heatColour(const HeatCell& cell);
// "0 action", "1 action", "2 actions"; none for a day still to come.
std::optional<QString> heatTooltip(const HeatCell& cell);
// "Activité des 20 dernières semaines : 57 actions", always plural.
QString heatSummary(const QList<HeatCell>& cells);

// A tile or row read as one element: its texts in reading order joined by ", ", empty ones left out.
QString spoken(const QStringList& parts);

QString mistakesEmptyText();
// A repeated-mistakes row as one element: "Accords, 3 fois · +50 %, <example>".
QString mistakeRowSpoken(const MistakeInsight& insight);
// "3 fois · ", with no singular.
QString mistakeCountText(qint64 count);
RGBA trendColour(const MistakeInsight::Trend& trend, const CorvanePalette& palette);
// The first row's bar is orange, the others indigo.
std::array<RGBA, 2> mistakeBarGradient(qsizetype row);

inline constexpr qsizetype shownBadges = 8;
// The head of the list, already in display order (earned first, then the closest locked).
QList<BadgeProgress> visibleBadges(const QList<BadgeProgress>& badges);
// "3 sur 24": the earned count over the whole list.
QString badgesHeader(qint64 earned, qsizetype total);
QString badgeAccessibleName(const BadgeProgress& badge);
// The title, plus a line with the fraction when locked.
QString badgeCaption(const BadgeProgress& badge);
std::array<RGBA, 2> medalGradient(BadgeFamily family);
// The family's symbol when earned, "lock.fill" otherwise.
QString medalSymbol(const BadgeProgress& badge);

// What fills the cloze gap: the answer once found, else 22 no-break spaces.
QString gapText(const ReviewSessionModel& session);
// The cloze as read aloud: "blanc" in the gap while it is empty.
QString clozeAccessibleName(const ReviewSessionModel& session);
// The note under the closing summary.
QString closingNote(const ReviewSessionModel& session);
// "Suivante", or "Terminer" on the last card.
QString nextTitle(const ReviewSessionModel& session);
// The header's "Carte 2 / 3" while a card is to answer.
std::optional<QString> headerProgress(const ReviewSessionModel& session);
// Whether capsule n of the strip is filled.
bool isCapsuleFilled(const ReviewSessionModel& session, qsizetype n);

struct OptionLook {
    RGBA text;
    RGBA fill;
    RGBA stroke;
    qreal strokeWidth = 1;
};
OptionLook optionLook(const std::optional<QString>& mark, bool isRight, const CorvanePalette& palette);

} // namespace ProgressText
} // namespace corvane
