#include "LoopbackHttpsServer.h"

#include <gtest/gtest.h>

namespace {

// The loopback server's certificate is trusted for the whole run (the application object comes from the
// shared test main).
class TrustedCertificateEnvironment : public ::testing::Environment {
public:
    void SetUp() override { corvane::testing::LoopbackHttpsServer::trustCertificate(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TrustedCertificateEnvironment);

} // namespace
