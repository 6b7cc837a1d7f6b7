/*
 * Finds the build id stored in an ELF file and converts it to the form used for debug symbols. The
 * lookup checks the file header, walks the program headers and searches the note segments until
 * one yields an id. The conversion is separate and works on bytes alone. Failures show as empty
 * results.
 */
#include "telemetry/ElfBuildId.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <elf.h>

namespace corvane {

namespace {

// A short read counts as failure, and the output may then be partly overwritten.
template <typename T> bool readAt(QFile& file, qint64 offset, T& out) {
    return file.seek(offset) && file.read(reinterpret_cast<char*>(&out), sizeof out) == qint64(sizeof out);
}

QByteArray buildIdInNotes(const QByteArray& notes) {
    qsizetype at = 0;
    while (at + qsizetype(sizeof(Elf64_Nhdr)) <= notes.size()) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes.constData() + at, sizeof header);
        at += sizeof header;
        const qsizetype name = at;
        // Name and descriptor are padded to four bytes: a size of 5 takes 8, while 20 stays 20.
        const qsizetype desc = name + ((qsizetype(header.n_namesz) + 3) & ~qsizetype(3));
        const qsizetype next = desc + ((qsizetype(header.n_descsz) + 3) & ~qsizetype(3));
        // This check comes before the contents are touched, so the compare and the copy below stay
        // inside the buffer.
        if (header.n_namesz > 64 || header.n_descsz > 1024 || next > notes.size())
            return {};
        // The name size of 4 includes the terminating zero, which memcmp compares too.
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
            std::memcmp(notes.constData() + name, "GNU", 4) == 0)
            return notes.mid(desc, header.n_descsz);
        at = next;
    }
    return {};
}

} // namespace

QByteArray elfBuildId(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Elf64_Ehdr header;
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > 256)
        return {};
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!readAt(file, qint64(header.e_phoff) + qint64(i) * qint64(sizeof segment), segment))
            return {};
        // An unsuitable segment is passed over, since a later one may still hold the id.
        if (segment.p_type != PT_NOTE || segment.p_filesz > 65536 || !file.seek(qint64(segment.p_offset)))
            continue;
        const QByteArray id = buildIdInNotes(file.read(qint64(segment.p_filesz)));
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QString elfDebugId(const QByteArray& buildId) {
    if (buildId.isEmpty())
        return {};
    QByteArray guid = buildId.left(16);
    guid.append(16 - guid.size(), '\0');
    // The first three GUID fields are stored low byte first, so 01 02 03 04 is written as
    // 04030201. The last eight bytes keep their order.
    std::reverse(guid.begin(), guid.begin() + 4);
    std::reverse(guid.begin() + 4, guid.begin() + 6);
    std::reverse(guid.begin() + 6, guid.begin() + 8);
    const QByteArray hex = guid.toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}

} // namespace corvane
