#!/usr/bin/env python3
"""Reference values for the profile construction tests, worked out by plain
geometry rather than by the formulas the viewer uses.

Effective radius: the circle tangent to both lines whose corner cut-off has
the given area is found by bisection on r, the cut-off area being measured as
a polygon (corner, tangent point, many arc points, tangent point), not by the
closed form. Area between two lines and a profile: the polygon crossing ->
first crossing with the profile -> profile vertices -> second crossing, by the
shoelace formula.

Run: python3 profile_geometry.py; the tables it prints are pasted into
profile_constructions_test.cpp and profile_processing_test.cpp.
"""
import math


def line_through(slope, offset):
    return (slope, offset)


def crossing(a, b):
    x = (b[1] - a[1]) / (a[0] - b[0])
    return x, a[0] * x + a[1]


def unit(v):
    n = math.hypot(*v)
    return (v[0] / n, v[1] / n)


def shoelace(poly):
    s = 0.0
    for i in range(len(poly)):
        x1, z1 = poly[i]
        x2, z2 = poly[(i + 1) % len(poly)]
        s += x1 * z2 - x2 * z1
    return abs(s) / 2


def foot(p, line):
    # nearest point of the line z = s x + o to p, by projection on its direction
    s, o = line
    d = unit((1.0, s))
    q = (p[0], p[1] - o)
    t = q[0] * d[0] + q[1] * d[1]
    return (t * d[0], t * d[1] + o)


def corner_circle(line_a, line_b, below, r):
    """Centre of the circle of radius r tangent to both lines, in the corner
    that opens downwards (below) or upwards, and its cut-off area."""
    p0 = crossing(line_a, line_b)
    da = unit((1.0, line_a[0]))
    db = unit((1.0, line_b[0]))
    # The two bisector directions of the crossing; take the one whose corner
    # (angle between the line directions it lies between) is the one the
    # lines' angles in [0, 180) span, pointing down or up.
    ang_a = math.atan2(da[1], da[0]) % math.pi
    ang_b = math.atan2(db[1], db[0]) % math.pi
    beta = (ang_a + ang_b) / 2
    u = (math.cos(beta), math.sin(beta))
    if (u[1] > 0) == below or (u[1] == 0 and below):
        u = (-u[0], -u[1])
    half = abs(ang_a - ang_b) / 2
    h = r / math.sin(half)
    c = (p0[0] + h * u[0], p0[1] + h * u[1])
    ta = foot(c, line_a)
    tb = foot(c, line_b)
    # arc from ta to tb on the side facing the corner
    a1 = math.atan2(ta[1] - c[1], ta[0] - c[0])
    a2 = math.atan2(tb[1] - c[1], tb[0] - c[0])
    toward = math.atan2(p0[1] - c[1], p0[0] - c[0])
    sweep = (a2 - a1) % (2 * math.pi)
    mid = a1 + sweep / 2
    if math.cos(mid - toward) < 0:
        sweep -= 2 * math.pi
    n = 20000
    arc = [(c[0] + r * math.cos(a1 + sweep * k / n), c[1] + r * math.sin(a1 + sweep * k / n)) for k in range(n + 1)]
    return c, shoelace([p0] + arc)


def effective_radius(line_a, line_b, below, area):
    lo, hi = 1e-6, 1e3
    for _ in range(200):
        mid = (lo + hi) / 2
        if corner_circle(line_a, line_b, below, mid)[1] < area:
            lo = mid
        else:
            hi = mid
    r = (lo + hi) / 2
    c, _ = corner_circle(line_a, line_b, below, r)
    return c, r


def cross_in(p, q, line):
    dp = p[1] - (line[0] * p[0] + line[1])
    dq = q[1] - (line[0] * q[0] + line[1])
    if dp * dq > 0:
        return None
    if dp == dq:
        return p
    t = dp / (dp - dq)
    return (p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]))


def area_between(line_a, line_b, xs, zs):
    p0 = crossing(line_a, line_b)
    i = min(range(len(xs)), key=lambda k: (abs(xs[k] - p0[0]), -k))
    left = right = None
    for k in range(i, 0, -1):
        for line in (line_a, line_b):
            c = cross_in((xs[k], zs[k]), (xs[k - 1], zs[k - 1]), line)
            if c:
                left = (k - 1, c)
                break
        if left:
            break
    for k in range(i, len(xs) - 1):
        for line in (line_a, line_b):
            c = cross_in((xs[k], zs[k]), (xs[k + 1], zs[k + 1]), line)
            if c:
                right = (k, c)
                break
        if right:
            break
    poly = [p0, left[1]] + [(xs[k], zs[k]) for k in range(left[0] + 1, right[0] + 1)] + [right[1]]
    return left, right, shoelace(poly)


def main():
    print("# effective radius: slope A, slope B, below (convex), area -> centre x, centre z, r")
    for sa, sb, below, area in [
        (1.0, -1.0, True, 0.5),
        (1.0, -1.0, False, 0.5),
        (0.0, math.sqrt(3.0), True, 0.2),
        (0.25, -2.0, False, 1.5),
    ]:
        a = line_through(sa, 0.0)
        b = line_through(sb, 2.0)
        c, r = effective_radius(a, b, below, area)
        print(f"{{{sa!r}, {sb!r}, {'true' if below else 'false'}, {area!r}, {c[0]:.9f}, {c[1]:.9f}, {r:.9f}}},")

    print("# area between lines 0.2x+0.8 (A) and -0.3x+0.9 (B) and the V profile |x|, step 0.3 from -1.5")
    xs = [-1.5 + 0.3 * k for k in range(11)]
    zs = [abs(x) for x in xs]
    left, right, area = area_between((0.2, 0.8), (-0.3, 0.9), xs, zs)
    print(f"P1 index {left[0]} at ({left[1][0]:.9f}, {left[1][1]:.9f})")
    print(f"P2 index {right[0]} at ({right[1][0]:.9f}, {right[1][1]:.9f})")
    print(f"area {area:.9f}")


if __name__ == "__main__":
    main()
