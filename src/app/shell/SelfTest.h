#pragma once

#include "kit/engine/AssistContext.h"
#include "kit/engine/WritingAssisting.h"
#include "kit/models/ModelInstallState.h"
#include "kit/update/UpdateChannelConfiguration.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

class AppEnvironment;

// The two command-line checks of an installation: the self-test report and the one-shot correction.
// Both print English on standard output and build the live environment, as the application does.
namespace SelfTest {

// What the report is made of, read from a built environment and the runtime probes.
struct Facts {
    bool isStoragePersistent = false;
    QString databasePath;
    QString modelID;
    ModelInstallState modelState;
    bool isAccessibilityGranted = false;
    bool layerParametersAreVisible = false;
    QStringList reflectedLabels;
    UpdateChannelConfiguration updates = UpdateChannelConfiguration::notDeclared();
};

Facts facts(const AppEnvironment& environment);

// The six lines, each ending in a line feed.
QString report(const Facts& facts);
// 0 when the database opened, the runtime sees layer parameters and the update channel is not broken.
int exitStatus(const Facts& facts);

// Builds the environment, writes the report in one write and returns the exit status.
int run();

// Prints one line (a line feed is added) at once.
using Print = std::function<void(const QString& line)>;
// Seconds on a monotonic clock.
using Stopwatch = std::function<double()>;

// One correction and its explanation pass through the assistant, printed as it goes; returns the exit
// status: 1 after the first failure ("✗ " and its text), 0 otherwise.
QCoro::Task<int> correct(std::shared_ptr<WritingAssisting> assistant, QString modelID, QString text,
                         AssistContext context, Print print, Stopwatch stopwatch);

// Builds the environment and runs the correction above over its engine; returns the exit status.
int correct(const QString& text);

} // namespace SelfTest

} // namespace corvane
