#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes docs/architecture.svg: the layers as bands, the central objects as boxes and how ω, the
orientation, the trace points and the mesh flow between them, to the screen and to the files.

Standard library only. Coordinates are laid out by hand below (boxes first, then arrows routed as
polylines through the gaps between them), so a change to the picture is a change to these tables.
Run from anywhere: python3 tools/make_architecture.py [output.svg]
"""
import math
import os
import sys
from xml.sax.saxutils import escape

W, H = 1400, 960
FONT = "DejaVu Sans, Arial, sans-serif"

# (name, top, bottom, fill, caption)
BANDS = [
    ("app", 40, 220, "#eef3fb", "app — windows, menus (src/app)"),
    ("view", 240, 420, "#eefaf0", "view — the GL view (src/view)"),
    ("io", 440, 720, "#fdf6e8", "io — file formats (src/io)"),
    ("physics", 740, 920, "#f6eefb", "physics: no Qt, no GL"),
]
BAND_X0, BAND_X1 = 180, 1190

# id: (x, y, w, h, lines, style); style "box" (a class or module), "file" (outside: screen, files)
BOXES = {
    # app
    "plot": (200, 70, 190, 55, ["PlotWindow", "live plot: ω, 2E, |L|² drift"], "box"),
    "shape": (200, 145, 190, 60, ["BodyController: read once;", "BodyShape: moments,", "principal turn, scale"], "box"),
    "panel": (430, 70, 330, 135, ["Control panel — MainWindow", "(mainwindow*.cpp, mainwindow.ui)",
                                  "LoadValues(): moments, ω × Speed,", "sub-steps, traces on/off",
                                  "→ GLWidget's public members"], "box"),
    "poinsotctl": (800, 70, 170, 55, ["PoinsotControls (signals),", "PhasePortrait window"], "box"),
    "presets": (800, 145, 170, 60, ["PresetStore", "one list of Preset"], "box"),
    "exports": (1010, 70, 170, 135, ["ExportController", "image, lines, video,", "CSV (the plot's),",
                                     "through the window's", "Dialogs"], "box"),
    # view
    "gl": (430, 265, 330, 140, ["GLWidget — a thin view onto the", "Motion it owns (members are",
                                "references into it)", "timer 4 ms → rotate() → advanceTick",
                                "→ ticked() → updateGL() → paintGL"], "box"),
    "buffers": (800, 265, 170, 60, ["Trace × 3: X, Y, Z", "(xLines … face them)", "+ a point each paint"], "box"),
    "layer": (1010, 265, 170, 60, ["TraceLayer", "+ tracesimplify", "(off-screen framebuffer)"], "box"),
    "recorder": (800, 345, 170, 60, ["VideoRecorder", "advanceTick × n, then", "renderImage: a frame"], "box"),
    "render": (1010, 345, 170, 60, ["renderImage(w, h)", "the scene off screen"], "box"),
    # io
    "obj": (200, 600, 120, 44, ["objreader", "OBJ → ObjMesh"], "box"),
    "settings": (870, 450, 200, 36, ["settingsfile  (Preset list)"], "box"),
    "video": (870, 500, 200, 36, ["videoencoder  (FFmpeg)"], "box"),
    "lines": (870, 550, 200, 36, ["traceexport  (OBJ polylines)"], "box"),
    "csv": (870, 600, 200, 36, ["motioncsv  (CSV)"], "box"),
    "atomic": (515, 630, 175, 72, ["atomicsave: each file", "of the user's written", "whole or not at all",
                                   "(temporary, renamed)"], "note"),
    # physics
    "mass": (200, 765, 190, 60, ["massproperties", "volume, centre, inertia,", "principal frame"], "box"),
    "exact": (200, 845, 190, 60, ["ExactMotion", "closed form: the Exact", "method and the ghost"], "box"),
    "motion": (430, 765, 330, 140, ["kvelta::Motion", "moments, ω (rad/s, × Speed),",
                                    "orientation in doubles, time", "advance(dt), one MotionStepper each:",
                                    "Classic Euler · RK4 · midpoint · Exact"], "box"),
    "record": (800, 765, 170, 60, ["MotionRecord", "last minute: ω, 2E, |L|²,", "angle to exact"], "box"),
    "poinsot": (1010, 765, 170, 60, ["poinsot.*", "construction, polhode,", "energy curves"], "box"),
    # outside the program
    "meshfile": (20, 600, 140, 44, ["body mesh", ".obj file"], "file"),
    "screen": (1220, 265, 160, 60, ["screen", "(the window)"], "file"),
    "image": (1220, 345, 160, 60, ["image", ".png"], "file"),
    "inifile": (1220, 450, 160, 36, ["settings .ini"], "file"),
    "videofile": (1220, 500, 160, 36, [".mp4 / .webm / .gif"], "file"),
    "linesfile": (1220, 550, 160, 36, ["traces .obj"], "file"),
    "csvfile": (1220, 600, 160, 36, ["plot .csv"], "file"),
}

# (points, label, (label x, label y, anchor), both ends)
ARROWS = [
    # the motion
    ([(595, 205), (595, 265)], "ω × Speed, moments", (602, 238, "start"), False),
    ([(500, 405), (500, 765)], "advanceTick → advance(dt)", (506, 470, "start"), False),
    ([(700, 765), (700, 405)], "ω, orientation", (694, 530, "end"), False),
    ([(745, 405), (745, 730), (860, 730), (860, 765)], "ticked(): a sample", (751, 692, "start"), False),
    ([(430, 875), (390, 875)], "", None, True),
    ([(885, 825), (885, 940), (185, 940), (185, 97), (200, 97)], "samples (the plot reads the record)",
     (540, 934, "middle"), False),
    # the traces and the screen
    ([(760, 295), (800, 295)], "", None, False),
    ([(970, 295), (1010, 295)], "", None, False),
    ([(1180, 295), (1220, 295)], "", None, False),
    ([(820, 325), (820, 335), (785, 335), (785, 568), (870, 568)], "", None, False),
    # images and video
    ([(800, 390), (760, 390)], "", None, False),
    ([(970, 375), (1010, 375)], "", None, False),
    ([(1180, 375), (1220, 375)], "", None, False),
    ([(830, 405), (830, 518), (870, 518)], "frames", (836, 472, "start"), False),
    # files written
    ([(1070, 468), (1220, 468)], "", None, True),
    ([(800, 97), (760, 97)], "", None, False),
    ([(1070, 518), (1220, 518)], "", None, False),
    ([(1070, 568), (1220, 568)], "", None, False),
    ([(1070, 618), (1220, 618)], "", None, False),
    ([(900, 765), (900, 636)], "", None, False),
    ([(970, 175), (990, 175), (990, 450)], "", None, True),
    # the mesh
    ([(160, 622), (200, 622)], "", None, False),
    ([(260, 600), (260, 205)], "ObjMesh", (254, 420, "end"), False),
    ([(350, 205), (350, 765)], "moments, axes", (344, 700, "end"), True),
    ([(390, 175), (430, 175)], "", None, False),
    ([(370, 205), (370, 300), (430, 300)], "ObjMesh, meshTransform", (376, 292, "start"), False),
]


def head(frm, to):
    """An arrowhead at `to`, pointing away from `frm` (drawn as a polygon: markers are not
    rendered everywhere)."""
    (x0, y0), (x1, y1) = frm, to
    length = math.hypot(x1 - x0, y1 - y0) or 1.0
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    size, half = 10.0, 4.5
    bx, by = x1 - ux * size, y1 - uy * size
    pts = [(x1, y1), (bx - uy * half, by + ux * half), (bx + uy * half, by - ux * half)]
    return '<polygon points="%s" fill="#333"/>' % " ".join(f"{px:.1f},{py:.1f}" for px, py in pts)


def text_block(x, y, w, h, lines, bold_first=True):
    out = []
    size = 13
    step = 16
    top = y + h / 2 - (len(lines) - 1) * step / 2 + size * 0.35
    for i, line in enumerate(lines):
        weight = "bold" if (i == 0 and bold_first) else "normal"
        out.append(
            f'<text x="{x + w / 2:.1f}" y="{top + i * step:.1f}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="middle">{escape(line)}</text>'
        )
    return out


def svg():
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}" '
        f'font-family="{FONT}">',
        f'<rect width="{W}" height="{H}" fill="white"/>',
        '<text x="20" y="26" font-size="17" font-weight="bold">kvelta: how ω, the orientation, the trace points '
        "and the mesh flow</text>",
    ]
    for _, top, bottom, fill, caption in BANDS:
        out.append(
            f'<rect x="{BAND_X0}" y="{top}" width="{BAND_X1 - BAND_X0}" height="{bottom - top}" fill="{fill}" '
            'stroke="#bbb"/>'
        )
        out.append(
            f'<text x="{BAND_X0 + 8}" y="{top + 18}" font-size="13" font-style="italic" fill="#555">'
            f"{escape(caption)}</text>"
        )
    out.append('<text x="20" y="590" font-size="13" font-style="italic" fill="#555">read</text>')
    out.append('<text x="1220" y="255" font-size="13" font-style="italic" fill="#555">shown and written</text>')
    for x, y, w, h, lines, style in BOXES.values():
        if style == "file":
            out.append(
                f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="2" fill="#fffbe0" stroke="#886" '
                'stroke-dasharray="5,3"/>'
            )
            out += text_block(x, y, w, h, lines, bold_first=False)
        elif style == "note":
            out.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#fff" stroke="#aaa"/>')
            out += text_block(x, y, w, h, lines, bold_first=False)
        else:
            out.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="white" stroke="#333"/>')
            out += text_block(x, y, w, h, lines)
    for points, label, where, both in ARROWS:
        path = " ".join(f"{px},{py}" for px, py in points)
        out.append(f'<polyline points="{path}" fill="none" stroke="#333" stroke-width="1.5"/>')
        out.append(head(points[-2], points[-1]))
        if both:
            out.append(head(points[1], points[0]))
        if label:
            lx, ly, anchor = where
            # A white ground under the label, so that a line passing behind it does not cross the text.
            width = 6.4 * len(label) + 6
            left = {"start": lx - 3, "middle": lx - width / 2, "end": lx - width + 3}[anchor]
            out.append(
                f'<rect x="{left:.1f}" y="{ly - 12}" width="{width:.1f}" height="16" fill="white" stroke="none"/>'
            )
            out.append(
                f'<text x="{lx}" y="{ly}" font-size="12" fill="#1a4a8a" text-anchor="{anchor}">{escape(label)}</text>'
            )
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "docs", "architecture.svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
