#!/usr/bin/python3
"""Moves the pointer as a mouse does, through XTest, so that the X server raises
raw motion events (xdotool mousemove warps it, which raises none).

usage: move_pointer.py X Y            one motion to (X, Y)
       move_pointer.py --circle X Y   about 50 motions a second, for ever, in a
                                      200 x 200 square around (X, Y), stepping
                                      as bench/cpu_measure.sh always has
       move_pointer.py --circle X Y --rate N   the same steps, N a second, paced
                                      by the clock (not by sleeps that add up)
"""
import ctypes
import sys
import time


def main():
    circle = sys.argv[1:2] == ["--circle"]
    args = sys.argv[2:] if circle else sys.argv[1:]
    rate = None
    if circle and len(args) == 4 and args[2] == "--rate":
        rate = float(args[3])
        args = args[:2]
    if len(args) != 2:
        sys.exit(__doc__)
    x, y = int(args[0]), int(args[1])
    xlib = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("move_pointer.py: cannot open the X display")

    def move(to_x, to_y):
        xtst.XTestFakeMotionEvent(display, -1, to_x, to_y, 0)
        xlib.XSync(display, 0)

    if not circle:
        move(x, y)
        return
    i = 0
    start = time.monotonic()
    while True:
        move(x + i % 200 - 100, y + (i * 7) % 200 - 100)
        i += 1
        if rate is None:
            time.sleep(0.02)
        else:
            time.sleep(max(0.0, start + i / rate - time.monotonic()))


if __name__ == "__main__":
    main()
