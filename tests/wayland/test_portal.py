#!/usr/bin/python3
"""A screen-cast portal for the tests, on the session bus the test made.

It answers org.freedesktop.portal.ScreenCast as the desktop portal documents it
(requests answered through Response signals on their own objects, sessions with
a Close method and a Closed signal, Start returning the streams with their
position and size, OpenPipeWireRemote handing over a PipeWire connection), and
instead of the chooser a desktop would show it serves either

  --mutter          mutter's own screen cast of its monitor Meta-0, with the
                    pointer as metadata, the pointer moved through mutter's
                    remote-desktop session, or
  --source MONITOR  video sources of the test's own (tests/wayland/pw_source),
                    MONITOR = X,Y,WxH[,nocursor][,held]; may be given more than
                    once ("held": no picture until the test says "show").

The test steers and inspects it through org.vistrel.TestPortal on
/org/vistrel/TestPortal (see the methods of TestControl).
"""

import argparse
import os
import select
import socket
import subprocess
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SCREENCAST = "org.freedesktop.portal.ScreenCast"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
CONTROL = "org.vistrel.TestPortal"

MUTTER_RD = "org.gnome.Mutter.RemoteDesktop"
MUTTER_SC = "org.gnome.Mutter.ScreenCast"
BTN_LEFT = 0x110  # linux/input-event-codes.h
# How long a source may take to start, or to end once told to, on a loaded machine.
PATIENCE = 60


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.closed = False

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        self.closed = True
        self.remove_from_connection()

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    def answer(self, response, results):
        log("answer", self._object_path, response, "(closed)" if self.closed else "")
        if self.closed:
            return
        self.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
        self.remove_from_connection()
        self.closed = True


class Session(dbus.service.Object):
    def __init__(self, portal, path, sender):
        super().__init__(portal.bus, path)
        self.portal = portal
        self.path = path
        self.sender = sender
        self.options = {}
        self.started = False
        self.closed = False
        self.mutter_rd = None
        self.sources = []

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        log("Session.Close", self.path)
        self.end(signal=False)

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass

    def end(self, signal):
        if self.closed:
            return
        self.closed = True
        if signal:
            self.Closed(dbus.Dictionary({}, signature="sv"))
        self.portal.closed_sessions += 1
        if self.mutter_rd is not None:
            try:
                self.mutter_rd.Stop(dbus_interface=MUTTER_RD + ".Session")
            except dbus.DBusException:
                pass
            self.mutter_rd = None
        self.portal.stop_sources(self)
        self.remove_from_connection()
        self.portal.sessions.pop(self.path, None)


class Portal(dbus.service.Object):
    def __init__(self, bus, args):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.args = args
        self.sessions = {}
        self.answer = 0  # the chooser's answer: 0 shares, 1 declines
        self.cursor_modes = args.cursor_modes
        self.select_options = []  # SelectSources options, as received
        self.start_calls = 0
        self.parent_windows = []  # Start's parent_window, as received
        self.closed_sessions = 0
        self.token_serial = 0
        self.source_procs = []
        self.pointer_session = None
        self.pointer_stream = None

    # ---- properties ----
    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface != SCREENCAST:
            raise dbus.exceptions.DBusException(
                "no such interface", name="org.freedesktop.DBus.Error.UnknownInterface")
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != SCREENCAST:
            return dbus.Dictionary({}, signature="sv")
        return dbus.Dictionary({
            "AvailableSourceTypes": dbus.UInt32(1 | 2),
            "AvailableCursorModes": dbus.UInt32(self.cursor_modes),
            "version": dbus.UInt32(4),
        }, signature="sv")

    def request(self, sender, options):
        token = str(options.get("handle_token", "t%d" % id(options)))
        path = "%s/request/%s/%s" % (PORTAL_PATH, sender_part(sender), token)
        return Request(self.bus, path)

    def session(self, handle, sender):
        s = self.sessions.get(str(handle))
        if s is None or s.sender != sender or s.closed:
            raise dbus.exceptions.DBusException(
                "no such session", name="org.freedesktop.portal.Error.NotFound")
        return s

    # ---- the ScreenCast interface ----
    @dbus.service.method(SCREENCAST, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        log("CreateSession", sender, dict(options))
        req = self.request(sender, options)
        token = str(options["session_handle_token"])
        path = "%s/session/%s/%s" % (PORTAL_PATH, sender_part(sender), token)
        self.sessions[path] = Session(self, path, sender)
        GLib.idle_add(lambda: req.answer(0, {"session_handle": dbus.String(path)}) and False)
        return dbus.ObjectPath(req._object_path)

    @dbus.service.method(SCREENCAST, in_signature="oa{sv}", out_signature="o",
                         sender_keyword="sender")
    def SelectSources(self, handle, options, sender=None):
        log("SelectSources", handle, dict(options))
        s = self.session(handle, sender)
        req = self.request(sender, options)
        s.options = dict(options)
        self.select_options.append(dbus.Dictionary(
            {k: v for k, v in options.items() if k != "handle_token"}, signature="sv"))
        GLib.idle_add(lambda: req.answer(0, {}) and False)
        return dbus.ObjectPath(req._object_path)

    @dbus.service.method(SCREENCAST, in_signature="osa{sv}", out_signature="o",
                         sender_keyword="sender")
    def Start(self, handle, parent_window, options, sender=None):
        log("Start", handle, repr(str(parent_window)))
        s = self.session(handle, sender)
        req = self.request(sender, options)
        self.start_calls += 1
        self.parent_windows.append(str(parent_window))
        if self.answer != 0:
            GLib.idle_add(lambda: req.answer(self.answer, {}) and False)
        elif self.args.mutter:
            self.start_mutter(s, req)
        else:
            self.start_sources(s, req)
        return dbus.ObjectPath(req._object_path)

    @dbus.service.method(SCREENCAST, in_signature="oa{sv}", out_signature="h",
                         sender_keyword="sender")
    def OpenPipeWireRemote(self, handle, options, sender=None):
        s = self.session(handle, sender)
        if not s.started:
            raise dbus.exceptions.DBusException(
                "not started", name="org.freedesktop.portal.Error.Failed")
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], "pipewire-0"))
        fd = dbus.types.UnixFd(sock.fileno())
        sock.close()
        return fd

    def results(self, s, streams):
        self.token_serial += 1
        s.started = True
        return {
            "streams": dbus.Array(streams, signature="(ua{sv})"),
            "persist_mode": dbus.UInt32(s.options.get("persist_mode", 0)),
            "restore_token": dbus.String("token-%d" % self.token_serial),
        }

    def stream(self, node, x, y, w, h):
        return dbus.Struct((dbus.UInt32(node), dbus.Dictionary({
            "position": dbus.Struct((dbus.Int32(x), dbus.Int32(y))),
            "size": dbus.Struct((dbus.Int32(w), dbus.Int32(h))),
            "source_type": dbus.UInt32(1),
        }, signature="sv")))

    # ---- serving mutter's monitor ----
    def start_mutter(self, s, req):
        cursor = int(s.options.get("cursor_mode", 1))
        mutter_cursor = {1: 0, 2: 1, 4: 2}.get(cursor, 0)
        rd = self.bus.get_object(MUTTER_RD, "/org/gnome/Mutter/RemoteDesktop")
        rd_path = rd.CreateSession(dbus_interface=MUTTER_RD)
        rd_session = self.bus.get_object(MUTTER_RD, rd_path)
        session_id = rd_session.Get(MUTTER_RD + ".Session", "SessionId",
                                    dbus_interface=dbus.PROPERTIES_IFACE)
        sc = self.bus.get_object(MUTTER_SC, "/org/gnome/Mutter/ScreenCast")
        sc_path = sc.CreateSession({"remote-desktop-session-id": session_id},
                                   dbus_interface=MUTTER_SC)
        sc_session = self.bus.get_object(MUTTER_SC, sc_path)
        stream_path = sc_session.RecordMonitor(
            "Meta-0", {"cursor-mode": dbus.UInt32(mutter_cursor)},
            dbus_interface=MUTTER_SC + ".Session")
        stream = self.bus.get_object(MUTTER_SC, stream_path)
        s.mutter_rd = rd_session
        self.pointer_session = rd_session
        self.pointer_stream = stream_path

        def added(node):
            params = stream.Get(MUTTER_SC + ".Stream", "Parameters",
                                dbus_interface=dbus.PROPERTIES_IFACE)
            x, y = params.get("position", (0, 0))
            w, h = params["size"]
            req.answer(0, self.results(s, [self.stream(node, x, y, w, h)]))

        stream.connect_to_signal("PipeWireStreamAdded", added,
                                 dbus_interface=MUTTER_SC + ".Stream")
        rd_session.connect_to_signal("Closed", lambda: s.end(signal=True),
                                     dbus_interface=MUTTER_RD + ".Session")
        rd_session.Start(dbus_interface=MUTTER_RD + ".Session")

    # ---- serving the test's own sources ----
    def start_sources(self, s, req):
        streams = []
        for monitor in self.args.source:
            parts = monitor.split(",")
            x, y = int(parts[0]), int(parts[1])
            w, h = (int(v) for v in parts[2].split("x"))
            cursor = "nocursor" not in parts[3:] and int(s.options.get("cursor_mode", 1)) == 4
            cmd = [self.args.pw_source, "--origin", "%d,%d" % (x, y), "--size", "%dx%d" % (w, h)]
            if cursor:
                cmd.append("--cursor")
            if "held" in parts[3:]:
                cmd.append("--held")
            proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True, bufsize=1)
            line = []
            if select.select([proc.stdout], [], [], PATIENCE)[0]:
                line = proc.stdout.readline().split()
            else:
                log("never came within %d s: the node of the source %s" % (PATIENCE, monitor))
            if len(line) != 2 or line[0] != "node":
                proc.kill()
                proc.wait()
                GLib.idle_add(lambda: req.answer(2, {}) and False)
                return
            s.sources.append(proc)
            streams.append(self.stream(int(line[1]), x, y, w, h))
        self.source_procs = list(s.sources)
        GLib.idle_add(lambda: req.answer(0, self.results(s, streams)) and False)

    def stop_sources(self, s):
        for proc in s.sources:
            if proc.poll() is None:
                proc.stdin.close()
                try:
                    proc.wait(timeout=PATIENCE)
                except subprocess.TimeoutExpired:
                    log("never came within %d s: the end of the source" % PATIENCE)
                    proc.kill()
                    proc.wait()
        s.sources = []

    def tell_sources(self, line):
        for proc in self.source_procs:
            if proc.poll() is None:
                proc.stdin.write(line + "\n")
                proc.stdin.flush()


class TestControl(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, "/org/vistrel/TestPortal")
        self.portal = portal

    @dbus.service.method(CONTROL, in_signature="u", out_signature="")
    def SetAnswer(self, response):
        """The chooser's answer from now on: 0 shares, 1 declines, 2 fails."""
        self.portal.answer = int(response)

    @dbus.service.method(CONTROL, in_signature="u", out_signature="")
    def SetCursorModes(self, modes):
        """The cursor modes offered from now on (AvailableCursorModes)."""
        self.portal.cursor_modes = int(modes)

    @dbus.service.method(CONTROL, in_signature="dd", out_signature="")
    def MovePointer(self, x, y):
        """Moves the pointer to desktop position (x, y)."""
        if self.portal.args.mutter:
            if self.portal.pointer_session is None:
                raise dbus.exceptions.DBusException("no session yet")
            self.portal.pointer_session.NotifyPointerMotionAbsolute(
                self.portal.pointer_stream, dbus.Double(x), dbus.Double(y),
                dbus_interface=MUTTER_RD + ".Session")
        else:
            self.portal.tell_sources("move %d %d" % (int(x), int(y)))

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Click(self):
        """A left click where the pointer is, through mutter's seat."""
        rd = self.portal.pointer_session
        if rd is None:
            raise dbus.exceptions.DBusException("no session yet")
        for pressed in (True, False):
            rd.NotifyPointerButton(dbus.Int32(BTN_LEFT), pressed,
                                   dbus_interface=MUTTER_RD + ".Session")

    @dbus.service.method(CONTROL, in_signature="au", out_signature="")
    def PressKeys(self, keysyms):
        """Presses the keys in order and lets them go in reverse, through mutter's seat."""
        rd = self.portal.pointer_session
        if rd is None:
            raise dbus.exceptions.DBusException("no session yet")
        for k in keysyms:
            rd.NotifyKeyboardKeysym(dbus.UInt32(k), True, dbus_interface=MUTTER_RD + ".Session")
        for k in reversed(keysyms):
            rd.NotifyKeyboardKeysym(dbus.UInt32(k), False, dbus_interface=MUTTER_RD + ".Session")

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def TellSources(self, line):
        """Passes a command to every source of the test: 'format RGBx', 'stop', 'show'."""
        self.portal.tell_sources(str(line))

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def CloseSessions(self):
        """Ends every started session from the desktop's side (Closed signal)."""
        for s in list(self.portal.sessions.values()):
            if s.started:
                s.end(signal=True)

    @dbus.service.method(CONTROL, in_signature="", out_signature="aa{sv}")
    def SelectOptions(self):
        return dbus.Array(self.portal.select_options, signature="a{sv}")

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def ParentWindows(self):
        """The parent_window of every Start call so far."""
        return dbus.Array(self.portal.parent_windows, signature="s")

    @dbus.service.method(CONTROL, in_signature="", out_signature="uuu")
    def Counts(self):
        """Start calls so far, sessions open now, sessions closed so far."""
        return (dbus.UInt32(self.portal.start_calls), dbus.UInt32(len(self.portal.sessions)),
                dbus.UInt32(self.portal.closed_sessions))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mutter", action="store_true")
    parser.add_argument("--source", action="append", default=[])
    parser.add_argument("--pw-source", default="")
    # Leave it to the streams to show that the compositor ended.
    parser.add_argument("--quiet-close", action="store_true")
    parser.add_argument("--cursor-modes", type=int, default=1 | 2 | 4)
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, args)
    TestControl(bus, portal)
    loop = GLib.MainLoop()
    if args.mutter and not args.quiet_close:
        # The compositor ending ends its screen casts: say so to the clients.
        def owner_changed(name, old, new):
            if name == MUTTER_SC and not new:
                for s in list(portal.sessions.values()):
                    if s.started:
                        s.mutter_rd = None
                        s.end(signal=True)
        bus.add_signal_receiver(owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")
    bus.request_name(BUS_NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    print("ready", flush=True)
    try:
        loop.run()
    finally:
        for s in list(portal.sessions.values()):
            portal.stop_sources(s)


if __name__ == "__main__":
    sys.exit(main())
