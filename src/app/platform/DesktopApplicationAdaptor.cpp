/*
 * Turns a launcher's D-Bus calls into calls on the Services object, which is both the adaptor's
 * parent and its target. Opening files does the same as activating, as the URIs are ignored.
 */
#include "platform/DesktopApplicationAdaptor.h"

#include "shell/ServicesProvider.h"

#include <QClipboard>
#include <QGuiApplication>

namespace corvane {

DesktopApplicationAdaptor::DesktopApplicationAdaptor(ServicesProvider& services)
    : QDBusAbstractAdaptor(&services), m_services(services) {}

void DesktopApplicationAdaptor::Activate(const QVariantMap&) {
    m_services.Activate();
}

void DesktopApplicationAdaptor::Open(const QStringList&, const QVariantMap&) {
    m_services.Activate();
}

void DesktopApplicationAdaptor::ActivateAction(const QString& name, const QVariantList&, const QVariantMap&) {
    // Services gets the action first; the primary selection is read only when it declines.
    if (m_services.runDesktopAction(name))
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Platforms without a primary selection stop here, since there is no text to act on.
    if (!clipboard || !clipboard->supportsSelection())
        return;
    const QString text = clipboard->text(QClipboard::Selection);
    if (name == QLatin1String("correct"))
        m_services.correctSelection(text);
    else if (name == QLatin1String("translate"))
        m_services.translateSelection(text);
    else if (name == QLatin1String("rephrase"))
        m_services.rephraseSelection(text);
}

} // namespace corvane
