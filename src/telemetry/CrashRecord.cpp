/*
 * Turns the text record of a crash into the properties of an error-tracking event. Parsing goes
 * line by line: fields first and then, once a "maps" line has passed, the memory mappings. A later
 * step joins the two by looking up the mapping that holds a frame's address, so that the address
 * can be given as an offset in a file. Lines that cannot be read are skipped, but a record without
 * a signal or a time is refused as a whole. The disk is touched only when build ids are read from
 * the mapped files.
 */
#include "telemetry/CrashRecord.h"

#include "telemetry/ElfBuildId.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <csignal>

namespace corvane {

namespace {

QString hex(quint64 value) {
    return QStringLiteral("0x") + QString::number(value, 16);
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

// "start-end perms offset dev inode [path]"
std::optional<CrashRecord::Mapping> parseMapping(const QByteArray& line) {
    // simplified() squeezes the padding before the path to one space, which puts the fields at
    // fixed positions.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5)
        return std::nullopt;
    const QList<QByteArray> range = fields[0].split('-');
    bool okStart = false, okEnd = false, okOffset = false;
    CrashRecord::Mapping mapping;
    if (range.size() == 2) {
        // The bounds are hexadecimal without a prefix, as in "7f10-7f20". Anything but two parts
        // leaves both flags false and is refused below.
        mapping.start = range[0].toULongLong(&okStart, 16);
        mapping.end = range[1].toULongLong(&okEnd, 16);
    }
    mapping.offset = fields[2].toULongLong(&okOffset, 16);
    if (!okStart || !okEnd || !okOffset)
        return std::nullopt;
    // A path may hold spaces, so everything from the sixth field on is joined again. An anonymous
    // mapping has five fields and keeps an empty path.
    if (fields.size() >= 6)
        mapping.path = QString::fromUtf8(fields.mid(5).join(' '));
    return mapping;
}

} // namespace

std::optional<CrashRecord> CrashRecord::parse(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    // The line must match in full, number included. An empty file splits into one empty line and
    // fails here as well.
    if (lines.isEmpty() || lines[0] != "corvane-crash 1")
        return std::nullopt;
    CrashRecord record;
    bool inMaps = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // There is no way back out of the mappings: each later line is tried as one, and the empty
        // piece after a final newline is skipped.
        if (inMaps) {
            if (auto mapping = parseMapping(line))
                record.mappings.append(*mapping);
        } else if (line.startsWith("signal ")) {
            // An unreadable number becomes 0, which the check after the loop refuses.
            record.signal = line.mid(7).toInt();
        } else if (line.startsWith("time ")) {
            const double seconds = line.mid(5).toDouble();
            // Fractions are kept to the millisecond: 1700000000.25 becomes 1700000000250.
            record.time = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
        } else if (line.startsWith("frame ")) {
            bool ok = false;
            // Base 0 goes by the prefix, so "0x1f" and "31" are the same address.
            const quint64 address = line.mid(6).toULongLong(&ok, 0);
            if (ok)
                record.frames.append(address);
        } else if (line == "maps") {
            inMaps = true;
        }
    }
    if (record.signal <= 0 || !record.time.isValid())
        return std::nullopt;
    return record;
}

QJsonObject CrashRecord::exceptionProperties(const BuildIdReader& buildId) const {
    // The files the frames fall in, with where each was loaded.
    struct Image {
        // The extreme start values let the first mapping of a file set both bounds.
        quint64 base = ~quint64(0);
        quint64 end = 0;
    };
    QMap<QString, Image> images;
    for (const Mapping& m : mappings) {
        if (m.path.isEmpty() || m.path.startsWith(QLatin1Char('[')))
            continue;
        Image& image = images[m.path];
        // Start less file offset is where the file's first byte would lie: 0x7f1000 with offset
        // 0x1000 gives 0x7f0000. The inner qMin stops at 0 instead of wrapping round.
        image.base = qMin(image.base, m.start - qMin(m.start, m.offset));
        image.end = qMax(image.end, m.end);
    }
    // The first file mapped is the program itself.
    QString program;
    // This walks the mappings in record order, because the map of images is sorted by path and has
    // lost it.
    for (const Mapping& m : mappings)
        if (images.contains(m.path)) {
            program = m.path;
            break;
        }

    QSet<QString> used;
    QJsonArray frameList;
    for (quint64 address : frames) {
        QString file;
        for (const Mapping& m : mappings)
            if (address >= m.start && address < m.end && images.contains(m.path)) {
                file = m.path;
                break;
            }
        QJsonObject frame{{QStringLiteral("platform"), QStringLiteral("custom")},
                          {QStringLiteral("lang"), QStringLiteral("native")},
                          {QStringLiteral("instruction_addr"), hex(address)},
                          {QStringLiteral("in_app"), !file.isEmpty() && file == program},
                          {QStringLiteral("resolved"), false}};
        if (file.isEmpty()) {
            frame.insert(QStringLiteral("function"), hex(address));
        } else {
            // An address of 0x7f1234 in a file based at 0x7f0000 is named "0x1234".
            used.insert(file);
            frame.insert(QStringLiteral("function"), hex(address - images[file].base));
            frame.insert(QStringLiteral("module"), file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
        }
        frameList.append(frame);
    }
    QJsonArray debugImages;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        // Only files that a frame falls in are opened for their build id.
        if (!used.contains(it.key()))
            continue;
        const QByteArray id = buildId ? buildId(it.key()) : elfBuildId(it.key());
        if (id.isEmpty())
            continue; // an image without a debug id is refused
        debugImages.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("elf")},
                                       {QStringLiteral("debug_id"), elfDebugId(id)},
                                       {QStringLiteral("code_id"), QString::fromLatin1(id.toHex())},
                                       {QStringLiteral("code_file"), it.key()},
                                       {QStringLiteral("image_addr"), hex(it->base)},
                                       {QStringLiteral("image_size"), qint64(it->end - it->base)}});
    }

    const QString name = QString::fromLatin1(signalName(signal));
    const QJsonObject exception{
        {QStringLiteral("type"), name},
        {QStringLiteral("value"), QStringLiteral("Fatal signal %1 (%2)").arg(signal).arg(name)},
        {QStringLiteral("mechanism"), QJsonObject{{QStringLiteral("type"), QStringLiteral("signalhandler")},
                                                  {QStringLiteral("handled"), false}}},
        {QStringLiteral("stacktrace"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("raw")}, {QStringLiteral("frames"), frameList}}},
    };
    return QJsonObject{
        {QStringLiteral("$exception_level"), QStringLiteral("fatal")},
        {QStringLiteral("$exception_list"), QJsonArray{exception}},
        {QStringLiteral("$debug_images"), debugImages},
    };
}

} // namespace corvane
