#!/usr/bin/env python3
"""Writes the map reader's test fixtures that are not written by hand.

  python3 tools/tmxfixtures/make_tmx_fixtures.py [FIXTURE_DIR]

FIXTURE_DIR defaults to tests/platform/tmx/maps. From the hand-written small-csv.tmx it writes the
same map in every other layer encoding the reader takes: small-xml.tmx (one <tile> per cell),
small-base64.tmx, small-zlib.tmx, small-gzip.tmx and small-zstd.tmx (base64 of the little-endian
32-bit gids, uncompressed or compressed). Then it draws a small PNG for every image the fixture maps
and tilesets name, at the size they give, so that the maps open in the Tiled editor with pictures
and the tests can check that resolved image paths point at real files.

Output is byte-for-byte repeatable (gzip without a time stamp, fixed zstd level), so running it again
changes nothing unless the source map changed. The tests read the committed files; they never run
this script. zstd compression uses the `zstd` command-line tool (Debian package zstd).
"""

import base64
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

DATA_CSV = re.compile(r'(?P<indent>[ \t]*)<data encoding="csv">(?P<body>.*?)</data>', re.S)
IMAGE = re.compile(r'<image\b[^>]*>')
ATTR = re.compile(r'(\w+)="([^"]*)"')

ENCODINGS = [
    ("xml", None),
    ("base64", None),
    ("zlib", "zlib"),
    ("gzip", "gzip"),
    ("zstd", "zstd"),
]


def parse_csv(body):
    fields = [f.strip() for f in body.split(",")]
    if any(not f.isdigit() for f in fields):
        raise SystemExit("csv data holds something that is not a gid: %r" % body)
    return [int(f) for f in fields]


def zstd_bytes(raw):
    # A file, not a pipe, so the frame declares its content size as Tiled's frames do.
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "layer.bin")
        with open(src, "wb") as f:
            f.write(raw)
        return subprocess.run(["zstd", "-q", "-19", "-c", src], check=True, capture_output=True).stdout


def encoded_data(gids, kind, indent):
    inner = indent + " "
    if kind == "xml":
        tiles = "".join(
            "%s<tile gid=\"%d\"/>\n" % (inner, g) if g else "%s<tile/>\n" % inner for g in gids)
        return "<data>\n%s%s</data>" % (tiles, indent)
    raw = b"".join(struct.pack("<I", g) for g in gids)
    attrs = 'encoding="base64"'
    if kind == "zlib":
        raw = zlib.compress(raw, 9)
    elif kind == "gzip":
        raw = gzip.compress(raw, compresslevel=9, mtime=0)
    elif kind == "zstd":
        raw = zstd_bytes(raw)
    if kind in ("zlib", "gzip", "zstd"):
        attrs += ' compression="%s"' % kind
    text = base64.b64encode(raw).decode("ascii")
    return "<data %s>\n%s%s\n%s</data>" % (attrs, inner, text, indent)


def write_encodings(folder):
    source = os.path.join(folder, "small-csv.tmx")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if not DATA_CSV.search(text):
        raise SystemExit(source + " has no csv layer")
    for suffix, kind in ENCODINGS:
        kind = kind or suffix

        def replace(match, kind=kind):
            indent = match.group("indent")
            return indent + encoded_data(parse_csv(match.group("body")), kind, indent)

        out = DATA_CSV.sub(replace, text)
        target = os.path.join(folder, "small-%s.tmx" % suffix)
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            f.write(out)
        print("wrote", os.path.relpath(target))


def png_bytes(width, height, seed):
    # A grid of coloured cells, one colour per 16-pixel cell, so tiles are told apart by eye.
    rows = []
    for y in range(height):
        row = bytearray([0])  # filter: none
        for x in range(width):
            cell = (x // 16) + 7 * (y // 16) + seed
            edge = x % 16 == 0 or y % 16 == 0
            r, g, b = (cell * 73) % 256, (cell * 151 + 64) % 256, (cell * 199 + 128) % 256
            row += bytes([r // 2, g // 2, b // 2, 255] if edge else [r, g, b, 255])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def write_images(folder):
    root = os.path.realpath(folder)
    wanted = {}
    for base, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith((".tmx", ".tsx")):
                continue
            with open(os.path.join(base, name), encoding="utf-8") as f:
                for tag in IMAGE.findall(f.read()):
                    attrs = dict(ATTR.findall(tag))
                    if "source" not in attrs:
                        continue
                    path = os.path.realpath(os.path.join(base, attrs["source"]))
                    if os.path.commonpath([root, path]) != root:
                        raise SystemExit("%s names an image outside the fixtures: %s" % (name, attrs["source"]))
                    wanted[path] = (int(attrs["width"]), int(attrs["height"]))
    for i, (path, (w, h)) in enumerate(sorted(wanted.items())):
        with open(path, "wb") as f:
            f.write(png_bytes(w, h, i))
        print("wrote", os.path.relpath(path))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "tests", "platform", "tmx", "maps")
    folder = os.path.normpath(folder)
    write_encodings(folder)
    write_images(folder)


if __name__ == "__main__":
    main()
