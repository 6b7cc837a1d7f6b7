#pragma once

#include "kit/text/TextRange.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The four ports through which the selection service reaches the desktop. The service knows nothing else
// of the system, so its capture and write-back logic runs against fakes as well as against the live ports.
// Every member is synchronous. The members of FocusedTextElement and FocusAccess::focusedElement are called
// inside the body of FocusAccess::awaitLimited (on whatever thread the port runs it) or of limitingWait (on
// the GUI thread); everything else on the GUI thread. No member throws: whatever cannot be read,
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

// What became of a write into another application's text.
enum class WriteOutcome {
    written,
    // Nothing changed: another way of writing may be tried.
    refused,
    // The application did not answer in time: the text may have changed or not, so nothing more is tried.
    unknown,
    // The write could not be completed and the text was put back as it was: nothing more is tried.
    undone,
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
    // The rectangles above are relative to the application's window, not the screen (native Wayland
    // windows, GTK 4's character extents): nothing on screen may be placed by them.
    virtual bool windowRelative() { return false; }
    // Makes the range the selection; true when the element took it.
    virtual bool select(TextRange range) = 0;
    // Writes the text over the selection; `written` only when the text afterwards holds the new text where
    // the selection was.
    virtual WriteOutcome replaceSelection(const QString& text) = 0;
};

class FocusAccess {
public:
    virtual ~FocusAccess() = default;

    // The desktop's accessibility layer is enabled.
    virtual bool isTrusted() = 0;
    virtual std::optional<FrontmostApp> frontmostApp() = 0;
    virtual std::shared_ptr<FocusedTextElement> focusedElement(const FrontmostApp& app) = 0;
    // The application's element that held the keyboard focus before the focused one, when it lost the
    // focus at most this many seconds ago.
    virtual std::shared_ptr<FocusedTextElement> previouslyFocusedElement(const FrontmostApp& app,
                                                                         double withinSeconds) {
        return nullptr;
    }
    // Asks the window manager to bring the application forward and returns at once.
    virtual void activate(const FrontmostApp& app) = 0;
    // The application's window holds the primary selection (the text last selected with the mouse).
    virtual bool ownsPrimarySelection(const FrontmostApp& app) { return false; }

    // Runs the body away from the calling thread where the port has a thread for it, all the accessibility
    // messages sent inside it together giving up once the given number of seconds has passed, and resumes
    // the caller when it has ended: the calling thread never waits. The body reaches only the ports and
    // values it holds. Nothing when the body never ran.
    template <class Body>
    auto awaitLimited(double seconds, Body body) -> QCoro::Task<std::optional<decltype(body())>> {
        auto result = std::make_shared<std::optional<decltype(body())>>();
        co_await runLimitedAway(seconds,
                                [result, body = std::move(body)]() mutable { result->emplace(body()); });
        co_return std::move(*result);
    }

    // Runs the body at once on the calling thread, which waits; all the accessibility messages sent inside
    // it together give up once the given number of seconds has passed. Only for short limits.
    template <class Body> auto limitingWait(double seconds, Body&& body) -> decltype(body()) {
        std::optional<decltype(body())> result;
        runLimited(seconds, [&] { result.emplace(body()); });
        return std::move(*result);
    }

protected:
    virtual QCoro::Task<void> runLimitedAway(double seconds, std::function<void()> body) = 0;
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
    // Gives the saved contents back, and hands them to the desktop's clipboard manager where one runs, so
    // that they outlive this process.
    virtual void restore(const ClipboardSnapshot& snapshot) = 0;
    // The clipboard manager is still taking a copy of what restore() gave back.
    virtual bool isBeingKept() { return false; }
    // The text of the primary selection, which is apart from the clipboard: reading it changes neither.
    virtual std::optional<QString> primaryString() { return std::nullopt; }
};

class KeystrokeSending {
public:
    virtual ~KeystrokeSending() = default;

    // Gets the key route ready before a synthetic copy or paste; a desktop may ask the person's consent the
    // first time (never at start-up). False when no key can reach the application in front: nothing may be
    // sent then, and the caller falls back to copying.
    virtual QCoro::Task<bool> prepare() { co_return true; }
    // Ctrl with the key that types "c" (copy) or "v" (paste) in the current layout. Return at once.
    virtual void sendCopy() = 0;
    virtual void sendPaste() = 0;
    // The user still holds a modifier key (the end of the shortcut that started the request): a synthetic
    // Ctrl+C sent now would reach the application as Ctrl+Alt+C or the like.
    virtual bool modifiersHeld() = 0;
};

} // namespace corvane
