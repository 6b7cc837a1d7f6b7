#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace corvane::test {

// A home of its own for the real executable, removed with it: a data folder and a configuration folder
// whose settings file the test seeds. The environment starts the executable there, on the X server.
class ExecutableHome {
public:
    // Writes the settings file; false when the home or the file could not be made.
    bool seed(const QByteArray& settingsJson) const {
        if (!m_root.isValid() || !QDir().mkpath(QFileInfo(settingsPath()).path()))
            return false;
        QFile file(settingsPath());
        return file.open(QIODevice::WriteOnly) && file.write(settingsJson) == settingsJson.size();
    }
    QString settingsPath() const { return m_root.filePath(QStringLiteral("config/Corvane/settings.json")); }
    // A file of the data folder.
    QString dataFile(const QString& name) const { return m_root.filePath(QStringLiteral("data/") + name); }
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_HOME"), m_root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

private:
    QTemporaryDir m_root;
};

} // namespace corvane::test
