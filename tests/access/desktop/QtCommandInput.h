#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

// Calls `handle` with each "<command> <argument>" line of standard input, and quits the application at its
// end: how a desktop test drives the test applications it starts.
inline std::unique_ptr<QSocketNotifier>
onEachCommand(std::function<void(const QString& command, const QString& argument)> handle) {
    auto input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(input.get(), &QSocketNotifier::activated, [handle = std::move(handle)] {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            QCoreApplication::quit();
            return;
        }
        const QString line = QString::fromUtf8(buffer).chopped(1);
        handle(line.section(u' ', 0, 0), line.section(u' ', 1));
    });
    return input;
}
