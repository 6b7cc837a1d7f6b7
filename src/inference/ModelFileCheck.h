#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace corvane {

// Tells whether a model file holds what its format promises: not empty, a JSON text that reaches its
// closing bracket, a safetensors file whose data section holds every tensor its header places. A power
// cut or an interrupted copy leaves files empty or cut short; this tells them from whole ones without
// reading their contents.
//
// Parsing a safetensors header of the real checkpoint takes milliseconds, and the install state is asked
// before every request: the safetensors files found whole are remembered by their identity (device, inode,
// size, change time), so asking again costs one stat. Any thread; the memory is guarded by m_mutex.
class ModelFileCheck {
public:
    bool isWhole(const QString& path) const;

private:
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 changedSeconds = 0;
        qint64 changedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };

    bool isWholeSafetensors(const QString& path, const Identity& identity) const;

    mutable QMutex m_mutex;
    mutable QHash<QString, Identity> m_wholeSafetensors; // guarded by m_mutex
};

} // namespace corvane
