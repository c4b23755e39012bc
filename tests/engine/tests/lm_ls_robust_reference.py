# The reference of lm_wald_zavcalc_test.cpp's robust LM test after
# METHOD=LS,ROBUST, in plain python (no numpy): hs9_cfa_robust.zav's model
# fitted to hs9.dat by LS (../robust/ls_robust_reference.py: S of divisor
# N - 1, Gauss-Newton on 1/2 tr((S - Sigma)^2), Gamma of divisor N, the LS
# weight W of the packed moments, 1/2 for a variance and 1 for a
# covariance). The expanded model adds the 18 fixed loadings to the 21 free
# parameters. Over the packed moments, with e = s - sigma:
#   score g = Delta'W e (= 1/2 tr((S - Sigma) dSigma)), information
#   H = Delta'W Delta, robust middle matrix M = Delta'W Gamma W Delta
#   (the covariance of sqrt(N) g under the data's fourth moments).
# A loading's LS statistic in the normal table is n lambda^2 / (H_cc -
# H_cF H_FF^-1 H_Fc), n = N - 1, lambda its gradient (the free parameters'
# are 0 at the LS estimates); the significant ones (p <= .05) are carried.
# The robust test holds each carried loading by a unit constraint over the
# free and carried parameters (lm_groups_reference.held_tests: P the
# constraint rows of the bordered inverse, lambda = P g, V = P M P'):
# n lambda^2 / V_ii and lambda / V_ii, then the forward steps.
# "tied": the same model with (V2,F1) = (V3,F1), fitted by Gauss-Newton in
# the tied parameters (the two loadings' columns summed); the normal table
# conditions on them, and the robust test keeps the tie as the row
# (.., 1, -1, ..) over the 21 loadings and parameters and the carried
# ones (the tie's own test first).
# Run: python3 lm_ls_robust_reference.py [tied]
import contextlib
import io
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../robust"))
from plain_matrices import inv, mat as mm, tp  # noqa: E402
from lm_groups_reference import held_tests  # noqa: E402

with contextlib.redirect_stdout(io.StringIO()):
    import ls_robust_reference as ls  # noqa: E402  (fits the model on import)

t, pairs, fac, W, G, N = ls.t, ls.pairs, ls.fac, ls.W, ls.G, ls.N
tied = sys.argv[1:] == ["tied"]


def reduce(D):
    """The columns of the tied parameters: V3,F1's added to V2,F1's."""
    return [[r[k] + (r[2] if k == 1 else 0.0) for k in range(21) if k != 2] for r in D]


if tied:
    t = t[:]
    t[1] = t[2] = (t[1] + t[2]) / 2
    for it in range(100):
        D = reduce(ls.delta(t))
        e = [a - b for a, b in zip(ls.s, ls.sigma(t))]
        WD = mm(W, D)
        g = [sum(WD[a][k] * e[a] for a in range(len(pairs))) for k in range(20)]
        Hi = inv(mm(tp(D), WD))
        step = [sum(Hi[k][l] * g[l] for l in range(20)) for k in range(20)]
        step.insert(2, step[1])
        t = [x + y for x, y in zip(t, step)]
        if max(abs(x) for x in step) < 1e-13:
            break
n = N - 1
cand = [(i, f) for i in range(9) for f in range(3) if f != fac[i]]


def candidate_column(i, f):
    """dsigma_ab of the loading of V(i+1) on F(f+1) at 0."""
    col = []
    for a, b in pairs:
        d = 0.0
        if a == i:
            d += t[b] * ls.phi(t, f, fac[b])
        if b == i:
            d += t[a] * ls.phi(t, fac[a], f)
        col.append(d)
    return col


Df = ls.delta(t)
cols = [[r[k] for r in Df] for k in range(21)] + [candidate_column(i, f) for i, f in cand]
e = [a - b for a, b in zip(ls.s, ls.sigma(t))]
WD = [[sum(W[a][b] * c[b] for b in range(len(pairs))) for a in range(len(pairs))] for c in cols]
g = [sum(x * y for x, y in zip(wd, e)) for wd in WD]
H = [[sum(x * y for x, y in zip(wa, cb)) for cb in cols] for wa in WD]
GW = [mm(G, [[x] for x in wd]) for wd in WD]
M = [[sum(x * y[0] for x, y in zip(wa, gb)) for gb in GW] for wa in WD]
F = list(range(21))
# The normal table conditions on the free parameters as the model has
# them (tied: the two loadings one parameter).
R = [[1.0 if b == (a if a < 2 else 1 if a == 2 else a - 1) else 0.0 for b in range(20)] for a in range(21)] if tied else None


def fold(x):
    return [sum(R[a][b] * x[a] for a in F) for b in range(20)] if tied else x[:21]


Fr = list(range(20 if tied else 21))
Hr = [fold([H[a][b] for a in range(39)]) for b in range(39)]  # Hr[b][j]: column b folded
HFi = inv([[fold([H[a][b] for a in F])[j] for j in Fr] for b in F]) if not tied else inv(
    [[sum(R[a][i] * H[a][b] * R[b][j] for a in F for b in F) for j in Fr] for i in Fr])
gF = fold(g)
print("max |g| of the free parameters %.2e" % max(abs(x) for x in gF))
names = ["V%d,F%d" % (i + 1, f + 1) for i, f in cand]
carried = []
for c in range(21, 39):
    hc = Hr[c]
    v = H[c][c] - sum(hc[x] * HFi[x][y] * hc[y] for x in Fr for y in Fr)
    chi = n * g[c] ** 2 / v
    print("NORMAL %s %.6f %.6f" % (names[c - 21], chi, g[c] / v))
    if math.erfc(math.sqrt(chi / 2)) <= 0.05:
        carried.append(c)
idx = F + carried
held_tests([[H[x][y] for y in idx] for x in idx], [g[x] for x in idx], [[M[x][y] for y in idx] for x in idx],
           [[1.0 if x == 1 else -1.0 if x == 2 else 0.0 for x in idx]] if tied else [], len(carried),
           (["TIE"] if tied else []) + [names[c - 21] for c in carried], n)
