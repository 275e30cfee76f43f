#!/usr/bin/env python3
"""Writes assets/Levels/Level_NN.json and assets/LevelCollection.json from the level table below.

Each level is written out by hand in LEVELS: the legs of its path, and for every enemy camp the
enemies, water pools, barrels and camp props in the camp's own frame (x to the right of the path,
z ahead along it, metres). The script turns that into the level file format: path points with
Bezier handles, camps on the path with their stop positions, and scenery scattered by theme
around the path (never on it, never between the player and a camp's enemies).

    python3 tools/make_levels.py            # rewrite every level and the collection
    python3 tools/make_levels.py --check    # only report what would change

Run build/<dir>/leveltool afterwards; the tests run it over every shipped level too.
"""
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

ENEMY_KEYS = {"D": "Enemy_Default", "F": "Enemy_Fire", "I": "Enemy_Ice", "E": "Enemy_Electro", "B": "Boss"}
MIN_ENEMY_GAP = 2.2   # metres between an enemy and the path (the tool demands 1)
ARENA_DEPTH = 34.0    # scenery keeps out of this far ahead of a fighting spot
WATER_SIZE = 8.0      # the Water template is an 8 m square pond at scale 1
TURN_SCALE = 2.5      # the table's turns are written small; the roads meander this much more

# ---------------------------------------------------------------------------------------------
# The levels.
#
# legs:   one list per walk: from the start to camp 1, camp 1 to camp 2, ..., last camp to the
#         finish. A walk is a list of (length, turn) pieces; turn in degrees (+ to the right),
#         spread over the piece; a third element "corner" makes the bend sharp.
# camps:  one string per enemy camp: "D -3 16" is a default enemy 3 m left, 16 m ahead.
#         Letters: D default, F fire, I ice, E electro, B boss; W x z width depth is a pool of
#         water; X x z a barrel; T x z a tent; C x z a campfire.
# finish: extra items of the finish camp ("P x z" the princess).
# ---------------------------------------------------------------------------------------------
LEVELS = [
    # 1: straight ahead, nothing else to think about; the first camp's pair is where the
    # tutorial teaches the plain shot and the fire arrow.
    dict(theme="meadow", note="first shots: a pair, then one enemy, on a straight road",
         legs=[[(34, 0)], [(36, 6)]],
         camps=["D 2.5 16; D -3 18", "D -3 18"]),
    # 2: the second camp brings a pair.
    dict(theme="meadow", note="a pair at the second camp, a gentle bend",
         legs=[[(32, 8)], [(34, -10)]],
         camps=["D -2.5 17", "D -3 16; D 3.5 19"]),
    # 3: three camps, a slight S.
    dict(theme="meadow", note="three short stages on an S-bend",
         legs=[[(30, 12)], [(18, -10), (18, -14)], [(32, 10)]],
         camps=["D 3 15", "D -3 16; D 4 20", "D -4 17; D 3 17"]),
    # 4: first barrel next to a pair.
    dict(theme="forest", note="the first barrel: one shot takes a pair",
         legs=[[(32, -8)], [(20, 15), (16, 10)], [(34, -12)]],
         camps=["D 3 16; D -3 17", "D 3 18; D 4.5 20; X 4.8 17.6; C 9 27",
                "D -3 15; D 3 18; D -4 22"]),
    # 5: first boss.
    dict(theme="forest", note="boss I: a slow giant behind two guards, princess at the end",
         legs=[[(30, 6)], [(34, -8)], [(22, 12), (18, 0)]],
         camps=["D -3 16; D 3 18", "D 3 15; D -3.5 19; X -4.5 20; T 8 27",
                "B 3.5 26; D -3 16; D 4 16"],
         finish="P 1.6 8"),
    # 6: fire enemies appear.
    dict(theme="meadow", note="fire-skinned enemies shrug off fire; an ice arrow ends them",
         legs=[[(34, -10)], [(20, 18), (16, 8)], [(36, -6)]],
         camps=["D 3 16; F -3 18", "F 3 17; F -3 17; C -9 28",
                "D -4 15; F 3 19; D 4 23; X 4.5 21"]),
    # 7: the first pool of water.
    dict(theme="river", note="a pool on the road: freeze the pair standing in it",
         legs=[[(32, 8)], [(18, -12), (18, -10)], [(20, 14), (14, 0)], [(34, 6)]],
         camps=["D -3 17; D 3 17", "D -2.5 14; D 3 15; W 0 13 9 6",
                "F 3.5 16; D -3 19; D 4 22", "D -3 15; D 3 16; D -4 21"]),
    # 8: ice enemies.
    dict(theme="snow", note="ice enemies: fire melts them, ice does nothing",
         legs=[[(30, -6)], [(34, 12)], [(20, -16), (18, -6)], [(30, 10)]],
         camps=["D 3 16; I -3 18", "I -3 15; I 3 17; T -9 28; C 7 27",
                "D 3 16; I -3.5 19; F 4 22", "I -3 16; I 3 16; D 0.5 23"]),
    # 9: water and barrels together.
    dict(theme="forest", note="water in front, a barrel behind: two ways to clear one camp",
         legs=[[(34, 10)], [(18, -14), (16, -8)], [(34, 12)], [(20, -10), (14, 0)]],
         camps=["D -3 16; F 3 18", "D 3 14; D -3 15; W 0 11 10 5; X 4.6 18",
                "I -3 15; F 3 17; D -4 22; X -5 21", "F 3 15; I -3 17; D 3.5 22; D -3 24"]),
    # 10: boss among fire.
    dict(theme="canyon", note="boss II: the giant walks through fire-skinned guards",
         legs=[[(30, -8)], [(34, 10)], [(20, -12), (16, 0)], [(24, 10), (14, 0)]],
         camps=["F 3 16; D -3 18", "F -3 15; D 3 17; F 4 22; X 5 19.5",
                "I 3 15; F -3.5 18; D 3 23; W 0 10 8 5", "B -3 27; F 3 16; F -4 18"],
         finish="P -1.6 8"),
    # 11: electro enemies and water that carries a shock.
    dict(theme="river", note="electro enemies: wet them, shock them all at once",
         legs=[[(32, 6)], [(20, -12), (16, -6)], [(34, 12)], [(18, -10), (18, 0)]],
         camps=["E 3 16; D -3 18", "E -3 14; E 3 15; W 0 12 10 6",
                "D -3 16; E 3 18; F -4 23; X -5 20.5", "E 3 15; I -3 16; E 4 23; W 1 11 8 5"]),
    # 12: a long winding road.
    dict(theme="forest", note="a winding road, every element on the same day",
         legs=[[(22, 14), (16, 0)], [(20, -16), (18, -8)], [(34, 10)], [(20, -14), (16, 0)]],
         camps=["D -3 15; F 3 18", "I 3 15; E -3 17; D 4 22; X 5 20",
                "F -3 14; F 3 16; I -4 23; W 0 10 8 5", "E 3 15; D -3 17; I 4 21; F -4 24"]),
    # 13: village.
    dict(theme="village", note="houses by the road; barrels stacked by the doors",
         legs=[[(34, -6)], [(20, 12), (16, 6)], [(32, -10)], [(34, 8)], [(18, 0)]],
         camps=["D 3 15; D -3 16; D 3.5 22", "F -3 15; D 3 18; X 4.5 16; X -4.5 19",
                "I 3 14; E -3 17; D 3 22", "F -3 15; I 3 15; E -4 22; X -5 24",
                "D 3 16; D -3 16; F 4 22; I -4 22"]),
    # 14: cold river.
    dict(theme="snow", note="two pools and a frozen ford",
         legs=[[(32, 10)], [(34, -8)], [(20, 12), (16, 0)], [(32, -12)], [(20, 0)]],
         camps=["I 3 16; D -3 18", "I -3 14; I 3 14; D 0.5 22; W 0 11 10 6",
                "F 3 15; E -3 17; I 4 22", "E -3 14; E 3 15; D -4 21; W 0 10 9 5",
                "I 3 15; F -3 16; D 4 23; X 5 20"]),
    # 15: boss III.
    dict(theme="canyon", note="boss III: five camps through the gorge, the giant waits at the ford",
         legs=[[(30, -10)], [(34, 12)], [(20, -14), (16, 0)], [(34, 8)], [(24, -6), (14, 0)]],
         camps=["D 3 15; F -3 17", "E -3 14; E 3 16; W 0 11 9 5",
                "F 3 15; I -3 17; D 4 22; X 5 19", "I -3 15; F 3 16; E -4 22",
                "B 3 27; D -3 15; E 4 17; W 0 12 10 6"],
         finish="P 1.6 8"),
    # 16: the long march.
    dict(theme="meadow", note="the long march: five camps of three",
         legs=[[(34, 12)], [(20, -14), (18, -6)], [(34, 8)], [(22, -12), (16, 0)], [(34, 10)]],
         camps=["D -3 15; F 3 17; D -3.5 22", "I 3 15; I -3 16; E 4 22; C -9 27",
                "E -3 14; F 3 16; D -4 22; X -5 19.5", "F 3 14; I -3 15; E 3.5 21; W 0 10 8 5",
                "D -3 15; F 3 15; I -4 21; E 4 23"]),
    # 17: barrel alley.
    dict(theme="village", note="barrel alley: every camp can be blown up",
         legs=[[(32, -8)], [(34, 10)], [(22, -14), (16, 0)], [(34, 12)], [(20, 0)]],
         camps=["D 3 15; D 4.5 17; X 4.8 15.5; D -3 18", "F -3 15; F -4.5 17; X -4.8 16; I 3 18",
                "E 3 14; D 4 16.5; X 4.5 15; I -3 20", "F -3 14; E -4 16; X -4.5 15; D 3 17; D 4 21; X 4.5 19",
                "I 3 15; I 4.5 17; X 4.8 16; F -3 16; F -4.5 18; X -4.8 17"]),
    # 18: marsh.
    dict(theme="river", note="the marsh: water at every camp",
         legs=[[(34, 10)], [(20, -14), (16, -4)], [(34, 8)], [(22, -12), (16, 0)], [(34, 6)]],
         camps=["E 3 15; D -3 16; W 0 11 8 5", "I -3 14; I 3 15; E 0.5 22; W 0 10 10 6",
                "E -3 15; F 3 16; E 4 21; W 1 11 9 5", "D 3 14; E -3 15; I 4 22; W 0 10 9 5",
                "E -3 14; E 3 14; F -4 21; I 4 21; W 0 10 11 6"]),
    # 19: the woods thicken.
    dict(theme="forest", note="four to a camp, mixed elements, short breathers",
         legs=[[(30, -12)], [(20, 14), (16, 6)], [(32, -8)], [(34, 12)], [(22, -10), (14, 0)]],
         camps=["D 3 15; F -3 16; I 3.5 21", "E -3 14; F 3 15; I -3.5 21; D 4 23",
                "F 3 14; F -3 15; I 4 21; X 5 18", "I -3 14; E 3 15; D -4 20; E 4 23; W 0 10 8 5",
                "F 3 14; I -3 15; E 3.5 20; D -4 23"]),
    # 20: boss IV.
    dict(theme="snow", note="boss IV: the giant on the ice, ice guards and a pool to freeze",
         legs=[[(32, 10)], [(34, -10)], [(22, 14), (16, 0)], [(34, -8)], [(24, 8), (14, 0)]],
         camps=["I 3 15; D -3 17; I 3.5 22", "F -3 14; I 3 15; E -4 21; W 0 10 9 5",
                "E 3 14; E -3 15; D 4 21; X 5 18.5", "I -3 14; F 3 15; I -4 21; F 4 22",
                "B -3 28; I 3 15; I -3.5 17; E 4 19; W 0 11 10 6"],
         finish="P -1.6 8"),
    # 21: six camps.
    dict(theme="meadow", note="six camps for the first time",
         legs=[[(32, 8)], [(20, -12), (16, -6)], [(32, 10)], [(34, -8)], [(22, 12), (14, 0)], [(30, -6)]],
         camps=["D 3 15; F -3 16; D 3.5 21", "I -3 14; E 3 15; F -4 21", "F 3 14; D -3 15; I 4 20; X 5 18",
                "E -3 14; E 3 15; D -4 20; W 0 10 8 5", "I 3 14; F -3 15; E 4 20; D -3.5 23",
                "F -3 14; I 3 15; E -4 20; F 4 22"]),
    # 22: canyon run.
    dict(theme="canyon", note="the gorge bends hard; enemies come from both walls",
         legs=[[(30, -14)], [(18, 16, "corner"), (16, 6)], [(32, -10)], [(20, 14), (14, 0)], [(34, -12)], [(24, 0)]],
         camps=["F 3 15; F -3 16; D 4 21", "E -3 14; I 3 15; D -4 20; X -5 17", "I 3 14; F -3 15; E 3.5 21; F -4 23",
                "D -3 14; E 3 15; I -4 20; E 4 22; W 0 10 8 5", "F 3 14; I -3 15; F 4 20; I -4 22",
                "E -3 14; E 3 14; D 0.5 23; F -4.5 20; I 4.5 20"]),
    # 23: frozen village.
    dict(theme="snow", note="winter village: barrels by every house",
         legs=[[(34, 8)], [(20, -14), (16, 0)], [(34, 12)], [(32, -10)], [(20, 10), (16, 0)], [(30, 0)]],
         camps=["I 3 15; I -3 16; X -4.5 17", "F -3 14; I 3 15; E -4 20; X 4.8 16", "E 3 14; E -3 15; D 4 21; W 0 10 9 5",
                "I -3 14; F 3 15; I -4 20; F 4 22; X 5 20", "D 3 14; E -3 15; I 4 20; F -4 22",
                "I -3 14; I 3 14; F -4 20; F 4 20; X 0.2 24"]),
    # 24: long river.
    dict(theme="river", note="down the river: pools, a ford and a bridge",
         legs=[[(32, -10)], [(34, 12)], [(20, -12), (16, 0)], [(34, 8)], [(22, -14), (16, 0)], [(32, 6)]],
         camps=["E 3 15; E -3 16; W 0 11 8 5", "I -3 14; D 3 15; F -4 20; X -5 18", "E 3 14; I -3 15; E 4 20; W 0 10 10 6",
                "F -3 14; F 3 15; I -4 20; D 4 22", "E 3 14; E -3 14; I 4 20; F -4 21; W 0 10 11 6",
                "D -3 14; I 3 15; E -4 20; F 4 21; X 5 19"]),
    # 25: boss V.
    dict(theme="forest", note="boss V: six camps, the giant in a clearing of barrels",
         legs=[[(30, 10)], [(20, -14), (16, -4)], [(34, 8)], [(32, -10)], [(20, 12), (16, 0)], [(26, -6), (14, 0)]],
         camps=["D 3 15; F -3 16; I 3.5 21", "E -3 14; I 3 15; F -4 20", "F 3 14; F -3 15; D 4 20; X 5 17.5",
                "I -3 14; E 3 15; I -4 20; W 0 10 8 5", "E 3 14; D -3 15; F 4 20; I -4 22",
                "B 3 28; F -3 15; I 3 16; E -4 19; X -5 22; X 5 24"],
         finish="P 1.6 8"),
    # 26: everything at once.
    dict(theme="village", note="five to a camp: choose the arrow before the crowd arrives",
         legs=[[(34, -8)], [(20, 12), (16, 6)], [(32, -12)], [(34, 10)], [(22, -12), (14, 0)], [(32, 8)]],
         camps=["D 3 14; F -3 15; I 3.5 20; E -4 21", "F -3 14; F 3 15; I -4 19; I 4 20; X 5 22",
                "E 3 14; E -3 14; D 4 20; F -4 21; W 0 10 9 5", "I -3 14; F 3 14; E -4 19; D 4 20; I 0.5 23",
                "F 3 13; E -3 14; I 4 19; F -4 20; X -5 17", "E -3 14; I 3 14; F -4 19; E 4 20; D 0.5 23"]),
    # 27: the narrow gorge.
    dict(theme="canyon", note="tight bends, close camps, no time to breathe",
         legs=[[(26, 14)], [(18, -16, "corner"), (12, 0)], [(28, 12)], [(18, -14), (12, 0)], [(28, 10)], [(26, -8)]],
         camps=["F 3 14; I -3 15; D 3.5 20", "E -3 13; E 3 14; I -4 19; W 0 9 8 5",
                "F 3 13; F -3 14; I 4 19; X 5 16.5", "I -3 13; D 3 14; E -4 19; F 4 20",
                "E 3 13; F -3 14; I 4 19; D -4 20", "F -3 13; I 3 14; E -4 18; F 4 19; X 0.3 23"]),
    # 28: ice and fire.
    dict(theme="snow", note="fire and ice side by side: every shot needs the right arrow",
         legs=[[(32, 10)], [(34, -12)], [(20, 14), (16, 0)], [(34, -8)], [(22, 10), (16, 0)], [(32, -6)]],
         camps=["F 3 14; I -3 15; F 3.5 20; I -4 21", "I -3 14; F 3 14; I 4 19; F -4 20; X 5 22",
                "F 3 13; F -3 14; I 4 19; I -4 20; W 0 9 9 5", "I -3 14; I 3 14; F -4 19; F 4 20; E 0.5 23",
                "F 3 13; I -3 14; F 4 19; I -4 20; X -5 22", "I 3 13; F -3 14; I 4 18; F -4 19; E 0.5 24"]),
    # 29: the last long road.
    dict(theme="forest", note="the longest road: seven camps before the final boss",
         legs=[[(30, -10)], [(20, 14), (14, 0)], [(32, -8)], [(34, 12)], [(20, -12), (14, 0)], [(32, 10)], [(30, -6)]],
         camps=["D 3 14; F -3 15; I 3.5 20; E -4 21", "E -3 13; E 3 14; F -4 19; W 0 9 8 5",
                "I 3 13; F -3 14; D 4 19; F -4 20; X -5 17", "F -3 13; I 3 14; E -4 19; I 4 20",
                "E 3 13; D -3 14; F 4 19; I -4 20; W 0 9 9 5", "I -3 13; F 3 14; E -4 18; F 4 19; X 5 22",
                "F 3 13; I -3 13; E 4 18; E -4 19; D 0.5 24"]),
    # 30: final boss.
    dict(theme="canyon", note="boss VI: the last giant with a guard of every element",
         legs=[[(30, 10)], [(34, -12)], [(20, 14), (16, 0)], [(34, -8)], [(22, 12), (14, 0)], [(28, -8), (14, 0)]],
         camps=["F 3 14; I -3 15; E 3.5 20", "E -3 13; I 3 14; F -4 19; W 0 9 8 5",
                "F 3 13; F -3 14; I 4 19; X 5 16.5", "I -3 13; E 3 14; D -4 19; F 4 20",
                "E 3 13; F -3 14; I 4 19; E -4 20; W 0 9 10 6",
                "B -3 29; F 3 14; I -3 15; E 4 18; F -4.5 20; X 5 22; W 0 10 10 6"],
         finish="P -1.6 8"),
]

BOSS_EVERY = 5

THEMES = {
    "meadow": dict(trees=(("Tree_1", 0.6), ("Tree_2", 0.2), ("Rock_1", 0.2)), count=26, fences=True),
    "forest": dict(trees=(("Tree_1", 0.45), ("Tree_2", 0.45), ("Rock_1", 0.1)), count=56, fences=False),
    "river": dict(trees=(("Tree_2", 0.5), ("Rock_1", 0.3), ("Rock_2", 0.2)), count=30, fences=False),
    "snow": dict(trees=(("Tree_2", 0.6), ("Rock_2", 0.4)), count=30, fences=False),
    "canyon": dict(trees=(("Rock_1", 0.5), ("Rock_2", 0.5)), count=40, fences=False),
    "village": dict(trees=(("Tree_1", 0.6), ("Rock_1", 0.4)), count=18, fences=True),
}

# ---------------------------------------------------------------------------------------------
# Geometry
# ---------------------------------------------------------------------------------------------


def heading_dir(yaw_deg):
    a = math.radians(yaw_deg)
    return (math.sin(a), math.cos(a))


def yaw_quat(yaw_deg):
    a = math.radians(yaw_deg) / 2.0
    return (0.0, math.sin(a), 0.0, math.cos(a))


def to_world(origin, yaw_deg, x, z):
    """Camp frame (x right, z ahead) to level coordinates."""
    fx, fz = heading_dir(yaw_deg)
    rx, rz = fz, -fx  # right of the heading
    return (origin[0] + rx * x + fx * z, origin[1] + rz * x + fz * z)


def r4(v):
    v = round(v, 4)
    return 0.0 if v == 0 else v


class Anchor:
    def __init__(self, pos, yaw, kind, len_in, len_out):
        self.pos, self.yaw, self.kind = pos, yaw, kind
        self.len_in, self.len_out = len_in, len_out  # handle lengths, metres
        self.out_yaw = yaw  # heading the road leaves with (differs at a sharp bend)


def build_path(legs):
    """Anchors of the path and the anchor index of every fighting spot and of the finish."""
    pieces = []
    spots = [0]
    for walk in legs:
        for piece in walk:
            pieces.append(piece)
        spots.append(len(pieces))
    pieces.append((8.0, 0.0))  # the road goes on a little beyond the finish
    anchors = [Anchor((0.0, 0.0), 0.0, 1, 0.0, pieces[0][0] / 3.0)]
    pos, yaw = (0.0, 0.0), 0.0
    for i, piece in enumerate(pieces):
        length, turn = piece[0], piece[1] * TURN_SCALE
        corner = len(piece) > 2 and piece[2] == "corner"
        if corner:
            yaw += turn  # a sharp bend turns at the anchor, then runs straight
            dx, dz = heading_dir(yaw)
        else:
            dx, dz = heading_dir(yaw + turn / 2.0)
            yaw += turn
        if corner:
            anchors[-1].kind = 0
            anchors[-1].out_yaw = yaw
        pos = (pos[0] + dx * length, pos[1] + dz * length)
        nxt = pieces[i + 1][0] if i + 1 < len(pieces) else 0.0
        last = i + 1 == len(pieces)
        kind = 0 if last else (2 if abs(nxt - length) > 0.3 * max(nxt, length) else 1)
        a = Anchor(pos, yaw, kind, length / 3.0, nxt / 3.0)
        anchors.append(a)
    return anchors, spots


def path_points(anchors):
    out = []
    for a in anchors:
        fx, fz = heading_dir(a.yaw)
        if a.kind == 0:
            first = second = (0.0, 0.0)
        elif a.kind == 1:
            h = min(a.len_in, a.len_out) if a.len_in > 0 else a.len_out
            first, second = (-fx * h, -fz * h), (fx * h, fz * h)
        else:
            first, second = (-fx * a.len_in, -fz * a.len_in), (fx * a.len_out, fz * a.len_out)
        out.append(dict(kind=a.kind, pos=a.pos, first=first, second=second))
    return out


def bezier(p0, p1, p2, p3, t):
    u = 1 - t
    return tuple(u * u * u * p0[i] + 3 * u * u * t * p1[i] + 3 * u * t * t * p2[i] + t * t * t * p3[i] for i in range(2))


def sample_path(points, steps=20):
    out = [points[0]["pos"]]
    for a, b in zip(points, points[1:]):
        p0 = a["pos"]
        p1 = (p0[0] + a["second"][0], p0[1] + a["second"][1])
        p3 = b["pos"]
        p2 = (p3[0] + b["first"][0], p3[1] + b["first"][1])
        for k in range(1, steps + 1):
            out.append(bezier(p0, p1, p2, p3, k / steps))
    return out


def dist_to_polyline(p, poly):
    best = 1e9
    for a, b in zip(poly, poly[1:]):
        ax, az = b[0] - a[0], b[1] - a[1]
        l2 = ax * ax + az * az
        f = 0.0 if l2 < 1e-9 else max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / l2))
        qx, qz = a[0] + f * ax, a[1] + f * az
        best = min(best, math.hypot(p[0] - qx, p[1] - qz))
    return best


# ---------------------------------------------------------------------------------------------
# Records in the file format
# ---------------------------------------------------------------------------------------------


def pose(name, x, y, z, yaw=0.0, scale=(1.0, 1.0, 1.0)):
    q = yaw_quat(yaw)
    return {
        "Name": name,
        "LocalPosition": {"LocalPositionX": r4(x), "LocalPositionY": r4(y), "LocalPositionZ": r4(z)},
        "LocalRotation": {"LocalRotationX": r4(q[0]), "LocalRotationY": r4(q[1]), "LocalRotationZ": r4(q[2]),
                          "LocalRotationW": r4(q[3])},
        "LocalScale": {"LocalScaleX": r4(scale[0]), "LocalScaleY": r4(scale[1]), "LocalScaleZ": r4(scale[2])},
    }


def camp_record(origin, yaw, prefabs):
    q = yaw_quat(yaw)
    return {
        "LocalPosition": {"LocalPositionX": r4(origin[0]), "LocalPositionY": 0.0, "LocalPositionZ": r4(origin[1])},
        "LocalRotation": {"LocalRotationX": r4(q[0]), "LocalRotationY": r4(q[1]), "LocalRotationZ": r4(q[2]),
                          "LocalRotationW": r4(q[3])},
        "LocalPositionX": r4(origin[0]), "LocalPositionY": 0.0, "LocalPositionZ": r4(origin[1]),
        "LocalRotationX": r4(q[0]), "LocalRotationY": r4(q[1]), "LocalRotationZ": r4(q[2]), "LocalRotationW": r4(q[3]),
        "Prefabs": prefabs,
    }


def parse_items(text):
    items = []
    for part in filter(None, (s.strip() for s in text.split(";"))):
        f = part.split()
        items.append((f[0], [float(v) for v in f[1:]]))
    return items


def make_level(n, plan):
    rng = random.Random(1000 + n)
    anchors, spots = build_path(plan["legs"])
    points = path_points(anchors)
    poly = sample_path(points)
    camps, arenas, occupied = [], [], []
    is_boss = n % BOSS_EVERY == 0
    for k, text in enumerate(plan["camps"]):
        a = anchors[spots[k]]
        prefabs = [] if k == 0 else [pose("StopPosition", 0, 0, 0)]
        reach = 0.0
        for letter, v in parse_items(text):
            if letter in ENEMY_KEYS:
                x, z = v
                # Keep off the road where it bends back under the enemy.
                side = 1.0 if x >= 0 else -1.0
                while dist_to_polyline(to_world(a.pos, a.out_yaw, x, z), poly) < MIN_ENEMY_GAP:
                    x += side * 0.5
                face = math.degrees(math.atan2(-x, -z))  # towards the fighting spot
                scale = (1.0, 1.0, 1.0)
                prefabs.append(pose(ENEMY_KEYS[letter], x, 0, z, face, scale))
                reach = max(reach, abs(x))
                occupied.append(to_world(a.pos, a.out_yaw, x, z))
            elif letter == "W":
                x, z, w, d = v
                prefabs.append(pose("Water", x, 0, z, 0, (w / WATER_SIZE, 1, d / WATER_SIZE)))
            elif letter == "X":
                x, z = v
                prefabs.append(pose("Barrel", x, 0, z, rng.uniform(0, 360)))
                occupied.append(to_world(a.pos, a.out_yaw, x, z))
            elif letter in ("T", "C"):
                x, z = v
                prefabs.append(pose("Tent" if letter == "T" else "Campfire", x, 0, z, rng.uniform(-30, 30)))
                occupied.append(to_world(a.pos, a.out_yaw, x, z))
            else:
                raise SystemExit(f"level {n} camp {k}: unknown item {letter}")
        camps.append(camp_record(a.pos, a.out_yaw, prefabs))
        arenas.append((a.pos, a.out_yaw, reach + 5.0))
    fin = anchors[spots[-1]]
    finish = [pose("StopPosition", 0, 0, 0)]
    for letter, v in parse_items(plan.get("finish", "")):
        if letter == "P":
            x, z = v
            finish.append(pose("Princess", x, 0, z, math.degrees(math.atan2(-x, -z))))
            occupied.append(to_world(fin.pos, fin.out_yaw, x, z))
    if is_boss and not any(p["Name"] == "Princess" for p in finish):
        raise SystemExit(f"level {n}: a boss level without a princess")
    finish_camp = camp_record(fin.pos, fin.out_yaw, finish)
    env = scenery(plan["theme"], poly, anchors, arenas, occupied, fin, rng)
    level = {
        "LevelIndex": n,
        "IsBoss": is_boss,
        "PathPoints": [
            {"ControlType": p["kind"],
             "PositionWorldX": r4(p["pos"][0]), "PositionWorldY": 0.0, "PositionWorldZ": r4(p["pos"][1]),
             "ControlFirstWorldX": r4(p["first"][0]), "ControlFirstWorldY": 0.0, "ControlFirstWorldZ": r4(p["first"][1]),
             "ControlSecondWorldX": r4(p["second"][0]), "ControlSecondWorldY": 0.0,
             "ControlSecondWorldZ": r4(p["second"][1])}
            for p in points],
        "PathRotation": {"LocalRotationX": 0.0, "LocalRotationY": 0.0, "LocalRotationZ": 0.0, "LocalRotationW": 1.0},
        "EnvParentLocalPosition": {"LocalPositionX": 0.0, "LocalPositionY": 0.0, "LocalPositionZ": 0.0},
        "EnvPrefabs": env,
        "EnemiesCamps": camps,
        "FinishCamp": finish_camp,
    }
    return level


def in_arena(p, arenas):
    for origin, yaw, half in arenas:
        fx, fz = heading_dir(yaw)
        dx, dz = p[0] - origin[0], p[1] - origin[1]
        ahead = dx * fx + dz * fz
        side = dx * fz - dz * fx
        if -4.0 < ahead < ARENA_DEPTH and abs(side) < half + ahead * 0.25:
            return True
    return False


def scenery(theme, poly, anchors, arenas, occupied, fin, rng):
    t = THEMES[theme]
    xs = [p[0] for p in poly]
    zs = [p[1] for p in poly]
    minx, maxx, minz, maxz = min(xs) - 45, max(xs) + 45, min(zs) - 30, max(zs) + 50
    env = [pose("Ground", (minx + maxx) / 2, 0, (minz + maxz) / 2, 0, (maxx - minx, 1, maxz - minz))]

    # The road: one strip per chord of the sampled path, 3 m wide.
    step = 4
    for i in range(0, len(poly) - 1, step):
        a, b = poly[i], poly[min(i + step, len(poly) - 1)]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        if length < 0.1:
            continue
        yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        env.append(pose("PathStrip", (a[0] + b[0]) / 2, 0.01, (a[1] + b[1]) / 2, yaw, (3.0, 1.0, length + 0.3)))

    placed = list(occupied)

    def free(p, gap_path, gap_obj):
        if dist_to_polyline(p, poly) < gap_path or in_arena(p, arenas):
            return False
        return all(math.hypot(p[0] - q[0], p[1] - q[1]) >= gap_obj for q in placed)

    # Village houses and fences first: they want the road.
    if theme == "village":
        for i in range(8):
            for _ in range(40):
                j = rng.randrange(len(poly) // 8, len(poly))
                side = rng.choice((-1, 1))
                a, b = poly[j - 1], poly[j]
                yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
                fx, fz = heading_dir(yaw)
                off = rng.uniform(10, 14)
                p = (b[0] + fz * off * side, b[1] - fx * off * side)
                if free(p, 9.0, 9.0):
                    env.append(pose("House", p[0], 0, p[1], yaw + (90 if side > 0 else -90)))
                    placed.append(p)
                    break
    if t["fences"]:
        for j in range(10, len(poly) - 10, 9):
            a, b = poly[j - 1], poly[j]
            yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
            fx, fz = heading_dir(yaw)
            for side in (-1, 1):
                p = (b[0] + fz * 5.5 * side, b[1] - fx * 5.5 * side)
                if rng.random() < 0.55 and free(p, 5.0, 2.5):
                    env.append(pose("Fence", p[0], 0, p[1], yaw, (1, 1, rng.uniform(3.0, 4.5))))
                    placed.append(p)

    # Bridges over the river theme's streams: a stream crosses the road between two camps.
    if theme == "river":
        for k in range(1, len(anchors) - 2, 3):
            a = anchors[k]
            mid = ((a.pos[0] + anchors[k + 1].pos[0]) / 2, (a.pos[1] + anchors[k + 1].pos[1]) / 2)
            if in_arena(mid, arenas):
                continue
            j = min(range(len(poly)), key=lambda i: math.hypot(poly[i][0] - mid[0], poly[i][1] - mid[1]))
            if j < 1:
                continue
            yaw = math.degrees(math.atan2(poly[j][0] - poly[j - 1][0], poly[j][1] - poly[j - 1][1]))
            env.append(pose("Bridge", poly[j][0], 0, poly[j][1], yaw))
            placed.append(poly[j])

    # Trees and rocks, thinning out away from the road.
    names = [n for n, _ in t["trees"]]
    weights = [w for _, w in t["trees"]]
    count, tries = 0, 0
    while count < t["count"] and tries < t["count"] * 60:
        tries += 1
        j = rng.randrange(len(poly))
        ang = rng.uniform(0, 2 * math.pi)
        off = 6.0 + rng.expovariate(1 / 9.0)
        p = (poly[j][0] + math.cos(ang) * off, poly[j][1] + math.sin(ang) * off)
        if not (minx < p[0] < maxx and minz < p[1] < maxz):
            continue
        if not free(p, 6.0, 3.0):
            continue
        name = rng.choices(names, weights)[0]
        s = rng.uniform(0.8, 1.3) if name.startswith("Tree") else rng.uniform(0.7, 1.8)
        env.append(pose(name, p[0], 0, p[1], rng.uniform(0, 360), (s, s, s)))
        placed.append(p)
        count += 1
    return env


def main():
    check = "--check" in sys.argv
    os.makedirs(os.path.join(ASSETS, "Levels"), exist_ok=True)
    keys, changed = [], 0
    for n, plan in enumerate(LEVELS, start=1):
        key = f"Level_{n:02d}"
        keys.append(key)
        level = make_level(n, plan)
        text = json.dumps(level, indent=1) + "\n"
        path = os.path.join(ASSETS, "Levels", key + ".json")
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            changed += 1
            if not check:
                with open(path, "w") as f:
                    f.write(text)
        boss = " (boss)" if level["IsBoss"] else ""
        print(f"{key}{boss}: {len(level['EnemiesCamps'])} camps, "
              f"{sum(1 for c in level['EnemiesCamps'] for p in c['Prefabs'] if p['Name'].startswith(('Enemy', 'Boss')))} enemies"
              f" - {plan['note']}")
    collection = {"Folder": "Levels", "CountLevelSkipAfterLoop": 1, "Levels": keys, "IsTestMode": False,
                  "TestLevelKey": keys[0]}
    text = json.dumps(collection, indent=1) + "\n"
    cpath = os.path.join(ASSETS, "LevelCollection.json")
    if (open(cpath).read() if os.path.exists(cpath) else None) != text:
        changed += 1
        if not check:
            with open(cpath, "w") as f:
                f.write(text)
    print(f"{changed} files {'would change' if check else 'written'}")
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
