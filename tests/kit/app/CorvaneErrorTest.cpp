/*
 * These tests pin down the error value that the app shows to people: its message, its optional
 * technical reason and its equality. Each error is built through a named factory, and some
 * factories take a value such as a limit or an app name. That value may show up in the message, in
 * the reason, or only in comparisons.
 */
#include "kit/app/CorvaneError.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(CorvaneError, EveryCaseHasItsFrenchMessage) {
    // The limit and the app name are worked into their messages, while the reasons passed to the
    // failure cases are not. The literals are UTF-8 bytes, hence the fromUtf8() in the loop.
    const std::pair<CorvaneError, const char*> cases[] = {
        {CorvaneError::selectionTooLong(4000), "La sélection est trop longue (4000 caractères maximum)."},
        {CorvaneError::excludedApp("Terminal"), "Corvane est désactivée dans Terminal."},
        {CorvaneError::modelNotInstalled("Gemma"), "Le modèle de langue n'est pas encore téléchargé."},
        {CorvaneError::modelLoadFailed("broken"), "Le modèle n'a pas pu être chargé."},
        {CorvaneError::modelDownloadFailed("HTTP 404"), "Le téléchargement du modèle a échoué."},
        {CorvaneError::generationFailed("boom"), "Le modèle n'a pas pu répondre."},
        {CorvaneError::storageFailed("disk full"), "Ta progression n'a pas pu être enregistrée."},
        {CorvaneError::emptySelection(), "Rien à traiter : sélectionne du texte, puis relance le raccourci."},
        {CorvaneError::secureField(), "Corvane ne lit jamais les champs sécurisés."},
        // The desktop's accessibility setting stands for the Mac's permission.
        {CorvaneError::accessibilityDenied(),
         "Corvane a besoin de l'accessibilité du bureau pour lire et remplacer ta sélection."},
        {CorvaneError::replacementFailed(), "Impossible de remplacer le texte ici. La version corrigée a été copiée."},
        {CorvaneError::malformedResponse(), "La réponse du modèle est inexploitable. Réessaie."},
    };
    for (const auto& [error, message] : cases)
        EXPECT_EQ(error.userMessage(), QString::fromUtf8(message)) << kindName(error.kind());
    // The reason never reaches the person.
    EXPECT_EQ(CorvaneError::modelDownloadFailed("HTTP 404").userMessage(),
              CorvaneError::modelDownloadFailed("other").userMessage());
}

TEST(CorvaneError, ReasonOnlyForTheFourFailureCases) {
    // A carried value is not automatically a reason: the model name here and the app name below
    // are stored, yet reason() stays empty.
    EXPECT_FALSE(CorvaneError::modelNotInstalled("Gemma").reason().has_value());
    EXPECT_FALSE(CorvaneError::secureField().reason().has_value());
    EXPECT_FALSE(CorvaneError::excludedApp("X").reason().has_value());
    // An empty reason still counts as present. A disengaged optional would not compare equal to
    // QString(), so this line tells "no reason" from "a blank one".
    EXPECT_EQ(CorvaneError::storageFailed("").reason(), QString());
    EXPECT_EQ(CorvaneError::generationFailed("boom").reason(), QStringLiteral("boom"));
}

TEST(CorvaneError, EqualityComparesCaseAndValue) {
    EXPECT_EQ(CorvaneError::selectionTooLong(4000), CorvaneError::selectionTooLong(4000));
    // Same case, different limit: comparing kinds alone would wrongly make these two equal.
    EXPECT_NE(CorvaneError::selectionTooLong(4000), CorvaneError::selectionTooLong(3999));
    EXPECT_NE(CorvaneError::generationFailed("a"), CorvaneError::generationFailed("b"));
    EXPECT_EQ(CorvaneError::malformedResponse(), CorvaneError::malformedResponse());
    EXPECT_NE(CorvaneError::malformedResponse(), CorvaneError::emptySelection());
}
