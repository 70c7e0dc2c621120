#!/usr/bin/env python3
"""Writes the head-motion trace of a short match on content/test/match-level.yaml, for `peck --head-trace`.

The head looks straight ahead and pecks the match screen's start button, then looks down along the row of
bread in front of it and pecks: each piece takes three pecks, and once it is eaten up the next peck reaches
the piece behind it. --bites sets how many pecks land on bread in all (default 6: two pieces). Each peck is
a horizontal forward thrust of the head (along the rig's +z, whatever the head's pitch, which is what the
peck detector looks for), one sine period of acceleration as in make_thrust_trace.py; between pecks the
head rests where it started. Example:

    tests/data/traces/make_match_trace.py --bites 6 -o match-six-bites.csv
"""
import argparse
import math
import sys

FPS = 72.0
PEAK = 40.0          # m/s^2, a plain peck
THRUST = 0.125       # s
HEAD = 1.6           # m, head height in the rig
BREAD_PITCH = 27.9   # degrees down to the row of bread


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--bites", type=int, default=6, help="pecks on bread, at most 9 (default 6)")
    p.add_argument("--start-at", type=float, default=1.0, help="time of the start peck, seconds (default 1)")
    p.add_argument("--first-bite", type=float, default=3.5,
                   help="time of the first bite, seconds (default 3.5: after the HUD count-in)")
    p.add_argument("--gap", type=float, default=0.5, help="seconds between bites (default 0.5)")
    p.add_argument("-o", "--output", help="file to write (default: standard output)")
    a = p.parse_args()
    if not 0 <= a.bites <= 9:
        p.error("--bites must be 0 to 9")

    dt = 1.0 / FPS
    thrust = max(2, round(THRUST * FPS))
    # (frame the thrust starts, yaw, pitch)
    pecks = [(round(a.start_at * FPS), 0.0, 0.0)]
    for b in range(a.bites):
        pecks.append((round((a.first_bite + b * a.gap) * FPS), 0.0, BREAD_PITCH))
    frames = pecks[-1][0] + thrust + round(0.5 * FPS)

    lines = ["# made by make_match_trace.py --bites %d" % a.bites, "dt,px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy,wz"]
    pos = [0.0, HEAD, 0.0]
    speed = 0.0
    yaw = pitch = 0.0
    current = None
    for i in range(frames):
        # The look of the next peck is taken once the previous thrust is over.
        for start, y, pt in pecks:
            if start - round(0.25 * FPS) <= i < start + thrust:
                if current != (start, y, pt):
                    pos = [0.0, HEAD, 0.0]
                current = (start, y, pt)
                yaw, pitch = y, pt
                break
        acc = 0.0
        if current and current[0] <= i < current[0] + thrust:
            k = i - current[0]
            acc = PEAK * math.sin(2 * math.pi * (k + 0.5) / thrust)
            speed += acc * dt
            if k == thrust - 1:
                speed = 0.0
        pos[2] += speed * dt
        # The headset reports the rig's forward acceleration in its own axes (z toward the back of the head).
        fp = math.radians(pitch)
        row = [dt, pos[0], pos[1], pos[2], yaw, pitch, 0.0, 0.0, acc * math.sin(fp), -acc * math.cos(fp), 0.0, 0.0, 0.0]
        lines.append(",".join("%.9g" % (0.0 if abs(v) < 1e-9 else v) for v in row))
    text = "\n".join(lines) + "\n"
    if a.output:
        with open(a.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
