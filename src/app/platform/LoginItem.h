#pragma once

#include <QString>

namespace corvane {

// Starting at login through an XDG autostart entry, "$XDG_CONFIG_HOME/autostart/corvane.desktop".
// The item is on when that file exists, is not Hidden and runs this executable.
class LoginItem {
public:
    // `executable`: what the entry runs (the AppImage when running from one).
    LoginItem(QString autostartFolder, QString executable);
    static LoginItem live();

    QString filePath() const;
    bool isEnabled() const;
    // Writes or removes the entry only when its state differs from the wanted one. A failure is logged
    // ("Login item not updated: …"); the next application tries again. Never throws.
    void apply(bool wanted) const;

private:
    QString m_folder;
    QString m_executable;
};

} // namespace corvane
