#include <QCoreApplication>
#include <gmock/gmock.h>

// Runs every test under a QCoreApplication, so that coroutines can be resumed from an event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
