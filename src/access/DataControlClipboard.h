#pragma once

#include "access/AccessPorts.h"

#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;
struct zwlr_data_control_offer_v1;

namespace corvane {

// The Wayland clipboard itself, through the data-control protocol that KWin and sway offer to clipboard
// tools, on a Wayland connection of its own and without taking the focus: on KWin, Corvane's XWayland
// clipboard sees a native application's copy only while an X11 window is active. Every selection the
// compositor announces counts as a change. What Corvane puts there (a result, a restored snapshot with all
// its formats, a result marked transient for clipboard managers) is served by this object for as long as
// it holds the selection, as any application's copy is; reading it back answers from memory.
//
// Threads: GUI thread only. The connection's events run from the event loop (a socket notifier), and each
// read or write waits for the compositor (a round trip) and, for a read, for the other application's answer
// (a short timeout).
class DataControlClipboard final : public QObject, public ClipboardAccess {
    Q_OBJECT

public:
    // Null without a Wayland display or when the compositor offers no data-control (GNOME).
    static std::unique_ptr<DataControlClipboard> open();
    ~DataControlClipboard() override;

    qint64 changeCount() override;
    std::optional<QString> string() override;
    void setString(const QString& text) override;
    void setTransientString(const QString& text) override;
    ClipboardSnapshot snapshot() override;
    void restore(const ClipboardSnapshot& snapshot) override;
    std::optional<QString> primaryString() override;

    // What the compositor's listeners call (C callbacks, on the GUI thread).
    struct Events;
    friend struct Events;

private:
    explicit DataControlClipboard(wl_display* display);
    bool bind();
    void dispatch();
    bool roundTrip();
    void offer(const QMap<QString, QByteArray>& formats);
    std::optional<QByteArray> receive(zwlr_data_control_offer_v1* offer, const QString& type);
    std::optional<QString> textOf(zwlr_data_control_offer_v1* offer, bool own);

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_manager = nullptr;
    zwlr_data_control_device_v1* m_device = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Offers announced by the compositor, with their formats, until they are replaced.
    QMap<zwlr_data_control_offer_v1*, QStringList> m_offers;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    zwlr_data_control_offer_v1* m_primary = nullptr;
    // What Corvane serves while it holds the selection (the source is gone once another client took it).
    zwlr_data_control_source_v1* m_source = nullptr;
    QMap<QString, QByteArray> m_served;
    qint64 m_changes = 0;
};

} // namespace corvane
