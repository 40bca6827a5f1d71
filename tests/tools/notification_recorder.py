#!/usr/bin/python3
# A freedesktop notification service for tests: owns org.freedesktop.Notifications on the
# session bus and appends one JSON line per Notify call (summary, body, app name) to the
# file named by the first argument, with the desktop entry it names. The second argument, when
# given, lists the capabilities it declares, comma-separated (else only "body"). Prints "ready"
# once the name is owned.
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


class Recorder(dbus.service.Object):
    def __init__(self, bus, path, capabilities):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.path = path
        self.capabilities = capabilities
        self.next_id = 0

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        self.next_id += 1
        with open(self.path, "a", encoding="utf-8") as out:
            out.write(json.dumps({"app": str(app_name), "summary": str(summary), "body": str(body),
                                  "desktop_entry": str(hints.get("desktop-entry", ""))}) + "\n")
        return self.next_id

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return self.capabilities

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("brinkel-test-recorder", "brinkel", "1", "1.2")

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
    capabilities = sys.argv[2].split(",") if len(sys.argv) > 2 else ["body"]
    recorder = Recorder(bus, sys.argv[1], capabilities)
    try:
        print("ready", flush=True)
    except BrokenPipeError:
        # The test has stopped listening for the word; the calls are still to be recorded.
        pass
    GLib.MainLoop().run()
    del name, recorder


if __name__ == "__main__":
    main()
