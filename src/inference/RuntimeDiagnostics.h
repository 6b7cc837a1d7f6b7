#pragma once

#include <QString>
#include <QStringList>

// The self-test's probe of the model runtime. The runtime binds every weight of a checkpoint to its layer by
// tensor name, so the probe loads a real checkpoint through it: a small random-weight model written by the
// runtime's own fixture writer into a temporary folder, or a folder given by the caller. Loading fails when
// any tensor the runtime expects cannot be resolved by name. Blocking (a few milliseconds for the small
// model); callable from any thread.
namespace corvane::RuntimeDiagnostics {

// True when the runtime loads the probe model, every tensor it expects resolved by name.
bool layerParametersAreVisible();
bool layerParametersAreVisible(const QString& modelFolder);

// What the runtime could not resolve when loading the probe model: the missing tensor names (or the load's
// reason when it failed otherwise), in the order met. Empty when the model loads.
QStringList reflectedLabels();
QStringList reflectedLabels(const QString& modelFolder);

} // namespace corvane::RuntimeDiagnostics
