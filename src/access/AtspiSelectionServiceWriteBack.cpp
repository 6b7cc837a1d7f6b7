// Writing back over a selection the service handed out, and copying.
#include "access/AtspiSelectionService.h"
#include "access/TerminalEmulators.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "kit/text/TextRules.h"

namespace corvane {

namespace {
constexpr double writeLimit = 1.0;
constexpr double activationPoll = 0.08;
constexpr int activationPolls = 6;
constexpr double clipboardLoan = 0.25;
constexpr double pasteCheckPause = 0.1;
constexpr int pasteChecks = 4;
} // namespace

bool AtspiSelectionService::pasteChangedNothing(const std::optional<QString>& before,
                                                const std::optional<QString>& after, const QString& selected,
                                                const QString& pasted) {
    if (!before || !after || !text::canonicallyEqual(*before, *after))
        return false;
    if (text::flattened(selected).isEmpty())
        return false;
    return text::flatContains(*after, selected) && !text::flatContains(*after, pasted);
}

QCoro::Task<void> AtspiSelectionService::replace(CapturedSelection selection, QString text) {
    const Route* found = routeOf(selection.id);
    if (!found)
        throw CorvaneError::replacementFailed();
    // A copy: the routes list may change while this write is suspended.
    const Route route = *found;
    if (const auto* viaPaste = std::get_if<PasteRoute>(&route)) {
        co_await paste(text, viaPaste->app);
        co_return;
    }
    const auto& viaAccessibility = std::get<AccessibilityRoute>(route);
    const std::shared_ptr<FocusedTextElement>& element = viaAccessibility.element;

    const std::optional<bool> written = m_focus->limitingWait(writeLimit, [&]() -> std::optional<bool> {
        const std::optional<QString> current = element->selectedText();
        if (current && !text::canonicallyEqual(*current, selection.text))
            return std::nullopt;
        return element->replaceSelection(text);
    });
    if (!written) {
        qCWarning(lcAccess, "The selection moved since it was read: nothing written");
        throw CorvaneError::replacementFailed();
    }
    if (*written)
        co_return;

    qCDebug(lcAccess, "Accessibility write refused, pasting instead");
    auto readValue = [&] { return m_focus->limitingWait(writeLimit, [&] { return element->value(); }); };
    const std::optional<QString> before = readValue();
    co_await paste(text, viaAccessibility.app);
    if (!pasteChangedNothing(before, readValue(), selection.text, text))
        co_return;
    for (int check = 0; check < pasteChecks; ++check) {
        co_await m_pause(pasteCheckPause);
        if (!pasteChangedNothing(before, readValue(), selection.text, text))
            co_return;
    }
    qCWarning(lcAccess, "Neither the Accessibility write nor the paste changed the text");
    throw CorvaneError::replacementFailed();
}

QCoro::Task<void> AtspiSelectionService::paste(QString text, std::optional<FrontmostApp> app) {
    if (app) {
        m_focus->activate(*app);
        for (int waits = 0; waits < activationPolls; ++waits) {
            co_await m_pause(activationPoll);
            const std::optional<FrontmostApp> front = m_focus->frontmostApp();
            if (front && front->processID == app->processID)
                break;
        }
        const std::optional<FrontmostApp> front = m_focus->frontmostApp();
        if (!front || front->processID != app->processID) {
            qCWarning(lcAccess, "The app the text came from did not come forward: nothing pasted");
            throw CorvaneError::replacementFailed();
        }
    }
    // Ctrl+V in a terminal can run what it pastes: never sent there.
    const std::optional<FrontmostApp> target = app ? app : m_focus->frontmostApp();
    if (target && isTerminalEmulator(target->bundleID)) {
        qCWarning(lcAccess, "No synthetic paste into the terminal %s",
                  qUtf8Printable(target->bundleID.value_or("?")));
        throw CorvaneError::replacementFailed();
    }
    if (!co_await modifiersReleased()) {
        qCWarning(lcAccess, "Modifier keys still held: no synthetic paste sent");
        throw CorvaneError::replacementFailed();
    }
    const ClipboardSnapshot saved = m_clipboard->snapshot();
    m_clipboard->setTransientString(text);
    const qint64 countAfterWrite = m_clipboard->changeCount();
    m_keyboard->sendPaste();
    co_await m_pause(clipboardLoan);
    // Another program wrote to the clipboard meanwhile: its contents win over the user's older ones.
    if (m_clipboard->changeCount() == countAfterWrite)
        m_clipboard->restore(saved);
}

void AtspiSelectionService::copy(const QString& text) {
    m_clipboard->setString(text);
}

} // namespace corvane
