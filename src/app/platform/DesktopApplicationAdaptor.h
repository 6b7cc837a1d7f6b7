#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace corvane {

class ServicesProvider;

// org.freedesktop.Application on the Services object, for launchers that start Corvane through its
// D-Bus activatable desktop file: Activate and Open bring the running instance forward, and the desktop
// file's actions "correct", "translate" and "rephrase" run on the text selected in any X11 application
// (the primary selection), or, in a Wayland session, start the normal capture of the focused application's
// selection as a shortcut does. An unknown action or an empty selection does nothing. GUI thread.
class DesktopApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit DesktopApplicationAdaptor(ServicesProvider& services);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData);

private:
    ServicesProvider& m_services;
};

} // namespace corvane
