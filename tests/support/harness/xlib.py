"""Xlib called directly through ctypes, for what no command-line tool does: asking a window to
close as a window manager would, and reading the startup-notification messages on a display."""
import ctypes
import threading
import time

from .scenario import check


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent (24 longs) so that it can also
    receive one."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


CLIENT_MESSAGE = 33


X_ERRORS = []
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


@X_ERROR_HANDLER
def note_x_error(display, event):
    """Xlib's default handler would end this process at the first error: note it instead."""
    X_ERRORS.append(ctypes.string_at(event, 40)[32])  # XErrorEvent's error_code
    return 0


def xlib():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def close_window(display, window):
    """Asks the window to close as a window manager does: a WM_DELETE_WINDOW client message."""
    x11 = xlib()
    x11.XSetErrorHandler(note_x_error)
    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, f"cannot open {display}")
    event = ClientMessage(type=CLIENT_MESSAGE, window=int(window), format=32)
    event.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    event.data[1] = 0  # CurrentTime
    del X_ERRORS[:]
    x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)
    check(not X_ERRORS, f"X error {X_ERRORS} closing window {window}: is it gone already?")


class StartupMessages:
    """The startup-notification messages sent on an X display (_NET_STARTUP_INFO), as a desktop's
    launch feedback reads them."""

    def __init__(self, display):
        self.x11 = x11 = xlib()
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, f"cannot open {display}")
        self.begin = x11.XInternAtom(self.dpy, b"_NET_STARTUP_INFO_BEGIN", 0)
        self.more = x11.XInternAtom(self.dpy, b"_NET_STARTUP_INFO", 0)
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), 1 << 22)  # PropertyChange
        self.messages = []
        self.stopped = False
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def close(self):
        """Before the display goes: Xlib would end this whole process when it lost it."""
        self.stopped = True
        self.reader.join()
        self.x11.XCloseDisplay(self.dpy)

    def read(self):
        event = ClientMessage()
        partial = b""
        while not self.stopped:
            if not self.x11.XPending(self.dpy):
                time.sleep(0.02)
                continue
            self.x11.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type != CLIENT_MESSAGE or event.message_type not in (self.begin, self.more):
                continue
            chunk = ctypes.string_at(ctypes.addressof(event) + ClientMessage.data.offset, 20)
            if event.message_type == self.begin:
                partial = b""
            partial += chunk
            if b"\0" in partial:
                self.messages.append(partial.split(b"\0")[0].decode())
                partial = b""
