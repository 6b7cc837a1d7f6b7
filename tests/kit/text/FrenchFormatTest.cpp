/*
 * Checks the French grouping of digits by threes, where the separator and the minus are special
 * characters that look much like the ordinary space and hyphen, so they are built from their code
 * points.
 */
#include "kit/text/FrenchFormat.h"

#include <gtest/gtest.h>
#include <limits>

using namespace corvane;

TEST(FrenchFormat, GroupedNumbersUseANarrowNoBreakSpaceAndATrueMinus) {
    const QChar nnbsp(0x202F);
    const QChar minus(0x2212);
    EXPECT_EQ(FrenchFormat::groupedNumber(0), "0");
    EXPECT_EQ(FrenchFormat::groupedNumber(999), "999");
    EXPECT_EQ(FrenchFormat::groupedNumber(1234), QString("1") + nnbsp + "234");
    EXPECT_EQ(FrenchFormat::groupedNumber(1234567), QString("1") + nnbsp + "234" + nnbsp + "567");
    EXPECT_EQ(FrenchFormat::groupedNumber(-12345), minus + QString("12") + nnbsp + "345");
    // Negating this value overflows a signed 64-bit integer, so its digits cannot be obtained by
    // flipping the sign first.
    EXPECT_EQ(FrenchFormat::groupedNumber(std::numeric_limits<qint64>::min()),
              minus + QString("9") + nnbsp + "223" + nnbsp + "372" + nnbsp + "036" + nnbsp + "854" + nnbsp +
                  "775" + nnbsp + "808")
        << "the lowest value has no positive twin";
}
