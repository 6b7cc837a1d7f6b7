#pragma once

#include "design/CorvanePalette.h"
#include "kit/models/QuickCommand.h"
#include "quickmenu/QuickMenuLayout.h"
#include "quickmenu/QuickMenuModel.h"

#include <QString>
#include <optional>

namespace corvane {

// What one slot of the quick menu draws, decided without a display: the row's symbol, title, trailing
// part, indentation, highlight and colours; header and separators are drawn by the card itself.
struct QuickMenuRowLook {
    struct Shortcut {
        QString label;
        bool operator==(const Shortcut&) const = default;
    };
    struct Disclosure {
        bool isOpen = false;
        bool operator==(const Disclosure&) const = default;
    };

    QString symbol; // empty: none (nested rows)
    QString title;
    std::variant<std::monostate, Shortcut, Disclosure> trailing;
    bool isNested = false;
    bool isHighlighted = false;
    double leadingPadding = 10; // 32 when nested
    RGBA symbolColor;
    RGBA titleColor;
    RGBA trailingColor;

    // None for the header and separators.
    static std::optional<QuickMenuRowLook> of(const QuickMenuLayout::Element& element,
                                              const QuickMenuModel& model, const CorvanePalette& palette);
    // "checkmark", "pencil", "lightbulb", "bookmark", "translate".
    static QString symbolFor(const QuickCommand& command);
};

} // namespace corvane
