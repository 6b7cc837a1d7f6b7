#pragma once

#include "access/AccessPorts.h"
#include "access/AtspiBus.h"

#include <functional>

namespace corvane {

// The focused text element of another application, over the AT-SPI Text, EditableText and Component
// interfaces. AT-SPI counts text offsets in characters (code points); they are converted to the UTF-16
// ranges the rest of the system uses. Password fields are never read nor written, whatever else the
// toolkit reports about them. Nothing is cached: every member asks the application again, through the
// bus thread, each call one job bounded by the deadline in force. GTK 4 gives no range extents: a range's
// rectangle is the union of its first and last characters' extents, which it gives relative to the window.
class AtspiTextElement : public FocusedTextElement {
public:
    // `waylandClient`: the application draws native Wayland windows, whose rectangles the bridge gives
    // relative to the window whatever coordinates are asked.
    AtspiTextElement(std::shared_ptr<AtspiBus> bus, AtspiObject object, bool waylandClient = false);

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
    // The new words are inserted after the selection, then the selection is deleted, each edit checked
    // against the text it must leave: an interruption leaves both texts, never neither. A field without
    // room for both gets the selection deleted first; a write that cannot be completed after a deletion
    // puts the original text back.
    WriteOutcome replaceSelection(const QString& text) override;
    bool windowRelative() override;

    // What the length argument of InsertText counts: Qt's bridge reads UTF-16 code units (and pads or cuts
    // the text to it), GTK's passes it on as UTF-8 bytes.
    enum class InsertLengthUnit { utf8Bytes, utf16Units };
    static InsertLengthUnit insertLengthUnit(const AtspiObject& object);
    // The length argument for the text exactly as it goes on the bus.
    static int insertLength(const QString& text, InsertLengthUnit unit);

    // The first selection (start, end) when it is not empty, else the caret as an empty range; a caret of
    // -1 means there is none. AT-SPI character offsets, the start first.
    static std::optional<std::pair<int, int>> selectionOrCaret(std::optional<std::pair<int, int>> first,
                                                               int caret);

    // Tests only: called on the bus thread each time an editing call of a write (an insertion or a
    // deletion) has been answered, with the number of such calls so far in that write. Set before any
    // write starts.
    static void setAfterEditHook(std::function<void(int edits)> hook);

private:
    std::shared_ptr<AtspiBus> m_bus;
    AtspiObject m_object;
    bool m_waylandClient;
};

} // namespace corvane
