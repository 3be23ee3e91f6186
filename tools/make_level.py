#!/usr/bin/env python3
"""Writes the shipped level data, assets/lvl1.json: the recorded rock groups of every level.

The output is deterministic (fixed seed), so running it again gives the same file byte for byte.

    python3 tools/make_level.py [--deepfall BINARY] [--out FILE]

The numbers the level data must fit are the game's own: the shaft, the rock and side-spike
collider sizes, the gap rule, the drawn levels with their group counts and speed corrections, and
the shorter waits of a return to the rocky cave. They come from `deepfall levels rules` (a built
game, build/release/deepfall by default), and `deepfall levels check` checks the result with the
same numbers. Every group leaves, in every band of objects close enough in height to meet the
character together, a free gap of at least the rule's gap. The patterns are laid out across the
shaft from 0 (its left wall); the file holds world x.
"""

import argparse
import json
import os
import random
import subprocess

SEED = 20240611
# How hard each drawn level's groups are, 0..1: a choice of this generator, by level id.
DIFFICULTY = {1: 0.0, 6: 0.25, 2: 0.5, 3: 0.7, 4: 0.75, 7: 1.0}
# Where side spikes are requested, across the shaft: the game turns a spike at world x <= 1 one
# way and above it the other.
SPIKE_X = {"left": 0.35, "right": 5.65}
# The game measures in single precision: a group keeps this much more than the gap, so that no
# rounding there reads it as narrower.
MARGIN = 0.001

# The game's numbers, filled in by use_rules() from `deepfall levels rules`.
SHAFT = None  # across the shaft, from its left wall
WORLD_LEFT = None  # the shaft's left wall in world x
ROCK_RADIUS = None  # a rock's collider radius at size 1
SPIKE_REACH = None  # how far a side spike reaches to either side of where it is placed
GAP = None  # the character plus room to steer into the gap
BAND = None  # objects closer than this in height meet the character together
EASY_CUT = None  # level id -> how much shorter every wait is there
LEVELS = None  # (level id, groups drawn, speed taken off by the game, side spikes possible, difficulty)


def use_rules(rules):
    global SHAFT, WORLD_LEFT, ROCK_RADIUS, SPIKE_REACH, GAP, BAND, EASY_CUT, LEVELS
    left, right = rules["shaft"]
    SHAFT = (0.0, right - left)
    WORLD_LEFT = left
    ROCK_RADIUS = rules["rockRadius"]
    SPIKE_REACH = rules["sideSpikeReach"]
    GAP = rules["gap"]
    BAND = rules["band"]
    EASY_CUT = {rules["easyWaitCut"]["idLevel"]: rules["easyWaitCut"]["cut"]}
    LEVELS = [
        (l["idLevel"], l["groups"], l["speedAdjustor"], l["sideSpikes"], DIFFICULTY[l["idLevel"]])
        for l in rules["levels"]
    ]


def lerp(a, b, t):
    return a + (b - a) * t


class Obj:
    """One placed object: a rock (size > 0) or a side-spike request (size 0)."""

    def __init__(self, x, size):
        self.x = x
        self.size = size

    def interval(self):
        if self.size == 0:
            return (self.x - SPIKE_REACH, self.x + SPIKE_REACH)
        r = ROCK_RADIUS * self.size
        return (self.x - r, self.x + r)


def rock_in(rng, lo, hi, smin, smax):
    """A rock of a size in [smin, smax] that fits wholly inside [lo, hi], or None."""
    width = hi - lo
    smax = min(smax, width / (2 * ROCK_RADIUS))
    if smax < smin:
        return None
    size = rng.uniform(smin, smax)
    r = ROCK_RADIUS * size
    return Obj(rng.uniform(lo + r, hi - r), size)


# Patterns. Each returns [(wait_before, Obj), ...]; the first wait is ignored.


def row(rng, d):
    """Rocks side by side, all at once, around one gap."""
    width = rng.uniform(GAP + 0.3, lerp(2.8, 2.0, d))
    start = rng.uniform(0.0, SHAFT[1] - width)
    parts = [(SHAFT[0], start), (start + width, SHAFT[1])]
    out = []
    for lo, hi in parts:
        w = hi - lo
        count = 0 if w < 0.5 else min(int(w // 1.3) + 1, 3)
        for i in range(count):
            piece = w / count
            rock = rock_in(rng, lo + i * piece, lo + (i + 1) * piece, 0.5, 1.4)
            if rock:
                out.append((0.0, rock))
    return out


def stair(rng, d):
    """A diagonal line of rocks across the shaft."""
    n = rng.randint(3, 4 + round(2 * d))
    left_to_right = rng.random() < 0.5
    xs = [lerp(0.6, 5.4, i / (n - 1)) for i in range(n)]
    if not left_to_right:
        xs.reverse()
    wait = rng.uniform(lerp(0.45, 0.28, d), lerp(0.6, 0.4, d))
    return [(wait, Obj(x + rng.uniform(-0.2, 0.2), rng.uniform(0.5, 1.0))) for x in xs]


def scatter(rng, d):
    """Rocks of mixed sizes here and there."""
    n = rng.randint(2, 3 + round(3 * d))
    out = []
    for _ in range(n):
        rock = rock_in(rng, SHAFT[0], SHAFT[1], 0.4, 1.8)
        out.append((rng.uniform(lerp(0.5, 0.3, d), lerp(0.9, 0.6, d)), rock))
    return out


def boulder(rng, d):
    """One big rock, then small ones in the room it leaves."""
    big = rock_in(rng, SHAFT[0], SHAFT[1], 2.2, 3.0 + d)
    out = [(0.0, big)]
    for _ in range(rng.randint(1, 2 + round(d))):
        out.append((rng.uniform(0.45, 0.8), rock_in(rng, SHAFT[0], SHAFT[1], 0.4, 0.8)))
    return out


def pincer(rng, d):
    """Two rocks at the walls at once, then one in the middle: in through the centre, out at a side."""
    out = []
    for _ in range(rng.randint(1, 1 + round(2 * d))):
        width = rng.uniform(GAP + 0.4, 3.0)
        centre = rng.uniform(2.2, 3.8)
        lo, hi = centre - width / 2, centre + width / 2
        out.append((rng.uniform(0.5, 0.8), rock_in(rng, SHAFT[0], lo, 0.6, 1.6)))
        out.append((0.0, rock_in(rng, hi, SHAFT[1], 0.6, 1.6)))
        out.append((rng.uniform(lerp(0.55, 0.4, d), 0.7), Obj(centre + rng.uniform(-0.3, 0.3), rng.uniform(0.7, 1.3))))
    return out


def zigzag(rng, d):
    """Rocks alternating between the two sides."""
    n = rng.randint(3, 4 + round(2 * d))
    side = rng.random() < 0.5
    out = []
    for _ in range(n):
        x = rng.uniform(0.7, 1.9) if side else rng.uniform(4.1, 5.3)
        out.append((rng.uniform(lerp(0.5, 0.35, d), lerp(0.7, 0.5, d)), Obj(x, rng.uniform(0.6, 1.2))))
        side = not side
    return out


def spike_alley(rng, d):
    """Side spikes from one wall, rocks from the other half: stay in the lane between them."""
    out = []
    wall = rng.choice(["left", "right"])
    for _ in range(rng.randint(2, 3 + round(d))):
        out.append((rng.uniform(0.45, 0.75), Obj(SPIKE_X[wall], 0.0)))
        if rng.random() < 0.6:
            lo, hi = (4.0, SHAFT[1]) if wall == "left" else (SHAFT[0], 2.0)
            out.append((0.0, rock_in(rng, lo, hi, 0.5, 1.1)))
        if rng.random() < 0.4:
            wall = "right" if wall == "left" else "left"
    return out


def spike_pairs(rng, d):
    """Spikes from both walls at once, with the middle open, then a rock to dodge."""
    out = []
    for _ in range(rng.randint(1, 2 + round(d))):
        out.append((rng.uniform(0.5, 0.8), Obj(SPIKE_X["left"], 0.0)))
        out.append((0.0, Obj(SPIKE_X["right"], 0.0)))
        out.append((rng.uniform(0.45, 0.7), rock_in(rng, 1.5, 4.5, 0.5, 1.0)))
    return out


ROCK_PATTERNS = [row, stair, scatter, boulder, pincer, zigzag]
SPIKE_PATTERNS = [spike_alley, spike_pairs]


def passable(placed, speed):
    """Every band of objects that meet the character together leaves a gap of at least GAP."""
    times = []
    t = 0.0
    for i, (wait, _) in enumerate(placed):
        if i > 0:
            t += wait
        times.append(t)
    for i in range(len(placed)):
        near = sorted(
            placed[j][1].interval() for j in range(len(placed)) if abs(times[j] - times[i]) * speed < BAND
        )
        edge, widest = SHAFT[0], 0.0
        for lo, hi in near:
            widest = max(widest, lo - edge)
            edge = max(edge, hi)
        widest = max(widest, SHAFT[1] - edge)
        if widest < GAP + MARGIN:
            return False
    return True


def shortened(placed, by):
    return [(max(0.0, wait - by), o) for wait, o in placed]


def make_group(rng, spikes, difficulty, adjustor, easy_cut):
    rising = rng.uniform(lerp(3.0, 4.0, difficulty), lerp(4.2, 5.4, difficulty))
    speed = round(rising + adjustor, 2)
    rising = speed - adjustor  # as the game takes it from the file
    while True:
        patterns = ROCK_PATTERNS + (SPIKE_PATTERNS if spikes else [])
        pattern = rng.choice(patterns)
        placed = pattern(rng, difficulty)
        # Now and then a second pattern follows the first, further into a run's harder levels.
        if rng.random() < 0.15 + 0.35 * difficulty:
            more = rng.choice(patterns)(rng, difficulty)
            if more:
                more[0] = (rng.uniform(0.6, 0.9), more[0][1])
            placed += more
        if not placed or any(o is None for _, o in placed):
            continue
        # The file holds two decimals: the rule is checked on what the game will read.
        placed = [
            (0.0 if i == 0 else round(w, 2), Obj(round(WORLD_LEFT + o.x, 2) - WORLD_LEFT, round(o.size, 2)))
            for i, (w, o) in enumerate(placed)
        ]
        if passable(placed, rising) and passable(shortened(placed, easy_cut), rising):
            break
    final_wait = rng.uniform(0.3, 0.7)
    # Entry k carries the wait before object k; the extra last entry carries only the wait after
    # the last object (its place and size are never used).
    entries = [(wait, WORLD_LEFT + o.x, o.size) for wait, o in placed]
    entries.append((final_wait, WORLD_LEFT + 3.0, 0.5))
    return [(round(w, 2), round(x, 2), round(sz, 2), speed) for w, x, sz in entries]


def build():
    rng = random.Random(SEED)
    rocks = []
    for level, groups, adjustor, spikes, difficulty in LEVELS:
        for group in range(groups):
            for wait, x, size, speed in make_group(rng, spikes, difficulty, adjustor, EASY_CUT.get(level, 0.0)):
                rocks.append((level, group, len(rocks), wait, x, speed, size))
    return rocks


def text(rocks):
    lines = []
    for level, group, rock, wait, x, speed, size in rocks:
        lines.append(
            f'      {{"idLevel": {level}, "idGroup": {group}, "idRock": {rock}, '
            f'"timeBetween": {wait!r}, "xpos": {x!r}, "speed": {speed!r}, "size": {size!r}}}'
        )
    return '{\n  "groups": {\n    "rocks": [\n' + ",\n".join(lines) + "\n    ]\n  }\n}\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--deepfall", default=os.path.join(root, "build", "release", "deepfall"))
    parser.add_argument("--out", default=os.path.join(root, "assets", "lvl1.json"))
    args = parser.parse_args()
    try:
        rules = subprocess.run([args.deepfall, "levels", "rules"], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit(f"make_level.py: cannot read the game's numbers from {args.deepfall} levels rules: {e}")
    use_rules(json.loads(rules))
    rocks = build()
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text(rocks))
    print(f"{args.out}: {len(rocks)} entries")


if __name__ == "__main__":
    main()
