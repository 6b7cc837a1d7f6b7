#pragma once

#include "shortcuts/DesktopShortcutService.h"

#include <QString>
#include <QStringList>
#include <memory>

typedef struct _GSettings GSettings;

namespace corvane {

// Global shortcuts on GNOME 43-47 (no GlobalShortcuts portal): each name is a custom keybinding of
// gnome-settings-daemon's media-keys plugin, at .../custom-keybindings/corvane-<name>/, whose command is the
// desktop file's action line, so pressing the keys asks the running instance (or starts it) over the
// session bus. The desktop runs the command on press and reports no release. Only Corvane's own entries of
// the custom-keybindings list are added and removed; the person's other entries are kept as they are.
// Keys that GNOME itself or another custom keybinding already binds are reported held elsewhere, never
// taken over. The bindings stay when Corvane quits (their command starts it again); they go when the
// shortcut is cleared.
//
// Threads: GUI thread (GSettings writes go through dconf on the main context).
class GnomeKeybindingGrabber final : public DesktopShortcutService {
    Q_OBJECT

public:
    static constexpr const char* mediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* customSchema =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr const char* basePath =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

    // Null when gnome-settings-daemon's schemas are not installed.
    static std::unique_ptr<GnomeKeybindingGrabber> open(QObject* parent = nullptr);
    ~GnomeKeybindingGrabber() override;

    bool isPressOnly() const override { return true; }
    Result bind(ShortcutName name, const KeyCombination& combination) override;
    void unbind(ShortcutName name, const KeyCombination& combination) override;

    static QString entryPath(ShortcutName name);

private:
    explicit GnomeKeybindingGrabber(QObject* parent);
    QStringList customPaths() const;
    void setCustomPaths(const QStringList& paths);
    // The keys bound by GNOME itself (window manager, shell, media keys) or by a custom entry other than
    // `except`, canonical.
    bool isTaken(const QString& accelerator, const QString& except) const;

    GSettings* m_mediaKeys;
};

} // namespace corvane
