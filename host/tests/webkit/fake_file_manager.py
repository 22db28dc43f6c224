#!/usr/bin/env python3
# A file manager as the desktop's standard interface sees it: org.freedesktop.FileManager1 on the
# session bus, writing the addresses of each ShowItems call, one a line, to a file. Creates the
# file READY once it owns the name.
# usage: fake_file_manager.py RECORD READY
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/></method>
  </interface>
</node>
"""

record, ready = sys.argv[1], sys.argv[2]
loop = GLib.MainLoop()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    uris, _startup = parameters.unpack()
    with open(record, "a", encoding="utf-8") as out:
        out.write(f"{method} {' '.join(uris)}\n")
    invocation.return_value(None)


def on_bus(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/FileManager1", info.interfaces[0], on_call, None, None)


def on_name(connection, name):
    open(ready, "w").close()


def on_lost(connection, name):
    loop.quit()


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
loop.run()
