/*
 * Implements the access ports with plain fields: a test sets the answers, runs the service, then
 * reads what was asked from counters and lists. The focus fake hands out text elements, the
 * clipboard fake keeps one snapshot and a change count, and the keyboard fake runs callbacks in
 * which a test plays the application's reaction to a copy or paste. Calls complete at once on the
 * caller's thread and there are no locks, so the fakes belong to one thread.
 */
#pragma once

#include "access/AccessPorts.h"

#include <QStringList>

namespace corvane::testing {

// A scripted focused element: each read answers the field, and the write rules are explicit.
class FakeTextElement : public FocusedTextElement {
public:
    bool secure = false;
    bool readOnly = false;
    // Absent means that the element offers no selection, while an empty string means a blank one.
    // The service treats the two differently, so a test has to pick the right one.
    std::optional<QString> selected;
    std::optional<QString> text;
    std::optional<TextRange> range;
    std::optional<QRectF> selectionRect;
    std::optional<QRectF> frameRect;
    std::function<std::optional<QRectF>(TextRange)> boundsOf = [](TextRange) { return std::nullopt; };
    bool acceptsSelect = true;
    WriteOutcome writeOutcome = WriteOutcome::written;
    std::function<void()> onWrite = [] {};

    QList<TextRange> selectCalls;
    QStringList writes;
    QList<TextRange> boundsCalls;
    int valueReads = 0;

    bool isSecure() override { return secure; }
    bool isReadOnly() override { return readOnly; }
    std::optional<QString> selectedText() override { return selected; }
    std::optional<QString> value() override {
        ++valueReads;
        return text;
    }
    std::optional<TextRange> selectedRange() override { return range; }
    std::optional<QRectF> selectionBounds() override { return selectionRect; }
    std::optional<QRectF> frame() override { return frameRect; }
    std::optional<QRectF> bounds(TextRange r) override {
        boundsCalls.append(r);
        return boundsOf(r);
    }
    // Logs the range even when it is refused, and changes neither range nor selected. A test that
    // needs the new selection to show must set those fields itself.
    bool select(TextRange r) override {
        selectCalls.append(r);
        return acceptsSelect;
    }
    // The callback runs after the text is logged and before writeOutcome is read, so onWrite can
    // still change the element or the outcome of this very write.
    WriteOutcome replaceSelection(const QString& newText) override {
        writes.append(newText);
        onWrite();
        return writeOutcome;
    }
};

class FakeFocus : public FocusAccess {
public:
    bool trusted = true;
    // The last number, 7, is the window that primaryOwner is compared with.
    std::optional<FrontmostApp> front =
        FrontmostApp{QStringLiteral("Editor"), QStringLiteral("editor"), 42, 7};
    // Answers of focusedElement(), one per call; the last one repeats.
    QList<std::shared_ptr<FocusedTextElement>> elements;
    // What activate() brings forward (nothing when absent).
    std::function<void(const FrontmostApp&)> onActivate = [this](const FrontmostApp& app) { front = app; };
    // The window that holds the primary selection.
    quint64 primaryOwner = 0;
    // What previouslyFocusedElement() answers, and the time windows it was asked for.
    std::shared_ptr<FocusedTextElement> previous;
    // Logged on every request, including those answered with nothing.
    QList<double> previousWithin;

    int frontmostCalls = 0;
    int focusedCalls = 0;
    QList<double> limits;
    QList<FrontmostApp> activated;

    bool isTrusted() override { return trusted; }
    std::optional<FrontmostApp> frontmostApp() override {
        ++frontmostCalls;
        return front;
    }
    std::shared_ptr<FocusedTextElement> focusedElement(const FrontmostApp&) override {
        // With two elements, successive calls take index 0, 1, 1 and so on. With an empty list the
        // size minus one is -1, which gives no element; the call is counted all the same.
        const int index = std::min<int>(focusedCalls++, int(elements.size()) - 1);
        return index < 0 ? nullptr : elements[index];
    }
    std::shared_ptr<FocusedTextElement> previouslyFocusedElement(const FrontmostApp&,
                                                                 double withinSeconds) override {
        previousWithin.append(withinSeconds);
        return previous;
    }
    void activate(const FrontmostApp& app) override {
        activated.append(app);
        onActivate(app);
    }
    bool ownsPrimarySelection(const FrontmostApp& app) override {
        // Zero stands for no owner and is tested first, so an application whose window is 0 does
        // not count as the owner.
        return primaryOwner && primaryOwner == app.window;
    }

protected:
    // The limit is logged, not enforced: a test that needs time to pass moves its clock itself.
    // The body runs in full before the task completes, and both variants add to the same list, so
    // limits shows their order.
    QCoro::Task<void> runLimitedAway(double seconds, std::function<void()> body) override {
        limits.append(seconds);
        body();
        co_return;
    }
    void runLimited(double seconds, const std::function<void()>& body) override {
        limits.append(seconds);
        body();
    }
};

class FakeClipboard : public ClipboardAccess {
public:
    // One item in two formats, so that a restore which saved the plain text alone would be
    // noticed.
    ClipboardSnapshot contents{{{{QStringLiteral("text/plain"), QByteArray("user's")},
                                 {QStringLiteral("text/html"), QByteArray("<b>user's</b>")}}}};
    // Starts above zero and rises on every write, restores included: a copy followed by a restore
    // goes from 100 to 101 to 102.
    qint64 count = 100;
    QStringList transientWrites;
    QStringList plainWrites;
    int restores = 0;
    std::optional<QString> primary;

    // Plays another application's copy: it drops the other formats and raises the count, but stays
    // out of the write logs, which hold what came through the port. The primary selection is
    // separate and stays unchanged.
    void put(const QString& text) {
        contents = ClipboardSnapshot{{{{QStringLiteral("text/plain"), text.toUtf8()}}}};
        ++count;
    }

    qint64 changeCount() override { return count; }
    // Looks at the first item alone. Contents without plain text give no value, which differs from
    // an empty string.
    std::optional<QString> string() override {
        if (contents.items.isEmpty() || !contents.items[0].contains(QStringLiteral("text/plain")))
            return std::nullopt;
        return QString::fromUtf8(contents.items[0].value(QStringLiteral("text/plain")));
    }
    void setString(const QString& text) override {
        plainWrites.append(text);
        put(text);
    }
    void setTransientString(const QString& text) override {
        transientWrites.append(text);
        put(text);
    }
    ClipboardSnapshot snapshot() override { return contents; }
    std::optional<QString> primaryString() override { return primary; }
    void restore(const ClipboardSnapshot& snapshot) override {
        ++restores;
        contents = snapshot;
        ++count;
    }
};

class FakeKeyboard : public KeystrokeSending {
public:
    std::function<void()> onCopy = [] {};
    std::function<void()> onPaste = [] {};
    // Number of modifiersHeld() answers that are still true.
    int heldFor = 0;
    int copies = 0;
    int pastes = 0;

    // Counted before the callback, so onCopy sees the number of the current copy.
    void sendCopy() override {
        ++copies;
        onCopy();
    }
    void sendPaste() override {
        ++pastes;
        onPaste();
    }
    // The decrement yields the value before it, so heldFor = 3 gives three true answers and then
    // false. The first test keeps the counter from going below zero.
    bool modifiersHeld() override { return heldFor > 0 && heldFor--; }
};

} // namespace corvane::testing
