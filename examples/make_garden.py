#!/usr/bin/env python3
"""Draws the example scene garden/: its pictures and scene.json.

Both are committed; run this only to change them. It needs nothing beyond
Python's standard library: PNGs are written by hand with zlib. The scene
names each object's and character's properties as the editor does (X, Y,
Image, Visible, Transparency, Baseline, IgnoreWalkbehinds, Room); the
preview's docs/scene-format.txt describes every field.
"""
import json
import os
import struct
import zlib

WIDTH, HEIGHT = 256, 144
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "garden")


def write_png(name, width, height, rows, colour_type):
    """rows: a list of bytes objects, one per row (RGBA or grey)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def canvas(width, height, pixel=(0, 0, 0, 0)):
    return [[pixel] * width for _ in range(height)]


def rectangle(picture, left, top, width, height, pixel):
    for y in range(top, top + height):
        for x in range(left, left + width):
            picture[y][x] = pixel


def disc(picture, cx, cy, radius, pixel):
    for y in range(len(picture)):
        for x in range(len(picture[0])):
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                picture[y][x] = pixel


def save_rgba(name, picture):
    rows = [bytes(channel for pixel in row for channel in pixel) for row in picture]
    write_png(name, len(picture[0]), len(picture), rows, 6)


# Background: sky, grass, a tree (trunk and crown) and a hedge.
background = canvas(WIDTH, HEIGHT)
for y in range(HEIGHT):
    for x in range(WIDTH):
        background[y][x] = ((120 + y // 3, 170 + y // 4, 230, 255) if y < 70 else
                            (70 + (x * 7 + y * 3) % 20, 140, 60, 255))
rectangle(background, 40, 40, 16, 80, (110, 70, 40, 255))      # trunk
disc(background, 48, 36, 28, (40, 110, 50, 255))               # crown
rectangle(background, 150, 92, 90, 22, (30, 90, 40, 255))      # hedge
save_rgba("background.png", background)

# Walk-behind mask: area 1 the trunk, area 2 the hedge; grey, one byte a pixel.
mask = [[0] * WIDTH for _ in range(HEIGHT)]
for y in range(40, 120):
    for x in range(40, 56):
        mask[y][x] = 1
for y in range(92, 114):
    for x in range(150, 240):
        mask[y][x] = 2
write_png("walkbehind-mask.png", WIDTH, HEIGHT, [bytes(row) for row in mask], 0)

# Sprites, alpha 0 where they show nothing.
hero = canvas(16, 32)
disc(hero, 8, 5, 5, (240, 200, 160, 255))
rectangle(hero, 3, 11, 10, 13, (60, 80, 200, 255))
rectangle(hero, 4, 24, 3, 8, (50, 40, 30, 255))
rectangle(hero, 9, 24, 3, 8, (50, 40, 30, 255))
save_rgba("hero.png", hero)

cat = canvas(14, 10)
rectangle(cat, 2, 4, 10, 5, (60, 60, 60, 255))
disc(cat, 11, 3, 3, (60, 60, 60, 255))
rectangle(cat, 0, 2, 2, 4, (60, 60, 60, 255))
save_rgba("cat.png", cat)

bucket = canvas(12, 12)
rectangle(bucket, 1, 2, 10, 10, (150, 150, 160, 255))
rectangle(bucket, 1, 0, 10, 2, (90, 90, 100, 255))
save_rgba("bucket.png", bucket)

lantern = canvas(10, 16)
rectangle(lantern, 0, 0, 10, 16, (255, 220, 120, 160))
rectangle(lantern, 3, 3, 4, 10, (255, 250, 200, 255))
save_rgba("lantern.png", lantern)

# The scene: a tree trunk (area 1, baseline 118) and a hedge (area 2,
# baseline 112); a bucket drawn by its Y, a lantern that ignores walk-behinds
# and a hidden bucket; a cat with its own baseline 105 behind the hedge, a
# character in another room, a ghost at Transparency 50 in front of the
# hedge; and the player walking from in front of the trunk to behind it.
# Areas 3 to 15 are not drawn and keep baseline 0.
SCENE = {
    "room": 4,
    "background": "background.png",
    "walkBehindMask": "walkbehind-mask.png",
    "walkBehindBaselines": [118, 112],
    "sprites": {"1": "hero.png", "2": "cat.png", "3": "bucket.png", "4": "lantern.png"},
    "objects": [
        {"X": 70, "Y": 128, "Image": 3},
        {"X": 190, "Y": 100, "Image": 4, "IgnoreWalkbehinds": True},
        {"X": 20, "Y": 140, "Image": 3, "Visible": False},
    ],
    "characters": [
        {"X": 100, "Y": 138, "Image": 1},
        {"X": 170, "Y": 120, "Image": 2, "Baseline": 105},
        {"X": 30, "Y": 130, "Image": 1, "Room": 5},
        {"X": 215, "Y": 134, "Image": 1, "Transparency": 50},
    ],
    "player": 0,
    "walk": [{"X": 100, "Y": 138}, {"X": 85, "Y": 131}, {"X": 70, "Y": 124},
             {"X": 58, "Y": 117}, {"X": 48, "Y": 110}],
    "blurFrame": {"frame": 4, "radius": 2},
}


def scene_text(value, indent=""):
    """The scene as JSON, one field a line and each list item on a line of
    its own, as a maker would lay it out by hand, in lines that fit 80
    columns with four more spaces in front (docs/scene-format.txt shows it
    so)."""
    inner = indent + "  "
    flat = json.dumps(value, separators=(", ", ": "))
    if isinstance(value, dict) and (any(isinstance(v, (dict, list)) for v in value.values()) or
                                    len(indent) + len(flat) > 64):
        fields = [inner + json.dumps(key) + ": " + scene_text(item, inner)
                  for key, item in value.items()]
        return "{\n" + ",\n".join(fields) + "\n" + indent + "}"
    if isinstance(value, list) and any(isinstance(v, dict) for v in value):
        items = [inner + scene_text(item, inner) for item in value]
        return "[\n" + ",\n".join(items) + "\n" + indent + "]"
    if isinstance(value, dict):
        return "{ " + ", ".join(json.dumps(k) + ": " + json.dumps(v) for k, v in value.items()) + " }"
    return json.dumps(value)


with open(os.path.join(HERE, "scene.json"), "w", newline="\n") as out:
    out.write(scene_text(SCENE) + "\n")
