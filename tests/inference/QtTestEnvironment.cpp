#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Event loops, sockets and timers need an application object for the whole test run.
class QtApplication : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "corvane_inference_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

const auto* const registered = testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace
