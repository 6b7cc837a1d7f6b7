/*
 * Turns the setting choices into what the rest of the program needs: French display labels, the
 * clock time of a reminder, and the instant at which a retention period begins. The functions keep
 * no state and depend only on their arguments. The reminder label is built from hour and minute,
 * so it follows any change made to those two.
 */
#include "kit/settings/SettingChoices.h"

#include "kit/learning/Calendar.h"

namespace corvane {

QString title(PanelPosition value) {
    switch (value) {
    case PanelPosition::belowSelection: return QStringLiteral("Sous la sélection");
    case PanelPosition::besideSelection: return QStringLiteral("À côté de la sélection");
    case PanelPosition::screenCenter: return QStringLiteral("Centre de l'écran");
    }
    // Reached only by a value outside the named cases; it gives an empty label.
    return {};
}

QString title(ChallengeMode value) {
    switch (value) {
    case ChallengeMode::never: return QStringLiteral("Jamais");
    case ChallengeMode::repeated: return QStringLiteral("Fautes répétées");
    case ChallengeMode::always: return QStringLiteral("Toujours");
    }
    return {};
}

QString title(AnimationLevel value) {
    return value == AnimationLevel::full ? QStringLiteral("Complètes") : QStringLiteral("Réduites");
}

QString title(HistoryRetention value) {
    switch (value) {
    case HistoryRetention::days30: return QStringLiteral("30 jours");
    case HistoryRetention::days90: return QStringLiteral("90 jours");
    case HistoryRetention::forever_: return QStringLiteral("Toujours");
    }
    return {};
}

QString title(PanelTheme value) {
    switch (value) {
    case PanelTheme::graphite: return QStringLiteral("Graphite");
    case PanelTheme::givre: return QStringLiteral("Givre");
    case PanelTheme::system: return QStringLiteral("Automatique");
    }
    return {};
}

// Together with minute this gives 9:00, 12:30 and 18:00.
int hour(ReminderTime time) {
    switch (time) {
    case ReminderTime::morning: return 9;
    case ReminderTime::midday: return 12;
    case ReminderTime::evening: return 18;
    }
    return 9;
}

int minute(ReminderTime time) { return time == ReminderTime::midday ? 30 : 0; }

QString title(ReminderTime value) {
    // Only the minute is padded, to two digits: morning gives "9:00", not "9:0" or "09:00".
    return QStringLiteral("%1:%2").arg(hour(value)).arg(minute(value), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> cutoff(HistoryRetention retention, const QDateTime& from, const QTimeZone& zone) {
    int days = 0;
    switch (retention) {
    case HistoryRetention::days30: days = 30; break;
    case HistoryRetention::days90: days = 90; break;
    case HistoryRetention::forever_: return std::nullopt;
    }
    // Counted in calendar days of the zone rather than in blocks of 24 hours, so a clock change in
    // between does not shift the time of day.
    return Calendar(zone).addingDays(from, -days);
}

} // namespace corvane
