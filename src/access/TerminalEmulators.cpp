/*
 * Recognizes terminal emulators by looking an application identifier up in a fixed set of names.
 */
#include "access/TerminalEmulators.h"

#include <QSet>

namespace corvane {

// The set is built on the first call and shared by later ones. Names match whole, not by prefix,
// which is why "gnome-terminal" and "gnome-terminal-server" are separate entries; a terminal that
// reports several classes needs one entry for each.
bool isTerminalEmulator(const std::optional<QString>& applicationID) {
    // WM_CLASS classes of common terminal emulators, compared without case.
    static const QSet<QString> terminals = {
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("guake"),
        QStringLiteral("yakuake"),
        QStringLiteral("tilda"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("sakura"),
        QStringLiteral("terminology"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("blackbox"),
        QStringLiteral("com.raggesilver.blackbox"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("deepin-terminal"),
        QStringLiteral("eterm"),
        QStringLiteral("hyper"),
        QStringLiteral("contour"),
        QStringLiteral("cosmic-term"),
        QStringLiteral("ghostty"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("pantheon-terminal"),
        QStringLiteral("roxterm"),
        QStringLiteral("termite"),
        QStringLiteral("zutty"),
        QStringLiteral("lxqt-terminal"),
    };
    // Only the identifier is lower-cased, so an entry must itself be written in lower case or it
    // can never match. "XTerm" becomes "xterm" and is found, while "xterm-256color" is not. A
    // missing identifier gives false.
    return applicationID && terminals.contains(applicationID->toLower());
}

} // namespace corvane
