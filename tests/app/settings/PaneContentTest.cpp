/*
 * Checks the French texts and flags the settings panes display, without building a widget. Each
 * test hands plain values (an install state, a list of telemetry records, a pair of languages, a
 * goal) to a content maker and compares the strings, optional lines and booleans that come back.
 * The last test calls default-constructed actions to show that they can be invoked with no handler
 * set.
 */
#include "settings/ModelRowContent.h"
#include "settings/PaneTexts.h"
#include "settings/SentListContent.h"
#include "settings/SettingsActions.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Only the size is filled in, since the texts under test read it: 4,200,000,000 bytes show as "4,2
// Go", in decimal units with a French comma.
LLMModel modelOf(qint64 bytes) {
    LLMModel model;
    model.downloadSizeBytes = bytes;
    return model;
}

TEST(ModelRowContentTest, TextsFollowTheInstallState) {
    const LLMModel model = modelOf(4'200'000'000);
    using A = ModelRowContent::Action;

    const auto missing = ModelRowContent::make(ModelInstallState::notInstalled(), model);
    EXPECT_EQ(missing.hint, QStringLiteral("4,2 Go à télécharger, une seule fois."));
    EXPECT_EQ(missing.buttonTitle, QStringLiteral("Télécharger"));
    EXPECT_EQ(missing.action, A::download);
    EXPECT_EQ(missing.stateNote,
              QStringLiteral("Corvane ne peut rien corriger tant que le modèle n'est pas téléchargé."));

    // 0.999 must read 99 %, not 100 %: the percentage is cut down rather than rounded, so a
    // download still running does not look finished.
    const auto downloading = ModelRowContent::make(ModelInstallState::downloading(0.999), model);
    EXPECT_EQ(downloading.hint, QStringLiteral("Téléchargement\u2026 99 % de 4,2 Go."));
    EXPECT_EQ(downloading.buttonTitle, QStringLiteral("Annuler"));
    EXPECT_EQ(downloading.action, A::cancel);
    EXPECT_FALSE(downloading.isDestructive);
    EXPECT_EQ(downloading.stateNote, QStringLiteral("Corvane sera prête dès la fin du téléchargement."));
    // Out-of-range progress is clamped: -1 reads 0 % and 7 reads 100 %. NaN also reads 0 %, and
    // `odd > 1` is false for NaN, so the expectation picks the right text for it.
    for (double odd : {-1.0, std::nan(""), 7.0})
        EXPECT_TRUE(ModelRowContent::make(ModelInstallState::downloading(odd), model)
                        .hint.contains(odd > 1 ? u" 100 % " : u" 0 % "));

    const auto ready = ModelRowContent::make(ModelInstallState::ready(), model);
    EXPECT_EQ(ready.hint, QStringLiteral("4,2 Go, installé sur cet ordinateur."));
    EXPECT_EQ(ready.buttonTitle, QStringLiteral("Supprimer"));
    EXPECT_TRUE(ready.isDestructive);
    EXPECT_EQ(ready.action, A::remove);
    // The note is optional: a ready model has none, while the other two states explain why
    // correction is not available yet.
    EXPECT_FALSE(ready.stateNote);

    EXPECT_TRUE(ModelRowContent::removalDetail(QStringLiteral("4,2 Go")).endsWith(u"à nouveau (4,2 Go)."));
}

// Builds records newest first, each one minute older than the one before. Just the first has
// details, so a single list covers rows with and without them.
QList<TelemetryRecord> records(int count) {
    QList<TelemetryRecord> out;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    for (int i = 0; i < count; ++i)
        out.append({QUuid::createUuid(), start.addSecs(-60 * i), QStringLiteral("event_%1").arg(i),
                    i == 0 ? QStringList{QStringLiteral("mode : correct"), QStringLiteral("ok : oui")}
                           : QStringList{}});
    return out;
}

TEST(SentListContentTest, StatusLineRowsAndOlderCount) {
    const auto empty = SentListContent::make({}, false);
    EXPECT_EQ(empty.statusLine, QStringLiteral("Rien n'a été envoyé depuis cet ordinateur."));
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_FALSE(empty.closingLine.isEmpty());

    // The flag alone changes the status line: with no records, false says nothing was ever sent,
    // while true says older sends are no longer listed.
    const auto gap = SentListContent::make({}, true);
    EXPECT_TRUE(gap.statusLine->startsWith(u"Des envois plus anciens ne sont plus listés"));

    // Twelve is the most rows shown, so exactly twelve records leave no older line and, without a
    // gap, no status line.
    const auto twelve = SentListContent::make(records(12), false);
    EXPECT_FALSE(twelve.statusLine);
    EXPECT_EQ(twelve.rows.size(), 12);
    EXPECT_FALSE(twelve.olderLine);
    EXPECT_EQ(twelve.rows[0].details, QStringLiteral("mode : correct \u00B7 ok : oui"));
    EXPECT_FALSE(twelve.rows[1].details) << "a record without details is only its title and date";

    // One past the limit: 13 records keep event_0 to event_11 as rows and count the remaining 1 in
    // the older line. The gap flag is also set, so both lines must be present together.
    const auto many = SentListContent::make(records(13), true);
    EXPECT_EQ(many.rows.size(), 12);
    EXPECT_EQ(many.rows.front().title, QStringLiteral("event_0")) << "newest first";
    EXPECT_EQ(many.rows.back().title, QStringLiteral("event_11"));
    EXPECT_EQ(many.olderLine, QStringLiteral("Et 1 envois plus anciens."));
    EXPECT_TRUE(many.statusLine->startsWith(u"Des envois plus anciens")) << "the gap line comes first";
}

TEST(PaneTextsTest, TranslateHintAndGoalStepper) {
    EXPECT_EQ(PaneTexts::translateHint(Language::german, Language::italian),
              QStringLiteral("Allemand vers italien par défaut."));
    EXPECT_EQ(PaneTexts::translateHint(Language::english, Language::french),
              QStringLiteral("Anglais vers français par défaut."));

    // The goal runs from 1 to 20: minus is off at 1, plus is off at 20, and the noun is singular
    // at 1 only.
    const struct {
        int goal;
        const char16_t* text;
        bool minus, plus;
    } cases[] = {{1, u"1 correction", false, true},
                 {2, u"2 corrections", true, true},
                 {5, u"5 corrections", true, true},
                 {20, u"20 corrections", true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PaneTexts::goalText(c.goal), QString::fromUtf16(c.text));
        EXPECT_EQ(PaneTexts::canDecreaseGoal(c.goal), c.minus) << c.goal;
        EXPECT_EQ(PaneTexts::canIncreaseGoal(c.goal), c.plus) << c.goal;
    }
}

TEST(SettingsActionsTest, DefaultActionsDoNothing) {
    const SettingsActions actions;
    actions.pickExcludedApp();
    actions.clearHistory();
    actions.checkForUpdates();
}

} // namespace
} // namespace corvane
