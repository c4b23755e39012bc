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

The whole run through zavcalc (mixture_run_zavcalc_test.cpp) starts from
the k-means partition of the cases over both variables, written out below
from the algorithm's description (stages of one, then two clusters, the
cluster of the largest standard deviation split at its centre, passes
until every centre equals its running mean, ties to the later cluster);
its last lines give the partition, the iterations of both models from it
and each group's estimates in the additional pass, which fits every
group's model to the cases weighted by the final posteriors (ML of the
saturated model: a1 = m1, var E1 = s11, b = s12/s11, a2 = m2 - b m1,
var E2 = s22 - s12^2/s11; of the uncorrelated one: the means and the
variances), divisor the weight total. The additional pass also gives each group's weighted means and
covariances and the final posteriors to 10 decimals (the /SAVE file of
the run). The partition again with cases
1-3 pinned to group 2 by a cluster variable, and the saturated run from
it. For the unstructured sampler
(METHOD=UNSTRUCTURED) the first sample's groups are the partition's, and
the last line but one gives their normalised Mardia kurtosis, sum_i (D_i^2 -
p(p + 2)) / sqrt(8 n p (p + 2)), D_i the squared distance of case i from
its group's means under the covariance matrix of divisor n; the last line
that of all the cases, the one group of a sampler of one group.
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


def weighted_moments(w):
    """The weight total, means and covariances (s11, s12, s22) of the
    cases weighted by w, divisor the weight total."""
    W = sum(w)
    m = (sum(wi * c[0] for wi, c in zip(w, cases)) / W, sum(wi * c[1] for wi, c in zip(w, cases)) / W)
    s11 = sum(wi * (c[0] - m[0]) ** 2 for wi, c in zip(w, cases)) / W
    s12 = sum(wi * (c[0] - m[0]) * (c[1] - m[1]) for wi, c in zip(w, cases)) / W
    s22 = sum(wi * (c[1] - m[1]) ** 2 for wi, c in zip(w, cases)) / W
    return W, m, (s11, s12, s22)


def renew(pis, ms, Ss, tau):
    """The posteriors of every case under the components (fractions pis,
    means ms, covariances Ss) into tau, each below 1e-4 set to 0 and its
    mass added to the case's largest; returns L."""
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
    return L


def kmeans(K=2, passes=100, known=None):
    p = 2
    # per cluster: centre, count, running mean, sd, sum of squares per variable
    cl = [dict(centre=[0.0] * p, count=[0.0] * p, mean=[0.0] * p, sd=[0.0] * p, ss=[0.0] * p)
          for _ in range(K + 1)]
    assign = [0] * N
    for KC in range(1, K + 1):
        for it in range(passes):
            if it > 0 and all(cl[c]["centre"][v] == cl[c]["mean"][v] for c in range(KC) for v in range(p)):
                break
            for c in range(KC):
                for v in range(p):
                    cl[c]["count"][v] = 0.0
                    cl[c]["centre"][v] = cl[c]["mean"][v]
            for i, x in enumerate(cases):
                best, bd = 0, 1.0e30
                fixed = known[i] if known and 1 <= known[i] <= KC else 0
                for c in ([fixed - 1] if fixed else range(KC)):
                    s = sum((x[v] - cl[c]["centre"][v]) ** 2 for v in range(p))
                    d = math.sqrt(s / (p + 2.22e-16))
                    if d <= bd:
                        best, bd = c, d
                assign[i] = best
                k = cl[best]
                for v in range(p):
                    if k["count"][v] == 0:
                        k["count"][v] = 1.0
                        k["mean"][v] = x[v]
                        k["ss"][v] = k["sd"][v] = 0.0
                    else:
                        k["count"][v] += 1
                        n = k["count"][v]
                        k["mean"][v] += (x[v] - k["mean"][v]) / n
                        k["ss"][v] += n * (x[v] - k["mean"][v]) ** 2 / (n - 1)
                        k["sd"][v] = math.sqrt(k["ss"][v] / n)
        if KC < K:
            big, at = -1.0, 0
            for v in range(p):
                for c in range(KC):
                    if cl[c]["sd"][v] >= big:
                        big, at = cl[c]["sd"][v], c
            new = cl[KC]
            sums = [[0.0] * p, [0.0] * p]
            cnts = [[0.0] * p, [0.0] * p]
            for i, x in enumerate(cases):
                if assign[i] != at:
                    continue
                pinned = bool(known) and known[i] == at + 1
                for v in range(p):
                    side = 1 if x[v] >= cl[at]["centre"][v] and not pinned else 0
                    sums[side][v] += x[v]
                    cnts[side][v] += 1
            for v in range(p):
                for side, k in ((0, cl[at]), (1, new)):
                    k["count"][v] = cnts[side][v]
                    k["mean"][v] = sums[side][v] / cnts[side][v] if cnts[side][v] else 0.0
    return [a + 1 for a in assign]


def run(diagonal, conv=0.001, start=None):
    from_partition = start is not None
    if start is None:
        med = sorted(c[0] for c in cases)[20]
        start = [1 if c[0] < med else 2 for c in cases]
    tau = [[1.0, 0.0] if a == 1 else [0.0, 1.0] for a in start]
    values, kept, in_effect = [], None, []
    for it in range(1, 31):
        pis, ms, Ss = [], [], []
        for j in range(2):
            W, m, (s00, s10, s11) = weighted_moments([t[j] for t in tau])
            pis.append(W / N)
            ms.append(m)
            Ss.append((s00, 0.0 if diagonal else s10, s11))
        in_effect.append(tuple(pis))
        L = renew(pis, ms, Ss, tau)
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
    if from_partition:
        print("  fractions in effect per iteration", " ".join("%.10f %.10f" % f for f in in_effect))
        print("  posteriors of group 1", " ".join("%.6f" % t[0] for t in tau))
    return tau


def additional_pass(tau, diagonal):
    for j in range(2):
        w = [t[j] for t in tau]
        W, (m1, m2), (s11, s12, s22) = weighted_moments(w)
        print("  group %d moments (divisor the weight) means %.10f %.10f cov %.10f %.10f %.10f" %
              (j + 1, m1, m2, s11, s12, s22))
        print("  group %d final posteriors" % (j + 1), " ".join("%.10f" % x for x in w))
        if diagonal:
            print("  group %d weight %.10f a1 %.10f a2 %.10f var E1 %.10f var E2 %.10f" % (j + 1, W, m1, m2, s11, s22))
        else:
            b = s12 / s11
            print("  group %d weight %.10f a1 %.10f var E1 %.10f b %.10f a2 %.10f var E2 %.10f" %
                  (j + 1, W, m1, s11, b, m2 - b * m1, s22 - s12 * s12 / s11))


run(False)
run(True)
run(False, 0.0001)
part = kmeans()
print("k-means partition", "".join(str(a) for a in part), "group 1 has", part.count(1))
for diagonal in (False, True):
    tau = run(diagonal, start=part)
    additional_pass(tau, diagonal)


def kurtosis(group):
    n = len(group)
    m = [sum(x[v] for x in group) / n for v in range(2)]
    s11 = sum((x[0] - m[0]) ** 2 for x in group) / n
    s12 = sum((x[0] - m[0]) * (x[1] - m[1]) for x in group) / n
    s22 = sum((x[1] - m[1]) ** 2 for x in group) / n
    det = s11 * s22 - s12 * s12
    total = 0.0
    for x in group:
        d0, d1 = x[0] - m[0], x[1] - m[1]
        D = (s22 * d0 * d0 - 2 * s12 * d0 * d1 + s11 * d1 * d1) / det
        total += D * D - 8
    return total / math.sqrt(8 * n * 8)


# With CLUSTER=: cases 1, 2 and 3, which the partition puts in group 1,
# pinned to group 2 (pinned cases stay in their cluster, also in the
# split); the iterations of the saturated model from that partition (the
# known groups pin no posterior of a likelihood-mode run).
pins = [2, 2, 2] + [0] * (N - 3)
pinned_part = kmeans(known=pins)
print("k-means partition with cases 1-3 pinned to group 2", "".join(str(a) for a in pinned_part),
      "group 1 has", pinned_part.count(1))
run(False, start=pinned_part)
print("kurtosis of the partition's groups %.10f %.10f" %
      tuple(kurtosis([c for c, a in zip(cases, part) if a == j]) for j in (1, 2)))


# MIXTURE= by LS and by GLS: each group's model V2 = a2 + 1 V1 + E2 (the
# loading fixed at 1, free means and variances phi = var V1, psi = var E2)
# fitted by the run's method to the group's weighted moments (divisor the
# weight total). The means part is saturated, so the model means are the
# weighted means under every method; the covariance part Sigma = phi A +
# psi B, A = [[1, 1], [1, 1]], B = [[0, 0], [0, 1]], is linear, so each fit
# is a closed form: ML phi = s11, psi = s22 - 2 s12 + s11 (the regression
# of V2 - V1); LS minimises tr (S - Sigma)^2: phi = (s11 + 2 s12)/3,
# psi = s22 - phi, or with psi at its bound 0, phi = (s11 + 2 s12 + s22)/4;
# GLS minimises tr ((S - Sigma) S^-1)^2, the normal equations
# tr(S^-1 X S^-1 Y) (phi, psi) = tr(S^-1 X) for X, Y in A, B.
def fixed_loading_fit(S, method):
    s11, s12, s22 = S
    if method == "ML":
        return s11, s22 - 2 * s12 + s11
    if method == "LS":
        phi = (s11 + 2 * s12) / 3
        if s22 - phi < 0:
            return (s11 + 2 * s12 + s22) / 4, 0.0
        return phi, s22 - phi
    det = s11 * s22 - s12 * s12
    Si = [[s22 / det, -s12 / det], [-s12 / det, s11 / det]]
    A, B = [[1, 1], [1, 1]], [[0, 0], [0, 1]]

    def mm(P, Q):
        return [[sum(P[i][k] * Q[k][j] for k in range(2)) for j in range(2)] for i in range(2)]

    def tr(P):
        return P[0][0] + P[1][1]

    SA, SB = mm(Si, A), mm(Si, B)
    a11, a12, a22 = tr(mm(SA, SA)), tr(mm(SA, SB)), tr(mm(SB, SB))
    b1, b2 = tr(SA), tr(SB)
    D = a11 * a22 - a12 * a12
    return (b1 * a22 - a12 * b2) / D, (a11 * b2 - a12 * b1) / D


def run_method(method, start, conv=0.001):
    tau = [[1.0, 0.0] if a == 1 else [0.0, 1.0] for a in start]
    values, kept, in_effect = [], None, []
    for it in range(1, 31):
        pis, ms, Ss = [], [], []
        for j in range(2):
            W, m, S = weighted_moments([t[j] for t in tau])
            phi, psi = fixed_loading_fit(S, method)
            pis.append(W / N)
            ms.append(m)
            Ss.append((phi, phi, phi + psi))
        in_effect.append(tuple(pis))
        L = renew(pis, ms, Ss, tau)
        values.append(L)
        converged = it > 1 and abs(f32(kept) - f32(L)) <= f32(conv)
        kept = L
        if converged:
            break
    print("fixed loading by", method, "from the k-means partition: iterations", len(values), "converged", converged)
    print("  L", " ".join("%.10f" % x for x in values))
    print("  fractions in effect per iteration", " ".join("%.10f %.10f" % f for f in in_effect))
    print("  fractions %.10f %.10f" % tuple(sum(t[j] for t in tau) / N for j in range(2)))
    # The additional pass on the final posteriors.
    for j in range(2):
        W, m, S = weighted_moments([t[j] for t in tau])
        print("  additional pass group %d weight %.10f a1 %.10f a2 %.10f phi %.10f psi %.10f" %
              ((j + 1, W, m[0], m[1] - m[0]) + fixed_loading_fit(S, method)))


for method in ("ML", "LS", "GLS"):
    run_method(method, part)
# The sampler of one group: every case in it in every sample.
print("kurtosis of all the cases (one group) %.10f" % kurtosis(cases))
