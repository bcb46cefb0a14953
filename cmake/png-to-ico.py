#!/usr/bin/env python3
"""png-to-ico.py OUT.ico IN.png... -- a Windows icon file of PNG pictures.

Each picture goes in as it is, PNG-compressed, which Windows reads from Vista
on: no conversion, and the same pictures give the same bytes. Sizes up to 256
pixels a side, as the icon format allows.
"""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"png-to-ico: {name} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if not (1 <= width <= 256 and 1 <= height <= 256):
        sys.exit(f"png-to-ico: {name} is {width}x{height}; an icon holds at most 256x256")
    return width, height


def main(out, pngs):
    pictures = []
    for name in pngs:
        with open(name, "rb") as f:
            data = f.read()
        pictures.append((png_size(data, name), data))
    pictures.sort(key=lambda p: p[0])
    # The header, one 16-byte entry a picture, then the pictures.
    ico = bytearray(struct.pack("<HHH", 0, 1, len(pictures)))
    offset = 6 + 16 * len(pictures)
    for (width, height), data in pictures:
        # 256 is written as 0; 32 bits a pixel, one plane, no palette.
        ico += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in pictures:
        ico += data
    with open(out, "wb") as f:
        f.write(ico)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.splitlines()[0])
    main(sys.argv[1], sys.argv[2:])
