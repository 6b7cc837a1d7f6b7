#include "LoopbackHttpsServer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The client needs an application object for its thread and the network; the certificate of the
// loopback server is trusted for the whole run.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "corvane_telemetry_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        corvane::testing::LoopbackHttpsServer::trustCertificate();
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
