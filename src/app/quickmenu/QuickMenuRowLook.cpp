/*
 * Translates a layout element and the model's state into the values a row is painted with. The
 * element's type picks symbol, title and trailing part and yields the row's hover target;
 * comparing that target with the model's hovered one settles the highlight, which in turn settles
 * the colours. The view calls this for each row at every paint, so nothing is cached.
 */
#include "quickmenu/QuickMenuRowLook.h"

namespace corvane {

QString QuickMenuRowLook::symbolFor(const QuickCommand& command) {
    switch (command.kind) {
    case QuickCommand::Kind::correct:
        return QStringLiteral("checkmark");
    case QuickCommand::Kind::rephrase:
        return QStringLiteral("pencil");
    case QuickCommand::Kind::explainMistakes:
        return QStringLiteral("lightbulb");
    case QuickCommand::Kind::addToReviews:
        return QStringLiteral("bookmark");
    case QuickCommand::Kind::translate:
        return QStringLiteral("translate");
    }
    // Reached only by a value outside the listed kinds. With no default label, compilers that
    // check enum switches can point out a kind added later.
    return {};
}

std::optional<QuickMenuRowLook> QuickMenuRowLook::of(const QuickMenuLayout::Element& element,
                                                     const QuickMenuModel& model,
                                                     const CorvanePalette& palette) {
    QuickMenuRowLook look;
    QuickMenuLayout::Target target;
    if (const auto* list = std::get_if<QuickMenuLayout::LanguageList>(&element)) {
        look.symbol = QStringLiteral("globe");
        look.title = QuickMenu::otherLanguagesTitle();
        look.trailing = Disclosure{list->isOpen};
        target = QuickMenuLayout::Target::languageList();
    } else if (const auto* command = std::get_if<QuickMenuLayout::Command>(&element)) {
        look.isNested = command->isNested;
        look.symbol = command->isNested ? QString() : symbolFor(command->command);
        look.title = command->command.title(model.target());
        // A command absent from the map keeps an empty trailing part, which leaves its title the
        // full width.
        if (const auto it = model.shortcuts().find(command->command); it != model.shortcuts().end())
            look.trailing = Shortcut{*it};
        target = QuickMenuLayout::Target::of(command->command);
    } else {
        return std::nullopt;
    }
    // With nothing hovered the optional is empty and equals no target, so the row stays plain.
    look.isHighlighted = model.hovered() == target;
    // 32 lines nested titles up with the others: the view starts at 10 and adds 14 for the symbol
    // and 8 for the gap.
    look.leadingPadding = look.isNested ? 32 : 10;
    const RGBA onHighlight = palette.primaryButtonText;
    look.symbolColor = look.isHighlighted ? onHighlight : palette.textSecondary;
    look.titleColor = look.isHighlighted ? onHighlight : palette.textPrimary;
    // The shortcut is slightly fainter than the title on a highlight: the factor applies to the
    // ink's own alpha, so 1 becomes 0.85. Rows without a trailing part fall to the last branch,
    // and their colour is not read when painting.
    if (std::holds_alternative<Shortcut>(look.trailing))
        look.trailingColor =
            look.isHighlighted ? onHighlight.opacity(onHighlight.alpha * 0.85) : palette.textLabel;
    else
        look.trailingColor = look.isHighlighted ? onHighlight : palette.textLabel;
    return look;
}

} // namespace corvane
