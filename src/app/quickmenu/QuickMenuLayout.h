#pragma once

#include "kit/models/QuickCommand.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <variant>
#include <vector>

namespace corvane {

// The quick menu as a column of placed lines, shared by the card that draws it and the controller
// that hit-tests raw pointer positions. Card coordinates: origin at the card's top-left corner, y down.
//
//   ┌ 5 ─────────────── 246 ───────────────── 5 ┐
//   │ header                                 30 │
//   │ separator                              11 │
//   │ command / language list (nested rows)  26 │ …
//   └ 5 ────────────────────────────────────────┘   width 256
class QuickMenuLayout {
public:
    struct Command {
        QuickCommand command;
        bool isNested = false;
        bool operator==(const Command&) const = default;
    };
    struct LanguageList {
        bool isOpen = false;
        bool operator==(const LanguageList&) const = default;
    };
    struct Header {
        bool operator==(const Header&) const = default;
    };
    struct Separator {
        bool operator==(const Separator&) const = default;
    };
    using Element = std::variant<Command, LanguageList, Header, Separator>;

    // What a click or hover can reach: a command, or the language-list row (monostate).
    struct Target {
        std::optional<QuickCommand> command; // none: the language-list row
        static Target languageList() { return {}; }
        static Target of(const QuickCommand& command) { return {command}; }
        bool operator==(const Target&) const = default;
    };

    struct Slot {
        int id = 0;
        Element element;
        QRectF frame;
        bool operator==(const Slot&) const = default;
    };

    static constexpr qreal width = 256;
    static constexpr qreal padding = 5;

    QuickMenuLayout(const std::vector<QuickMenu::Row>& rows, bool isLanguageListOpen);

    const std::vector<Slot>& slotList() const { return m_slots; }
    QSizeF size() const { return m_size; }

    // The first slot whose frame holds the point, minimum edges included and maximum edges excluded
    // (a point on the line between two slots belongs to the lower one). Header, separators and the
    // padding give none.
    std::optional<Target> target(QPointF point) const;

    static qreal height(const Element& element);

    bool operator==(const QuickMenuLayout&) const = default;

private:
    std::vector<Slot> m_slots;
    QSizeF m_size;
};

} // namespace corvane
