/*
 * Flattens the menu's rows into one vertical run of slots and answers which of them a point hits.
 * The constructor does all the placing, so a change of rows or of the language list's state calls
 * for a new layout, and drawing and hit-testing agree as long as both use an equal one.
 */
#include "quickmenu/QuickMenuLayout.h"

namespace corvane {

namespace {
// Merges several lambdas into one visitor. An alternative added to a variant without a matching
// lambda then fails to compile.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

qreal QuickMenuLayout::height(const Element& element) {
    return std::visit(Overloaded{
                          [](const Command&) { return 26.0; },
                          [](const LanguageList&) { return 26.0; },
                          [](const Header&) { return 30.0; },
                          [](const Separator&) { return 11.0; },
                      },
                      element);
}

QuickMenuLayout::QuickMenuLayout(const std::vector<QuickMenu::Row>& rows, bool isLanguageListOpen) {
    std::vector<Element> elements{Header{}, Separator{}};
    for (const auto& row : rows) {
        std::visit(Overloaded{
                       [&](const QuickMenu::CommandRow& r) {
                           elements.push_back(Command{r.command, false});
                       },
                       [&](const QuickMenu::OtherLanguagesRow& r) {
                           elements.push_back(LanguageList{isLanguageListOpen});
                           // An open list puts its languages directly below its own row, as
                           // ordinary translate commands marked nested.
                           if (isLanguageListOpen)
                               for (Language language : r.languages)
                                   elements.push_back(Command{QuickCommand::translate(language), true});
                       },
                       [&](const QuickMenu::SeparatorRow&) { elements.push_back(Separator{}); },
                   },
                   row);
    }
    // Slots touch without gaps: header 5 to 35, separator 35 to 46, a first command 46 to 72.
    qreal y = padding;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const qreal h = height(elements[i]);
        m_slots.push_back({static_cast<int>(i), elements[i], QRectF(padding, y, width - 2 * padding, h)});
        y += h;
    }
    // The last y already includes the top padding, so only the bottom one is added; without rows
    // the height is 46 + 5 = 51.
    m_size = QSizeF(width, y + padding);
}

std::optional<QuickMenuLayout::Target> QuickMenuLayout::target(QPointF point) const {
    for (const Slot& slot : m_slots) {
        const QRectF& f = slot.frame;
        // Half-open edges give each point one slot at most: y = 72 between two commands hits only
        // the lower.
        if (point.x() < f.left() || point.x() >= f.right() || point.y() < f.top() || point.y() >= f.bottom())
            continue;
        if (const auto* command = std::get_if<Command>(&slot.element))
            return Target::of(command->command);
        if (std::holds_alternative<LanguageList>(slot.element))
            return Target::languageList();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace corvane
