#!/usr/bin/env python3
"""Plain-python reference for a MIXTURE= run with a /SIMULATION section,
whose iterations classify the cases (mixture_run_zavcalc_test.cpp,
cases/simulated_mixture.zav).

Each replication generates its cases from the two groups' models: group 1
(24 cases) V1 = E1, V2 = .5 V1 + E2, group 2 (16 cases) V1 = 2 + E1, V2 =
1 + .5 V1 + E2, E1 and E2 standard normal. The generator is the engine's
(x_n = (46329 x_(n-102) + x_(n-1)) mod (2^31 - 1), u = x / m +
2.328306437622898e-10, its words filled from a seed by the Lehmer
recurrence), the normals Box-Muller pairs (u1, u2) -> r cos t, r sin t,
r = sqrt(-2 ln u1), t = 6.283185307179586 u2. Every case takes four
deviates (two pairs), E1 the second and E2 the third. Each group seeds the
generator afresh: group 1 of replication 1 from SEED, every later group
from the generator's checkpoint (its first word as the seed, the words
filled from it again), the seed the report prints for the group.
The classification draws go on from group 2's stream.

The pooled 40 cases (group 1's first) start from the k-means partition of
mixture_iterations_reference.py. Iteration: each group's model is fitted
by ML to the cases assigned to it (moments of divisor n): group 1 is
saturated, group 2 has V1's mean fixed at 2, so var V1 = s11 + (m1 - 2)^2
and V2's regression on V1 is the sample's (b = s12/s11, a = m2 - b m1,
var E2 = s22 - s12^2/s11); the component is the model's means and
covariances, the fraction the group's share. The criterion v = -L (L the
mixture's log-likelihood under these components) in single precision;
the stop rules: iteration 1 keeps v as the best and swaps the groups'
labels; iteration 2 swaps them back when the first v is below 0.99 times
this one (and, like the first swap, classifies nothing: the next pass
fits the groups to the first labelling again); later ones converge when v > 0.01 and |v -
best| < 0.001 and stall when fewer than 10 iterations passed since the
best and v - best > 0.005 max(1, |best|); the best follows v unless the
iteration stalls. The reassignment (swap, skip, posteriors with the 1e-4
floor, then the classification passes by thresholds with their random
draws) is REASIGN's. The run has converged when the reassignment moved
no case (or the rule above held), unless it swapped or stalled; at most 20
iterations. Printed per replication and iteration: L, the shifts, the
fractions REASIGN returned and each group's Mardia kurtosis over its
cases (as in the reference above); at the end the replication summary of
the groups' estimates in each replication's last pass (its /OUTPUT
records), their means and standard deviations (divisor R - 1) over the
replications. Standard library only.
"""
import contextlib
import io
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "simulation", "reference"))
with contextlib.redirect_stdout(io.StringIO()):
    import mixture_iterations_reference as ref  # its k-means partition
from uniform_reference import MRG as Generator  # the engine's generator

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def generate(g, n, m1, a2):
    out = []
    for _ in range(n):
        z = []
        for _ in range(2):
            u1, u2 = g.u(), g.u()
            r, t = math.sqrt(-2 * math.log(u1)), 6.283185307179586 * u2
            z += [r * math.cos(t), r * math.sin(t)]
        v1 = m1 + z[1]
        out.append((v1, a2 + 0.5 * v1 + z[2]))
    return out


def moments(cs):
    n = len(cs)
    m = (sum(c[0] for c in cs) / n, sum(c[1] for c in cs) / n)
    s11 = sum((c[0] - m[0]) ** 2 for c in cs) / n
    s12 = sum((c[0] - m[0]) * (c[1] - m[1]) for c in cs) / n
    s22 = sum((c[1] - m[1]) ** 2 for c in cs) / n
    return m, (s11, s12, s22)


def component(group, cs):
    m, (s11, s12, s22) = moments(cs)
    if group == 1:
        return m, (s11, s12, s22)
    v1 = s11 + (m[0] - 2.0) ** 2
    b = s12 / s11
    a = m[1] - b * m[0]
    psi = s22 - s12 * s12 / s11
    return (2.0, a + 2.0 * b), (v1, b * v1, b * b * v1 + psi)


def estimates(group, cs):
    """The group's ML estimates in the order of the replication summary:
    group 1 E1,E1 E2,E2 V1,V999 V2,V999 V2,V1; group 2 E1,E1 E2,E2 V2,V999
    V2,V1."""
    m, (s11, s12, s22) = moments(cs)
    b = s12 / s11
    if group == 1:
        return (s11, s22 - s12 * s12 / s11, m[0], m[1] - b * m[0], b)
    return (s11 + (m[0] - 2.0) ** 2, s22 - s12 * s12 / s11, m[1] - b * m[0], b)


def loglik(cases, comps, pis):
    L = 0.0
    for c in cases:
        l = [math.log(pis[j]) + ref.logdens(c, comps[j][0], comps[j][1]) for j in range(2)]
        mx = max(l)
        L += mx + math.log(sum(math.exp(x - mx) for x in l))
    return L


def reasign(cases, comps, pis, assign, tau, swap, skip, g):
    N, K = len(cases), 2
    fr = [0.0, 0.0]
    if swap > 0:
        first = assign.count(1)
        assign[:] = [2 if a == 1 else 1 for a in assign]
        fr = [first / N, 1 - first / N]
        return N, fr
    if not (swap == 0 and skip):
        ref.cases = cases
        ref.renew(pis, [c[0] for c in comps], [c[1] for c in comps], tau)
    e, first = 0.0, True
    while True:
        a = [0.0] * K
        fr = [0.0] * K
        for i in range(N):
            fr[assign[i] - 1] += 1.0 / N
            for j in range(K):
                a[j] += tau[i][j]
            if first:
                e += 1 - max(tau[i])
        if first:
            e /= N
        first = False
        step = min(N, 30) // min(K, 6)
        flag = True
        t = [0.0] * K
        for j in range(K):
            col = sorted((tau[i][j] for i in range(N)), reverse=True)
            r1 = min(max(max(3, int(a[j]) - step), 1), N)
            r2 = min(max(int(a[j] + 0.5), 1), N)
            gg = col[r2 - 1]
            t[j] = gg + (0.95 - gg) / K
            if e != 0.0:
                h = col[r1 - 1] - e
                if h < min(0.95, t[j]):
                    t[j] = h
                    flag = False
        if flag:
            e = 0.0
        shifts = draws = 0
        for i in range(N):
            hits = [j for j in range(K) if tau[i][j] >= t[j]]
            if len(hits) == 1:
                to = hits[0] + 1
            else:
                u = g.u()
                draws += 1
                to, cum = K, 0.0
                for j in range(K - 1):
                    cum += tau[i][j]
                    if cum >= u:
                        to = j + 1
                        break
            if to != assign[i]:
                shifts += 1
            assign[i] = to
        if max(draws, shifts) >= 10 or e == 0.0:
            return shifts, fr
        e /= 2
        if e < 0.009999999776482582:
            e = 0.0


def replication(cases, g, limit=20):
    N = len(cases)
    ref.cases, ref.N = cases, N
    assign = ref.kmeans()
    tau = [[1.0 if assign[i] == j + 1 else 0.0 for j in range(2)] for i in range(N)]
    print("partition", "".join(str(a) for a in assign))
    best, best_it, values = 0.0, 0, []
    for it in range(1, limit + 1):
        groups = [[c for c, a in zip(cases, assign) if a == j + 1] for j in range(2)]
        comps = [component(j + 1, groups[j]) for j in range(2)]
        pis = [len(groups[j]) / N for j in range(2)]
        kurt = [ref.kurtosis(groups[j]) for j in range(2)]
        est = [estimates(j + 1, groups[j]) for j in range(2)]
        L = loglik(cases, comps, pis)
        v = f32(-L)
        swap, stall, conv = 0, False, False
        if it == 1:
            best, best_it, swap = v, 1, 1
        elif it == 2:
            if f32(-values[0]) < f32(f32(0.99) * v):
                swap = 2
        else:
            conv = v > f32(0.01) and abs(f32(v - best)) < f32(0.001)
            stall = it - best_it < 10 and f32(v - best) > f32(f32(0.005) * max(1.0, abs(best)))
        if not stall:
            best, best_it = v, it
        shifts, fr = reasign(cases, comps, pis, assign, tau, swap, stall, g)
        stall = stall or swap > 0
        conv = (shifts == 0 or conv) and not stall
        values.append(L)
        print("iteration %2d L %.10f shifts %2d fractions %.10f %.10f kurtosis %.10f %.10f swap %d stall %d"
              % (it, L, shifts, fr[0], fr[1], kurt[0], kurt[1], swap, stall))
        if conv:
            print("converged after", it)
            return est
    print("not converged after", limit)
    return est


g = Generator(12345)
finals = []
for rep in (1, 2):
    # Replication 1 seeds from SEED; every later group checkpoints: the
    # generator's first word is the seed, the words filled from it again.
    if rep > 1:
        g = Generator(g.x[0])
    print("replication", rep, "group 1 seed %.2f" % g.x[0])
    cases = generate(g, 24, 0.0, 0.0)
    g = Generator(g.x[0])
    print("replication", rep, "group 2 seed %.2f" % g.x[0])
    cases += generate(g, 16, 2.0, 1.0)
    print("replication", rep, "case 1 %.7f %.7f" % cases[0], "case 40 %.7f %.7f" % cases[-1])
    finals.append(replication(cases, g))
# The replication summary of the last passes' estimates: means and standard
# deviations (divisor R - 1) over the two replications.
for j in range(2):
    values = list(zip(*(f[j] for f in finals)))
    means = [sum(v) / len(v) for v in values]
    sds = [math.sqrt(sum((x - mu) ** 2 for x in v) / (len(v) - 1)) for v, mu in zip(values, means)]
    print("group", j + 1, "estimates mean", " ".join("%.6f" % x for x in means), "sd",
          " ".join("%.6f" % x for x in sds))
