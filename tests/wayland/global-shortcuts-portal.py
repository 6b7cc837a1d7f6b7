#!/usr/bin/python3
# A stand-in for a desktop portal whose GlobalShortcuts binds (KDE Plasma 6, GNOME 48): Plasma 5.27's binds
# nothing through the standard calls, and no newer desktop is packaged here. It keeps its shortcuts across
# sessions of the same token, as desktops do, binds what BindShortcuts asks with keys of its own choosing,
# and takes orders from the test on org.corvane.test.Portal: Press(id), Release(id), Calls() -> as. Its
# version is the first argument (2 when none: with ConfigureShortcuts).
import sys
from gi.repository import Gio, GLib

XML = """<node>
<interface name="org.freedesktop.portal.GlobalShortcuts">
  <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
    <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <method name="ListShortcuts"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
    <arg type="o" direction="out"/></method>
  <method name="ConfigureShortcuts"><arg type="o" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/></method>
  <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
  <signal name="Deactivated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
  <property name="version" type="u" access="read"/>
</interface>
<interface name="org.freedesktop.host.portal.Registry">
  <method name="Register"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/></method>
</interface>
<interface name="org.corvane.test.Portal">
  <method name="Press"><arg type="s" direction="in"/></method>
  <method name="Release"><arg type="s" direction="in"/></method>
  <method name="Calls"><arg type="as" direction="out"/></method>
</interface>
</node>"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
node = Gio.DBusNodeInfo.new_for_xml(XML)
bound = {}  # id -> trigger description, kept across sessions
calls = []
session = [None]
PATH = "/org/freedesktop/portal/desktop"


def respond(sender, token, results):
    request = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
    GLib.idle_add(lambda: bus.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                                          GLib.Variant("(ua{sv})", (0, results))) and False)
    return request


def listed():
    return GLib.Variant("a(sa{sv})", [(i, {"description": GLib.Variant("s", d[0]),
                                           "trigger_description": GLib.Variant("s", d[1])})
                                      for i, d in bound.items()])


def method(connection, sender, path, interface, name, parameters, invocation):
    args = parameters.unpack()
    calls.append(name)
    if name == "Register":
        calls[-1] = "Register " + args[0]
        invocation.return_value(None)
    elif name == "CreateSession":
        options = args[0]
        session[0] = "/org/freedesktop/portal/desktop/session/%s/%s" % (sender[1:].replace(".", "_"),
                                                                         options["session_handle_token"])
        calls[-1] = "CreateSession " + options["session_handle_token"]
        invocation.return_value(GLib.Variant("(o)", (respond(sender, options["handle_token"],
                                                             {"session_handle": GLib.Variant("s", session[0])}),)))
    elif name == "ListShortcuts":
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"],
                                                             {"shortcuts": listed()}),)))
    elif name == "BindShortcuts":
        calls[-1] = "BindShortcuts " + ",".join(sorted(i for i, _ in args[1]))
        for shortcut_id, properties in args[1]:
            # The desktop's own choice of keys, said in its own words.
            bound[shortcut_id] = (properties.get("description", ""),
                                  "Desktop keys for " + properties.get("preferred_trigger", "nothing"))
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[3]["handle_token"],
                                                             {"shortcuts": listed()}),)))
    elif name == "ConfigureShortcuts":
        invocation.return_value(None)
    elif name in ("Press", "Release"):
        signal = "Activated" if name == "Press" else "Deactivated"
        bus.emit_signal(None, PATH, "org.freedesktop.portal.GlobalShortcuts", signal,
                        GLib.Variant("(osta{sv})", (session[0], args[0], 0, {})))
        invocation.return_value(None)
    elif name == "Calls":
        invocation.return_value(GLib.Variant("(as)", (calls,)))


VERSION = int(sys.argv[1]) if len(sys.argv) > 1 else 2


def get_property(connection, sender, path, interface, name):
    return GLib.Variant("u", VERSION)


for info in node.interfaces:
    bus.register_object(PATH, info, method, get_property, None)
# Owned before "ready": a test that starts right after an earlier stand-in ended finds this one, not no one.
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.freedesktop.portal.Desktop", 4)), None, Gio.DBusCallFlags.NONE, -1, None)
print("ready", flush=True)
GLib.MainLoop().run()
