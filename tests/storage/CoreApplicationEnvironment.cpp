#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The store resumes its callers through the Qt event loop, which needs an application object.
class CoreApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "corvane_storage_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

} // namespace
