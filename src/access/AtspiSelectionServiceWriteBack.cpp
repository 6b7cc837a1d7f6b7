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
constexpr double keepPoll = 0.02;
constexpr int keepPolls = 25;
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

void AtspiSelectionService::abandonReplace(const QUuid& selectionID) {
    if (m_writing.contains(selectionID))
        m_abandoned.insert(selectionID);
}

QCoro::Task<void> AtspiSelectionService::replace(CapturedSelection selection, QString text) {
    const Route* found = routeOf(selection.id);
    if (!found)
        throw CorvaneError::replacementFailed();
    // Cut short on the bus or the clipboard, or refused by the field, such a text never arrives whole.
    if (text::holdsRejectedCharacters(text)) {
        qCCritical(lcAccess, "The text holds characters no application takes: nothing written");
        throw CorvaneError::replacementFailed();
    }
    // A copy: the routes list may change while this write is suspended.
    const Route route = *found;
    m_writing.insert(selection.id);
    struct Done {
        AtspiSelectionService* service;
        QUuid id;
        ~Done() {
            service->m_writing.remove(id);
            service->m_abandoned.remove(id);
        }
    } done{this, selection.id};

    if (const auto* viaPaste = std::get_if<PasteRoute>(&route)) {
        co_await paste(text, viaPaste->app, selection.id);
        co_return;
    }
    const auto& viaAccessibility = std::get<AccessibilityRoute>(route);
    const std::shared_ptr<FocusedTextElement>& element = viaAccessibility.element;

    if (m_abandoned.contains(selection.id))
        throw CorvaneError::replacementFailed();
    // Nothing inside: the write never started, and nothing reached the document.
    const std::optional<std::optional<WriteOutcome>> attempt = co_await m_focus->awaitLimited(
        writeLimit, [element, captured = selection.text, text]() -> std::optional<WriteOutcome> {
            const std::optional<QString> current = element->selectedText();
            if (current && !text::canonicallyEqual(*current, captured))
                return std::nullopt;
            return element->replaceSelection(text);
        });
    const std::optional<WriteOutcome> written = attempt.value_or(WriteOutcome::refused);
    if (!written) {
        qCCritical(lcAccess, "The selection moved since it was read: nothing written");
        throw CorvaneError::replacementFailed();
    }
    if (*written == WriteOutcome::written)
        co_return;
    if (*written == WriteOutcome::undone) {
        qCCritical(lcAccess, "The Accessibility write could not be completed and was undone");
        throw CorvaneError::replacementFailed();
    }
    if (*written == WriteOutcome::unknown) {
        // A paste now could write the text a second time, or over whatever is selected by then.
        qCCritical(lcAccess, "The Accessibility write got no answer: nothing pasted");
        throw CorvaneError::replacementFailed();
    }

    qCDebug(lcAccess, "Accessibility write refused, pasting instead");
    auto readValue = [&]() -> QCoro::Task<std::optional<QString>> {
        const auto value = co_await m_focus->awaitLimited(writeLimit, [element] { return element->value(); });
        co_return value.value_or(std::nullopt);
    };
    const std::optional<QString> before = co_await readValue();
    co_await paste(text, viaAccessibility.app, selection.id);
    if (!pasteChangedNothing(before, co_await readValue(), selection.text, text))
        co_return;
    for (int check = 0; check < pasteChecks; ++check) {
        co_await m_pause(pasteCheckPause);
        if (!pasteChangedNothing(before, co_await readValue(), selection.text, text))
            co_return;
    }
    qCCritical(lcAccess, "Neither the Accessibility write nor the paste changed the text");
    throw CorvaneError::replacementFailed();
}

QCoro::Task<void> AtspiSelectionService::paste(QString text, std::optional<FrontmostApp> app, QUuid id) {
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
            qCCritical(lcAccess, "The app the text came from did not come forward: nothing pasted");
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
    if (!co_await m_keyboard->prepare()) {
        qCWarning(lcAccess, "No key route to the application in front: nothing pasted");
        throw CorvaneError::replacementFailed();
    }
    if (!co_await modifiersReleased()) {
        qCWarning(lcAccess, "Modifier keys still held: no synthetic paste sent");
        throw CorvaneError::replacementFailed();
    }
    // The caller gave up while this paste waited, and has told the person the text was copied.
    if (m_abandoned.contains(id)) {
        qCDebug(lcAccess, "Write-back given up by its caller: nothing pasted");
        throw CorvaneError::replacementFailed();
    }
    const ClipboardSnapshot saved = m_clipboard->snapshot();
    m_clipboard->setTransientString(text);
    const qint64 countAfterWrite = m_clipboard->changeCount();
    m_keyboard->sendPaste();
    co_await m_pause(clipboardLoan);
    // Another program wrote to the clipboard meanwhile: its contents win over the user's older ones.
    if (m_clipboard->changeCount() != countAfterWrite)
        co_return;
    m_clipboard->restore(saved);
    // The write-back ends once the clipboard manager holds the person's contents: from then on they outlive
    // this process, however it ends.
    for (int waits = 0; waits < keepPolls && m_clipboard->isBeingKept(); ++waits)
        co_await m_pause(keepPoll);
}

void AtspiSelectionService::copy(const QString& text) {
    m_clipboard->setString(text);
}

} // namespace corvane
