#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace corvane {

// A crash written by the crash handler of an earlier run, read back at the next launch.
struct CrashRecord {
    struct Mapping {
        quint64 start = 0;
        quint64 end = 0;
        quint64 offset = 0;
        QString path;
        bool operator==(const Mapping&) const = default;
    };

    int signal = 0;
    QDateTime time; // UTC
    QList<quint64> frames;
    QList<Mapping> mappings;

    // Nothing for an empty or foreign file (the record of a run that did not crash is empty).
    static std::optional<CrashRecord> parse(const QByteArray& bytes);

    // The properties of the "$exception" event: "$exception_list" with the signal and the raw frames,
    // and "$debug_images" for the files the frames fall in. The message and the paths are cut by the
    // outgoing filter before anything leaves.
    QJsonObject exceptionProperties() const;

    bool operator==(const CrashRecord&) const = default;
};

} // namespace corvane
