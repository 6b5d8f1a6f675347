"""Headless screenshots of every level and panel at two phone sizes, laid out on one sheet.

Called by scripts/screens. Each level is played with its recorded winning route (the frame
before the first tap and one from the middle of the round); on Levels 1, 2 and 3 (the three
background sets) the route's win gives the win panel with its time and stars, and taps on
LEVELS and on the gear the selector (with that win's stars and the levels still locked) and the
settings; seeded random turns are played until a
round is lost to each hazard (the run summary's loseReason) for the lose panels.
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

SIZES = [(540, 960), (1080, 2400)]
LEVELS = range(1, 11)
REFERENCE = (1080, 1920)
REASONS = ["spikes", "pit"]
PANEL_LEVELS = [1, 2, 3]  # the panels over each background set: meadow, dusk, night


def canvas_scale(w, h):
    """Screen pixels per reference unit, as the game's canvas works it out."""
    by_w = math.log2(w / REFERENCE[0])
    by_h = math.log2(h / REFERENCE[1])
    return 2 ** (by_w + (by_h - by_w) * 0.5)


def tap_at(w, h, ref_x, ref_y, frame=20):
    """A tap on the element at (ref_x, ref_y) reference units from the screen's centre."""
    s = canvas_scale(w, h)
    x = 0.5 + ref_x * s / w
    y = 0.5 + ref_y * s / h  # scripted input runs from the bottom, as the screen's pixels do
    return [{"frame": frame, "pointer": 1, "x": x, "y": y, "down": True},
            {"frame": frame + 1, "pointer": 1, "x": x, "y": y, "down": False}]


class Game:
    def __init__(self, app, content, work):
        self.app, self.content, self.work = app, content, work
        self.runs = 0

    def run(self, level, size, events=None, frames=None, shots=(), dev=False, save=None):
        """Plays a level headless (in a save folder of its own, or the one named); returns the run summary."""
        self.runs += 1
        save = os.path.join(self.work, save or "save%d" % self.runs)
        args = [self.app, "--content", self.content, "--headless", "--level", str(level)] + (["--dev"] if dev else []) + [
                "--screen", "%dx%d" % size, "--seed", "1",
                "--save-dir", save, "--summary", "-"]
        if events is not None:
            path = os.path.join(self.work, "input%d.json" % self.runs)
            with open(path, "w") as f:
                json.dump({"events": events}, f)
            args += ["--input", path]
        if frames is not None:
            args += ["--frames", str(frames)]
        for frame, png in shots:
            args += ["--screenshot", "%d:%s" % (frame, png)]
        out = subprocess.run(args, capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit("screens: the game failed (%d): %s\n%s" % (out.returncode, " ".join(args), out.stderr[-2000:]))
        return json.loads(out.stdout)


def random_turns(seed):
    r = random.Random(seed)
    events = [{"frame": 5, "pointer": 1, "x": 0.5, "y": 0.5, "down": True},
              {"frame": 6, "pointer": 1, "x": 0.5, "y": 0.5, "down": False}]
    frame = 20
    while frame < 1500:
        key, hold = r.choice("AD"), r.randint(5, 60)
        events += [{"frame": frame, "key": key, "down": True}, {"frame": frame + hold, "key": key, "down": False}]
        frame += hold + r.randint(0, 40)
    return events


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--app", required=True)
    p.add_argument("--content", required=True)
    p.add_argument("--routes", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--frames", required=True, help="folder for the full-size screenshots")
    p.add_argument("--searches", type=int, default=40, help="random rounds tried per level for a lose")
    a = p.parse_args()
    os.makedirs(a.frames, exist_ok=True)
    work = tempfile.mkdtemp(prefix="springfoot-screens-")
    game = Game(a.app, a.content, work)
    shots = {}  # (size, name) -> png

    def shot(size, name):
        png = os.path.join(a.frames, "%dx%d-%s.png" % (size[0], size[1], name))
        shots[(size, name)] = png
        return png

    # What loses a round to each hazard: searched once at the small size, replayed at both.
    losing = {}
    for level in [5, 8, 6, 4, 9, 3, 7, 10, 2]:
        for seed in range(a.searches):
            if len(losing) == len(REASONS):
                break
            events = random_turns(seed * 100 + level)
            s = game.run(level, SIZES[0], events, frames=1800)
            reason = s.get("loseReason") or ("lost" if s["roundsLost"] else None)
            if reason and reason not in losing:
                losing[reason] = (level, events)
    for size in SIZES:
        w, h = size
        for level in LEVELS:
            with open(os.path.join(a.routes, "level%d.json" % level)) as f:
                route = json.load(f)["events"]
            end = game.run(level, size, route)["frames"]  # a headless run stops when the round ends
            game.run(level, size, route, frames=end // 2 + 1,
                     shots=[(1, shot(size, "level%d-first" % level)), (end // 2, shot(size, "level%d-mid" % level))])
            if level in PANEL_LEVELS:
                # The route won at the small size, where it was recorded: the win panel with the
                # round's time, best time and stars, once they have all come. At the large size
                # the round can part from the route: half of it, then the developer's finish key,
                # gives the panel with that round's counts and no time (the key is no timed win).
                if size == SIZES[0]:
                    game.run(level, size, route, frames=end + 130, save="records%d" % level,
                             shots=[(end + 125, shot(size, "win-level%d" % level))])
                else:
                    half = [e for e in route if e["frame"] < end // 2]
                    half += [{"frame": end // 2, "key": "K", "down": True}, {"frame": end // 2 + 1, "key": "K", "down": False}]
                    game.run(level, size, half, frames=end // 2 + 400,
                             shots=[(end // 2 + 390, shot(size, "win-level%d" % level))], dev=True)
        for reason in sorted(losing):
            level, events = losing[reason]
            end = game.run(level, size, events)["frames"]
            game.run(level, size, events, frames=end + 200, shots=[(end + 190, shot(size, "lose-" + reason))])
        for level in PANEL_LEVELS:
            # The selector after that level's win: its stars and best time, the next level open,
            # the levels further on locked.
            game.run(level, size, tap_at(w, h, 0, -320), frames=30, save="records%d" % level,
                     shots=[(25, shot(size, "selector-level%d" % level))])
            game.run(level, size, tap_at(w, h, 300, -320), frames=30, shots=[(25, shot(size, "settings-level%d" % level))])

    # The sheet: per size, the first frames, the mid-round frames, then the panels.
    thumb_h, gap, label_h = 300, 8, 22
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15)
    title = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 22)
    panels = (["win-level%d" % n for n in PANEL_LEVELS] + ["lose-" + r for r in sorted(losing)] +
              ["selector-level%d" % n for n in PANEL_LEVELS] + ["settings-level%d" % n for n in PANEL_LEVELS])
    rows = []
    for size in SIZES:
        rows.append(("%d x %d" % size, None))
        rows.append((size, ["level%d-first" % n for n in LEVELS]))
        rows.append((size, ["level%d-mid" % n for n in LEVELS]))
        rows.append((size, panels))
    widths = []
    for size, names in rows:
        if names:
            tw = round(thumb_h * size[0] / size[1])
            widths.append(len(names) * (tw + gap))
    sheet_w = max(widths) + gap
    sheet_h = sum(34 if names is None else thumb_h + label_h + gap for _, names in rows) + gap
    sheet = Image.new("RGB", (sheet_w, sheet_h), (250, 248, 242))
    draw = ImageDraw.Draw(sheet)
    y = gap
    for size, names in rows:
        if names is None:
            draw.text((gap, y + 4), size, fill=(43, 45, 66), font=title)
            y += 34
            continue
        tw = round(thumb_h * size[0] / size[1])
        x = gap
        for name in names:
            im = Image.open(shots[(size, name)]).convert("RGB").resize((tw, thumb_h), Image.LANCZOS)
            sheet.paste(im, (x, y))
            draw.text((x, y + thumb_h + 3), name, fill=(43, 45, 66), font=font)
            x += tw + gap
        y += thumb_h + label_h + gap
    sheet = sheet.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    sheet.save(a.out, optimize=True)
    print("screens: %d frames in %s, the sheet in %s (lost rounds found: %s)"
          % (len(shots), a.frames, a.out, ", ".join("%s on level %d" % (r, losing[r][0]) for r in sorted(losing)) or "none"))


if __name__ == "__main__":
    main()
