#pragma once

#include "kit/models/Language.h"
#include "kit/models/WritingMode.h"

#include <variant>
#include <vector>

namespace corvane {

// One command of the quick menu. translate carries an optional language: none means the user's
// current target language.
struct QuickCommand {
    enum class Kind { correct, translate, rephrase, explainMistakes, addToReviews };

    Kind kind = Kind::correct;
    std::optional<Language> language; // only for translate

    static QuickCommand correct() { return {Kind::correct, std::nullopt}; }
    static QuickCommand translate(std::optional<Language> to = std::nullopt) { return {Kind::translate, to}; }
    static QuickCommand rephrase() { return {Kind::rephrase, std::nullopt}; }
    static QuickCommand explainMistakes() { return {Kind::explainMistakes, std::nullopt}; }
    static QuickCommand addToReviews() { return {Kind::addToReviews, std::nullopt}; }

    WritingMode mode() const;
    QString title(Language target) const;

    bool operator==(const QuickCommand&) const = default;
};

size_t qHash(const QuickCommand& command, size_t seed = 0) noexcept;

// The rows of the quick menu for a target language.
struct QuickMenu {
    struct CommandRow {
        QuickCommand command;
        bool operator==(const CommandRow&) const = default;
    };
    struct OtherLanguagesRow {
        std::vector<Language> languages;
        bool operator==(const OtherLanguagesRow&) const = default;
    };
    struct SeparatorRow {
        bool operator==(const SeparatorRow&) const = default;
    };
    using Row = std::variant<CommandRow, OtherLanguagesRow, SeparatorRow>;

    static QString otherLanguagesTitle() { return QStringLiteral("Traduire en…"); }
    static std::vector<Row> rows(Language target);
};

} // namespace corvane
