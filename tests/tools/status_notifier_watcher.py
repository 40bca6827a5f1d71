#!/usr/bin/python3
# A tray host for tests: owns org.kde.StatusNotifierWatcher on the session bus and appends one
# JSON line to the file named by the first argument for each item that registers (its sender
# and the service it named) and for each launcher-entry Update signal (the application and
# its count). Prints "ready" once the name is owned.
import json
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
INTROSPECTION = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>"""

record_path = sys.argv[1]
items = []


def record(entry):
    with open(record_path, "a", encoding="utf-8") as out:
        out.write(json.dumps(entry) + "\n")


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        service = parameters.unpack()[0]
        items.append(service)
        record({"registered": service, "sender": sender})
    invocation.return_value(None)


def on_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_launcher(connection, sender, path, interface, signal, parameters):
    app_uri, properties = parameters.unpack()
    record({"launcher": app_uri, "count": properties.get("count"), "visible": properties.get("count-visible")})


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
    connection.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_property, None)
    connection.signal_subscribe(None, "com.canonical.Unity.LauncherEntry", "Update", None, None,
                                Gio.DBusSignalFlags.NONE, on_launcher)


def on_name(connection, name):
    try:
        print("ready", flush=True)
    except BrokenPipeError:
        pass


def main():
    Gio.bus_own_name(Gio.BusType.SESSION, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_bus, on_name, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
