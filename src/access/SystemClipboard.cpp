/*
 * Reads, writes, saves and gives back what a QClipboard holds, and counts the changes Qt reports
 * for its Clipboard mode. snapshot() copies the bytes of the formats on offer, so that restore()
 * can later rebuild the contents in a fresh QMimeData and ask X11ClipboardManager to keep them.
 * Once a manager has been asked, isBeingKept() stays true until it answers. The primary selection
 * is only read, and its changes are not counted.
 */
#include "access/SystemClipboard.h"

#include "access/X11ClipboardManager.h"

#include <QMimeData>

namespace corvane {

SystemClipboard::SystemClipboard(QClipboard* clipboard) : m_clipboard(clipboard) {
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changes;
    });
}

std::optional<QString> SystemClipboard::string() {
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

std::optional<QString> SystemClipboard::primaryString() {
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Selection);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void SystemClipboard::setString(const QString& text) {
    m_clipboard->setText(text, QClipboard::Clipboard);
}

void SystemClipboard::setTransientString(const QString& text) {
    // setMimeData() takes ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(concealedHintFormat(), QByteArrayLiteral("secret"));
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
}

ClipboardSnapshot SystemClipboard::snapshot() {
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    QMap<QString, QByteArray> item;
    // A format listed twice is read once.
    for (const QString& format : data->formats())
        if (!item.contains(format))
            item.insert(format, data->data(format));
    // Contents without a single format give an empty snapshot, which restore() turns into a
    // cleared clipboard.
    if (item.isEmpty())
        return {};
    return ClipboardSnapshot{{item}};
}

void SystemClipboard::restore(const ClipboardSnapshot& snapshot) {
    // The X11 clipboard holds one item.
    if (snapshot.items.isEmpty()) {
        m_clipboard->clear(QClipboard::Clipboard);
        return;
    }
    auto* data = new QMimeData;
    for (auto [format, bytes] : snapshot.items.first().asKeyValueRange())
        data->setData(format, bytes);
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
    // The person's contents are now this process's to serve: the clipboard manager keeps a copy, so that
    // they do not end with this process.
    X11ClipboardManager::keepClipboard();
}

bool SystemClipboard::isBeingKept() {
    return X11ClipboardManager::isKeeping();
}

} // namespace corvane
