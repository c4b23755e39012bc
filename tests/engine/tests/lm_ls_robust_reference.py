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
# Run: python3 lm_ls_robust_reference.py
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
HFi = inv([[H[a][b] for b in F] for a in F])
names = ["V%d,F%d" % (i + 1, f + 1) for i, f in cand]
print("max |g| of the free parameters %.2e" % max(abs(g[k]) for k in F))
carried = []
for c in range(21, 39):
    v = H[c][c] - sum(H[c][a] * HFi[x][y] * H[b][c] for x, a in enumerate(F) for y, b in enumerate(F))
    chi = n * g[c] ** 2 / v
    print("NORMAL %s %.6f %.6f" % (names[c - 21], chi, g[c] / v))
    if math.erfc(math.sqrt(chi / 2)) <= 0.05:
        carried.append(c)
idx = F + carried
held_tests([[H[x][y] for y in idx] for x in idx], [g[x] for x in idx], [[M[x][y] for y in idx] for x in idx],
           [], len(carried), [names[c - 21] for c in carried], n)
