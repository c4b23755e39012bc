#!/usr/bin/env python3
"""Independent three-group AGLS fit of a one-factor model to the pairwise-
likelihood correlations and thresholds of bfi_a in thirds (plain Python):
the respondents 1-900, 901-1800 and 1801-2709.

As pairwise_two_group_reference.py (whose routines it uses), with the
loadings equal across the groups: group 1 standardised (factor variance 1,
error variances 1 - l_i^2, its thresholds tau1); each later group g with
its own factor mean kappa_g, factor variance phi_g, error variances psi_gi,
its model correlations phi_g l_i l_j / (s_i s_j) and model thresholds
(tau - l_i kappa_g) / s_i, s_i^2 = psi_gi + phi_g l_i^2; the first two
thresholds of every item are group 1's in every group (each later group
equated with the first), the other three of each later group its own.
  5 + 25 + 2 (1 + 1 + 5 + 15) = 74 parameters, 105 moments, 31 df.
Printed: T = sum_g (n_g - 1)/n_g e_g' V_g^-1 e_g and its df, each
parameter's estimate and standard error, and the independence model of
the three groups (each group's correlations 0, its thresholds free).
Run: python3 pairwise_three_group_reference.py bfi_a.dat   (a few minutes)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402
import pairwise_two_group_reference as two  # noqa: E402

K, C = pml.K, pml.C
CUTS = (900, 1800)


class Model:
    def __init__(self, samples):
        self.G = len(samples)
        names, start = [], []
        for i in range(K):
            names.append("l%d" % (i + 1))
            start.append(-0.5 if i == 0 else 0.7)
        for k in range(K):
            for t in range(1, C):
                names.append("tau1_%d,%d" % (k + 1, t))
                start.append(samples[0][pml.tpos(k, t)])
        for g in range(2, self.G + 1):
            names += ["kappa%d" % g, "phi%d" % g]
            start += [0.0, 1.0]
            for i in range(K):
                names.append("psi%d_%d" % (g, i + 1))
                start.append(0.5)
            for k in range(K):
                for t in range(3, C):
                    names.append("tau%d_%d,%d" % (g, k + 1, t))
                    start.append(samples[g - 1][pml.tpos(k, t)])
        self.names, self.start = names, start
        self.at = {nm: a for a, nm in enumerate(names)}

    def sigma(self, th):
        p = self.at
        l = [th[p["l%d" % (i + 1)]] for i in range(K)]
        out = [l[i] * l[j] for (i, j) in pml.PAIRS]
        out += [th[p["tau1_%d,%d" % (k + 1, t)]] for k in range(K) for t in range(1, C)]
        for g in range(2, self.G + 1):
            kappa, phi = th[p["kappa%d" % g]], th[p["phi%d" % g]]
            s = [math.sqrt(th[p["psi%d_%d" % (g, i + 1)]] + phi * l[i] * l[i]) for i in range(K)]
            out += [phi * l[i] * l[j] / (s[i] * s[j]) for (i, j) in pml.PAIRS]
            for k in range(K):
                for t in range(1, C):
                    tau = th[p["tau1_%d,%d" % (k + 1, t)]] if t <= 2 else th[p["tau%d_%d,%d" % (g, k + 1, t)]]
                    out.append((tau - l[k] * kappa) / s[k])
        return out


def block_weights(Vs, cs):
    n = sum(len(V) for V in Vs)
    W = [[0.0] * n for _ in range(n)]
    at = 0
    for V, c in zip(Vs, cs):
        A = pml.inverse(V)
        for a in range(len(A)):
            for b in range(len(A)):
                W[at + a][at + b] = c * A[a][b]
        at += len(A)
    return W


def main():
    rows = pml.read(sys.argv[1])
    groups = [rows[:CUTS[0]], rows[CUTS[0]:CUTS[1]], rows[CUTS[1]:]]
    est = [two.group_estimates(g) for g in groups]
    samples = [s for s, _ in est]
    Vs = [V for _, V in est]
    cs = [(len(g) - 1) / len(g) for g in groups]
    print("# groups of %s cases" % ", ".join(str(len(g)) for g in groups))
    m = Model(samples)
    s = [x for sample in samples for x in sample]
    th, cov, T = two.fit(m, s, block_weights(Vs, cs))
    print("# loadings equal across three groups: T %.6f  df %d" % (T, len(s) - len(th)))
    for a, nm in enumerate(m.names):
        print("%-10s %.7f %.7f" % (nm, th[a], math.sqrt(cov[a][a])))
    T0 = sum(c * two.one_independence(sample, V) for c, sample, V in zip(cs, samples, Vs))
    print("# independence: T %.6f  df %d" % (T0, len(groups) * len(pml.PAIRS)))


if __name__ == "__main__":
    main()
