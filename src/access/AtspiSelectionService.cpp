/*
 * Gets the selected text out of the application in front and remembers where it came from. A
 * capture first asks the focused element through the focus port, looks once more after a short
 * pause if no element answered, and falls back to a synthetic copy when there is still no
 * selection. Each successful capture passes through one function that files a route under the
 * selection's id, and later requests for screen rectangles or a repeated read start from that
 * route. Failures travel out of the time-limited reads as values and are thrown only in the
 * awaiting coroutine. A peek answers synchronously and files no route.
 */
#include "access/AtspiSelectionService.h"

#include "access/SentenceLocator.h"
#include "access/TerminalEmulators.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "kit/text/TextRules.h"

#include <QCoroTimer>
#include <chrono>

namespace corvane {

namespace {
// These limits and delays are in seconds. The read limit applies to each read, so a capture that
// looks twice can spend it twice, with the second-look delay in between.
constexpr double readLimit = 1.0;
constexpr double peekLimit = 0.25;
constexpr double peekFocusMemory = 0.5;
constexpr double framesLimit = 0.15;
// Covers the whole list of ranges in one frames request, not each range.
constexpr double framesBudget = 0.25;
constexpr double secondLookDelay = 0.25;
// The three poll counts below multiply this interval: 30 polls wait 0.6 s for another capture to
// finish, 15 wait 0.3 s for the clipboard to change, and 50 wait 1 s for the modifier keys.
constexpr double pollInterval = 0.02;
constexpr int copyBusyPolls = 30;
constexpr int copyLandPolls = 15;
constexpr int modifierPolls = 50;
constexpr int maxRoutes = 4;

// Rounds to whole milliseconds, so 0.02 becomes 20 ms and anything under half a millisecond
// becomes no delay.
QCoro::Task<void> sleepSeconds(double seconds) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(qRound64(seconds * 1000.0)));
}

// The steady clock never steps back when the system time is changed, so deadlines built on it
// hold. Only differences between two readings mean anything.
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

// The outcome of one read. Callers must look at the error before the kind, because a read that
// fails with an error also carries noElement. Selection and route are both filled whenever the
// kind is selection, which is why callers dereference them unchecked. A default-constructed value
// means that no element answered.
struct AtspiSelectionService::FocusedRead {
    enum class Kind { selection, noSelection, noElement } kind = Kind::noElement;
    std::optional<CapturedSelection> selection;
    std::optional<AccessibilityRoute> route;
    // Carried out of the time-limited body as a value and thrown by the caller.
    std::optional<CorvaneError> error;
};

AtspiSelectionService::AtspiSelectionService(std::shared_ptr<FocusAccess> focus,
                                             std::shared_ptr<ClipboardAccess> clipboard,
                                             std::shared_ptr<KeystrokeSending> keyboard, Pause pause,
                                             Uptime uptime)
    : m_focus(std::move(focus)), m_clipboard(std::move(clipboard)), m_keyboard(std::move(keyboard)),
      m_pause(pause ? std::move(pause) : Pause(sleepSeconds)),
      m_uptime(uptime ? std::move(uptime) : Uptime(monotonicSeconds)) {}

QCoro::Task<CapturedSelection> AtspiSelectionService::capture(bool expandingToSentence,
                                                              bool ignoringSecureFields) {
    if (!m_focus->isTrusted())
        throw CorvaneError::accessibilityDenied();
    const std::optional<FrontmostApp> app = m_focus->frontmostApp();
    if (!app)
        throw CorvaneError::emptySelection();

    // The read runs away from the GUI thread: it holds only its own copies and the focus port.
    auto read = [&]() -> QCoro::Task<FocusedRead> {
        std::optional<FocusedRead> read = co_await m_focus->awaitLimited(
            readLimit, [focus = m_focus, app = *app, expandingToSentence, ignoringSecureFields] {
                return readFocused(*focus, app, expandingToSentence, ignoringSecureFields);
            });
        // A read that ran out of time counts as one that found no element, so it earns the second
        // look instead of an error.
        co_return read ? std::move(*read) : FocusedRead{};
    };
    FocusedRead first = co_await read();
    if (first.error)
        throw *first.error;
    // A blank selection never gets this far: it comes back as an error and is thrown above. Only a
    // missing answer can lead on to the synthetic copy.
    if (first.kind == FocusedRead::Kind::selection)
        co_return remember(std::move(*first.selection), std::move(*first.route));
    if (first.kind == FocusedRead::Kind::noElement) {
        // Focus may still be on its way to the element (a window just raised): one more look.
        co_await m_pause(secondLookDelay);
        FocusedRead second = co_await read();
        if (second.error)
            throw *second.error;
        if (second.kind == FocusedRead::Kind::selection)
            co_return remember(std::move(*second.selection), std::move(*second.route));
    }
    // Reached at once when an element answered but gave no selected text, or after a second look
    // that brought neither a selection nor an error.
    co_return co_await capturedByCopy(*app);
}

QCoro::Task<CapturedSelection> AtspiSelectionService::captureInLastHost(bool expandingToSentence,
                                                                        bool ignoringSecureFields) {
    if (!m_focus->isTrusted())
        throw CorvaneError::accessibilityDenied();
    // Only the newest route counts. If that one is a paste route, an older accessibility route is
    // not used in its place.
    const auto* last = m_routes.isEmpty() ? nullptr : std::get_if<AccessibilityRoute>(&m_routes.last().second);
    if (!last)
        throw CorvaneError::emptySelection();
    // The element and the application are copied into the body before the wait. The pointer leads
    // into the route list, which another capture may change while this one is suspended, so it
    // must not be used after this point.
    std::optional<FocusedRead> read = co_await m_focus->awaitLimited(
        readLimit, [element = last->element, app = last->app, expandingToSentence, ignoringSecureFields] {
            return readElement(element, app, expandingToSentence, ignoringSecureFields);
        });
    if (read && read->error)
        throw *read->error;
    if (!read || read->kind != FocusedRead::Kind::selection)
        throw CorvaneError::emptySelection();
    co_return remember(std::move(*read->selection), std::move(*read->route));
}

// Static, like the element read it calls, because it runs away from the GUI thread and must not
// touch the route list or the copy flag.
AtspiSelectionService::FocusedRead AtspiSelectionService::readFocused(FocusAccess& focus,
                                                                      const FrontmostApp& app,
                                                                      bool expandingToSentence,
                                                                      bool ignoringSecureFields) {
    return readElement(focus.focusedElement(app), app, expandingToSentence, ignoringSecureFields);
}

AtspiSelectionService::FocusedRead
AtspiSelectionService::readElement(const std::shared_ptr<FocusedTextElement>& element, const FrontmostApp& app,
                                   bool expandingToSentence, bool ignoringSecureFields) {
    if (!element)
        return {FocusedRead::Kind::noElement, std::nullopt, std::nullopt, std::nullopt};
    const bool isSecure = element->isSecure();
    if (ignoringSecureFields && isSecure)
        return {FocusedRead::Kind::noElement, std::nullopt, std::nullopt, CorvaneError::secureField()};
    const std::optional<QString> selected = element->selectedText();
    // A password field that keeps its text to itself never gets a synthetic copy instead.
    if (!selected && isSecure)
        return {FocusedRead::Kind::noElement, std::nullopt, std::nullopt, CorvaneError::secureField()};
    // No answer differs from an empty one: here the caller may try a synthetic copy, while an
    // empty or blank text goes on to the sentence step below.
    if (!selected)
        return {FocusedRead::Kind::noSelection, std::nullopt, std::nullopt, std::nullopt};

    const std::optional<TextRange> selectedRange = element->selectedRange();
    QString text = *selected;
    bool expanded = false;
    std::optional<qsizetype> location;
    if (selectedRange)
        location = selectedRange->location;

    // Applies when only a caret or blank text is selected. The sentence is taken only if the
    // element accepts it as its new selection, so the host's selection and the captured text stay
    // the same. With a sentence range of location 5 and length 10, the text becomes the ten UTF-16
    // units from index 5 and the location moves from the caret to 5. If any part fails, the text
    // stays blank and the read ends in emptySelection.
    if (text::isBlank(text) && expandingToSentence && selectedRange) {
        if (const std::optional<QString> value = element->value()) {
            const std::optional<TextRange> sentence = SentenceLocator::range(*value, selectedRange->location);
            if (sentence && element->select(*sentence)) {
                text = value->mid(sentence->location, sentence->length);
                expanded = true;
                location = sentence->location;
            }
        }
    }
    if (text::isBlank(text))
        return {FocusedRead::Kind::noElement, std::nullopt, std::nullopt, CorvaneError::emptySelection()};

    // A window-relative rectangle would put the panel at the wrong place: without one the panel goes to
    // the desktop's fixed place.
    const std::optional<QRectF> anchor =
        element->windowRelative() ? std::nullopt : element->selectionBounds();
    const bool isEditable = !element->isReadOnly();
    CapturedSelection selection{QUuid::createUuid(), text,    app.name, app.bundleID, anchor,
                                isEditable,          expanded};
    // The location may be absent when the element gave no range. The selection is still valid
    // then, but no rectangles can be worked out for it later.
    return {FocusedRead::Kind::selection, std::move(selection), AccessibilityRoute{element, app, location},
            std::nullopt};
}

QCoro::Task<CapturedSelection> AtspiSelectionService::capturedByCopy(FrontmostApp app) {
    // Ctrl+C in a terminal interrupts the program running there: no copy is sent to one. What the person
    // selected there is the primary selection, when the terminal holds it.
    if (isTerminalEmulator(app.bundleID)) {
        // The primary selection is shared by the whole desktop, so without the ownership check
        // this could return text selected in another application.
        std::optional<QString> selected;
        if (m_focus->ownsPrimarySelection(app))
            selected = m_clipboard->primaryString();
        if (!selected || text::isBlank(*selected)) {
            qCDebug(lcAccess, "No synthetic copy into the terminal %s",
                    qUtf8Printable(app.bundleID.value_or("?")));
            throw CorvaneError::emptySelection();
        }
        qCDebug(lcAccess, "Selection read from the primary selection of %s",
                qUtf8Printable(app.bundleID.value_or("?")));
        // Nothing is written back into a terminal: the result is offered as a copy.
        CapturedSelection selection{QUuid::createUuid(), *selected, app.name, app.bundleID,
                                    std::nullopt,        false,     false};
        co_return remember(std::move(selection), PasteRoute{app});
    }
    if (m_isCopying) {
        int waits = 0;
        while (m_isCopying && waits < copyBusyPolls) {
            co_await m_pause(pollInterval);
            ++waits;
        }
        // Still busy: the flag belongs to the other capture, so it is left alone.
        if (m_isCopying)
            throw CorvaneError::emptySelection();
    }
    // Nothing suspends between the last test of the flag and this line, so on the GUI thread no
    // second capture can slip in. From here on, each way out through a throw or a return must
    // clear it.
    m_isCopying = true;
    try {
        if (!co_await m_keyboard->prepare()) {
            qCWarning(lcAccess, "No key route to the application in front: no synthetic copy sent");
            throw CorvaneError::emptySelection();
        }
        // A key still held down would join the synthetic keystroke: with Shift held, Ctrl+C would
        // arrive as Ctrl+Shift+C.
        if (!co_await modifiersReleased()) {
            qCWarning(lcAccess, "Modifier keys still held: no synthetic copy sent");
            throw CorvaneError::emptySelection();
        }
        // Taken after the waits above, so that something the user copied in the meantime is what
        // gets restored. The change count has to be read before the keystroke, or a fast copy
        // would already be part of the baseline and go unnoticed.
        const ClipboardSnapshot saved = m_clipboard->snapshot();
        const qint64 countBefore = m_clipboard->changeCount();
        m_keyboard->sendCopy();
        // Ends as soon as the count moves, or after 15 pauses.
        for (int waits = 0; waits < copyLandPolls && m_clipboard->changeCount() == countBefore; ++waits)
            co_await m_pause(pollInterval);

        std::optional<QString> copied;
        // The text must be read before the restore replaces it. When the count has not moved, the
        // clipboard is left untouched.
        if (m_clipboard->changeCount() != countBefore) {
            copied = m_clipboard->string();
            m_clipboard->restore(saved);
        }
        if (!copied || text::isBlank(*copied))
            throw CorvaneError::emptySelection();

        qCDebug(lcAccess, "Selection read through the clipboard in %s",
                qUtf8Printable(app.bundleID.value_or("?")));
        // No element was asked here, so there is no anchor, and the selection is marked editable
        // without a check.
        CapturedSelection selection{QUuid::createUuid(), *copied, app.name, app.bundleID,
                                    std::nullopt,        true,    false};
        m_isCopying = false;
        co_return remember(std::move(selection), PasteRoute{app});
    } catch (...) {
        // Without this, a failed capture would leave the flag set, and each later one would wait
        // its 0.6 s and then fail.
        m_isCopying = false;
        throw;
    }
}

// Tests before the first pause, so released keys cost no delay. Keys still held after 50 pauses
// give false.
QCoro::Task<bool> AtspiSelectionService::modifiersReleased() {
    for (int waits = 0; m_keyboard->modifiersHeld(); ++waits) {
        if (waits == modifierPolls)
            co_return false;
        co_await m_pause(pollInterval);
    }
    co_return true;
}

// Every selection handed out is filed here. The fifth one pushes out the first, whose id then
// finds no route.
CapturedSelection AtspiSelectionService::remember(CapturedSelection selection, Route route) {
    m_routes.append({selection.id, std::move(route)});
    while (m_routes.size() > maxRoutes)
        m_routes.removeFirst();
    return selection;
}

// The pointer leads into the list and is good only until the list next changes, so do not keep it
// across a co_await. Null means the id was never filed or has been dropped.
const AtspiSelectionService::Route* AtspiSelectionService::routeOf(const QUuid& id) const {
    for (const auto& [routeID, route] : m_routes)
        if (routeID == id)
            return &route;
    return nullptr;
}

CapturedSelection AtspiSelectionService::adopt(const QString& text) {
    const std::optional<FrontmostApp> app = m_focus->frontmostApp();
    CapturedSelection selection{QUuid::createUuid(),
                                text,
                                app ? app->name : std::nullopt,
                                app ? app->bundleID : std::nullopt,
                                std::nullopt,
                                true,
                                false};
    // Filed even when no application is in front; the paste route then holds no application.
    return remember(std::move(selection), PasteRoute{app});
}

// Tests the point against the frame of the whole element that holds the selection, not against the
// selected words. Every failure gives the same empty answer.
std::optional<SelectionPeek> AtspiSelectionService::peek(QPointF point, bool ignoringSecureFields) {
    if (!m_focus->isTrusted())
        return std::nullopt;
    const std::optional<FrontmostApp> app = m_focus->frontmostApp();
    if (!app)
        return std::nullopt;
    const auto selectionFrame =
        [&](const std::shared_ptr<FocusedTextElement>& element) -> std::optional<QRectF> {
        if (!element || (ignoringSecureFields && element->isSecure()))
            return std::nullopt;
        const std::optional<QString> selected = element->selectedText();
        if (!selected || text::isBlank(*selected))
            return std::nullopt;
        return element->frame();
    };
    // One limit spans both lookups, so the second gets only what the first has left.
    const std::optional<QRectF> frame = m_focus->limitingWait(peekLimit, [&] {
        std::optional<QRectF> found = selectionFrame(m_focus->focusedElement(*app));
        // The click that asks may already have opened the host's own menu, which takes the focus from the
        // selected text as it appears.
        if (!found)
            found = selectionFrame(m_focus->previouslyFocusedElement(*app, peekFocusMemory));
        return found;
    });
    // Half-open containment: the far edges are outside.
    if (!frame || point.x() < frame->left() || point.y() < frame->top() ||
        point.x() >= frame->left() + frame->width() || point.y() >= frame->top() + frame->height())
        return std::nullopt;
    return SelectionPeek{app->name, app->bundleID};
}

std::optional<QList<std::optional<QRectF>>>
AtspiSelectionService::frames(const QList<TextRange>& ranges, const CapturedSelection& selection) {
    const Route* route = routeOf(selection.id);
    const auto* viaAccessibility = route ? std::get_if<AccessibilityRoute>(route) : nullptr;
    // A paste route has no element to ask, and without a location the ranges cannot be placed in
    // the element's text.
    if (!viaAccessibility || !viaAccessibility->location)
        return std::nullopt;
    if (m_focus->limitingWait(framesLimit, [&] { return viaAccessibility->element->windowRelative(); }))
        return std::nullopt;
    const double deadline = m_uptime() + framesBudget;
    return m_focus->limitingWait(framesLimit, [&] {
        QList<std::optional<QRectF>> rects;
        for (const TextRange& range : ranges) {
            // Ranges count from the start of the captured text, while the element counts from the
            // start of its own: with a location of 40, a range at 3 of length 5 is asked for at
            // 43. Empty ranges, and those reached after the deadline, get an empty entry, so that
            // the result keeps one entry per range in the same order.
            if (range.length >= 1 && m_uptime() < deadline)
                rects.append(viaAccessibility->element->bounds(
                    TextRange{range.location + *viaAccessibility->location, range.length}));
            else
                rects.append(std::nullopt);
        }
        return rects;
    });
}

} // namespace corvane
