#include <QCoreApplication>
#include <gtest/gtest.h>

// The service's waits run on the Qt event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
