/*
 * Supplies the mode, title and hash of a quick command and lays out the menu for a target
 * language.
 */
#include "kit/models/QuickCommand.h"

#include <QHashFunctions>

namespace corvane {

WritingMode QuickCommand::mode() const {
    switch (kind) {
    case Kind::translate: return WritingMode::translate;
    case Kind::rephrase: return WritingMode::rephrase;
    // Explaining mistakes and adding to reviews both run in the correct mode.
    default: return WritingMode::correct;
    }
}

QString QuickCommand::title(Language target) const {
    switch (kind) {
    case Kind::correct: return QStringLiteral("Corriger");
    // A command with its own language shows just its name, "Espagnol"; without one, the target
    // gives "Traduire en espagnol".
    case Kind::translate: return language ? displayName(*language) : translateMenuTitle(target);
    case Kind::rephrase: return QStringLiteral("Reformuler, plus pro");
    case Kind::explainMistakes: return QStringLiteral("Expliquer mes fautes");
    case Kind::addToReviews: return QStringLiteral("Ajouter aux révisions");
    }
    return {};
}

size_t qHash(const QuickCommand& command, size_t seed) noexcept {
    // No language hashes as -1 because 0 is already french.
    const int language = command.language ? static_cast<int>(*command.language) : -1;
    return qHashMulti(seed, static_cast<int>(command.kind), language);
}

std::vector<QuickMenu::Row> QuickMenu::rows(Language target) {
    // The target is left out since the plain translate row covers it; for english this leaves
    // french, spanish, german and italian, in declared order.
    std::vector<Language> others;
    for (Language language : allCases<Language>())
        if (language != target)
            others.push_back(language);
    return {
        CommandRow{QuickCommand::correct()},
        CommandRow{QuickCommand::translate()},
        OtherLanguagesRow{others},
        CommandRow{QuickCommand::rephrase()},
        SeparatorRow{},
        CommandRow{QuickCommand::explainMistakes()},
        CommandRow{QuickCommand::addToReviews()},
    };
}

} // namespace corvane
