#pragma once

#include "shell/BundleInfo.h"
#include "shell/UpdaterModel.h"

#include <stdexcept>

namespace corvane::testing {

// An assembled AppImage with a signed update channel.
inline BundleInfo assembledBundle() {
    return BundleInfo{.version = QStringLiteral("1.2"),
                      .feedURL = QStringLiteral("https://u.example/feed.json"),
                      .publicKey = QStringLiteral("a2V5"),
                      .appImage = QStringLiteral("/home/u/Corvane.AppImage")};
}

// An update controller that reaches no feed: it counts what it is asked, and its start fails on request.
class FakeUpdateController final : public UpdateController {
public:
    bool startFails = false;
    int starts = 0;
    int checks = 0;
    bool automatic = true;

    void start() override {
        ++starts;
        if (startFails)
            throw std::runtime_error("feed unreachable");
    }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecks() const override { return automatic; }
    void setAutomaticallyChecks(bool value) override { automatic = value; }
};

inline UpdaterModel::MakeController fakeUpdateController(bool startFails = false) {
    return [startFails](UpdaterModel&) {
        auto controller = std::make_unique<FakeUpdateController>();
        controller->startFails = startFails;
        return controller;
    };
}

} // namespace corvane::testing
