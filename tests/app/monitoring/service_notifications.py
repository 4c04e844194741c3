#!/usr/bin/python3
"""A desktop notification service for the tests, on the session bus it is
started in: it takes the name org.freedesktop.Notifications, answers as a real
one does and writes each notification it receives as one JSON line.

    service_notifications.py JOURNAL PRET

PRET is created once the name is held.
"""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, journal):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.journal = journal
        self.numero = 0

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, application, remplace, icone, titre, corps, actions, indications, delai):
        self.numero += 1
        with open(self.journal, "a", encoding="utf-8") as f:
            f.write(json.dumps({
                "application": str(application), "remplace": int(remplace), "icone": str(icone),
                "titre": str(titre), "corps": str(corps), "actions": [str(a) for a in actions],
                "indications": {str(k): int(v) if isinstance(v, (dbus.Byte, dbus.Int32, dbus.UInt32)) else str(v)
                                for k, v in indications.items()},
                "delai": int(delai)}, ensure_ascii=False) + "\n")
        return dbus.UInt32(self.numero)

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("essai", "Sorvane", "1", "1.2")

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, numero):
        pass


def main():
    journal, pret = sys.argv[1], sys.argv[2]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    nom = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
    service = Notifications(bus, journal)
    open(pret, "w").close()
    GLib.MainLoop().run()
    del nom, service


if __name__ == "__main__":
    main()
