#include "access/DataControlClipboard.h"

#include "kit/app/Log.h"

#include <QStandardPaths>

namespace corvane {

namespace {

constexpr int timeoutMs = 2000;
const QString textType = QStringLiteral("text/plain;charset=utf-8");

} // namespace

std::unique_ptr<DataControlClipboard> DataControlClipboard::open() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("wl-paste")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("wl-copy")).isEmpty())
        return nullptr;
    std::unique_ptr<DataControlClipboard> clipboard(new DataControlClipboard());
    if (!clipboard->m_watch->waitForStarted(timeoutMs))
        return nullptr;
    return clipboard;
}

DataControlClipboard::DataControlClipboard() : m_watch(std::make_unique<QProcess>()) {
    // One line for each new content, whoever copied it.
    m_watch->start(QStringLiteral("wl-paste"), {QStringLiteral("--watch"), QStringLiteral("echo")});
}

DataControlClipboard::~DataControlClipboard() {
    m_watch->kill();
    m_watch->waitForFinished(timeoutMs);
}

qint64 DataControlClipboard::changeCount() {
    m_watch->waitForReadyRead(0);
    m_changes += m_watch->readAllStandardOutput().count('\n');
    return m_changes;
}

std::optional<QByteArray> DataControlClipboard::paste(const QStringList& arguments) const {
    QProcess process;
    process.start(QStringLiteral("wl-paste"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return std::nullopt;
    }
    // wl-paste fails when the clipboard is empty or holds no such type.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

void DataControlClipboard::copy(const QString& type, const QByteArray& bytes) {
    QProcess process;
    // wl-copy keeps serving the contents from a process of its own once this one has ended.
    process.start(QStringLiteral("wl-copy"), {QStringLiteral("--type"), type});
    process.write(bytes);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        qCWarning(lcAccess, "wl-copy did not take the clipboard in time");
        process.kill();
        process.waitForFinished(timeoutMs);
    }
}

std::optional<QString> DataControlClipboard::string() {
    const auto bytes = paste({QStringLiteral("--no-newline"), QStringLiteral("--type"), QStringLiteral("text")});
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<QString> DataControlClipboard::primaryString() {
    const auto bytes = paste({QStringLiteral("--primary"), QStringLiteral("--no-newline"), QStringLiteral("--type"),
                              QStringLiteral("text")});
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void DataControlClipboard::setString(const QString& text) {
    copy(textType, text.toUtf8());
}

ClipboardSnapshot DataControlClipboard::snapshot() {
    ClipboardSnapshot snapshot;
    const auto types = paste({QStringLiteral("--list-types")});
    if (!types)
        return snapshot;
    QMap<QString, QByteArray> item;
    for (const QByteArray& line : types->split('\n')) {
        const QString type = QString::fromUtf8(line.trimmed());
        // Only the formats that carry data; the X11 bookkeeping targets are no content.
        if (type.isEmpty() || type.toUpper() == type)
            continue;
        if (const auto bytes = paste({QStringLiteral("--no-newline"), QStringLiteral("--type"), type}))
            item.insert(type, *bytes);
    }
    if (!item.isEmpty())
        snapshot.items.append(item);
    return snapshot;
}

void DataControlClipboard::restore(const ClipboardSnapshot& snapshot) {
    if (snapshot.items.isEmpty()) {
        QProcess::execute(QStringLiteral("wl-copy"), {QStringLiteral("--clear")});
        return;
    }
    const QMap<QString, QByteArray>& item = snapshot.items.first();
    for (const QString& type : {textType, QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING")}) {
        if (item.contains(type)) {
            copy(type, item.value(type));
            return;
        }
    }
    copy(item.firstKey(), item.first());
}

} // namespace corvane
