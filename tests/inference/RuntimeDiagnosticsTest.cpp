#include "inference/RuntimeDiagnostics.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(RuntimeDiagnostics, LayerParametersAndFieldLabelsAreVisible) {
    EXPECT_TRUE(RuntimeDiagnostics::layerParametersAreVisible());
    EXPECT_EQ(RuntimeDiagnostics::reflectedLabels(), (QStringList{"alpha", "beta"}));
}
