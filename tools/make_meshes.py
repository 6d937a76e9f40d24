#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generates the meshes in data/: the two that kvelta reads by fixed name (arrow.obj3 and
cylinder.obj) and the bodies the presets turn, whose moments of inertia come from their shape.

Usage (from anywhere):  python3 tools/make_meshes.py  [output-dir, default: <repo>/data]

All are closed triangle meshes written with only "v x y z" and "f a b c" lines under a short
comment header. Every triangle is ordered counter-clockwise as seen from outside, so the reader's
right-hand normal points outward; the script checks that (each edge used once in each direction,
positive enclosed volume) before it writes anything.

- arrow.obj3: from the origin along +Y, 1.0 long: a shaft of radius 0.025 up to y = 0.85 and a
  cone head of radius 0.06 from there to the tip. At zoom 0.7 it reaches about 0.7 in the unit cube.
  The view draws three turned copies of it, one per body axis.
- cylinder.obj: the default body, radius 0.35, axis along Y from -0.5 to +0.5, 32 segments, both
  ends capped, so that at zoom 0.7 it fits the unit cube and its flat ends show.

The bodies, each about 1 long, modelled along their principal axes:
- t_handle.obj: the wing nut of the Dzhanibekov effect, a T of square bars 0.16 thick: the bar
  1.0 long along X on top of a stem along Y, 0.6 high in all. Its moments are nearly 1 : 2 : 3
  with the middle one about the stem: spun about the stem, it flips over and back again and again.
- racket.obj: a tennis racket, an elliptic frame (0.38 × 0.48 outside, 0.03 wide) on a handle
  along -Y, 1.0 long in all and 0.03 thick in Z; the strings are left out.
- book.obj: a book, a box 0.7 × 1.0 × 0.2 with its three sides all different.
- coin.obj: a coin, radius 0.5 and 0.08 thick, axis along Y: a flat symmetric top.
- pencil.obj: a hexagonal pencil 1.0 long along Y, 0.09 across the corners, sharpened to a point
  at +Y: a long symmetric top.
- plate.obj: a thin plate 1.0 × 0.7071 × 0.05 in the XY plane; as thin plates do, its moments are
  nearly 1 : 2 : 3 (the largest the sum of the other two, about Z).
- wide_plate.obj: a thin plate 1.0 × 0.5774 × 0.05, moments nearly 1 : 3 : 4.
- disc.obj: a thin disc, radius 0.5 and 0.06 thick, axis along Z: moments nearly 1 : 1 : 2.
- sphere.obj: a sphere of radius 0.5, an icosahedron divided three times: its moments are equal,
  as the icosahedron's symmetry makes them for any such mesh.
"""

import math
import os
import sys


class Mesh:
    def __init__(self):
        self.vertices = []
        self.faces = []

    def vertex(self, x, y, z):
        self.vertices.append((x, y, z))
        return len(self.vertices) - 1

    def ring(self, radius, y, segments):
        return [self.vertex(radius * math.cos(2 * math.pi * k / segments), y,
                            -radius * math.sin(2 * math.pi * k / segments))
                for k in range(segments)]

    def triangle(self, a, b, c, outward):
        """Adds a b c, swapped to b a c if needed so that its normal agrees with outward."""
        n = normal(*(self.vertices[i] for i in (a, b, c)))
        if dot(n, outward) < 0:
            a, b = b, a
        self.faces.append((a, b, c))

    def band(self, lower, upper, outward_of):
        """Quads between two rings of equal size, each split in two."""
        n = len(lower)
        for k in range(n):
            a, b = lower[k], lower[(k + 1) % n]
            c, d = upper[(k + 1) % n], upper[k]
            for tri in ((a, b, c), (a, c, d)):
                self.triangle(*tri, outward_of(centroid(self, tri)))

    def fan(self, centre, ring, outward):
        n = len(ring)
        for k in range(n):
            self.triangle(centre, ring[k], ring[(k + 1) % n], outward)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normal(a, b, c):
    # The reader's normal: (A - B) x (A - C).
    return cross(sub(a, b), sub(a, c))


def centroid(mesh, tri):
    pts = [mesh.vertices[i] for i in tri]
    return tuple(sum(p[k] for p in pts) / 3 for k in range(3))


def radial(p):
    return (p[0], 0.0, p[2])


def arrow(segments=16, length=1.0, shaft_radius=0.025, head_radius=0.06, head_length=0.15):
    m = Mesh()
    base = m.vertex(0.0, 0.0, 0.0)
    shaft_top = length - head_length
    bottom = m.ring(shaft_radius, 0.0, segments)
    neck = m.ring(shaft_radius, shaft_top, segments)
    rim = m.ring(head_radius, shaft_top, segments)
    tip = m.vertex(0.0, length, 0.0)
    m.fan(base, bottom, (0.0, -1.0, 0.0))
    m.band(bottom, neck, radial)
    m.band(neck, rim, lambda p: (0.0, -1.0, 0.0))   # the flat underside of the head
    for k in range(segments):                         # the cone, outward all round
        tri = (tip, rim[k], rim[(k + 1) % segments])
        m.triangle(*tri, radial(centroid(m, tri)))
    return m


def cylinder(segments=32, radius=0.35, half_height=0.5):
    m = Mesh()
    bottom_centre = m.vertex(0.0, -half_height, 0.0)
    top_centre = m.vertex(0.0, half_height, 0.0)
    bottom = m.ring(radius, -half_height, segments)
    top = m.ring(radius, half_height, segments)
    m.fan(bottom_centre, bottom, (0.0, -1.0, 0.0))
    m.band(bottom, top, radial)
    m.fan(top_centre, top, (0.0, 1.0, 0.0))
    return m


def prism(points, caps, depth):
    """Extrudes a flat shape along Z from -depth/2 to depth/2. points are (x, y); caps are
    triangles of point indices, counter-clockwise seen from +Z, that cover the shape. Its outline
    (holes included) is every cap edge without its reverse, and each gets a wall that faces out."""
    m = Mesh()
    n = len(points)
    for z in (-depth / 2, depth / 2):
        for x, y in points:
            m.vertex(x, y, z)
    cap_edges = set()
    for a, b, c in caps:
        m.faces.append((n + a, n + b, n + c))
        m.faces.append((a, c, b))
        cap_edges.update(((a, b), (b, c), (c, a)))
    for a, b in sorted(cap_edges):
        if (b, a) not in cap_edges:
            # The shape lies left of a -> b, so the wall (a, b, b', a') faces to the right: out.
            m.faces.append((a, b, n + b))
            m.faces.append((a, n + b, n + a))
    return m


def t_handle(bar=1.0, height=0.6, thickness=0.16):
    w, h, t = bar / 2, height, thickness
    s = t / 2
    # Counter-clockwise from the bar's top left; the stem hangs from the bar down to y = 0.
    points = [(-w, h), (-w, h - t), (-s, h - t), (-s, 0.0), (s, 0.0), (s, h - t), (w, h - t), (w, h)]
    # The bar fanned from its top left over the four points on its lower edge, the stem as two.
    caps = [(0, 1, 2), (0, 2, 5), (0, 5, 6), (0, 6, 7), (2, 3, 4), (2, 4, 5)]
    return prism(points, caps, t)


def racket(segments=64, half_width=0.19, half_length=0.24, frame=0.03, handle_width=0.05,
           length=1.0, thickness=0.03):
    """The frame is a band between two ellipses sampled at the same angles. Two of the outer
    points sit where the handle meets the frame, so the handle's top edge is a chord of the
    frame and no corner falls inside another edge."""
    top = length - 2 * half_length            # the frame's lowest point, seen from the handle's end
    centre_y = top + half_length
    meet = math.asin(handle_width / 2 / half_width)
    # Angles from the bottom (-pi/2), counter-clockwise; the first and last are the handle's corners.
    angles = [-math.pi / 2 + meet + (2 * math.pi - 2 * meet) * k / (segments - 1) for k in range(segments)]
    outer = [(half_width * math.cos(a), centre_y + half_length * math.sin(a)) for a in angles]
    inner = [((half_width - frame) * math.cos(a), centre_y + (half_length - frame) * math.sin(a))
             for a in angles]
    points = outer + inner + [(-handle_width / 2, 0.0), (handle_width / 2, 0.0)]
    n = segments
    caps = []
    for k in range(n):
        j = (k + 1) % n
        caps.append((k, j, n + j))
        caps.append((k, n + j, n + k))
    # The handle: from its end up to the chord between the last outer point and the first.
    caps.append((2 * n, 2 * n + 1, 0))
    caps.append((2 * n, 0, n - 1))
    return prism(points, caps, thickness)


def box(a, b, c):
    return prism([(-a / 2, -b / 2), (a / 2, -b / 2), (a / 2, b / 2), (-a / 2, b / 2)],
                 [(0, 1, 2), (0, 2, 3)], c)


def turned_to_z(m):
    """The mesh turned a quarter about X, so that its Y axis becomes Z (a rotation keeps the
    winding)."""
    m.vertices = [(x, -z, y) for x, y, z in m.vertices]
    return m


def icosphere(radius=0.5, divisions=3):
    t = (1 + math.sqrt(5)) / 2
    m = Mesh()
    for x, y, z in ((-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t),
                    (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)):
        n = math.sqrt(x * x + y * y + z * z)
        m.vertex(radius * x / n, radius * y / n, radius * z / n)
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
             (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(divisions):
        middle = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                p = [(u + v) / 2 for u, v in zip(m.vertices[a], m.vertices[b])]
                n = math.sqrt(sum(c * c for c in p))
                middle[key] = m.vertex(*(radius * c / n for c in p))
            return middle[key]

        faces = [f for a, b, c in faces
                 for f in ((a, mid(a, b), mid(c, a)), (b, mid(b, c), mid(a, b)), (c, mid(c, a), mid(b, c)),
                           (mid(a, b), mid(b, c), mid(c, a)))]
    for a, b, c in faces:
        m.triangle(a, b, c, centroid(m, (a, b, c)))
    return m


def pencil(length=1.0, radius=0.045, point=0.12):
    m = Mesh()
    end = m.vertex(0.0, -length / 2, 0.0)
    bottom = m.ring(radius, -length / 2, 6)
    top = m.ring(radius, length / 2 - point, 6)
    tip = m.vertex(0.0, length / 2, 0.0)
    m.fan(end, bottom, (0.0, -1.0, 0.0))
    m.band(bottom, top, radial)
    for k in range(6):
        tri = (tip, top[k], top[(k + 1) % 6])
        m.triangle(*tri, radial(centroid(m, tri)))
    return m


def check_closed_outward(m, name):
    edges = {}
    for f in m.faces:
        for a, b in ((f[0], f[1]), (f[1], f[2]), (f[2], f[0])):
            edges[(a, b)] = edges.get((a, b), 0) + 1
    for (a, b), n in edges.items():
        if n != 1 or edges.get((b, a)) != 1:
            sys.exit(f"{name}: edge {a}-{b} is not shared by exactly two opposite triangles")
    volume = sum(dot(m.vertices[f[0]], cross(m.vertices[f[1]], m.vertices[f[2]])) for f in m.faces) / 6
    if volume <= 0:
        sys.exit(f"{name}: triangles face inward")
    return volume


def write(m, path, description):
    with open(path, "w", newline="\n") as out:
        out.write(f"# {description}\n")
        out.write("# Made by tools/make_meshes.py; triangles counter-clockwise seen from outside.\n")
        out.write(f"# {len(m.vertices)} vertices, {len(m.faces)} faces\n")
        for x, y, z in m.vertices:
            out.write(f"v {fmt(x)} {fmt(y)} {fmt(z)}\n")
        for a, b, c in m.faces:
            out.write(f"f {a + 1} {b + 1} {c + 1}\n")


def fmt(x):
    s = f"{x:.6f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data")
    os.makedirs(outdir, exist_ok=True)
    meshes = [
        (arrow(), "arrow.obj3", "Arrow from the origin along +Y, length 1"),
        (cylinder(), "cylinder.obj", "Closed cylinder, radius 0.35, axis Y from -0.5 to 0.5"),
        (t_handle(), "t_handle.obj", "T-handle of square bars 0.16 thick: bar 1.0 along X, 0.6 high along Y"),
        (racket(), "racket.obj", "Tennis racket: elliptic frame 0.38 x 0.48, handle along -Y, 1.0 long"),
        (box(0.7, 1.0, 0.2), "book.obj", "Book: box 0.7 x 1.0 x 0.2"),
        (cylinder(64, 0.5, 0.04), "coin.obj", "Coin: radius 0.5, 0.08 thick, axis Y"),
        (pencil(), "pencil.obj", "Hexagonal pencil, 1.0 long along Y, sharpened at +Y"),
        (box(1.0, 0.7071, 0.05), "plate.obj", "Thin plate: box 1.0 x 0.7071 x 0.05"),
        (box(1.0, 0.5774, 0.05), "wide_plate.obj", "Thin plate: box 1.0 x 0.5774 x 0.05"),
        (turned_to_z(cylinder(64, 0.5, 0.03)), "disc.obj", "Disc: radius 0.5, 0.06 thick, axis Z"),
        (icosphere(), "sphere.obj", "Sphere: radius 0.5, icosahedron divided three times"),
    ]
    for m, name, description in meshes:
        check_closed_outward(m, name)
        write(m, os.path.join(outdir, name), description)
        print(f"{name}: {len(m.vertices)} vertices, {len(m.faces)} faces")


if __name__ == "__main__":
    main()
