#include "menubar/MenuPopoverText.h"

#include <algorithm>

namespace corvane::MenuPopoverText {

QString streakLabel(qint64 streak) {
    return streak == 1 ? QStringLiteral("jour de série") : QStringLiteral("jours de série");
}

double ringFraction(qint64 today, qint64 goal) {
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
    static const std::vector<CommandRow> rows{
        {QStringLiteral("Progression"), QStringLiteral("Ctrl+P"), QKeySequence(Qt::CTRL | Qt::Key_P), false,
         CommandRow::Action::openProgress},
        {QStringLiteral("Réglages\u2026"), QStringLiteral("Ctrl+,"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
         false, CommandRow::Action::openSettings},
        {QStringLiteral("Quitter Corvane"), QStringLiteral("Ctrl+Q"), QKeySequence(Qt::CTRL | Qt::Key_Q),
         true, CommandRow::Action::quit},
    };
    return rows;
}

} // namespace corvane::MenuPopoverText
