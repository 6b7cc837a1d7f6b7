#pragma once

#include "access/AccessPorts.h"

#include <QPointF>
#include <memory>
#include <optional>

namespace corvane {

// Where the active window of a Wayland desktop lies on the screen: the rectangles of native Wayland clients
// are relative to their window, and only the compositor knows where that window is.
class WindowOrigin {
public:
    virtual ~WindowOrigin() = default;

    // The screen point where the active window's coordinates start (its surface's top-left corner), when
    // the active window belongs to the process; none when unknown. Any thread.
    virtual std::optional<QPointF> activeWindowOrigin(qint32 processID) = 0;
};

// A window-relative element seen through its window's origin: its rectangles in screen coordinates, and
// everything else as the element answers. Threads: those of the element.
class ScreenPlacedElement final : public FocusedTextElement {
public:
    ScreenPlacedElement(std::shared_ptr<FocusedTextElement> element, QPointF origin)
        : m_element(std::move(element)), m_origin(origin) {}

    // The element itself when its rectangles are screen coordinates already or the origin is unknown.
    static std::shared_ptr<FocusedTextElement> placed(std::shared_ptr<FocusedTextElement> element,
                                                      WindowOrigin* origin, qint32 processID);

    bool isSecure() override { return m_element->isSecure(); }
    bool isReadOnly() override { return m_element->isReadOnly(); }
    std::optional<QString> selectedText() override { return m_element->selectedText(); }
    std::optional<QString> value() override { return m_element->value(); }
    std::optional<TextRange> selectedRange() override { return m_element->selectedRange(); }
    std::optional<QRectF> selectionBounds() override { return moved(m_element->selectionBounds()); }
    std::optional<QRectF> frame() override { return moved(m_element->frame()); }
    std::optional<QRectF> bounds(TextRange range) override { return moved(m_element->bounds(range)); }
    bool windowRelative() override { return false; }
    bool select(TextRange range) override { return m_element->select(range); }
    WriteOutcome replaceSelection(const QString& text) override { return m_element->replaceSelection(text); }

private:
    std::optional<QRectF> moved(std::optional<QRectF> rect) const {
        return rect ? std::optional(rect->translated(m_origin)) : std::nullopt;
    }

    std::shared_ptr<FocusedTextElement> m_element;
    QPointF m_origin;
};

inline std::shared_ptr<FocusedTextElement> ScreenPlacedElement::placed(std::shared_ptr<FocusedTextElement> element,
                                                                      WindowOrigin* origin, qint32 processID) {
    if (!element || !origin || !element->windowRelative())
        return element;
    const auto point = origin->activeWindowOrigin(processID);
    if (!point)
        return element;
    return std::make_shared<ScreenPlacedElement>(std::move(element), *point);
}

} // namespace corvane
