/*
 * Saves the pictures of the floating panel and its small cards. For each panel state a demo
 * session is brought to a given moment, moved on by hand where the picture needs it, and handed to
 * savePanel(), which lets the writer build a panel from the session as it stands. The views are
 * built by hosted(), which wraps them in a themed host of their own size. One session can serve
 * several pictures, so the order of saves and session calls decides what each picture shows.
 */
#include "snapshot/SnapshotPanels.h"

#include "design/CorvanePalette.h"
#include "kit/demo/DemoData.h"
#include "panel/FailureCard.h"
#include "panel/LoadingPill.h"
#include "panel/PanelViewport.h"
#include "panel/ResultPanel.h"
#include "panel/RewardToast.h"
#include "snapshot/ChallengeAnswers.h"
#include "snapshot/SnapshotFixtures.h"
#include "snapshot/SnapshotWriter.h"

#include <QUuid>
#include <QVBoxLayout>

namespace corvane {

namespace {

using Moment = DemoAssistant::Moment;
using Kind = InertSelectionService::Kind;

const QString textC =
    QStringLiteral("I wanted to ask if maybe you could send me the report when you have time.");
const QString textE = QStringLiteral("See you tomorrow at 10.");

// The panel's size limits before the controller fits them to a screen: wide enough for the long format's
// wide layout.
constexpr double maxGlassHeight = 720;
// Handed to the panel's update(), whereas the height limit travels in the environment.
constexpr double maxGlassWidth = 1160;

// A view built inside a host that already holds the snapshot environment with the palette, so that the
// parts the view makes while it is built draw with them too; the host takes the view's own size.
std::unique_ptr<QWidget> hosted(ThemeEnvironment environment, const CorvanePalette& palette,
                                const std::function<QWidget*(QWidget* host)>& build) {
    // The environment was passed by value, so the palette and height limit set here stay within
    // this host.
    environment.palette = palette;
    environment.maxGlassHeight = maxGlassHeight;
    auto host = std::make_unique<ThemedWidget>();
    host->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setThemeEnvironment(host.get(), environment);
    auto* layout = new QVBoxLayout(host.get());
    // Without margins and with a fixed size constraint, the host is exactly as large as the view's
    // size hint, so no border appears around the picture.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(build(host.get()));
    // Repeated now that the view is in the host, so that the finished tree has the environment as
    // well as the parts made during construction.
    setThemeEnvironment(host.get(), environment);
    return host;
}

// The dark flag is taken from the palette, so the writer's environment and the panel's colours
// cannot disagree. The session is read when the callback runs, not copied here.
void savePanel(SnapshotWriter& writer, const QString& name, const AssistSession& session,
               const AppSettings& settings, const CorvanePalette& palette = CorvanePalette::givre()) {
    writer.save(name, palette.isDark, std::nullopt, [&](const ThemeEnvironment& environment) {
        return panelPicture(session, settings, palette, environment);
    });
}

} // namespace

std::unique_ptr<QWidget> panelPicture(const AssistSession& session, const AppSettings& settings,
                                      const CorvanePalette& palette, const ThemeEnvironment& environment) {
    return hosted(environment, palette, [&](QWidget* host) {
        // The host passed as parent owns the panel, so the raw pointer needs no deletion.
        auto* panel = new ResultPanel(PanelActions{}, host);
        // The panel is filled before hosted() adds it to the layout, so the host is sized for the
        // session's content and not for an empty panel.
        panel->update(session, settings, maxGlassWidth);
        return panel;
    });
}

// The session pointer is reused from picture to picture without a leak, since the fixtures own the
// sessions. Those stopped at read or half-written are still suspended when this returns; ending
// them is left to the fixtures' close().
QCoro::Task<> renderPanels(SnapshotFixtures& fixtures, SnapshotWriter& writer) {
    const AppSettings& settings = *fixtures.settings;
    const CorvanePalette& givre = CorvanePalette::givre();

    // The pill needs no session: its words are set directly.
    writer.save(
        QStringLiteral("loading-pill"), givre.isDark, std::nullopt, [&](const ThemeEnvironment& environment) {
            return hosted(environment, givre, [](QWidget* host) {
                auto* pill = new LoadingPill(host);
                pill->setWords({QString::fromUtf8("Je relis…")}, QStringLiteral("Corvane relit ta phrase"));
                return pill;
            });
        });

    // At this moment the selection is known and the run is still loading, which is what the
    // skeleton picture needs.
    AssistSession* session = co_await fixtures.session(WritingMode::correct, DemoData::sentence(), false,
                                                       Moment::read, Kind::editable);
    savePanel(writer, QStringLiteral("loading-skeleton"), *session, settings);
    session = co_await fixtures.session(WritingMode::correct, DemoData::sentence(), false,
                                        Moment::halfWritten, Kind::editable);
    savePanel(writer, QStringLiteral("loading-writing"), *session, settings);

    session = co_await fixtures.session(WritingMode::correct, DemoData::sentence(), false, Moment::done,
                                        Kind::editable);
    savePanel(writer, QStringLiteral("correction"), *session, settings);
    // The same session in the dark palette: the colours differ from the picture before, the
    // content does not.
    savePanel(writer, QStringLiteral("correction-graphite"), *session, settings, CorvanePalette::graphite());
    // Toggled after both correction pictures, because it changes the session they share.
    co_await session->toggleDetail();
    savePanel(writer, QStringLiteral("rule-detail"), *session, settings);

    session = co_await fixtures.session(WritingMode::translate, DemoData::frenchSentence(), false,
                                        Moment::done, Kind::editable);
    savePanel(writer, QStringLiteral("translation"), *session, settings);
    session = co_await fixtures.session(WritingMode::translate, DemoData::frenchSentence(), false,
                                        Moment::halfWritten, Kind::editable);
    savePanel(writer, QStringLiteral("translation-writing"), *session, settings);
    session = co_await fixtures.session(WritingMode::rephrase, textC, false, Moment::done, Kind::editable);
    savePanel(writer, QStringLiteral("rephrase"), *session, settings);

    session = co_await fixtures.session(WritingMode::correct, DemoData::sentence(), true, Moment::done,
                                        Kind::editable);
    savePanel(writer, QStringLiteral("challenge"), *session, settings);
    // The unanswered quiz is already saved, so the session can be played to the end. With three
    // questions this makes at most four picks, and normally three.
    answerEveryQuestion(*session);
    savePanel(writer, QStringLiteral("challenge-won"), *session, settings);
    // The session call above left the shared settings at always; this puts them back once the
    // challenge pictures are saved, so that nothing later reads the wrong mode.
    fixtures.settings->setChallengeMode(ChallengeMode::never);

    session = co_await fixtures.session(WritingMode::correct, DemoData::paragraph(), false, Moment::done,
                                        Kind::editable);
    // The picture is of the session after one accept(), not of the fresh result.
    co_await session->accept();
    savePanel(writer, QStringLiteral("paragraph"), *session, settings);
    session = co_await fixtures.session(WritingMode::correct, DemoData::longText(), false, Moment::done,
                                        Kind::editable);
    // Each accept() is awaited before the next, so the three act one after another and the picture
    // shows the session after the third.
    for (int i = 0; i < 3; ++i)
        co_await session->accept();
    savePanel(writer, QStringLiteral("long-correction"), *session, settings);
    session = co_await fixtures.session(WritingMode::translate, DemoData::longFrenchText(), false,
                                        Moment::halfWritten, Kind::editable);
    savePanel(writer, QStringLiteral("long-translation-writing"), *session, settings);

    session = co_await fixtures.session(WritingMode::correct, textE, false, Moment::done, Kind::editable);
    savePanel(writer, QStringLiteral("clean-text"), *session, settings);
    // The text, mode and moment are those of the "translation" picture; the selection's kind is
    // what sets this one apart.
    session = co_await fixtures.session(WritingMode::translate, DemoData::frenchSentence(), false,
                                        Moment::done, Kind::readOnly);
    savePanel(writer, QStringLiteral("read-only"), *session, settings);
    // Likewise the counterpart of "correction", with a different kind of selection.
    session = co_await fixtures.session(WritingMode::correct, DemoData::sentence(), false, Moment::done,
                                        Kind::underCaret);
    savePanel(writer, QStringLiteral("under-caret"), *session, settings);

    // The cards depend on no session, which is why they have a function of their own that needs
    // the writer alone.
    renderCards(writer);
}

void renderCards(SnapshotWriter& writer) {
    const CorvanePalette& givre = CorvanePalette::givre();
    const struct {
        const char* name;
        CorvaneError error;
    } failures[] = {{"secure-field", CorvaneError::secureField()},
                    {"failure", CorvaneError::accessibilityDenied()}};
    // The callbacks refer to the current table entry, so the writer has to build the view before
    // the loop moves on.
    for (const auto& failure : failures)
        writer.save(QLatin1String(failure.name), givre.isDark, std::nullopt,
                    [&](const ThemeEnvironment& environment) {
                        return hosted(environment, givre, [&](QWidget* host) {
                            return new FailureCard(failure.error, PanelActions{}, host);
                        });
                    });

    // A made-up reward: 4 of a daily goal of 5 leaves the goal one short, so the toast shows a day
    // in progress and not a goal just met.
    Reward reward;
    reward.completionID = QUuid::createUuid();
    reward.xp = 15;
    reward.todayCount = 4;
    reward.dailyGoal = 5;
    reward.cardsAdded = 1;
    reward.reviewedAnswer = QStringLiteral("went");
    writer.save(QStringLiteral("toast"), givre.isDark, std::nullopt,
                [&](const ThemeEnvironment& environment) {
                    return hosted(environment, givre,
                                  [&](QWidget* host) { return new RewardToastView(reward, host); });
                });
}

} // namespace corvane
