#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes synthetic gyroscope recordings of tossed bodies, written as phyphox exports them, and
the truth they were made from. Standard library only.

Usage:  python3 tools/make_recordings.py OUTPUT-DIR [--scenario NAME ...] [--seed N]
        python3 tools/make_recordings.py OUTPUT-DIR --long MINUTES TOSSES   (the benchmark's)

Each scenario NAME gives, in OUTPUT-DIR:
  NAME.csv                  comma separated, decimal point (phyphox's default)
  NAME-tab.csv              tab separated, decimal point
  NAME-semicolon.csv        semicolon separated, decimal point
  NAME-tab-comma.csv        tab separated, decimal comma
  NAME-semicolon-comma.csv  semicolon separated, decimal comma
  NAME.zip                  "Raw Data.csv" (comma) with meta/device.csv and meta/time.csv
  NAME.json                 the truth: moments along the sensor's x, y, z, bias, misalignment, drag,
                            noise, and per toss the release and catch times, ω₀ (body and
                            sensor frame) and whether it flips

The body: principal moments I along body axes that sit a small fixed rotation away from the
sensor's. A toss: the hand holds the body (small tremor), winds it up over 0.15-0.25 s with ω
growing along a fixed direction (a torque: it does not follow Euler's equations), releases it
with ω₀, the body flies free (Euler's equations, RK4 at 0.5 ms, far below the noise), and the hand
catches it (ω dies in some 0.05 s, with a jolt). A scenario may give the flight air drag: a torque
−c·|ω|·I·ω, so that ω̇ gains −c·|ω|·ω. Between tosses the hand turns the body slowly
now and then. The sensor reads R·ω + bias + Gaussian noise, optionally clipped at ±35 rad/s, at
about 100 Hz with a little timing jitter.
"""

import argparse
import io
import json
import math
import os
import random
import zipfile

RATE = 100.0
CLIP = 35.0

# name: moments along the sensor's x, y, z; ω₀ of each toss (body frame); flight times; options.
SCENARIOS = {
    # A racket-like body tossed about its middle axis (x): it flips.
    "flipper": dict(moments=(2.5, 1.0, 3.3), tosses=[((9.0, 0.25, 0.3), 1.1), ((-10.5, 0.2, -0.35), 0.9),
                                                      ((8.0, -0.3, 0.25), 1.2)]),
    # The same body tossed about its largest axis (z): it wobbles and never flips.
    "steady": dict(moments=(2.5, 1.0, 3.3), tosses=[((0.6, 0.9, 11.0), 1.0), ((-0.5, 0.7, -9.0), 1.1)]),
    # A coin (symmetry axis y, x and z equal) tumbling about a diameter: y never turns, so its
    # moment has nothing to show itself in.
    "symmetric": dict(moments=(1.0, 2.0, 1.0), tosses=[((8.0, 0.0, 6.0), 1.0), ((-7.0, 0.0, 7.5), 0.9)]),
    # A fast, long flight about the middle axis: the sensor saturates at ±35 rad/s.
    "fast": dict(moments=(2.5, 1.0, 3.3), tosses=[((36.0, 0.4, 0.5), 1.4)], clip=True),
    # The flipper in air: drag c = 0.004 per radian slows a 10 rad/s flight by some 4 % a second.
    "dragged": dict(moments=(2.5, 1.0, 3.3), tosses=[((9.0, 0.25, 0.3), 1.1), ((-10.5, 0.2, -0.35), 0.9),
                                                      ((8.0, -0.3, 0.25), 1.2)], drag=0.004),
    # No noise, bias or misalignment: the replay test integrates it against the exact motion.
    "clean": dict(moments=(2.5, 1.0, 3.3), tosses=[((9.0, 0.25, 0.3), 1.1)], noise=0.0, bias=(0, 0, 0),
                  misalignment=(0, 0, 0)),
}

DIALECTS = {
    "": (",", "."),
    "-tab": ("\t", "."),
    "-semicolon": (";", "."),
    "-tab-comma": ("\t", ","),
    "-semicolon-comma": (";", ","),
}


def matmul(a, v):
    return [sum(a[r][c] * v[c] for c in range(3)) for r in range(3)]


def rotation(angles):
    """Rotation matrix for small angles (radians) about x, then y, then z."""
    ax, ay, az = angles
    cx, sx, cy, sy, cz, sz = math.cos(ax), math.sin(ax), math.cos(ay), math.sin(ay), math.cos(az), math.sin(az)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mm(a, b):
        return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]

    return mm(rz, mm(ry, rx))


def euler_rate(moments, w, drag=0.0):
    i1, i2, i3 = moments
    d = drag * math.sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2])
    return [(i2 - i3) / i1 * w[1] * w[2] - d * w[0], (i3 - i1) / i2 * w[2] * w[0] - d * w[1],
            (i1 - i2) / i3 * w[0] * w[1] - d * w[2]]


def rk4(moments, w, h, drag=0.0):
    k1 = euler_rate(moments, w, drag)
    k2 = euler_rate(moments, [w[i] + h / 2 * k1[i] for i in range(3)], drag)
    k3 = euler_rate(moments, [w[i] + h / 2 * k2[i] for i in range(3)], drag)
    k4 = euler_rate(moments, [w[i] + h * k3[i] for i in range(3)], drag)
    return [w[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) for i in range(3)]


def free_flight(moments, w0, times, drag=0.0):
    """ω (body frame) at each of the times (seconds after release), by RK4 at ≤ 0.5 ms."""
    out, w, t = [], list(w0), 0.0
    for target in times:
        while t < target - 1e-12:
            h = min(5e-4, target - t)
            w = rk4(moments, w, h, drag)
            t += h
        out.append(list(w))
    return out


def flips(moments, ws):
    """The middle axis' ω reverses while it carries at least half of |ω| on both sides."""
    mid = sorted(range(3), key=lambda i: moments[i])[1]
    signs = set()
    for w in ws:
        norm = math.sqrt(sum(c * c for c in w))
        if norm > 0 and abs(w[mid]) >= 0.5 * norm:
            signs.add(w[mid] > 0)
    return len(signs) == 2


class Recording:
    def __init__(self, rng, noise, bias, misalignment, clip, drag=0.0):
        self.rng = rng
        self.drag = drag
        self.noise = noise
        self.bias = bias
        self.rot = rotation(misalignment)
        self.clip = clip
        self.t = 0.0
        self.rows = []  # (t, wx, wy, wz) as the sensor reads
        self.tremor = [0.0, 0.0, 0.0]

    def sample_times(self, duration):
        times = []
        end = self.t + duration
        while self.t < end:
            times.append(self.t)
            self.t += 1.0 / RATE + self.rng.gauss(0.0, 2e-5)
        return times

    def emit(self, t, w_body):
        w = matmul(self.rot, w_body)
        w = [w[i] + self.bias[i] + self.rng.gauss(0.0, self.noise) if self.noise > 0 else w[i] + self.bias[i]
             for i in range(3)]
        if self.clip:
            w = [max(-CLIP, min(CLIP, c)) for c in w]
        self.rows.append((t, w[0], w[1], w[2]))

    def held(self, duration, turn=None):
        """The body in the hand: a slow tremor, and now and then a deliberate turn."""
        times = self.sample_times(duration)
        for k, t in enumerate(times):
            self.tremor = [0.95 * c + self.rng.gauss(0.0, 0.03) for c in self.tremor]
            w = list(self.tremor)
            if turn is not None:
                s = math.sin(math.pi * k / max(1, len(times) - 1)) ** 2
                w = [w[i] + s * turn[i] for i in range(3)]
            self.emit(t, w)

    def toss(self, moments, w0, flight):
        windup = self.rng.uniform(0.15, 0.25)
        times = self.sample_times(windup)
        start = times[0]
        for t in times:
            s = math.sin(0.5 * math.pi * (t - start) / windup) ** 2
            self.emit(t, [s * c + self.tremor[i] * (1 - s) for i, c in enumerate(w0)])
        release = self.t
        times = self.sample_times(flight)
        ws = free_flight(moments, w0, [t - release for t in times], self.drag)
        for t, w in zip(times, ws):
            self.emit(t, w)
        catch = self.t
        wc = free_flight(moments, ws[-1], [catch - times[-1]], self.drag)[0]
        jolt = [self.rng.uniform(-3, 3) for _ in range(3)]
        for t in self.sample_times(0.12):
            d = math.exp(-(t - catch) / 0.025)
            b = math.exp(-(t - catch) / 0.05) * math.sin(math.pi * (t - catch) / 0.06)
            self.emit(t, [wc[i] * d + jolt[i] * b for i in range(3)])
        self.tremor = [0.0, 0.0, 0.0]
        return release, catch, ws


def number(x, decimal):
    """As phyphox writes it: 3.292241666E-2."""
    mantissa, exponent = f"{x:.9E}".split("E")
    text = f"{mantissa}E{int(exponent)}"
    return text.replace(".", ",") if decimal == "," else text


def csv_text(rows, separator, decimal):
    header = ["Time (s)", "Gyroscope x (rad/s)", "Gyroscope y (rad/s)", "Gyroscope z (rad/s)", "Absolute (rad/s)"]
    out = io.StringIO()
    out.write(separator.join(f'"{h}"' for h in header) + "\n")
    for t, wx, wy, wz in rows:
        values = (t, wx, wy, wz, math.sqrt(wx * wx + wy * wy + wz * wz))
        out.write(separator.join(number(v, decimal) for v in values) + "\n")
    return out.getvalue()


def meta_files(duration):
    device = '"property","value"\n"version","1.1.16"\n"fileFormat","1.18"\n"deviceModel","synthetic"\n'
    time = ('"event","experiment time","system time","system time text"\n'
            f'"START",0.000000000E0,1.700000000E9,"2023-11-14 22:13:20.000 UTC+00:00"\n'
            f'"PAUSE",{number(duration, ".")},{number(1.7e9 + duration, ".")},"2023-11-14 22:13:20.000 UTC+00:00"\n')
    return device, time


def make(name, scenario, rng, out_dir, long_tosses=None, gap=2.0):
    noise = scenario.get("noise", 0.01)
    bias = scenario.get("bias", (0.02, -0.015, 0.01))
    misalignment = [math.radians(a) for a in scenario.get("misalignment", (1.5, -1.0, 0.8))]
    drag = scenario.get("drag", 0.0)
    rec = Recording(rng, noise, bias, misalignment, scenario.get("clip", False), drag)
    moments = scenario["moments"]
    rec.t = 0.0329
    truth = dict(moments=list(moments), bias=list(bias), misalignment_rad=misalignment, noise=noise,
                 clip=CLIP if scenario.get("clip", False) else None, rate=RATE, drag=drag, tosses=[])
    tosses = scenario["tosses"] if long_tosses is None else long_tosses
    rec.held(1.5)
    for k, (w0, flight) in enumerate(tosses):
        release, catch, ws = rec.toss(moments, w0, flight)
        truth["tosses"].append(dict(release=release, catch=catch, w0_body=list(w0),
                                    w0_sensor=matmul(rec.rot, w0), flips=flips(moments, ws)))
        turn = [rng.uniform(-2.5, 2.5) for _ in range(3)] if k % 2 == 0 else None
        rec.held(gap * 0.4)
        rec.held(0.6, turn)
        rec.held(max(0.0, gap * 0.6 - 0.6))
    duration = rec.t

    os.makedirs(out_dir, exist_ok=True)
    for suffix, (separator, decimal) in DIALECTS.items():
        if long_tosses is not None and suffix:
            continue
        with open(os.path.join(out_dir, name + suffix + ".csv"), "w", encoding="utf-8", newline="") as f:
            f.write(csv_text(rec.rows, separator, decimal))
    device, time = meta_files(duration)
    if long_tosses is None:
        with zipfile.ZipFile(os.path.join(out_dir, name + ".zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("Raw Data.csv", csv_text(rec.rows, ",", "."))
            z.writestr("meta/device.csv", device)
            z.writestr("meta/time.csv", time)
    with open(os.path.join(out_dir, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(truth, f, indent=1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("out_dir")
    ap.add_argument("--scenario", action="append", choices=sorted(SCENARIOS))
    ap.add_argument("--seed", type=int, default=31)
    ap.add_argument("--long", nargs=2, type=float, metavar=("MINUTES", "TOSSES"))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    if args.long:
        minutes, count = args.long[0], int(args.long[1])
        tosses = [((rng.choice((-1, 1)) * rng.uniform(7, 12), rng.uniform(-0.4, 0.4), rng.uniform(-0.4, 0.4)),
                   rng.uniform(0.8, 1.3)) for _ in range(count)]
        # Spread the tosses over the recording: each takes its wind-up, flight and catch.
        gap = max(1.0, (minutes * 60.0 - 1.5) / count - 1.6)
        make("long", dict(moments=(2.5, 1.0, 3.3)), rng, args.out_dir, long_tosses=tosses, gap=gap)
        return
    for name in args.scenario or sorted(SCENARIOS):
        make(name, SCENARIOS[name], random.Random(f"{args.seed}-{name}"), args.out_dir)


if __name__ == "__main__":
    main()
