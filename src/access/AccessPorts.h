#pragma once

#include "kit/text/TextRange.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The four ports through which the selection service reaches the desktop. The service knows nothing else
// of the system, so its capture and write-back logic runs against fakes as well as against the live ports.
// Every member is synchronous and called on the GUI thread. No member throws: whatever cannot be read,
// including a message that runs past the time limit in force, comes back missing or false. Offsets and
// ranges count UTF-16 code units; rectangles are in the accessibility layer's global screen coordinates.

namespace corvane {

// The application in front.
struct FrontmostApp {
    std::optional<QString> name;
    // The X11 WM_CLASS class of its window.
    std::optional<QString> bundleID;
    qint32 processID = 0;
    // Its top-level X11 window: what activation raises. 0 when unknown.
    quint64 window = 0;

    bool operator==(const FrontmostApp&) const = default;
};

// The saved contents of the clipboard: one map per item, from a format's name to its bytes.
struct ClipboardSnapshot {
    QList<QMap<QString, QByteArray>> items;

    bool operator==(const ClipboardSnapshot&) const = default;
};

// The focused text element of another application. Holding it keeps it usable for a later write.
class FocusedTextElement {
public:
    virtual ~FocusedTextElement() = default;

    // A password field.
    virtual bool isSecure() = 0;
    // Selectable text that cannot be replaced: the result should be offered as a copy.
    virtual bool isReadOnly() = 0;
    // Missing: the element reports no selection at all. Empty: nothing is selected.
    virtual std::optional<QString> selectedText() = 0;
    virtual std::optional<QString> value() = 0;
    // The selection as a range of value(); length 0 for a caret.
    virtual std::optional<TextRange> selectedRange() = 0;
    // The rectangle of the selection, or of the caret.
    virtual std::optional<QRectF> selectionBounds() = 0;
    virtual std::optional<QRectF> frame() = 0;
    virtual std::optional<QRectF> bounds(TextRange range) = 0;
    // Makes the range the selection; true when the element took it.
    virtual bool select(TextRange range) = 0;
    // Writes the text over the selection; true only when the write took effect.
    virtual bool replaceSelection(const QString& text) = 0;
};

class FocusAccess {
public:
    virtual ~FocusAccess() = default;

    // The desktop's accessibility layer is enabled.
    virtual bool isTrusted() = 0;
    virtual std::optional<FrontmostApp> frontmostApp() = 0;
    virtual std::shared_ptr<FocusedTextElement> focusedElement(const FrontmostApp& app) = 0;
    // Asks the window manager to bring the application forward and returns at once.
    virtual void activate(const FrontmostApp& app) = 0;

    // Runs the body at once on the calling thread; every accessibility message sent inside it gives up
    // after the given number of seconds.
    template <class Body> auto limitingWait(double seconds, Body&& body) -> decltype(body()) {
        std::optional<decltype(body())> result;
        runLimited(seconds, [&] { result.emplace(body()); });
        return std::move(*result);
    }

protected:
    virtual void runLimited(double seconds, const std::function<void()>& body) = 0;
};

class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;

    // Changes whenever the clipboard's contents are replaced, by any program. Only compared for equality.
    virtual qint64 changeCount() = 0;
    virtual std::optional<QString> string() = 0;
    virtual void setString(const QString& text) = 0;
    // Like setString, and marked so that clipboard history tools neither show nor keep it.
    virtual void setTransientString(const QString& text) = 0;
    virtual ClipboardSnapshot snapshot() = 0;
    virtual void restore(const ClipboardSnapshot& snapshot) = 0;
};

class KeystrokeSending {
public:
    virtual ~KeystrokeSending() = default;

    // Ctrl with the key that types "c" (copy) or "v" (paste) in the current layout. Return at once.
    virtual void sendCopy() = 0;
    virtual void sendPaste() = 0;
    // The user still holds a modifier key (the end of the shortcut that started the request): a synthetic
    // Ctrl+C sent now would reach the application as Ctrl+Alt+C or the like.
    virtual bool modifiersHeld() = 0;
};

} // namespace corvane
