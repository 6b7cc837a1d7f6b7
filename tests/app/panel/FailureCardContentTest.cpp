/*
 * Pins down what FailureCardContent::make turns an error into: an icon, a title, an optional
 * detail and a primary action. A table runs one error per row through the same checks. Separate
 * cases then look at the wording: what must stay out of the card, and the detail that depends on
 * the second argument of make.
 */
#include "panel/FailureCardContent.h"

#include <gtest/gtest.h>

using namespace corvane;
using Action = FailureCardContent::Action;

TEST(FailureCardContent, EachErrorItsIconTitleDetailAndWayOut) {
    struct Row {
        CorvaneError error;
        const char* symbol;
        std::optional<QString> title; // absent: the error's own message
        // The loop compares only the presence of a detail. Its wording is checked after the loop
        // for the excluded app, and in the next test for the empty selection.
        bool hasDetail;
        Action primary;
    };
    const Row rows[] = {
        {CorvaneError::selectionTooLong(4000), "exclamationmark.bubble", std::nullopt, false, Action::none},
        {CorvaneError::excludedApp(QStringLiteral("Notes")), "lock",
         QStringLiteral("Corvane ne lit rien ici."), true, Action::none},
        {CorvaneError::modelNotInstalled(QStringLiteral("m")), "exclamationmark.bubble", std::nullopt, true,
         Action::openModelSettings},
        {CorvaneError::modelLoadFailed(QStringLiteral("r")), "exclamationmark.bubble", std::nullopt, false,
         Action::openModelSettings},
        {CorvaneError::modelDownloadFailed(QStringLiteral("r")), "exclamationmark.bubble", std::nullopt,
         false, Action::none},
        {CorvaneError::generationFailed(QStringLiteral("r")), "exclamationmark.bubble", std::nullopt, false,
         Action::retry},
        {CorvaneError::storageFailed(QStringLiteral("r")), "exclamationmark.bubble", std::nullopt, false,
         Action::none},
        {CorvaneError::emptySelection(), "exclamationmark.bubble", std::nullopt, true, Action::none},
        {CorvaneError::secureField(), "lock", QStringLiteral("Corvane ne lit rien ici."), true, Action::none},
        {CorvaneError::accessibilityDenied(), "exclamationmark.bubble", std::nullopt, true,
         Action::openAccessibilitySettings},
        {CorvaneError::replacementFailed(), "exclamationmark.bubble", std::nullopt, false, Action::none},
        {CorvaneError::malformedResponse(), "exclamationmark.bubble", std::nullopt, false, Action::retry},
    };
    for (const Row& row : rows) {
        const auto content = FailureCardContent::make(row.error);
        const char* name = kindName(row.error.kind());
        EXPECT_EQ(content.symbol, QString::fromUtf8(row.symbol)) << name;
        // A row without a title falls back on userMessage(), so selectionTooLong(4000) must show
        // that message unchanged, while excludedApp and secureField must replace it with one fixed
        // title.
        EXPECT_EQ(content.title, row.title.value_or(row.error.userMessage())) << name;
        EXPECT_EQ(content.detail.has_value(), row.hasDetail) << name;
        EXPECT_EQ(content.primary, row.primary) << name;
        // The button's title is empty exactly when there is no action: modelDownloadFailed has
        // none, generationFailed has one for its retry.
        EXPECT_EQ(content.primaryTitle.isEmpty(), row.primary == Action::none) << name;
    }
    // The technical reason and the model's name never reach the card.
    const auto missing =
        FailureCardContent::make(CorvaneError::modelNotInstalled(QStringLiteral("secret-model")));
    EXPECT_FALSE(missing.title.contains(u"secret") || missing.detail->contains(u"secret"));
    const auto failed =
        FailureCardContent::make(CorvaneError::generationFailed(QStringLiteral("secret reason")));
    // Here the detail must be absent altogether, so the optional itself is tested and not its
    // text.
    EXPECT_FALSE(failed.title.contains(u"secret") || failed.detail);
    // Unlike the two texts above, the name given to excludedApp does reach the card, as the start
    // of the detail.
    EXPECT_EQ(FailureCardContent::make(CorvaneError::excludedApp(QStringLiteral("Notes"))).detail,
              QStringLiteral("Notes fait partie des apps exclues dans tes réglages. Rien n'a été lu."));
}

// Once Corvane has turned the desktop's accessibility on, nothing found may mean a Qt application opened
// before, which stays unreadable until it starts again: only that card says so.
TEST(FailureCardContent, NothingFoundAfterAccessibilityWasTurnedOnTellsToRestartQtApplications) {
    const auto turnedOn = FailureCardContent::make(CorvaneError::emptySelection(), true);
    EXPECT_TRUE(turnedOn.detail && turnedOn.detail->contains(u"Qt") &&
                turnedOn.detail->contains(u"relancées"))
        << qPrintable(turnedOn.detail.value_or(QString()));
    // The same error without the flag, then the flag with another error: neither one alone may
    // bring in the advice about Qt.
    EXPECT_FALSE(FailureCardContent::make(CorvaneError::emptySelection(), false).detail->contains(u"Qt"));
    EXPECT_FALSE(FailureCardContent::make(CorvaneError::secureField(), true).detail->contains(u"Qt"));
}
