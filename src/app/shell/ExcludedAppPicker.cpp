/*
 * Shows the installed applications in a modal list and returns the chosen one as an exclusion.
 * ask() scans the folders, runs the dialog and reads selection() after an accepted end. The list
 * holds names and icons alone; the row number leads back to the application, so the rows and
 * m_applications must keep the same order.
 */
#include "shell/ExcludedAppPicker.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QIcon iconOf(const DesktopApplication& application) {
    // Looked up once, then shared by the entries that name no icon or whose icon the theme lacks.
    static const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (application.icon.isEmpty())
        return fallback;
    if (QDir::isAbsolutePath(application.icon))
        return QIcon(application.icon);
    return QIcon::fromTheme(application.icon, fallback);
}

} // namespace

ExcludedAppPicker::ExcludedAppPicker(const QList<DesktopApplication>& applications, QWidget* parent)
    : QDialog(parent), m_applications(applications) {
    setWindowTitle(QStringLiteral("Choisir une app à exclure"));
    setModal(true);
    resize(420, 480);

    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget;
    m_list->setIconSize(QSize(24, 24));
    m_list->setUniformItemSizes(true);
    m_list->setAccessibleName(QStringLiteral("Applications"));
    // Rows follow the order of m_applications. Sorting or filtering the widget alone would make
    // selection() return another application than the one shown.
    for (const DesktopApplication& application : m_applications)
        m_list->addItem(new QListWidgetItem(iconOf(application), application.name));
    if (m_applications.isEmpty()) {
        auto* note = new QLabel(QStringLiteral("Aucune application installée n'a été trouvée."));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox;
    m_exclude = buttons->addButton(QStringLiteral("Exclure"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    m_exclude->setDefault(true);
    // Starts disabled because no row is chosen yet; the currentRowChanged handler below enables it
    // for a row of 0 or more, and disables it again at -1.
    m_exclude->setEnabled(false);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_exclude->setEnabled(row >= 0); });
    // Activating an item accepts the dialog directly, without going through the button.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
}

std::optional<ExcludedApp> ExcludedAppPicker::selection() const {
    const int row = m_list->currentRow();
    // Covers -1, the row of a list without a current item, as well as an index past the end.
    if (row < 0 || row >= m_applications.size())
        return std::nullopt;
    const DesktopApplication& application = m_applications[row];
    return ExcludedApp{application.windowClass, application.name};
}

std::optional<ExcludedApp> ExcludedAppPicker::ask(QWidget* parent) {
    // The folders are scanned again at each call and before the dialog appears, so a newly
    // installed application is listed, and a slow scan delays the opening.
    ExcludedAppPicker picker(DesktopApplications::scan(DesktopApplications::standardFolders(),
                                                       DesktopApplications::interfaceLanguages()),
                             parent);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.selection();
}

} // namespace corvane
