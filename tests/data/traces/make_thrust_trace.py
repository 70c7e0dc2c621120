#!/usr/bin/env python3
"""Writes a head-motion trace with one forward thrust of the head (a peck), for `peck --head-trace`.

The head rests, then accelerates forward along its own look direction for half the thrust and brakes for
the other half (one sine period of acceleration), so it ends at rest a little further forward; then it
rests again. The rotation stays fixed, so the thrust passes a rotation gate.

Columns follow the trace format: position in rig space (z forward), acceleration as the display service
reports it (headset axes, z toward the back of the head: a forward thrust reads as az < 0), angular
velocity zero. Example:

    tests/data/traces/make_thrust_trace.py --fps 72 --peak 40 -o thrust.csv

With the defaults the largest per-frame velocity change (peak x dt) is 40 / 72 = 0.56 m/s.
"""
import argparse
import math
import sys


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--fps", type=float, default=72.0, help="frame rate of the runner (default 72)")
    p.add_argument("--peak", type=float, default=40.0, help="peak forward acceleration, m/s^2 (default 40)")
    p.add_argument("--thrust", type=float, default=0.125, help="length of the thrust, seconds (default 0.125)")
    p.add_argument("--rest-before", type=float, default=0.25, help="still time before, seconds (default 0.25)")
    p.add_argument("--rest-after", type=float, default=0.25, help="still time after, seconds (default 0.25)")
    p.add_argument("--yaw", type=float, default=0.0, help="head yaw, degrees (default 0)")
    p.add_argument("--pitch", type=float, default=0.0, help="head pitch, degrees, positive looks down (default 0)")
    p.add_argument("--height", type=float, default=1.2, help="head height in the rig, metres (default 1.2)")
    p.add_argument("-o", "--output", help="file to write (default: standard output)")
    a = p.parse_args()
    if a.fps <= 0 or a.thrust <= 0 or a.rest_before < 0 or a.rest_after < 0:
        p.error("--fps and --thrust must be positive, rest times not negative")

    dt = 1.0 / a.fps
    # The head's forward axis in rig space for Quaternion::Euler(pitch, yaw, 0): yaw turns toward +x,
    # positive pitch tilts down.
    yaw, pitch = math.radians(a.yaw), math.radians(a.pitch)
    fwd = (math.sin(yaw) * math.cos(pitch), -math.sin(pitch), math.cos(yaw) * math.cos(pitch))

    before = round(a.rest_before * a.fps)
    thrust = max(2, round(a.thrust * a.fps))
    after = round(a.rest_after * a.fps)
    pos = [0.0, a.height, 0.0]
    speed = 0.0
    lines = ["dt,px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy,wz"]
    for i in range(before + thrust + after):
        k = i - before
        acc = a.peak * math.sin(2 * math.pi * (k + 0.5) / thrust) if 0 <= k < thrust else 0.0
        speed += acc * dt
        if k == thrust - 1:
            speed = 0.0  # the discrete sine leaves a rounding residue; the head stops at the end
        for j in range(3):
            pos[j] += fwd[j] * speed * dt
        row = [dt, pos[0], pos[1], pos[2], a.yaw, a.pitch, 0.0, 0.0, 0.0, -acc, 0.0, 0.0, 0.0]
        lines.append(",".join("%.9g" % (0.0 if abs(v) < 1e-9 else v) for v in row))
    text = "\n".join(lines) + "\n"
    if a.output:
        with open(a.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
