#pragma once

#include <QStringList>

// Two probes for the self-test's line about the model runtime. The runtime binds weights to layers by
// name, and C++ has no reflection: layers and records list their parameters and fields explicitly, so
// these answer from those lists. They make their own small objects and touch no model file.
namespace corvane::RuntimeDiagnostics {

// True when a 2-by-2 linear layer with a bias lists the parameters "weight" and "bias".
bool layerParametersAreVisible();

// The field labels of a two-field probe record, in field order: "alpha", "beta".
QStringList reflectedLabels();

} // namespace corvane::RuntimeDiagnostics
