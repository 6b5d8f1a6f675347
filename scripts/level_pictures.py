"""Pictures of the shipped levels' maps, and a traced round's path over one of them.

scripts/level-pictures runs this after building the game; see that script for the options.
tmxrasterizer draws the map as Tiled shows it (tiles with the game's art, rectangles and
polylines as outlines; the camera's area left out). Levels are drawn around the origin of an
infinite map, which tmxrasterizer does not draw, so it is given a finite copy with every layer
moved into view, and the picture is cut to the level.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

SCALE = 0.1  # image pixels per map pixel: 10 per metre


def finite_copy(map_path, folder):
    """A finite copy of the map with every layer shifted into view (tmxrasterizer draws only the
    map's own area), its tileset named by its full path."""
    m = json.load(open(map_path))
    left, top, right, bottom = drawn_area(map_path)
    m["infinite"] = False
    m["width"], m["height"] = int((right - left) // 100) + 2, int((bottom - top) // 100) + 2
    for layer in m["layers"]:
        layer["offsetx"] = layer.get("offsetx", 0) - left + 50
        layer["offsety"] = layer.get("offsety", 0) - top + 50
    for tileset in m["tilesets"]:
        if "source" in tileset:
            tileset["source"] = os.path.join(os.path.dirname(os.path.abspath(map_path)), tileset["source"])
    out = os.path.join(folder, os.path.basename(map_path))
    json.dump(m, open(out, "w"))
    return out


def drawn_area(map_path):
    """The area (map pixels: left, top, right, bottom) that the map's shown objects cover."""
    m = json.load(open(map_path))
    boxes = []
    for layer in m["layers"]:
        if layer["name"] == "Camera":
            continue
        for o in layer.get("objects", []):
            x, y, w, h = o["x"], o["y"], o.get("width", 0), o.get("height", 0)
            if "polyline" in o:
                xs = [x + p["x"] for p in o["polyline"]]
                ys = [y + p["y"] for p in o["polyline"]]
                boxes.append((min(xs), min(ys), max(xs), max(ys)))
            elif "gid" in o:  # tiles are placed by their centre
                boxes.append((x - w / 2, y - h / 2, x + w / 2, y + h / 2))
            else:
                boxes.append((x, y, x + w, y + h))
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


def render(map_path, png, folder):
    """Draws the map into png, cropped to the level; returns the map pixel at the image's corner."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.image as mpimg
    import numpy

    copy = finite_copy(map_path, folder)
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, "run"), mode=0o700, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=home,
               XDG_RUNTIME_DIR=os.path.join(home, "run"))
    whole = os.path.join(folder, "whole.png")
    subprocess.run(["tmxrasterizer", "--anti-aliasing", "--scale", str(SCALE), "--hide-layer", "Camera", copy, whole],
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    left, top, right, bottom = drawn_area(map_path)
    image = mpimg.imread(whole)
    # Cut to what is drawn, which is the area the objects cover.
    ys, xs = numpy.nonzero(image[..., 3] > 0.02)
    cropped = image[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    # on white, so that outlines show on any page
    rgb = cropped[..., :3] * cropped[..., 3:4] + (1 - cropped[..., 3:4])
    mpimg.imsave(png, numpy.clip(rgb, 0, 1))
    # map pixels per image pixel, along each axis, and the map pixel at the image's corner
    return left, top, (right - left) / max(1, cropped.shape[1] - 1), (bottom - top) / max(1, cropped.shape[0] - 1)


def trace_round(root, level, folder):
    """The body's positions, frame by frame, in a replay of the level's recorded route."""
    trace = os.path.join(folder, f"level{level}.trace")
    route = os.path.join(root, "tests", "flow", "data", "routes", f"level{level}.json")
    subprocess.run([os.path.join(root, "build", "release", "app", "springfoot"), "--headless", "--content",
                    os.path.join(root, "content"), "--save-dir", os.path.join(folder, "save"), "--level", str(level),
                    "--input", route, "--trace", trace, "--summary", os.path.join(folder, "summary.json")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, SF_AUDIO="off"))
    points = []
    for line in open(trace):
        frame, x, y, angle = line.split()
        points.append((float(x), float(y)))
    return points


def draw_path(png, corner, points, out, level):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.image as mpimg
    import matplotlib.pyplot as plt

    image = mpimg.imread(png)
    h, w = image.shape[0], image.shape[1]
    fig = plt.figure(figsize=(w / 100, h / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.imshow(image)
    # metres (y up) to image pixels: map pixels are 100 a metre with y down, from the image's corner
    left, top, sx, sy = corner
    xs = [(x * 100 - left) / sx for x, _ in points]
    ys = [(-y * 100 - top) / sy for _, y in points]
    ax.plot(xs, ys, "-", color="#e63946", linewidth=1.5)
    ax.plot(xs[:1], ys[:1], "o", color="#1d3557")
    ax.plot(xs[-1:], ys[-1:], "*", color="#1d3557", markersize=10)
    ax.set_xlim(0, w)
    ax.set_ylim(h, 0)
    ax.axis("off")
    ax.text(8, 16, f"Level {level}: a winning round ({len(points) / 60:.1f} s), drawn from --trace", fontsize=9,
            color="#1d3557")
    fig.savefig(out)


def contact_sheet(pngs, out):
    """All the maps one above the other at the same scale (10 px a metre), each with its number."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.image as mpimg
    import matplotlib.pyplot as plt

    images = [(level, mpimg.imread(png)) for level, png in pngs]
    width = max(im.shape[1] for _, im in images)
    label = 24
    total = sum(im.shape[0] + label for _, im in images)
    fig = plt.figure(figsize=(width / 100, total / 100), dpi=100)
    y = total
    for level, im in images:
        h, w = im.shape[0], im.shape[1]
        y -= label + h
        ax = fig.add_axes([0, y / total, w / width, h / total])
        ax.imshow(im)
        ax.axis("off")
        fig.text(0.002, (y + h + 6) / total, f"Level {level}", fontsize=11, weight="bold")
    fig.savefig(out)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--root", required=True)
    p.add_argument("--out", default="docs/levels")
    p.add_argument("--levels", default="1,2,3,4,5,6,7,8,9,10")
    p.add_argument("--path-level", type=int, default=3)
    a = p.parse_args()
    out = a.out if os.path.isabs(a.out) else os.path.join(a.root, a.out)
    os.makedirs(out, exist_ok=True)
    levels = [int(x) for x in a.levels.split(",") if x.strip()]
    pngs = []
    with tempfile.TemporaryDirectory() as folder:
        for level in levels:
            map_path = os.path.join(a.root, "content", "levels", f"level{level}.tmj")
            png = os.path.join(out, f"level{level}.png")
            corner = render(map_path, png, folder)
            print(f"Level {level}: {png}")
            pngs.append((level, png))
            if level == a.path_level:
                path_png = os.path.join(out, f"level{level}-path.png")
                draw_path(png, corner, trace_round(a.root, level, folder), path_png, level)
                print(f"Level {level}, a winning round: {path_png}")
    if len(pngs) > 1:
        contact_sheet(pngs, os.path.join(out, "maps.png"))
        print(f"all of them: {os.path.join(out, 'maps.png')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
