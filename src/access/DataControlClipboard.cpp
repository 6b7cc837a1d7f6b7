/*
 * Reads and sets the Wayland clipboard on a private connection whose events keep m_selection,
 * m_primary, m_offers, m_source and m_served up to date. open() connects and bind() collects the
 * compositor's objects; from then on dispatch() handles events from the event loop, while reads
 * and offers first or finally make a round trip to work on current state. Another application's
 * data comes through a pipe that receive() reads to its end. Data offered here waits in m_served
 * until a send event hands it to a PipeWriter. While m_source is set, string() and snapshot()
 * answer from m_served.
 */
#include "access/DataControlClipboard.h"

#include "access/SystemClipboard.h"
#include "kit/app/Log.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

namespace corvane {

namespace {

// Bounds the whole of an incoming transfer in receive(), but for an outgoing one only the pause
// between two successful writes in PipeWriter.
constexpr int timeoutMs = 2000;
// The text formats, best first: what a text copy offers and what a text read asks for.
const QStringList textTypes{QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING"),
                            QStringLiteral("text/plain"), QStringLiteral("STRING"), QStringLiteral("TEXT")};

// Waits for the descriptor to be ready for `events` until the deadline; false on a timeout or an error.
bool waitReady(int fd, short events, const QDeadlineTimer& deadline) {
    pollfd ready{fd, events, 0};
    for (;;) {
        // The remaining time is taken anew on each pass: a signal after 500 of 2000 ms leaves 1500
        // to wait. Past the deadline it is 0, and poll() returns at once.
        const int result = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// write(), with a reader that has gone answered as EPIPE rather than by a SIGPIPE that would end Corvane.
ssize_t writeWithoutSignal(int fd, const char* data, size_t size) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE) {
        const timespec none{0, 0};
        // The failed write left a SIGPIPE pending on this thread. It is taken out here, with a
        // zero wait, because restoring the mask could otherwise deliver it.
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The calls since the write may have changed errno, and writeMore() chooses between retrying,
    // waiting and giving up by it.
    errno = error;
    return written;
}

// Hands the bytes of one format to the application that asked for them through its pipe, as fast as it
// reads, from the event loop: a slow reader never holds Corvane up, and one that stops reading for a while
// is given up on. Closes the pipe and deletes itself when done.
class PipeWriter final : public QObject {
public:
    // Notifier and timer are connected before the first writeMore(), which may already finish a
    // short text. Non-blocking mode makes a full pipe answer EAGAIN instead of halting the GUI
    // thread.
    PipeWriter(int fd, QByteArray bytes, QObject* parent)
        : QObject(parent), m_fd(fd), m_bytes(std::move(bytes)), m_writable(fd, QSocketNotifier::Write) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        connect(&m_writable, &QSocketNotifier::activated, this, &PipeWriter::writeMore);
        m_stalled.setSingleShot(true);
        connect(&m_stalled, &QTimer::timeout, this, [this] {
            qCWarning(lcAccess, "An application stopped reading the clipboard: its copy is cut short");
            finish();
        });
        m_stalled.start(timeoutMs);
        writeMore();
    }
    // A pipe carries no length, so closing it is what tells the reader that the data has ended.
    // This also happens when the parent clipboard is destroyed in mid-transfer.
    ~PipeWriter() override { ::close(m_fd); }

private:
    // m_written is the offset of the first byte still to send. If the pipe takes 65536 of 100000
    // bytes, the next activation goes on with the other 34464. With no bytes the loop is skipped
    // and the reader gets an empty answer.
    void writeMore() {
        while (m_written < m_bytes.size()) {
            const ssize_t n =
                writeWithoutSignal(m_fd, m_bytes.constData() + m_written, size_t(m_bytes.size() - m_written));
            if (n > 0) {
                m_written += n;
                m_stalled.start(timeoutMs);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                return; // written on once the reader has made room
            } else {
                break; // the reader has gone
            }
        }
        finish();
    }
    // Deletion is deferred because this runs inside signals of the object's own members, or in its
    // constructor. Both are stopped first so that neither calls back before the deletion.
    void finish() {
        m_writable.setEnabled(false);
        m_stalled.stop();
        deleteLater();
    }

    const int m_fd;
    const QByteArray m_bytes;
    qsizetype m_written = 0;
    QSocketNotifier m_writable;
    QTimer m_stalled;
};

} // namespace

// The compositor's events, forwarded to the clipboard that registered for them.
struct DataControlClipboard::Events {
    // Keeps the first seat and the first manager announced and ignores later ones. The manager's
    // version is capped at 2, the one that adds the primary selection: an announced 1 binds 1, an
    // announced 5 binds 2.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* self = static_cast<DataControlClipboard*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 && !self->m_manager)
            self->m_manager = static_cast<zwlr_data_control_manager_v1*>(wl_registry_bind(
                registry, name, &zwlr_data_control_manager_v1_interface, std::min(version, 2u)));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}

    static void offered(void* data, zwlr_data_control_offer_v1* offer, const char* type) {
        static_cast<DataControlClipboard*>(data)->m_offers[offer].append(QString::fromUtf8(type));
    }

    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        static const zwlr_data_control_offer_v1_listener listener{&Events::offered};
        auto* self = static_cast<DataControlClipboard*>(data);
        // The formats follow as events on the offer itself, so its listener must be attached
        // before this handler returns. offered() then fills the empty list.
        self->m_offers.insert(offer, {});
        zwlr_data_control_offer_v1_add_listener(offer, &listener, self);
    }
    // An offer no selection holds any more.
    static void release(DataControlClipboard* self, zwlr_data_control_offer_v1* offer) {
        // The same offer may still be held as the other selection, and a null one means that
        // nothing was held before.
        if (!offer || offer == self->m_selection || offer == self->m_primary)
            return;
        self->m_offers.remove(offer);
        zwlr_data_control_offer_v1_destroy(offer);
    }
    // With A held and B announced, the swap leaves B in m_selection and A in `offer`, which
    // release() destroys. The swap has to come first, as release() spares whatever is still held.
    // A null offer, for an emptied clipboard, counts as a change too.
    static void selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        auto* self = static_cast<DataControlClipboard*>(data);
        std::swap(self->m_selection, offer);
        release(self, offer);
        ++self->m_changes;
    }
    // Leaves m_changes alone, so changeCount() does not move when text is merely marked.
    static void primarySelection(void* data, zwlr_data_control_device_v1*,
                                 zwlr_data_control_offer_v1* offer) {
        auto* self = static_cast<DataControlClipboard*>(data);
        std::swap(self->m_primary, offer);
        release(self, offer);
    }
    static void finished(void* data, zwlr_data_control_device_v1* device) {
        auto* self = static_cast<DataControlClipboard*>(data);
        qCWarning(lcAccess, "The compositor ended the clipboard's data-control device");
        zwlr_data_control_device_v1_destroy(device);
        // A null device makes offer() and restore() return without effect and keeps the destructor
        // from destroying it a second time.
        self->m_device = nullptr;
    }

    // The writer keeps its own QByteArray, so m_served may be replaced or cleared during the
    // transfer. A format not found there gives empty bytes, and the pipe is closed at once.
    static void send(void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) {
        auto* self = static_cast<DataControlClipboard*>(data);
        new PipeWriter(fd, self->m_served.value(QString::fromUtf8(type)), self);
    }
    static void cancelled(void* data, zwlr_data_control_source_v1* source) {
        auto* self = static_cast<DataControlClipboard*>(data);
        // The event for a former source may come after offer() has stored a new one; the
        // comparison then keeps the new contents in m_served.
        if (source == self->m_source) {
            self->m_source = nullptr;
            self->m_served.clear();
        }
        zwlr_data_control_source_v1_destroy(source);
    }
};

std::unique_ptr<DataControlClipboard> DataControlClipboard::open() {
    // Without this check, wl_display_connect(nullptr) would try the default socket name when the
    // variable is unset.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<DataControlClipboard> clipboard(new DataControlClipboard(display));
    // On failure the unique_ptr runs the destructor, which releases whatever part was bound and
    // disconnects.
    if (!clipboard->bind())
        return nullptr;
    return clipboard;
}

DataControlClipboard::DataControlClipboard(wl_display* display) : m_display(display) {}

// The first round trip brings the globals, the second the selections, once the device has its
// listener. The notifier is made last, so dispatch() cannot run on a half-bound object.
bool DataControlClipboard::bind() {
    static const wl_registry_listener registryListener{&Events::global, &Events::globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    if (wl_display_roundtrip(m_display) < 0 || !m_manager || !m_seat)
        return false;
    static const zwlr_data_control_device_v1_listener deviceListener{
        &Events::dataOffer, &Events::selection, &Events::finished, &Events::primarySelection};
    m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_seat);
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    // The current selections arrive at once.
    if (!roundTrip())
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &DataControlClipboard::dispatch);
    return true;
}

// The notifier goes first so that nothing watches the closing connection, and the display goes
// last because the other objects belong to it. m_offers also holds the offers in m_selection and
// m_primary, so they need no destruction of their own.
DataControlClipboard::~DataControlClipboard() {
    m_notifier.reset();
    if (m_source)
        zwlr_data_control_source_v1_destroy(m_source);
    for (auto* offer : m_offers.keys())
        zwlr_data_control_offer_v1_destroy(offer);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_manager)
        zwlr_data_control_manager_v1_destroy(m_manager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

void DataControlClipboard::dispatch() {
    // A connection the compositor closed stays readable: it is no longer watched, rather than read in a loop.
    const auto broken = [this] {
        qCWarning(lcAccess, "The Wayland connection of the clipboard is broken: %s", std::strerror(errno));
        m_notifier->setEnabled(false);
    };
    // wl_display_prepare_read() refuses while events are still queued, so these are handled first.
    // Once it succeeds, it must be matched by a read or a cancel.
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0)
            return broken();
    wl_display_flush(m_display);
    pollfd ready{wl_display_get_fd(m_display), POLLIN, 0};
    // The notifier may fire for data that a round trip has already read. Looking again without
    // waiting avoids a read that could block the GUI thread.
    if (::poll(&ready, 1, 0) <= 0) {
        wl_display_cancel_read(m_display);
        return;
    }
    if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
        broken();
}

// Sends what is buffered and runs the handlers for all that arrives before the compositor's
// answer. An offer pointer taken before this call may therefore be destroyed after it.
bool DataControlClipboard::roundTrip() {
    if (wl_display_roundtrip(m_display) >= 0)
        return true;
    qCWarning(lcAccess, "The Wayland connection of the clipboard is broken: %s", std::strerror(errno));
    return false;
}

// On a broken connection the last count is returned, which looks like no change. The selection
// announced during bind() is already counted.
qint64 DataControlClipboard::changeCount() {
    // Whatever the compositor has announced until now.
    roundTrip();
    return m_changes;
}

std::optional<QByteArray> DataControlClipboard::receive(zwlr_data_control_offer_v1* offer,
                                                        const QString& type) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    // libwayland sends a duplicate of the descriptor, so this side's write end is closed right
    // after. Left open, it would keep read() from ever reporting the end of the data.
    zwlr_data_control_offer_v1_receive(offer, type.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    // The request is only buffered until now; unsent, it would leave the loop below waiting for an
    // answer nobody was asked for.
    wl_display_flush(m_display);
    QByteArray bytes;
    const QDeadlineTimer deadline(timeoutMs);
    char buffer[16384];
    for (;;) {
        if (!waitReady(fds[0], POLLIN, deadline)) {
            qCWarning(lcAccess, "The application holding the clipboard did not answer in time");
            ::close(fds[0]);
            // A transfer cut off here is dropped whole, so callers get no partial data. An
            // application that closes the pipe without writing gives an empty array instead, which
            // counts as an answer.
            return std::nullopt;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0)
            break;
        else if (errno != EINTR && errno != EAGAIN) {
            ::close(fds[0]);
            return std::nullopt;
        }
    }
    ::close(fds[0]);
    return bytes;
}

std::optional<QString> DataControlClipboard::textOf(zwlr_data_control_offer_v1* offer, bool own) {
    // Corvane's own contents must not go through receive(): the PipeWriter serving them needs the
    // event loop that receive() would be blocking.
    if (own) {
        for (const QString& type : textTypes)
            if (m_served.contains(type))
                return QString::fromUtf8(m_served.value(type));
        return std::nullopt;
    }
    if (!offer)
        return std::nullopt;
    const QStringList offered = m_offers.value(offer);
    // A format whose transfer fails is passed over for the next one offered. A selection of only
    // image/png matches none and gives no text.
    for (const QString& type : textTypes)
        if (offered.contains(type))
            if (const auto bytes = receive(offer, type))
                return QString::fromUtf8(*bytes);
    return std::nullopt;
}

std::optional<QString> DataControlClipboard::string() {
    if (!roundTrip())
        return std::nullopt;
    // The arguments are read after the round trip: if another application has copied meanwhile,
    // cancelled() has by then reset m_source.
    return textOf(m_selection, m_source != nullptr);
}

std::optional<QString> DataControlClipboard::primaryString() {
    // The primary selection came with the protocol's second version; Corvane never sets it.
    if (!roundTrip())
        return std::nullopt;
    return textOf(m_primary, false);
}

void DataControlClipboard::offer(const QMap<QString, QByteArray>& formats) {
    if (!m_device)
        return;
    static const zwlr_data_control_source_v1_listener sourceListener{&Events::send, &Events::cancelled};
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(m_manager);
    // Attached before the source becomes the selection, so that no send event finds it without a
    // handler.
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
    for (auto it = formats.begin(); it != formats.end(); ++it)
        zwlr_data_control_source_v1_offer(source, it.key().toUtf8().constData());
    // The former source is cancelled by the compositor, and destroyed then.
    m_source = source;
    // m_source and m_served belong together and are set before the round trip, in which a send
    // event may already ask for the bytes.
    m_served = formats;
    zwlr_data_control_device_v1_set_selection(m_device, source);
    // Taken before any paste key is sent.
    roundTrip();
}

void DataControlClipboard::setString(const QString& text) {
    QMap<QString, QByteArray> formats;
    for (const QString& type : textTypes)
        formats.insert(type, text.toUtf8());
    offer(formats);
}

void DataControlClipboard::setTransientString(const QString& text) {
    QMap<QString, QByteArray> formats;
    for (const QString& type : textTypes)
        formats.insert(type, text.toUtf8());
    // Clipboard managers keep no history of it.
    formats.insert(SystemClipboard::concealedHintFormat(), QByteArrayLiteral("secret"));
    // The added format is not in textTypes, so string() still returns the text itself.
    offer(formats);
}

// Takes at most one item: a copy of m_served while Corvane holds the selection, otherwise each
// format read in turn. A format that cannot be read is left out, and no item at all makes
// restore() clear the selection.
ClipboardSnapshot DataControlClipboard::snapshot() {
    ClipboardSnapshot snapshot;
    if (!roundTrip())
        return snapshot;
    QMap<QString, QByteArray> item;
    if (m_source) {
        item = m_served;
    } else if (m_selection) {
        for (const QString& type : m_offers.value(m_selection)) {
            // Only the formats that carry data; the X11 bookkeeping targets are no content.
            if (type.isEmpty() || type.toUpper() == type || item.contains(type))
                continue;
            if (const auto bytes = receive(m_selection, type))
                item.insert(type, *bytes);
        }
    }
    if (!item.isEmpty())
        snapshot.items.append(item);
    return snapshot;
}

void DataControlClipboard::restore(const ClipboardSnapshot& snapshot) {
    if (!snapshot.items.isEmpty()) {
        offer(snapshot.items.first());
        return;
    }
    if (!m_device)
        return;
    // It was empty: Corvane's own contents go.
    zwlr_data_control_device_v1_set_selection(m_device, nullptr);
    // Lets the cancellation of Corvane's source arrive, which resets m_source and m_served.
    roundTrip();
}

} // namespace corvane
