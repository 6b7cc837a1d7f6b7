/*
 * Supplies the popover's wording, goal fraction, language choices and command rows without
 * touching any widget. The functions depend only on their arguments, except for the command rows,
 * which are one shared table. The view uses that table both for its shortcuts and for the rows it
 * shows.
 */
#include "menubar/MenuPopoverText.h"

#include "shortcuts/KeyCombination.h"

#include <algorithm>

namespace corvane::MenuPopoverText {

QString streakLabel(qint64 streak) {
    return streak == 1 ? QStringLiteral("jour de série") : QStringLiteral("jours de série");
}

double ringFraction(qint64 today, qint64 goal) {
    // Avoids dividing by zero and a negative fraction from a negative goal. Otherwise 3 of 5 gives
    // 0.6, and 7 of 5 is held at 1 so the ring never passes a full turn.
    if (goal < 1)
        return 0;
    return std::min(double(today) / double(goal), 1.0);
}

QString goalAccessibleName(qint64 today, qint64 goal) {
    return QStringLiteral("%1 corrections sur %2 aujourd'hui").arg(today).arg(goal);
}

QString updateVersion(const QString& version) {
    return QStringLiteral("Corvane ") + version;
}

std::vector<Language> targetChoices(Language native) {
    std::vector<Language> out;
    for (Language language : allCases<Language>())
        if (language != native)
            out.push_back(language);
    return out;
}

const std::vector<CommandRow>& commandRows() {
    // The label is spelt from the keys that act, so the two never part.
    const auto row = [](const char16_t* title, QKeyCombination keys, bool isMuted,
                        CommandRow::Action action) {
        const QString label = KeyCombination::fromQt(keys.key(), keys.keyboardModifiers()).displayText();
        return CommandRow{QString::fromUtf16(title), label, QKeySequence(keys), isMuted, action};
    };
    // Built on the first call and kept until the program ends, so callers may hold references to
    // the rows.
    static const std::vector<CommandRow> rows{
        row(u"Progression", QKeyCombination(Qt::ControlModifier, Qt::Key_P), false,
            CommandRow::Action::openProgress),
        row(u"Réglages\u2026", QKeyCombination(Qt::ControlModifier, Qt::Key_Comma), false,
            CommandRow::Action::openSettings),
        row(u"Quitter Corvane", QKeyCombination(Qt::ControlModifier, Qt::Key_Q), true,
            CommandRow::Action::quit),
    };
    return rows;
}

} // namespace corvane::MenuPopoverText
