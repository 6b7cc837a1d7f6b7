#!/usr/bin/python3
# A stand-in for the desktop's settings portal (org.freedesktop.portal.Settings) on the session bus, as
# GNOME's and KDE's portals answer it. Arguments: --version N (1: no ReadOne, as portals before 1.15),
# then the settings it starts with, as group/key=value with the value in GVariant text
# ("org.freedesktop.appearance/color-scheme=uint32 1"). The test changes a setting through
# org.corvane.test.SettingsPortal.Set(group, key, value), which emits SettingChanged as the desktop does.
import sys
from gi.repository import Gio, GLib

version = 2
settings = {}
arguments = sys.argv[1:]
while arguments:
    argument = arguments.pop(0)
    if argument == "--version":
        version = int(arguments.pop(0))
        continue
    name, text = argument.split("=", 1)
    group, key = name.split("/", 1)
    settings[(group, key)] = GLib.Variant.parse(None, text, None, None)

READ_ONE = """<method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>"""
XML = """<node>
<interface name="org.freedesktop.portal.Settings">
  <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  %s
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  <property name="version" type="u" access="read"/>
</interface>
<interface name="org.corvane.test.SettingsPortal">
  <method name="Set"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/></method>
</interface>
</node>""" % (READ_ONE if version >= 2 else "")

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
node = Gio.DBusNodeInfo.new_for_xml(XML)
PATH = "/org/freedesktop/portal/desktop"


def method(connection, sender, path, interface, name, parameters, invocation):
    if name == "Set":
        group, key, value = parameters.get_child_value(0).get_string(), parameters.get_child_value(1).get_string(), \
            parameters.get_child_value(2).get_variant()
        settings[(group, key)] = value
        invocation.return_value(None)
        bus.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                        GLib.Variant("(ssv)", (group, key, value)))
    elif name == "ReadAll":
        namespaces = parameters.unpack()[0]
        found = {}
        for (group, key), value in settings.items():
            if not namespaces or group in namespaces:
                found.setdefault(group, {})[key] = value
        invocation.return_value(GLib.Variant("(a{sa{sv}})", (found,)))
    else:
        group, key = parameters.unpack()
        value = settings.get((group, key))
        if value is None:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
        elif name == "Read":
            # The older call wraps the value in one variant more than its signature says.
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))
        else:
            invocation.return_value(GLib.Variant("(v)", (value,)))


def get_property(connection, sender, path, interface, name):
    return GLib.Variant("u", version)


for info in node.interfaces:
    bus.register_object(PATH, info, method, get_property, None)


def owned(connection, name):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, owned, None)
GLib.MainLoop().run()
