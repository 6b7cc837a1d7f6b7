#pragma once

#include "access/AccessPorts.h"
#include "access/AtspiBus.h"

namespace corvane {

// The focused text element of another application, over the AT-SPI Text, EditableText and Component
// interfaces. AT-SPI counts text offsets in characters (code points); they are converted to the UTF-16
// ranges the rest of the system uses. Password fields are never read nor written, whatever else the
// toolkit reports about them. Nothing is cached: every member asks the application again, through the
// bus thread, within the time limit in force.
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
    bool replaceSelection(const QString& text) override;

private:
    std::shared_ptr<AtspiBus> m_bus;
    AtspiObject m_object;
};

} // namespace corvane
