#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <functional>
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

    // The build id of a loaded file, by path (elfBuildId by default).
    using BuildIdReader = std::function<QByteArray(const QString& path)>;

    // The properties of the "$exception" event in the shape the service's error tracking takes:
    // "$exception_list" with the signal and one generic ("custom") frame per return address, named by its
    // offset in the file it falls in, so that the same crash groups across runs whatever the load
    // addresses; and "$debug_images" for those files that carry a build id, each with its debug id. The
    // message and the paths are cut by the outgoing filter before anything leaves.
    QJsonObject exceptionProperties(const BuildIdReader& buildId = {}) const;

    bool operator==(const CrashRecord&) const = default;
};

} // namespace corvane
