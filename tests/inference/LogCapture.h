#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

namespace corvane::testing {

// Collects the log lines of one category while alive ("<level> <message>").
class LogCapture {
public:
    explicit LogCapture(const char* category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    int count(const QString& fragment) const;
};

} // namespace corvane::testing
