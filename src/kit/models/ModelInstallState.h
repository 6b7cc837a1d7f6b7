#pragma once

namespace corvane {

// What the model screens show about a model. The provisioner only reports notInstalled or ready;
// downloading is set by whoever runs the install.
struct ModelInstallState {
    enum class Kind { notInstalled, downloading, ready };

    Kind kind = Kind::notInstalled;
    double fraction = 0; // only for downloading

    static ModelInstallState notInstalled() { return {Kind::notInstalled, 0}; }
    static ModelInstallState downloading(double fraction) { return {Kind::downloading, fraction}; }
    static ModelInstallState ready() { return {Kind::ready, 0}; }

    bool isReady() const { return kind == Kind::ready; }
    bool operator==(const ModelInstallState& other) const {
        return kind == other.kind && (kind != Kind::downloading || fraction == other.fraction);
    }
};

} // namespace corvane
