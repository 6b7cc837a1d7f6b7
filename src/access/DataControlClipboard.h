#pragma once

#include "access/AccessPorts.h"

#include <QProcess>
#include <memory>

namespace corvane {

// The Wayland clipboard itself, through the data-control protocol that KWin and sway offer to clipboard
// tools (wl-clipboard's wl-copy and wl-paste), without taking the focus: on KWin, Corvane's XWayland
// clipboard sees a native application's copy only while an X11 window is active. A running
// `wl-paste --watch` counts the changes. The snapshot keeps every format's bytes, but wl-copy serves one
// format only: a restore gives back the text (or else the first format), not the other formats.
//
// Threads: GUI thread; each read or write waits for its wl-clipboard process (a short timeout).
class DataControlClipboard final : public ClipboardAccess {
public:
    // Null when wl-clipboard is not installed or the compositor has no Wayland display for it.
    static std::unique_ptr<DataControlClipboard> open();
    ~DataControlClipboard() override;

    qint64 changeCount() override;
    std::optional<QString> string() override;
    void setString(const QString& text) override;
    void setTransientString(const QString& text) override { setString(text); }
    ClipboardSnapshot snapshot() override;
    void restore(const ClipboardSnapshot& snapshot) override;
    std::optional<QString> primaryString() override;

private:
    DataControlClipboard();
    std::optional<QByteArray> paste(const QStringList& arguments) const;
    void copy(const QString& type, const QByteArray& bytes);

    std::unique_ptr<QProcess> m_watch;
    qint64 m_changes = 0;
};

} // namespace corvane
