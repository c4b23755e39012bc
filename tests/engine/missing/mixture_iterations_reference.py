#!/usr/bin/env python3
"""Plain-python reference for the iterations of a MIXTURE= run.

The 40 cases of mixture_start_reference.py (two overlapping clouds, two
variables), read from the tests' copy overlapping_clouds.h. The first partition puts the cases below the median of the
first variable in group 1. Each iteration fits every group's model to the
cases weighted by their posteriors (iteration 1: the partition's 0/1),
moments with divisor the weight total, then renews the posteriors: a
posterior below 1e-4 is set to 0 and its mass added to the case's largest;
the fractions are the mean posteriors and L includes -N p ln(2 pi)/2. The
run has converged when, from the second iteration on, L moved at most
0.001, both values rounded to single precision; at most 30 iterations.
The saturated model again with 0.0001 in place of 0.001.
Two models per group: the saturated one (free means and covariances) and
uncorrelated variables (free means and variances, the ML fit of which is
the diagonal of the weighted covariance matrix). Standard library only.
"""
import math
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "overlapping_clouds.h")) as f:
    text = f.read()
v = [float(t) for t in re.findall(r"-?\d+\.\d+", text[text.index("{", text.index("static")):])]
cases = [(v[2 * i], v[2 * i + 1]) for i in range(40)]
N = len(cases)


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def logdens(x, m, S):
    d0, d1 = x[0] - m[0], x[1] - m[1]
    det = S[0] * S[2] - S[1] * S[1]
    q = (S[2] * d0 * d0 - 2 * S[1] * d0 * d1 + S[0] * d1 * d1) / det
    return -math.log(2 * math.pi) - 0.5 * math.log(det) - 0.5 * q


def run(diagonal, conv=0.001):
    med = sorted(c[0] for c in cases)[20]
    tau = [[1.0, 0.0] if c[0] < med else [0.0, 1.0] for c in cases]
    values, kept = [], None
    for it in range(1, 31):
        pis, ms, Ss = [], [], []
        for j in range(2):
            w = [t[j] for t in tau]
            W = sum(w)
            m = (sum(wi * c[0] for wi, c in zip(w, cases)) / W, sum(wi * c[1] for wi, c in zip(w, cases)) / W)
            s00 = sum(wi * (c[0] - m[0]) ** 2 for wi, c in zip(w, cases)) / W
            s10 = sum(wi * (c[0] - m[0]) * (c[1] - m[1]) for wi, c in zip(w, cases)) / W
            s11 = sum(wi * (c[1] - m[1]) ** 2 for wi, c in zip(w, cases)) / W
            pis.append(W / N)
            ms.append(m)
            Ss.append((s00, 0.0 if diagonal else s10, s11))
        L = 0.0
        for i, c in enumerate(cases):
            l = [math.log(pis[j]) + logdens(c, ms[j], Ss[j]) for j in range(2)]
            mx = max(l)
            s = sum(math.exp(x - mx) for x in l)
            L += mx + math.log(s)
            t = [math.exp(x - mx) / s for x in l]
            big = 0 if t[0] >= t[1] else 1
            for j in range(2):
                if t[j] < 1e-4:
                    t[big] += t[j]
                    t[j] = 0.0
            tau[i] = t
        values.append(L)
        converged = it > 1 and abs(f32(kept) - f32(L)) <= f32(conv)
        kept = L
        if converged:
            break
    fr = [sum(t[j] for t in tau) / N for j in range(2)]
    print("model", "diagonal" if diagonal else "saturated", "convcr", conv, "iterations", len(values),
          "converged", converged)
    print("  L", " ".join("%.10f" % x for x in values))
    print("  fractions %.12f %.12f" % tuple(fr))
    print("  fractions in effect in the last iteration %.12f %.12f" % tuple(pis))
    print("  group 1 means %.12f %.12f cov %.12f %.12f %.12f" % (ms[0] + Ss[0]))
    u = min(range(N), key=lambda i: abs(tau[i][0] - 0.5))
    print("  case %d posterior %.12f %.12f" % ((u + 1,) + tuple(tau[u])))


run(False)
run(True)
run(False, 0.0001)
