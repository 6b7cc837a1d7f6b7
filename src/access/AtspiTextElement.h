#pragma once

#include "access/AccessPorts.h"
#include "access/AtspiBus.h"

namespace corvane {

// The focused text element of another application, over the AT-SPI Text, EditableText and Component
// interfaces. AT-SPI counts text offsets in characters (code points); they are converted to the UTF-16
// ranges the rest of the system uses. Password fields are never read nor written, whatever else the
// toolkit reports about them. Nothing is cached: every member asks the application again, through the
// bus thread, each call one job bounded by the deadline in force.
class AtspiTextElement : public FocusedTextElement {
public:
    AtspiTextElement(std::shared_ptr<AtspiBus> bus, AtspiObject object);

    const AtspiObject& object() const { return m_object; }

    bool isSecure() override;
    bool isReadOnly() override;
    std::optional<QString> selectedText() override;
    std::optional<QString> value() override;
    std::optional<TextRange> selectedRange() override;
    std::optional<QRectF> selectionBounds() override;
    std::optional<QRectF> frame() override;
    std::optional<QRectF> bounds(TextRange range) override;
    bool select(TextRange range) override;
    WriteOutcome replaceSelection(const QString& text) override;

    // The first selection (start, end) when it is not empty, else the caret as an empty range; a caret of
    // -1 means there is none. AT-SPI character offsets, the start first.
    static std::optional<std::pair<int, int>> selectionOrCaret(std::optional<std::pair<int, int>> first,
                                                               int caret);

private:
    std::shared_ptr<AtspiBus> m_bus;
    AtspiObject m_object;
};

} // namespace corvane
