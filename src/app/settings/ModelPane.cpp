/*
 * Builds the privacy pane and refreshes its changing parts from their sources: the model row and
 * its notes on the catalog's signals, the excluded applications on the settings' signal, and the
 * list of what was sent each time it is opened. ModelRowContent and SentListContent supply the
 * wording, and the pane lays it out. Presses go to the catalog, the settings or the
 * SettingsActions callbacks. Settings, catalog and journal are held by reference and must outlive
 * the pane; the actions and the removal confirmation are held by value.
 */
#include "settings/ModelPane.h"

#include "design/ContinuousCorners.h"
#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "kit/telemetry/TelemetryDisclosure.h"
#include "results/WrappingRow.h"
#include "settings/ExcludedAppChip.h"
#include "settings/ModelRowContent.h"
#include "settings/PaneBindings.h"
#include "settings/SentListContent.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

using namespace PaneBindings;
using A = AppSettings;

namespace {

const CorvanePalette& light() {
    return CorvanePalette::givre();
}

// "100 % local" on a pale green capsule.
class LocalBadge : public QLabel {
public:
    // The margins leave 10 at the sides and 4 above and below the text, room that the capsule
    // fills. The fixed size policy keeps a row from stretching the badge, and the capsule with it.
    LocalBadge() : QLabel(QStringLiteral("100 % local")) {
        setFont(CorvaneType::font(12, QFont::Bold));
        QPalette p = palette();
        p.setColor(QPalette::WindowText, toQColor(light().successText));
        setPalette(p);
        setContentsMargins(10, 4, 10, 4);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        // Half the height as radius makes the ends round: a badge 24 high gets a radius of 12.
        painter.fillPath(continuousRoundedRect(r, r.height() / 2), toQColor(light().success.opacity(0.14)));
        // The base class opens its own painter on this widget to draw the text over the capsule,
        // and two painters cannot be active on one widget at once, so this one must end first.
        painter.end();
        QLabel::paintEvent(event);
    }
};

QLabel* sentLine(const QString& text, QWidget* parent) {
    QLabel* line = settingsLabel(text, 12, QFont::Normal, light().textLabel, parent);
    line->setWordWrap(true);
    return line;
}

} // namespace

// Blocks in a nested event loop until the user answers, so other events run meanwhile and the
// caller's view of the model may be out of date on return.
bool confirmModelRemoval(const QString& sizeLabel, QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, ModelRowContent::removalQuestion(),
                    ModelRowContent::removalQuestion(), QMessageBox::NoButton, parent);
    box.setInformativeText(ModelRowContent::removalDetail(sizeLabel));
    QPushButton* remove = box.addButton(QStringLiteral("Supprimer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Return nor Escape removes the
    // model by accident.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // With custom buttons the value returned by exec() does not identify the choice, hence the
    // comparison of pointers. Closing the box counts as cancelling.
    return box.clickedButton() == remove;
}

ModelPane::ModelPane(AppSettings& s, ModelCatalogModel& catalog, TelemetryJournal& journal,
                     const SettingsActions& actions, RemovalConfirmation confirmRemoval, QWidget* parent)
    : QWidget(parent), m_settings(s), m_catalog(catalog), m_journal(journal), m_actions(actions),
      m_confirmRemoval(std::move(confirmRemoval)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* local = new SettingsGroup(std::nullopt, this);
    local->addRow(
        new SettingsRow(QStringLiteral("Tout reste sur ton ordinateur"),
                        QStringLiteral("Corvane fonctionne entièrement sur ton ordinateur. Ton texte "
                                       "n'est jamais envoyé sur Internet, et tout marche sans réseau."),
                        new LocalBadge));
    // Created without a title; refreshModel gives it one at the end of the constructor.
    m_modelButton = new LinkButton(QString(), CorvaneWindowPalette::link);
    connect(m_modelButton, &QAbstractButton::clicked, this, &ModelPane::pressModelButton);
    m_modelRow = new SettingsRow(QStringLiteral("Modèle de langue"), std::nullopt, m_modelButton);
    local->addRow(m_modelRow);
    layout->addWidget(local);

    m_stateNote = paneNote(QString(), light().warningText, 12, QFont::Medium, this);
    m_errorNote = paneNote(QString(), light().danger, 12, QFont::Medium, this);
    layout->addWidget(m_stateNote);
    layout->addWidget(m_errorNote);

    auto* sharing = new SettingsGroup(QStringLiteral("Partager avec l'équipe Corvane"), this);
    sharing->addRow(new SettingsRow(QStringLiteral("Rapports de crash"),
                                    TelemetryDisclosure::crashReportHint(),
                                    toggle(s, QStringLiteral("Rapports de crash"), &A::sharesCrashReports,
                                           &A::setSharesCrashReports, &A::sharesCrashReportsChanged)));
    sharing->addRow(new SettingsRow(
        QStringLiteral("Statistiques d'usage anonymes"), TelemetryDisclosure::usageStatisticsHint(),
        toggle(s, QStringLiteral("Statistiques d'usage anonymes"), &A::sharesUsageStatistics,
               &A::setSharesUsageStatistics, &A::sharesUsageStatisticsChanged)));
    m_sentButton = new LinkButton(QStringLiteral("Voir le détail"), CorvaneWindowPalette::link);
    connect(m_sentButton, &QAbstractButton::clicked, this, [this] { setShowsSent(!m_showsSent); });
    sharing->addRow(new SettingsRow(QStringLiteral("Ce qui a été envoyé"), std::nullopt, m_sentButton));
    // Left empty until the first opening, when setShowsSent has it filled.
    m_sentList = new QWidget;
    auto* sentLayout = new QVBoxLayout(m_sentList);
    sentLayout->setContentsMargins(16, 12, 16, 12);
    sentLayout->setSpacing(10);
    // The divider that comes with the row is kept so that it can be hidden along with the list;
    // otherwise a line would remain with nothing under it.
    m_sentDivider = sharing->addRow(m_sentList);
    m_sentDivider->hide();
    m_sentList->hide();
    layout->addWidget(sharing);

    auto* reading = new SettingsGroup(QStringLiteral("Ce que Corvane lit"), this);
    reading->addRow(
        new SettingsRow(QStringLiteral("Ignorer les champs sécurisés"),
                        QStringLiteral("Mots de passe et champs marqués confidentiels ne sont jamais lus."),
                        toggle(s, QStringLiteral("Ignorer les champs sécurisés"), &A::ignoresSecureFields,
                               &A::setIgnoresSecureFields, &A::ignoresSecureFieldsChanged)));
    m_excluded = new QWidget;
    m_excluded->setMaximumWidth(380);
    // Installed as the layout of m_excluded by its parent argument; rebuildExcluded gets it back
    // through m_excluded->layout().
    new WrappingRow(6, m_excluded);
    reading->addRow(new SettingsRow(QStringLiteral("Apps exclues"), std::nullopt, m_excluded));
    auto* history = new QWidget;
    auto* historyLayout = new QHBoxLayout(history);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(8);
    historyLayout->addWidget(picker<HistoryRetention>(
        s, QStringLiteral("Durée de conservation"), optionsOf<HistoryRetention>(&title), &A::historyRetention,
        &A::setHistoryRetention, &A::historyRetentionChanged));
    auto* clear = new LinkButton(QStringLiteral("Effacer"), light().danger);
    connect(clear, &QAbstractButton::clicked, this, [this] { m_actions.clearHistory(); });
    historyLayout->addWidget(clear);
    reading->addRow(new SettingsRow(
        QStringLiteral("Historique des corrections"),
        QStringLiteral("Le texte de tes phrases. Ta progression (XP, série) est conservée."), history));
    layout->addWidget(reading);

    // Both signals lead to one refresh, as the error note can change while the install state stays
    // the same.
    connect(&catalog, &ModelCatalogModel::stateChanged, this, &ModelPane::refreshModel);
    connect(&catalog, &ModelCatalogModel::errorMessageChanged, this, &ModelPane::refreshModel);
    connect(&s, &AppSettings::excludedAppsChanged, this, &ModelPane::rebuildExcluded);
    // The first fill, as the signals only tell of later changes. Both calls write to widgets made
    // above, so they stay at the end.
    refreshModel();
    rebuildExcluded();
}

// Runs each time the pane comes into view, not just once; whatever the catalog then reports
// reaches the row through the signals connected in the constructor.
void ModelPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_catalog.refresh(); // a download runs on untouched
}

// Sets the row, the button and both notes together from one content, so the hint, the title and
// the colour belong to the same install state.
void ModelPane::refreshModel() {
    const ModelRowContent content = ModelRowContent::make(m_catalog.state(), m_catalog.model());
    m_modelRow->setTexts(QStringLiteral("Modèle de langue"), content.hint);
    m_modelButton->setTitle(content.buttonTitle,
                            content.isDestructive ? light().danger : CorvaneWindowPalette::link);
    m_stateNote->setText(content.stateNote.value_or(QString()));
    m_stateNote->setVisible(content.stateNote.has_value());
    // The advice goes on a second line under the message. Visibility depends on the message alone:
    // advice without a message stays hidden.
    const std::optional<QString>& advice = m_catalog.errorAdvice();
    m_errorNote->setText(m_catalog.errorMessage().value_or(QString()) +
                         (advice ? QLatin1Char('\n') + *advice : QString()));
    m_errorNote->setVisible(m_catalog.errorMessage().has_value());
}

// Works out the action again from the catalog's present state instead of remembering the one last
// drawn, so the press matches the state at that moment.
void ModelPane::pressModelButton() {
    switch (ModelRowContent::make(m_catalog.state(), m_catalog.model()).action) {
    case ModelRowContent::Action::download:
        m_catalog.startInstall();
        break;
    case ModelRowContent::Action::cancel:
        m_catalog.cancelInstall();
        break;
    case ModelRowContent::Action::remove:
        // An empty confirmation function counts as a refusal: without a way to ask, nothing is
        // removed.
        if (!m_confirmRemoval || !m_confirmRemoval(m_catalog.model().downloadSizeLabel()))
            return;
        // The dialog ran an event loop: remove only what is still there to remove.
        if (m_catalog.isReady())
            m_catalog.remove();
        break;
    }
}

// The list is filled before it is shown, so it opens with the journal's current entries. Closing
// only hides it, and the next opening builds it afresh.
void ModelPane::setShowsSent(bool shows) {
    m_showsSent = shows;
    m_sentButton->setTitle(shows ? QStringLiteral("Masquer") : QStringLiteral("Voir le détail"),
                           CorvaneWindowPalette::link);
    if (shows)
        rebuildSentList();
    m_sentDivider->setVisible(shows);
    m_sentList->setVisible(shows);
}

// Clears the old lines, then adds in order the status line if there is one, a block for each row,
// the line about older entries if there is one, and the closing line.
void ModelPane::rebuildSentList() {
    QLayout* layout = m_sentList->layout();
    clearLayout(layout);
    const SentListContent content = SentListContent::make(m_journal.entries(), m_journal.hasGap());
    if (content.statusLine)
        layout->addWidget(sentLine(*content.statusLine, m_sentList));
    for (const SentListContent::Row& row : content.rows) {
        auto* record = new QWidget(m_sentList);
        auto* lines = new QVBoxLayout(record);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(settingsLabel(row.title, 13, QFont::Medium, light().textPrimary, record));
        // The stretch pushes the date to the right edge; the fixed 12 after it keeps a gap when a
        // long title leaves nothing to stretch.
        head->addStretch(1);
        head->addSpacing(12);
        head->addWidget(sentLine(row.date, record));
        lines->addLayout(head);
        if (row.details)
            lines->addWidget(sentLine(*row.details, record));
        // Gives the block one name made of its two head labels, in the form "title, date".
        record->setAccessibleName(row.title + QStringLiteral(", ") + row.date);
        layout->addWidget(record);
    }
    if (content.olderLine)
        layout->addWidget(sentLine(*content.olderLine, m_sentList));
    // Not optional, unlike the status and older lines, so it appears even when there are no rows.
    layout->addWidget(sentLine(content.closingLine, m_sentList));
}

// Starts over from the settings on each change: one chip for each excluded application, in the
// settings' order, then the link that adds one.
void ModelPane::rebuildExcluded() {
    QLayout* flow = m_excluded->layout();
    clearLayout(flow);
    for (const ExcludedApp& app : m_settings.excludedApps()) {
        // Copied because the chip's callback runs long after the loop's reference to the
        // application is gone.
        const QString bundleID = app.bundleID;
        flow->addWidget(new ExcludedAppChip(app, [this, bundleID] { m_settings.removeExclusion(bundleID); }));
    }
    // Clearing the layout takes this link away with the chips, so it is made again each time, and
    // last so that it follows them.
    auto* add = new LinkButton(QStringLiteral("Ajouter"), CorvaneWindowPalette::link);
    connect(add, &QAbstractButton::clicked, this, [this] { m_actions.pickExcludedApp(); });
    flow->addWidget(add);
}

} // namespace corvane
