#!/usr/bin/env python3
"""Asks an X window to close, as a window manager's close button does.

    fermer_fenetre.py WINDOW_ID

Sends the WM_DELETE_WINDOW message of the ICCCM, so that the application closes
its window through its own path, where killing it or destroying the window would
not. Uses libX11 through ctypes: the test machine has no window manager.
"""

import ctypes
import ctypes.util
import sys


class MessageClient(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Evenement(ctypes.Union):
    _fields_ = [("client", MessageClient), ("remplissage", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33


def main():
    fenetre = int(sys.argv[1], 0)
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Evenement)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    affichage = x11.XOpenDisplay(None)
    if not affichage:
        sys.exit("pas d'affichage X")
    evenement = Evenement()
    message = evenement.client
    message.type = CLIENT_MESSAGE
    message.window = fenetre
    message.message_type = x11.XInternAtom(affichage, b"WM_PROTOCOLS", 0)
    message.format = 32
    message.data[0] = x11.XInternAtom(affichage, b"WM_DELETE_WINDOW", 0)
    message.data[1] = 0  # CurrentTime
    if not x11.XSendEvent(affichage, fenetre, 0, 0, ctypes.byref(evenement)):
        sys.exit("message refusé")
    x11.XFlush(affichage)
    x11.XCloseDisplay(affichage)


if __name__ == "__main__":
    main()
