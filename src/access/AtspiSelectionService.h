#pragma once

#include "access/AccessPorts.h"
#include "kit/session/SelectionService.h"

#include <QSet>
#include <QUuid>
#include <functional>
#include <variant>

namespace corvane {

class CorvaneError;

// The live selection service: reads the selection of the application in front (accessibility first, the
// sentence under the caret when asked, a synthetic copy through the clipboard last) and writes text back by
// an accessibility write or a synthetic paste, giving the user's clipboard back. It reaches the desktop only
// through its four ports, and waits only through `pause`.
//
// GUI thread only. `m_routes`, `m_isCopying`, `m_writing` and `m_abandoned` are plain GUI-thread state: a
// capture suspended in a pause lets other GUI work run, a second capture included, and `m_isCopying` keeps
// two clipboard captures from interleaving their keystroke, polling and restore.
class AtspiSelectionService : public SelectionService {
public:
    using Pause = std::function<QCoro::Task<void>(double seconds)>;
    using Uptime = std::function<double()>;

    // Without `pause`, waits are Qt timers; without `uptime`, the monotonic clock.
    AtspiSelectionService(std::shared_ptr<FocusAccess> focus, std::shared_ptr<ClipboardAccess> clipboard,
                          std::shared_ptr<KeystrokeSending> keyboard, Pause pause = {}, Uptime uptime = {});

    QCoro::Task<CapturedSelection> capture(bool expandingToSentence, bool ignoringSecureFields) override;
    // Reads the selection of the application the last selection came from, in the element it was read
    // from, as if that application were in front: for a request made while one of our own windows is.
    // A selection read through the clipboard or handed over cannot be read again without its application
    // in front: emptySelection.
    QCoro::Task<CapturedSelection> captureInLastHost(bool expandingToSentence, bool ignoringSecureFields);
    CapturedSelection adopt(const QString& text) override;
    QCoro::Task<void> replace(CapturedSelection selection, QString text) override;
    void abandonReplace(const QUuid& selectionID) override;
    void copy(const QString& text) override;
    std::optional<SelectionPeek> peek(QPointF point, bool ignoringSecureFields) override;
    std::optional<QList<std::optional<QRectF>>> frames(const QList<TextRange>& ranges,
                                                       const CapturedSelection& selection) override;

    // After a refused accessibility write and a paste: true when the element's value shows the paste did
    // nothing (unchanged, still holding the captured words and not the pasted ones). Unreadable values,
    // or any change at all, count as a done paste.
    static bool pasteChangedNothing(const std::optional<QString>& before, const std::optional<QString>& after,
                                    const QString& selected, const QString& pasted);

private:
    struct AccessibilityRoute {
        std::shared_ptr<FocusedTextElement> element;
        FrontmostApp app;
        std::optional<qsizetype> location;
    };
    struct PasteRoute {
        std::optional<FrontmostApp> app;
    };
    using Route = std::variant<AccessibilityRoute, PasteRoute>;

    struct FocusedRead;

    static FocusedRead readFocused(FocusAccess& focus, const FrontmostApp& app, bool expandingToSentence,
                                   bool ignoringSecureFields);
    static FocusedRead readElement(const std::shared_ptr<FocusedTextElement>& element, const FrontmostApp& app,
                                   bool expandingToSentence, bool ignoringSecureFields);
    QCoro::Task<CapturedSelection> capturedByCopy(FrontmostApp app);
    QCoro::Task<void> paste(QString text, std::optional<FrontmostApp> app, QUuid id = {});
    QCoro::Task<bool> modifiersReleased();
    CapturedSelection remember(CapturedSelection selection, Route route);
    const Route* routeOf(const QUuid& id) const;

    std::shared_ptr<FocusAccess> m_focus;
    std::shared_ptr<ClipboardAccess> m_clipboard;
    std::shared_ptr<KeystrokeSending> m_keyboard;
    Pause m_pause;
    Uptime m_uptime;
    // Write-back routes of the most recent selections, oldest first.
    QList<std::pair<QUuid, Route>> m_routes;
    bool m_isCopying = false;
    // Selections with a write-back under way, and those of them whose caller has given up.
    QSet<QUuid> m_writing;
    QSet<QUuid> m_abandoned;
};

} // namespace corvane
