#pragma once

#include "kit/models/ModelCatalogModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/telemetry/TelemetryJournal.h"
#include "settings/SettingsActions.h"

#include <QLabel>
#include <QWidget>
#include <functional>

namespace corvane {

class LinkButton;
class RowDivider;
class SettingsRow;

// Asks the user whether to remove the model of the given size; true only on "Supprimer". Modal, GUI thread.
using RemovalConfirmation = std::function<bool(const QString& sizeLabel)>;

// The application's confirmation: a warning message box with "Supprimer" (destructive) and "Annuler".
bool confirmModelRemoval(const QString& sizeLabel, QWidget* parent);

// "Confidentialité": the local promise and the model row (download, cancel, remove after confirmation),
// the state and error notes, the two sharing consents with the list of what was sent, and what Corvane
// reads: secure fields, excluded applications, history retention and clearing. GUI thread.
class ModelPane : public QWidget {
    Q_OBJECT

public:
    ModelPane(AppSettings& settings, ModelCatalogModel& catalog, TelemetryJournal& journal,
              const SettingsActions& actions, RemovalConfirmation confirmRemoval, QWidget* parent = nullptr);

    SettingsRow* modelRow() const { return m_modelRow; }
    LinkButton* modelButton() const { return m_modelButton; }
    QLabel* stateNote() const { return m_stateNote; }
    QLabel* errorNote() const { return m_errorNote; }
    LinkButton* sentButton() const { return m_sentButton; }
    QWidget* sentList() const { return m_sentList; }
    QWidget* excludedArea() const { return m_excluded; }

    // What the model button does for the current state.
    void pressModelButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshModel();
    void setShowsSent(bool shows);
    void rebuildSentList();
    void rebuildExcluded();

    AppSettings& m_settings;
    ModelCatalogModel& m_catalog;
    TelemetryJournal& m_journal;
    SettingsActions m_actions;
    RemovalConfirmation m_confirmRemoval;
    bool m_showsSent = false;

    SettingsRow* m_modelRow = nullptr;
    LinkButton* m_modelButton = nullptr;
    QLabel* m_stateNote = nullptr;
    QLabel* m_errorNote = nullptr;
    LinkButton* m_sentButton = nullptr;
    RowDivider* m_sentDivider = nullptr;
    QWidget* m_sentList = nullptr;
    QWidget* m_excluded = nullptr;
};

} // namespace corvane
