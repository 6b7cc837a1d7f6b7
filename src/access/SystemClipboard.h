#pragma once

#include "access/AccessPorts.h"

#include <QClipboard>
#include <QObject>

namespace corvane {

// The desktop's clipboard through QClipboard: every format of its contents is saved and given back, and what
// is given back is handed to the desktop's clipboard manager, when one runs, so that it outlives Corvane.
// Needs a QGuiApplication; GUI thread only. The change count moves on every change Qt reports, this process's
// own writes included (reported at once) and other programs' (reported through the event loop).
class SystemClipboard : public QObject, public ClipboardAccess {
    Q_OBJECT
public:
    explicit SystemClipboard(QClipboard* clipboard);

    qint64 changeCount() override { return m_changes; }
    std::optional<QString> string() override;
    void setString(const QString& text) override;
    void setTransientString(const QString& text) override;
    ClipboardSnapshot snapshot() override;
    void restore(const ClipboardSnapshot& snapshot) override;
    bool isBeingKept() override;
    std::optional<QString> primaryString() override;

    // The hint that clipboard history tools honour on Linux desktops: neither shown nor kept.
    static QString concealedHintFormat() { return QStringLiteral("x-kde-passwordManagerHint"); }

private:
    QClipboard* m_clipboard;
    qint64 m_changes = 0;
};

} // namespace corvane
