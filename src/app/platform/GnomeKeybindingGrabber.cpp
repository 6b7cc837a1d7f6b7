/*
 * Binds shortcuts by writing GNOME custom keybindings, each of which runs a command, instead of
 * grabbing keys itself. A binding has two parts: an entry with name, command and accelerator at a
 * path derived from the shortcut, and that path's presence in the media-keys list. bind() first
 * looks for the accelerator among the other custom entries and GNOME's own bindings, then writes
 * both parts; unbind() removes both. The settings are the only record, so nothing about a binding
 * is cached here.
 */
#include "platform/GnomeKeybindingGrabber.h"

#include "kit/app/Log.h"
#include "platform/XkbKeyNames.h"
#include "shortcuts/DesktopShortcutAction.h"

// GIO names a structure member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

namespace corvane {

namespace {

// Needed before g_settings_new(), which aborts the process when a schema is not installed. TRUE
// extends the search to the parent sources.
bool hasSchema(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

// The key must exist and hold a string array; GLib treats anything else as a programming error.
// The strings are copied before GLib's array is freed.
QStringList strv(GSettings* settings, const char* key) {
    QStringList list;
    gchar** values = g_settings_get_strv(settings, key);
    for (gchar** value = values; value && *value; ++value)
        list << QString::fromUtf8(*value);
    g_strfreev(values);
    return list;
}

QString string(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

// The schema has no fixed path, so each entry is opened with its own. The caller must unref the
// result.
GSettings* customEntry(const QString& path) {
    return g_settings_new_with_path(GnomeKeybindingGrabber::customSchema, path.toUtf8().constData());
}

// Accelerators that GNOME binds itself, in the schemas whose every key is a list of them.
constexpr const char* systemSchemas[] = {"org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
                                         "org.gnome.mutter.keybindings",
                                         "org.gnome.mutter.wayland.keybindings"};

} // namespace

std::unique_ptr<GnomeKeybindingGrabber> GnomeKeybindingGrabber::open(QObject* parent) {
    if (!hasSchema(mediaKeysSchema) || !hasSchema(customSchema)) {
        qCWarning(lcShortcuts, "GNOME's keybinding settings are not installed");
        return nullptr;
    }
    // The constructor is not public, so std::make_unique could not call it.
    return std::unique_ptr<GnomeKeybindingGrabber>(new GnomeKeybindingGrabber(parent));
}

GnomeKeybindingGrabber::GnomeKeybindingGrabber(QObject* parent)
    : DesktopShortcutService(parent), m_mediaKeys(g_settings_new(mediaKeysSchema)) {}

GnomeKeybindingGrabber::~GnomeKeybindingGrabber() {
    // GSettings writes are asynchronous; this waits until they are handed over. The bindings
    // themselves stay in the settings.
    g_settings_sync();
    g_object_unref(m_mediaKeys);
}

// The path depends only on the shortcut's name, so a later run finds and rewrites the same entry
// instead of adding another.
QString GnomeKeybindingGrabber::entryPath(ShortcutName name) {
    return QLatin1String(basePath) + QStringLiteral("corvane-") + rawValue(name) + QLatin1Char('/');
}

QStringList GnomeKeybindingGrabber::customPaths() const {
    return strv(m_mediaKeys, "custom-keybindings");
}

void GnomeKeybindingGrabber::setCustomPaths(const QStringList& paths) {
    // Owns the UTF-8 text that the pointers in values refer to, so it must live until the settings
    // call returns.
    QList<QByteArray> bytes;
    for (const QString& path : paths)
        bytes << path.toUtf8();
    std::vector<const gchar*> values;
    for (const QByteArray& path : bytes)
        values.push_back(path.constData());
    // GLib finds the end of the array by this null pointer.
    values.push_back(nullptr);
    g_settings_set_strv(m_mediaKeys, "custom-keybindings", values.data());
}

// The accelerator must already be in canonical form, since each binding read is put in that form
// before the comparison. The shortcut's own path is excepted, otherwise binding the same keys
// again would count as a conflict.
bool GnomeKeybindingGrabber::isTaken(const QString& accelerator, const QString& except) const {
    for (const QString& path : customPaths()) {
        if (path == except)
            continue;
        GSettings* entry = customEntry(path);
        const bool same = canonicalGnomeAccelerator(string(entry, "binding")) == accelerator;
        g_object_unref(entry);
        if (same)
            return true;
    }
    for (const char* id : systemSchemas) {
        if (!hasSchema(id))
            continue;
        GSettings* settings = g_settings_new(id);
        GSettingsSchema* schema = nullptr;
        // This hands out a reference of its own, released below along with the settings.
        g_object_get(settings, "settings-schema", &schema, nullptr);
        gchar** keys = g_settings_schema_list_keys(schema);
        bool found = false;
        for (gchar** key = keys; key && *key && !found; ++key) {
            GVariant* value = g_settings_get_value(settings, *key);
            // Keys of another type are skipped, because strv() may only read string arrays.
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
                for (const QString& bound : strv(settings, *key))
                    found = found || canonicalGnomeAccelerator(bound) == accelerator;
            }
            g_variant_unref(value);
        }
        g_strfreev(keys);
        g_settings_schema_unref(schema);
        g_object_unref(settings);
        if (found)
            return true;
    }
    return false;
}

KeyGrabber::Result GnomeKeybindingGrabber::bind(ShortcutName name, const KeyCombination& combination) {
    const std::optional<QString> accelerator = gnomeAccelerator(combination);
    if (!accelerator)
        return Result::unsupported;
    const QString path = entryPath(name);
    if (isTaken(canonicalGnomeAccelerator(*accelerator), path)) {
        // The shortcut's earlier entry goes too, so a refused change does not leave the old keys
        // active.
        unbind(name, combination);
        return Result::heldElsewhere;
    }
    // The entry is filled in before its path is listed, so it is complete by the time the list
    // names it.
    GSettings* entry = customEntry(path);
    g_settings_set_string(entry, "name", shortcutDescription(name).toUtf8().constData());
    g_settings_set_string(entry, "command", desktopActionCommand(name).toUtf8().constData());
    g_settings_set_string(entry, "binding", accelerator->toUtf8().constData());
    g_object_unref(entry);
    QStringList paths = customPaths();
    // When the path is already listed, rewriting the entry is enough; a second copy would be a
    // duplicate.
    if (!paths.contains(path)) {
        paths << path;
        setCustomPaths(paths);
    }
    g_settings_sync();
    return Result::grabbed;
}

// The entry is found by name alone, so the combination is not needed, and calling this for an
// unbound shortcut does no harm to the list.
void GnomeKeybindingGrabber::unbind(ShortcutName name, const KeyCombination&) {
    const QString path = entryPath(name);
    QStringList paths = customPaths();
    // The path leaves the list before the fields are reset, the reverse of bind(), so the list
    // does not name a half-cleared entry.
    if (paths.removeAll(path))
        setCustomPaths(paths);
    GSettings* entry = customEntry(path);
    for (const char* key : {"name", "command", "binding"})
        g_settings_reset(entry, key);
    g_object_unref(entry);
    g_settings_sync();
}

} // namespace corvane
