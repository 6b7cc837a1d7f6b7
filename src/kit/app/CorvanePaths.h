#pragma once

#include "kit/models/LLMModel.h"

#include <QProcessEnvironment>
#include <QString>

namespace corvane {

// Where the data lives. Only computes locations: never creates, reads or checks anything on disk.
struct CorvanePaths {
    QString root;

    static constexpr const char* homeEnvironmentKey = "CORVANE_HOME";

    // CORVANE_HOME when set and not empty (used unchanged), else "Corvane" under the XDG data home.
    static CorvanePaths live(const QProcessEnvironment& environment);

    QString database() const { return root + QStringLiteral("/corvane.sqlite"); }
    QString telemetryJournal() const { return root + QStringLiteral("/telemetry-journal.json"); }
    // The events that wait for the network, kept across a quit.
    QString telemetryQueue() const { return root + QStringLiteral("/telemetry-queue.json"); }
    QString modelsDirectory() const { return root + QStringLiteral("/Models/LLM"); }
    QString directory(const LLMModel& model) const { return modelsDirectory() + QLatin1Char('/') + model.id; }
    QString stagingDirectory(const LLMModel& model) const {
        return modelsDirectory() + QStringLiteral("/.staging/") + model.id;
    }

    bool operator==(const CorvanePaths&) const = default;
};

// The XDG data home ("$XDG_DATA_HOME", else ~/.local/share) of this environment.
QString dataHome(const QProcessEnvironment& environment);

} // namespace corvane
