#include "inference/RuntimeDiagnostics.h"

#include <QSet>
#include <array>
#include <utility>
#include <vector>

namespace corvane::RuntimeDiagnostics {

namespace {

// A linear layer as the runtime describes one: its parameters, listed by name.
struct LinearProbe {
    LinearProbe(int inputs, int outputs, bool bias)
        : weight(size_t(inputs * outputs)), bias(bias ? size_t(outputs) : 0) {}

    std::vector<std::pair<const char*, const std::vector<float>*>> parameters() const {
        std::vector<std::pair<const char*, const std::vector<float>*>> list{{"weight", &weight}};
        if (!bias.empty()) {
            list.emplace_back("bias", &bias);
        }
        return list;
    }

    std::vector<float> weight;
    std::vector<float> bias;
};

struct Probe {
    int alpha = 0;
    int beta = 0;

    // The record's fields in declaration order, with their labels.
    std::array<std::pair<const char*, int>, 2> fields() const { return {{{"alpha", alpha}, {"beta", beta}}}; }
};

} // namespace

bool layerParametersAreVisible() {
    const LinearProbe layer(2, 2, true);
    QSet<QString> names;
    for (const auto& [name, values] : layer.parameters()) {
        names.insert(QString::fromLatin1(name));
    }
    return names.contains(QStringLiteral("weight")) && names.contains(QStringLiteral("bias"));
}

QStringList reflectedLabels() {
    const Probe probe{1, 2};
    QStringList labels;
    for (const auto& [label, value] : probe.fields()) {
        if (label && *label) {
            labels.append(QString::fromLatin1(label));
        }
    }
    return labels;
}

} // namespace corvane::RuntimeDiagnostics
