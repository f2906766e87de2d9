#!/usr/bin/env python3
"""Builds the app's virtual magazine into the assets folder.

  content/magazine/revista.json   the magazine: chapters, spreads, and on each page its items
                                  (a Twemoji picture, a name and a short line to say about it)

For every spread it writes an SVG recipe (page backgrounds, cards with the pictures, text in the
app's fonts, page numbers), rasterises it with rsvg-convert and stores it as JPG
(<folder>/<left>-<right>.jpg); for every item a detail picture (a bigger picture with its name in
a small scene) as PNG (<folder>/<page>_<index>.png); and for every spread the touch-area file
(<folder>/areas/Page<left>.json) with one area over each item's card, named by the magazine rule
(page number, "_", index on that page). Cached per output by the hash of its recipe.

  make_magazine.py --recipe content/magazine/revista.json --twemoji DIR --out build/assets --work DIR
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path
from xml.sax.saxutils import escape

SCRIPT_VERSION = "1"
FONT = "Liberation Sans"


def fail(what):
    print("make_magazine: " + what, file=sys.stderr)
    sys.exit(1)


class Emoji:
    def __init__(self, folder):
        self.folder = Path(folder)
        self.cache = {}

    def svg(self, code, x, y, size):
        """The Twemoji picture of a code as a nested SVG filling a size × size box at (x, y)."""
        if code not in self.cache:
            f = self.folder / (code + ".svg")
            if not f.exists():
                fail("no Twemoji picture " + code + " in " + str(self.folder))
            text = f.read_text(encoding="utf-8")
            m = re.search(r"<svg[^>]*viewBox=\"([^\"]+)\"[^>]*>(.*)</svg>", text, re.S)
            if not m:
                fail("cannot read the Twemoji picture " + code)
            self.cache[code] = (m.group(1), m.group(2))
        box, inner = self.cache[code]
        return f'<svg x="{x:.1f}" y="{y:.1f}" width="{size:.1f}" height="{size:.1f}" viewBox="{box}">{inner}</svg>'


def text(x, y, s, size, fill="#FFFFFF", outline="#2B3A55", weight="bold", anchor="middle", width=None):
    stroke = f' stroke="{outline}" stroke-width="{size * 0.16:.1f}" stroke-linejoin="round" paint-order="stroke"' if outline else ""
    fit = f' textLength="{width}" lengthAdjust="spacingAndGlyphs"' if width else ""
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="{anchor}" fill="{fill}"{stroke}{fit}>{escape(s)}</text>')


def fitted_size(s, size, width):
    # Liberation Sans Bold averages about 0.58 em per letter; long names get a smaller size.
    return min(size, int(width / max(1, 0.58 * len(s))))


def background(theme, x, y, w, h, uid):
    """A page (or detail) background of a theme inside the box."""
    t = theme
    g = [f'<defs><linearGradient id="sky{uid}" x1="0" y1="0" x2="0" y2="1">'
         f'<stop offset="0" stop-color="{t["sky"][0]}"/><stop offset="1" stop-color="{t["sky"][1]}"/></linearGradient></defs>',
         f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="url(#sky{uid})"/>']
    kind = t.get("ground", "hills")
    gy = y + h * 0.72
    if kind == "hills":
        g.append(f'<path d="M{x} {gy} Q {x + w * 0.3} {gy - h * 0.09} {x + w * 0.6} {gy} T {x + w} {gy - h * 0.03} '
                 f'V{y + h} H{x} Z" fill="{t["land"][0]}"/>')
        g.append(f'<path d="M{x} {gy + h * 0.1} Q {x + w * 0.45} {gy - h * 0.02} {x + w} {gy + h * 0.08} V{y + h} H{x} Z" '
                 f'fill="{t["land"][1]}"/>')
    elif kind == "waves":
        for i, c in enumerate(t["land"]):
            top = gy - h * 0.3 + i * h * 0.14
            d = f"M{x} {top}"
            steps = 6
            for k in range(steps):
                x0 = x + w * k / steps
                d += f" Q {x0 + w / steps / 4:.1f} {top - 14:.1f} {x0 + w / steps / 2:.1f} {top:.1f} T {x0 + w / steps:.1f} {top:.1f}"
            g.append(f'<path d="{d} V{y + h} H{x} Z" fill="{c}"/>')
    elif kind == "snow":
        g.append(f'<path d="M{x} {gy} Q {x + w * 0.5} {gy - h * 0.08} {x + w} {gy} V{y + h} H{x} Z" fill="{t["land"][0]}"/>')
        for i in range(14):
            cx = x + (i * 97 % int(w))
            cy = y + 20 + (i * 61 % int(h * 0.6))
            g.append(f'<circle cx="{cx}" cy="{cy}" r="{5 + i % 3 * 2}" fill="#FFFFFF" opacity="0.8"/>')
    else:  # dots
        g.append(f'<rect x="{x}" y="{gy}" width="{w}" height="{y + h - gy}" fill="{t["land"][0]}"/>')
        for i in range(18):
            cx = x + 20 + (i * 113 % int(w - 40))
            cy = y + 30 + (i * 71 % int(h - 60))
            g.append(f'<circle cx="{cx}" cy="{cy}" r="{8 + i % 4 * 3}" fill="{t["land"][1]}" opacity="0.35"/>')
    return "".join(g)


def card(x, y, w, h):
    return (f'<rect x="{x + 6}" y="{y + 8}" width="{w}" height="{h}" rx="36" fill="#000000" opacity="0.16"/>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="36" fill="#FFFDF6" opacity="0.94"/>'
            f'<rect x="{x + 8}" y="{y + 8}" width="{w - 16}" height="{h - 16}" rx="30" fill="none" stroke="#F2C14E" '
            f'stroke-width="6" stroke-dasharray="18 12"/>')


def pictures(emoji, item, cx, cy, size):
    """An item's picture: one emoji, or a row of them for counting."""
    n = item.get("count", 1)
    if n == 1:
        return emoji.svg(item["emoji"], cx - size / 2, cy - size / 2, size)
    each = min(size * 0.62, size * 1.9 / n)
    gap = each * 0.08
    total = n * each + (n - 1) * gap
    return "".join(emoji.svg(item["emoji"], cx - total / 2 + i * (each + gap), cy - each / 2, each) for i in range(n))


def number_badge(x, y, n, r=26):
    return (f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFFFFF" stroke="#2B3A55" stroke-width="4"/>'
            + text(x, y + r * 0.42, str(n), int(r * 1.15), fill="#2B3A55", outline=None))


def spread_svg(recipe, emoji, spread, themes, chapters):
    W, H = recipe["spreadSize"]
    P = W // 2
    cards = recipe["layout"]["cards"]
    pages = spread["pages"]
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">']
    areas = []
    over = []  # titles, drawn over both pages and the fold
    for side, page in enumerate(pages):
        theme = themes[spread["themes"][side]]
        x0 = side * P
        parts.append(background(theme, x0, 0, P, H, f"{page}"))
        items = spread["items"][side]
        boxes = cards[str(len(items))]
        for index, (item, box) in enumerate(zip(items, boxes)):
            bx, by, bw, bh = box
            bx += x0
            parts.append(card(bx, by, bw, bh))
            pic = min(bw * 0.55, bh * 0.62)
            parts.append(pictures(emoji, item, bx + bw / 2, by + bh * 0.42, pic))
            parts.append(text(bx + bw / 2, by + bh - 30, item["name"], fitted_size(item["name"], 52, bw - 40)))
            areas.append((page, index, item, (bx, by, bw, bh)))
        if side == 0 and spread.get("title"):
            t = spread["title"]
            across = spread.get("titleAcross")
            size = 84 if across else 64
            over.append(text(W / 2 if across else P / 2, 88 if across else 78, t, fitted_size(t, size, W - 80 if across else P - 60)))
        if spread.get("numbers", True):
            parts.append(number_badge(x0 + (40 if side == 0 else P - 40), H - 38, page))
    if spread.get("tagline"):
        over.append(text(W / 2, H - 56, spread["tagline"], fitted_size(spread["tagline"], 44, W - 120)))
    # The fold between the pages.
    parts.append('<defs><linearGradient id="fold" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#000" stop-opacity="0"/>'
                 '<stop offset="0.5" stop-color="#000" stop-opacity="0.22"/><stop offset="1" stop-color="#000" stop-opacity="0"/>'
                 '</linearGradient></defs>')
    parts.append(f'<rect x="{P - 26}" y="0" width="52" height="{H}" fill="url(#fold)"/>')
    parts += over
    parts.append("</svg>")
    return "".join(parts), areas


def detail_svg(recipe, emoji, item, theme, page, index):
    W, H = recipe["detailSize"]
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
             f'<clipPath id="round"><rect width="{W}" height="{H}" rx="48"/></clipPath><g clip-path="url(#round)">',
             background(theme, 0, 0, W, H, f"d{page}_{index}")]
    props = item.get("props", theme.get("props", []))
    spots = [(W - 200, H * 0.5 - 40, 170), (40, 40, 120), (W - 150, 30, 110)]
    for code, (x, y, s) in zip(props, spots):
        parts.append(emoji.svg(code, x, y, s))
    n = item.get("count", 1)
    if n > 1:
        parts.append(pictures(emoji, item, W / 2, H * 0.38, 330))
        parts.append(f'<circle cx="{W - 110}" cy="{H * 0.38 + 150}" r="70" fill="#FF7A59" stroke="#FFFFFF" stroke-width="8"/>')
        parts.append(text(W - 110, H * 0.38 + 180, str(n), 90, outline=None))
    else:
        parts.append(emoji.svg(item["emoji"], W / 2 - 200, 40, 400))
    parts.append(f'<rect x="40" y="{H - 200}" width="{W - 80}" height="170" rx="34" fill="#FFFDF6" opacity="0.95"/>')
    parts.append(text(W / 2, H - 118, item["name"], fitted_size(item["name"], 72, W - 140), fill="#2B3A55", outline=None))
    line = item.get("line", "")
    if line:
        parts.append(text(W / 2, H - 58, line, fitted_size(line, 38, W - 120), fill="#4A5878", outline=None, weight="normal"))
    parts.append("</g></svg>")
    return "".join(parts)


def world_rect(recipe, box):
    """A card's rectangle in the magazine scene's world units (y up), from spread pixels."""
    W, H = recipe["spreadSize"]
    cx, cy = recipe["world"]["centre"]
    ppu = recipe["world"]["ppu"]
    bx, by, bw, bh = box
    x = cx - W / 2 / ppu + bx / ppu
    y = cy + H / 2 / ppu - (by + bh) / ppu
    return {"x": round(x, 3), "y": round(y, 3), "width": round(bw / ppu, 3), "height": round(bh / ppu, 3),
            "position": {"x": round(x + bw / ppu / 2, 3), "y": round(y + bh / ppu / 2, 3), "z": 0.0}}


def area_name(rect, left_page, index_on_page):
    # The authoring rule: right of the middle is the right page; index from 1 on its page.
    page = left_page + 1 if rect["x"] > 0 else left_page
    return f"{page}_{index_on_page + 1}"


def render(job):
    svg_text, work_svg, work_png, out, fmt = job
    Path(work_svg).write_text(svg_text, encoding="utf-8")
    r = subprocess.run(["rsvg-convert", "--output", work_png, work_svg], capture_output=True, text=True)
    if r.returncode != 0:
        fail("rsvg-convert failed for " + out + ": " + r.stderr.strip())
    Path(out).parent.mkdir(parents=True, exist_ok=True)
    if fmt == "jpg":
        r = subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", work_png, "-q:v", "3", "-pix_fmt", "yuvj444p",
                            "-frames:v", "1", "-update", "1", out], capture_output=True, text=True)
        if r.returncode != 0:
            fail("ffmpeg failed for " + out + ": " + r.stderr.strip())
    else:
        shutil.copyfile(work_png, out)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--recipe", required=True)
    ap.add_argument("--twemoji", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    recipe = json.loads(Path(a.recipe).read_text(encoding="utf-8"))
    emoji = Emoji(a.twemoji)
    themes = recipe["themes"]
    folder = Path(a.out) / recipe["folder"]
    work = Path(a.work)
    work.mkdir(parents=True, exist_ok=True)
    cache_file = work / "magazine-cache.json"
    cache = json.loads(cache_file.read_text()) if cache_file.exists() else {}
    jobs, outputs, new_cache = [], [], {}
    seen_names = set()
    for spread in recipe["spreads"]:
        pages = spread["pages"]
        if len(pages) != 2 or pages[0] % 2 != 0 or pages[1] != pages[0] + 1:
            fail(f"spread {pages}: a spread is an even page and the next one")
        svg_text, areas = spread_svg(recipe, emoji, spread, themes, recipe["chapters"])
        name = f"{pages[0]}-{pages[1]}"
        jobs.append((svg_text, str(work / (name + ".svg")), str(work / (name + ".png")), str(folder / (name + ".jpg")), "jpg"))
        meta = {"Areas": []}
        per_page = {}
        for page, index, item, box in areas:
            rect = world_rect(recipe, box)
            n = per_page.get(page, 0)
            per_page[page] = n + 1
            metadata = area_name(rect, pages[0], n)
            if metadata != f"{page}_{index + 1}":
                fail(f"the card {index + 1} of page {page} lies on the wrong side of the fold for its name {metadata}")
            if metadata in seen_names:
                fail("two areas named " + metadata)
            seen_names.add(metadata)
            meta["Areas"].append({"Rect": rect, "Metadata": metadata})
            theme = themes[spread["themes"][0 if page == pages[0] else 1]]
            dsvg = detail_svg(recipe, emoji, item, theme, page, index)
            jobs.append((dsvg, str(work / (metadata + ".svg")), str(work / (metadata + ".png")),
                         str(folder / (metadata + ".png")), "png"))
        areas_file = folder / "areas" / f"Page{pages[0]}.json"
        areas_file.parent.mkdir(parents=True, exist_ok=True)
        areas_file.write_text(json.dumps(meta, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
    todo = []
    for job in jobs:
        key = hashlib.sha256((SCRIPT_VERSION + job[0] + job[4]).encode("utf-8")).hexdigest()
        new_cache[job[3]] = key
        if cache.get(job[3]) == key and Path(job[3]).exists():
            continue
        todo.append(job)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for out in pool.map(render, todo):
            outputs.append(out)
    cache_file.write_text(json.dumps(new_cache, indent=1))
    print(f"make_magazine: {len(recipe['spreads'])} spreads, {len(jobs) - len(recipe['spreads'])} detail pictures "
          f"({len(todo)} made, {len(jobs) - len(todo)} unchanged)")


if __name__ == "__main__":
    main()
