#!/usr/bin/env python3
"""Offline reference of the LM test of releasing the constraints the model
RM1 generates in an RM analysis with the products of RM,2 by LS (hs9's
first three tests, V4 = V1 V2, V5 = V1 V3, V6 = V2 V3, the order F1 F5
F4 F2 F6 F3), on the LS solution's normal-theory sandwich as the RM2/RM3
runs by LS form it (rm_chain_ls_reference.py): V = P M P', M = (n - 1) D'W
Gamma W D, Gamma the Kronecker square of the moment matrix A at the LS
estimates (the fitted raw moments' block, 0 in the variables' moments
with the constant, 1 for the constant). The fit, I, the score and the
constraints' rows are products_groups_reference.py's; the multipliers lambda =
P s are the same for both. products_groups_reference.py's tests take V = P I P'
(the information's), which is the drop of (n - 1) F when a constraint is
released; the LS route's test is the sandwich's. Both are printed; then
the sandwich's tested constraints (V_jj above the run's threshold; the
others' V_jj are negative: A is not the sample's moment matrix) and its
forward steps (a candidate whose variance given those before it is not
above the threshold of its own is passed over).

Run as: rm_products_ls_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import products_groups_reference as r  # noqa: E402


def main():
    t = r.fit()
    J = r.derivatives(t)
    K = len(t)
    n, p, nf, w, obs = r.N, r.p, r.nf, r.w, r.obs
    e = [o - x for o, x in zip(obs, r.model(t))]
    WJ = [[w[x] * J[x][a] for a in range(K)] for x in range(len(w))]
    I = [[(n - 1) * v for v in row] for row in r.mul(r.tp(J), WJ)]
    s = [(n - 1) * sum(WJ[x][a] * e[x] for x in range(len(w))) for a in range(K)]
    fitted = r.model(t)
    S = [[0.0] * p for _ in range(p)]
    for a, (i, j) in enumerate(r.pairs):
        S[i][j] = S[j][i] = fitted[a]
    A = [S[i] + [0.0] for i in range(p)] + [[0.0] * p + [1.0]]
    idx = r.pairs + [(i, p) for i in range(p)]
    Gam = [[A[i][k] * A[j][l] + A[i][l] * A[j][k] for k, l in idx] for i, j in idx]
    WJt = r.tp(WJ)
    M = [[(n - 1) * v for v in row] for row in r.mul(r.mul(WJt, Gam), WJ)]
    C = r.rows()
    nr = len(C)
    Bi = r.inverse([[I[x][y] for y in range(nf)] + [c[x] for c in C] for x in range(nf)] +
                   [c + [0.0] * nr for c in C])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(row[x] * s[x] for x in range(nf)) for row in P]
    for name, Mid in (("information (the drop of (n - 1) F)", I), ("sandwich", M)):
        V = [[sum(r1[x] * Mid[x][y] * r2[y] for x in range(nf) for y in range(nf)) for r2 in P] for r1 in P]
        top = max(V[j][j] for j in range(nr))
        print(name)
        for j in range(nr):
            print("  CONSTR %d lambda %.6f V %.6g (%.3g of the largest) LM %.6f change %.6f" % (
                j + 1, lam[j], V[j][j], V[j][j] / top, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    # The run tests a constraint whose V_jj is above min(0.01, TOL / 2
    # (parameters) (constraints)) of the largest: with the six loadings'
    # candidates among the parameters (30) CONSTR 3's 0.000243 is not.
    small = min(0.01, 0.5e-6 * (nf + r.nc) * nr) * top
    tested = [j for j in range(nr) if V[j][j] > small]
    print("  tested: %s" % " ".join(str(j + 1) for j in tested))
    tol = max(min(0.01, 0.5e-6 * (nf + r.nc) * nr), 1e-6)

    def joint(S_):
        *chosen, j = S_
        if chosen:
            Ci = r.inverse([[V[a][b] for b in chosen] for a in chosen])
            rest = V[j][j] - sum(V[j][a] * Ci[x][y] * V[b][j] for x, a in enumerate(chosen)
                                 for y, b in enumerate(chosen))
            if rest <= tol * V[j][j]:
                return float("-inf")
        Vi = r.inverse([[V[a][b] for b in S_] for a in S_])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(S_) for y, b in enumerate(S_))
    r.forward(tested, joint, lambda j: "CONSTR %d" % (j + 1))


if __name__ == "__main__":
    main()
