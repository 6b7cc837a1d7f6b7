#pragma once

#include "kit/models/Language.h"

#include <QKeySequence>
#include <QString>
#include <vector>

namespace corvane {

// The popover's decisions that need no display: texts, the goal ring's fraction, the languages offered
// and the command rows.
namespace MenuPopoverText {

// "jour de série" for exactly 1, "jours de série" otherwise (0 included).
QString streakLabel(qint64 streak);
// 0 for a goal below 1, else today / goal capped at 1.
double ringFraction(qint64 today, qint64 goal);
// "3 corrections sur 5 aujourd'hui".
QString goalAccessibleName(qint64 today, qint64 goal);
inline QString goalCaption() {
    return QStringLiteral("corrections aujourd'hui");
}
inline QString reviewTitle() {
    return QStringLiteral("Révision du jour");
}
inline QString startReview() {
    return QStringLiteral("Commencer");
}
inline QString updateTitle() {
    return QStringLiteral("Mise à jour disponible");
}
// "Corvane 1.4.2".
QString updateVersion(const QString& version);
inline QString installUpdate() {
    return QStringLiteral("Installer\u2026");
}
inline QString languageTitle() {
    return QStringLiteral("Langue cible");
}

// Every language but the native one, in menu order.
std::vector<Language> targetChoices(Language native);

struct CommandRow {
    enum class Action { openProgress, openSettings, quit };
    QString title;
    QString shortcutLabel; // the keys that act, in the desktop's key names: "Ctrl+P"
    QKeySequence keys;     // what acts on this desktop: Ctrl and the key
    bool isMuted = false;
    Action action;
};
// "Progression" Ctrl+P, "Réglages…" Ctrl+, and "Quitter Corvane" Ctrl+Q (muted), acting on those keys.
const std::vector<CommandRow>& commandRows();

} // namespace MenuPopoverText

} // namespace corvane
