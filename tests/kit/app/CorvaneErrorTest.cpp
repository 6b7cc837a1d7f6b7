#include "kit/app/CorvaneError.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(CorvaneError, MessagesShowOnlyLimitAndApplicationName) {
    EXPECT_EQ(CorvaneError::selectionTooLong(4000).userMessage(),
              QStringLiteral("La sélection est trop longue (4000 caractères maximum)."));
    EXPECT_EQ(CorvaneError::excludedApp("Terminal").userMessage(),
              QStringLiteral("Corvane est désactivée dans Terminal."));
    EXPECT_EQ(CorvaneError::modelDownloadFailed("HTTP 404").userMessage(),
              CorvaneError::modelDownloadFailed("other").userMessage());
    EXPECT_EQ(CorvaneError::emptySelection().userMessage(),
              QStringLiteral("Rien à traiter : sélectionne du texte, puis relance le raccourci."));
}

TEST(CorvaneError, ReasonOnlyForTheFourFailureCases) {
    EXPECT_FALSE(CorvaneError::modelNotInstalled("Gemma").reason().has_value());
    EXPECT_FALSE(CorvaneError::secureField().reason().has_value());
    EXPECT_FALSE(CorvaneError::excludedApp("X").reason().has_value());
    EXPECT_EQ(CorvaneError::storageFailed("").reason(), QString());
    EXPECT_EQ(CorvaneError::generationFailed("boom").reason(), QStringLiteral("boom"));
}

TEST(CorvaneError, EqualityComparesCaseAndValue) {
    EXPECT_EQ(CorvaneError::selectionTooLong(4000), CorvaneError::selectionTooLong(4000));
    EXPECT_NE(CorvaneError::selectionTooLong(4000), CorvaneError::selectionTooLong(3999));
    EXPECT_NE(CorvaneError::generationFailed("a"), CorvaneError::generationFailed("b"));
    EXPECT_EQ(CorvaneError::malformedResponse(), CorvaneError::malformedResponse());
    EXPECT_NE(CorvaneError::malformedResponse(), CorvaneError::emptySelection());
}
