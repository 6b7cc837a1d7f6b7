/*
 * Tests the model runtime by loading a checkpoint and turning a thrown exception into a list of
 * strings. The boolean functions just ask whether that list is empty, so both kinds of answer come
 * from the same load. Nothing is cached: a call loads the model afresh.
 */
#include "inference/RuntimeDiagnostics.h"

#include "lm/Gemma4Model.h"
#include "lm/testing/FixtureWriter.h"

#include <QTemporaryDir>
#include <exception>

namespace corvane::RuntimeDiagnostics {

namespace {

// Empty when the folder loads; otherwise what stopped it.
QStringList loadFailures(const QString& folder) {
    try {
        lm::RuntimeOptions options;
        options.threads = 1;
        options.maxChunk = 8;
        lm::Gemma4Model::load(folder.toStdString(), options);
        return {};
    } catch (const std::exception& error) {
        // "missing tensor a.b" becomes "a.b"; another message is kept whole. The load ends at its
        // first exception, so the list holds at most one entry.
        static const QString missing = QStringLiteral("missing tensor ");
        const QString reason = QString::fromUtf8(error.what());
        return {reason.startsWith(missing) ? reason.mid(missing.size()) : reason};
    }
}

QStringList probeModelFailures() {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return {QStringLiteral("no temporary folder: ") + folder.errorString()};
    }
    try {
        lm::testing::FixtureSpec spec;
        spec.withVisionTensors = false;
        lm::testing::writeModelFolder(folder.path().toStdString(), spec);
    } catch (const std::exception& error) {
        return {QString::fromUtf8(error.what())};
    }
    // The load must finish while the folder object is alive: its destructor deletes the
    // checkpoint.
    return loadFailures(folder.path());
}

} // namespace

bool layerParametersAreVisible() { return probeModelFailures().isEmpty(); }

bool layerParametersAreVisible(const QString& modelFolder) { return loadFailures(modelFolder).isEmpty(); }

QStringList reflectedLabels() { return probeModelFailures(); }

QStringList reflectedLabels(const QString& modelFolder) { return loadFailures(modelFolder); }

} // namespace corvane::RuntimeDiagnostics
