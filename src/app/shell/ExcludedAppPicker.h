#pragma once

#include "kit/settings/ExcludedApp.h"
#include "shell/DesktopApplications.h"

#include <QDialog>
#include <optional>

class QListWidget;
class QPushButton;

namespace corvane {

// The dialog that picks an application to exclude: the installed applications by name, each with its
// icon, one to choose. "Exclure" (or a double click) takes the selected one under its window class, the
// identity the capture compares; "Annuler", Escape or closing the dialog takes none.
// Threads: GUI thread.
class ExcludedAppPicker : public QDialog {
    Q_OBJECT

public:
    explicit ExcludedAppPicker(const QList<DesktopApplication>& applications, QWidget* parent = nullptr);

    // The selected application as an exclusion; none when nothing is selected.
    std::optional<ExcludedApp> selection() const;
    QListWidget* list() const { return m_list; }
    QPushButton* excludeButton() const { return m_exclude; }

    // Lists the installed applications and asks, modally; none unless the user confirms a choice.
    static std::optional<ExcludedApp> ask(QWidget* parent);

private:
    QList<DesktopApplication> m_applications;
    QListWidget* m_list;
    QPushButton* m_exclude;
};

} // namespace corvane
