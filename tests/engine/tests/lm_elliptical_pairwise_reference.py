#!/usr/bin/env python3
"""Offline reference of the LM test after the elliptical methods under
MISSING=PAIR (plain python, no numpy).

hs9_cfa_mlmiss's model (three correlated factors of unit variance) on
hs9_miss7.dat, fitted by ELS, EGLS or ERLS to the pairwise covariances S
with KAPPA=0.1 as pairwise_robust_reference.py fits it (its moments,
pairwise Gamma, Browne's weight W = c1 W_A - c2 w w' of A = I, S^-1 or
Sigma^-1 at the estimates). The candidates are the 36 error covariances
(SET=PEE), each a unit column of the widened model's Delta. With
e = s - sigma at the estimates and n = N - 1:
    g = Delta' W e,  H = Delta' W Delta
(half the gradient of e'We with W held, half its expected Hessian); each
candidate c's normal-theory statistic n g_c^2 / v_c and change g_c / v_c,
1 / v_c its element of the inverse of H over the model's 21 parameters
and it. The robust test holds the candidates of 3.841459 or more by unit
rows R: P the rows of the bordered inverse of [[H, R'], [R, 0]] for them,
lambda = P g, V = P (W Delta)' Gamma (W Delta) P'; each constraint's
n lambda_j^2 / V_jj, then the forward steps over them all, each adding
the constraint that raises n lambda' V^-1 lambda most.
Run as: lm_elliptical_pairwise_reference.py ELS|EGLS|ERLS
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "robust"))
import pairwise_robust_reference as pw  # noqa: E402
from pairwise_robust_reference import inv, mat, tp  # noqa: E402


def main(method):
    N, _, S, G = pw.moments(pw.read("hs9_miss7.dat"))
    I = [[1.0 if i == j else 0.0 for j in range(pw.p)] for i in range(pw.p)]

    def weigh(Sig):
        return pw.elliptical(I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig))
    t = pw.fit(method, S, weigh)
    Sig, Dm = pw.model_of(t)
    W = weigh(Sig)
    q, nc = len(t), len(pw.CANDIDATES)
    D = [row + [0.0] * nc for row in Dm]
    for c, (i, j) in enumerate(pw.CANDIDATES):
        D[pw.pairs.index((i, j))][q + c] = 1.0
    e = [S[i][j] - Sig[i][j] for i, j in pw.pairs]
    WD = mat(W, D)
    g = [sum(WD[a][k] * e[a] for a in range(pw.n)) for k in range(q + nc)]
    H = mat(tp(D), WD)
    n = N - 1
    carried = []
    print("%s, kappa %.2f:" % (method, pw.kappa))
    for c, (i, j) in enumerate(pw.CANDIDATES):
        Bi, _ = pw.bordered_inverse(H, list(range(q)) + [q + c], [])
        test = n * g[q + c] ** 2 * Bi[q][q]
        print("  NORMAL E%d,E%d %.6f  change %.6f" % (i + 1, j + 1, test, g[q + c] * Bi[q][q]))
        if test >= 3.841459:
            carried.append(c)
    keep = list(range(q)) + [q + c for c in carried]
    held = [[1.0 if k == q + c else 0.0 for k in range(q + nc)] for c in carried]
    Bi, k = pw.bordered_inverse(H, keep, held)
    P = [Bi[k + j][:k] for j in range(len(held))]
    lam = [sum(r[x] * g[a] for x, a in enumerate(keep)) for r in P]
    PJ = mat(P, [[WD[b][a] for b in range(pw.n)] for a in keep])
    V = mat(mat(PJ, G), tp(PJ))
    for j, c in enumerate(carried):
        i1, j1 = pw.CANDIDATES[c]
        print("  ROBUST CONSTR %d (E%d,E%d) %.6f  change %.6f" %
              (j + 1, i1 + 1, j1 + 1, n * lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    chosen, total = [], 0.0
    while len(chosen) < len(held):
        best = None
        for j in range(len(held)):
            if j in chosen:
                continue
            A = chosen + [j]
            Vi = pw.solve([[V[a][b] for b in A] for a in A])
            value = n * sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
            if best is None or value > best[0]:
                best = (value, j)
        chosen.append(best[1])
        print("  STEP %d CONSTR %d %.6f  increment %.6f" % (len(chosen), best[1] + 1, best[0], best[0] - total))
        total = best[0]


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ERLS")
