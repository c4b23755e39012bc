#!/usr/bin/env python3
"""Offline reference of the LM test of the model RM1 generates in an RM
analysis with the products of RM,2 (hs9's first three tests, V4 = V1 V2,
V5 = V1 V3, V6 = V2 V3, the order F1 F5 F4 F2 F6 F3) with SE=OBSERVED:
the information the Hessian of the function fitted.

The model, its rows and the data are products_groups_reference.py's; the
function F = e'Q e of the residuals of the raw moments and the means and
its fit rm_products_gls_reference.py's (GLS: Q by polarization of
1/2 tr(((R - Sigma) W)^2) + (m - mu)'W (m - mu), W the sample's R^-1;
LS: Q the diagonal weight). Its analytic gradient F' = -2 J'Q e (J the
model's Jacobian in closed form: the model is L_i phi_ij L_j, L = 1 + c,
and the base variables' intercepts); the observed information central
differences of F', each value stepped by h = 1e-4 max(1, |x|) and by 2h,
the quotients extrapolated (4 D_h - D_2h) / 3, the two values of each
off-diagonal element averaged (observed_first_form_reference.py's
stepped_hessian), H = (n - 1)/2 F''; the score s = (n - 1) J'Q e. With
`exact` H in closed form instead: (n - 1) (J'Q J - sum_a (Q e)_a d2 model_a),
the model's second derivatives d2 / dc_k dphi_ij = L_j [k = i] + L_i [k = j]
and d2 / dc_k dc_l = phi_ij ([k = i][l = j] + [k = j][l = i]).

The free values enter linearly, so H over them is the expected
information and the constraints' multipliers and their V = P H P' are
the expected case's (rm_products_gls_reference.py); LS's constraints'
tests the LS route's normal-theory sandwich P M P' as there
(rm_products_ls_reference.py). The loadings' rows differ: each loading's
test r^2 / v, r = s_c - H_cF B s_F, v = H_cc - H_cF B H_Fc, 0 where v is
not positive (a direction along which the function is not convex).

Run as: rm_products_observed_reference.py [ls] [exact] [robust]
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import products_groups_reference as r  # noqa: E402
import observed_first_form_reference as of  # noqa: E402
import rm_products_gls_reference as g  # noqa: E402

n, p, nf, nb, q = r.N, r.p, r.nf, r.nb, r.q
K = len(r.obs)


def jacobian(t):
    L = [1.0 + v for v in t[nf:]]
    NT = len(t)
    J = [[0.0] * NT for _ in range(K)]
    for a, (i, j) in enumerate(r.pairs):
        J[a][r.ph(i, j)] = L[i] * L[j]
        phi = t[r.ph(i, j)]
        J[a][nf + i] += phi * L[j]
        J[a][nf + j] += phi * L[i]
    for v in range(nb):
        J[q + v][q + v] = 1.0
    return J


def gradient(Q, t):
    e = [o - x for o, x in zip(r.obs, r.model(t))]
    J = jacobian(t)
    Qe = [sum(Q[a][b] * e[b] for b in range(K)) for a in range(K)]
    return [-2.0 * sum(J[a][k] * Qe[a] for a in range(K)) for k in range(len(t))]


def stepped_hessian(Q, t):
    # observed_first_form_reference.py's steps over this function's gradient.
    of.gradient = lambda method, X, t_: gradient(Q, t_)
    return of.stepped_hessian(None, None, t)


def exact_hessian(Q, t):
    e = [o - x for o, x in zip(r.obs, r.model(t))]
    J = jacobian(t)
    NT = len(t)
    Qe = [sum(Q[a][b] * e[b] for b in range(K)) for a in range(K)]
    QJ = r.mul(Q, J)
    H = [[2.0 * sum(J[a][x] * QJ[a][y] for a in range(K)) for y in range(NT)] for x in range(NT)]
    L = [1.0 + v for v in t[nf:]]
    for a, (i, j) in enumerate(r.pairs):
        phi = r.ph(i, j)
        for k in range(p):
            d = L[j] * (k == i) + L[i] * (k == j)
            H[phi][nf + k] -= 2.0 * Qe[a] * d
            H[nf + k][phi] -= 2.0 * Qe[a] * d
            for l in range(p):
                H[nf + k][nf + l] -= 2.0 * Qe[a] * t[phi] * ((k == i and l == j) + (k == j and l == i))
    return H


def main():
    ls = "ls" in sys.argv[1:]
    exact = "exact" in sys.argv[1:]
    Q = g.quadratic(ls)
    t = g.fit(Q)
    e = [o - x for o, x in zip(r.obs, r.model(t))]
    T = (n - 1) * sum(e[a] * Q[a][b] * e[b] for a in range(K) for b in range(K))
    print("%s observed%s: T %.6f" % ("LS" if ls else "GLS", " (exact)" if exact else "", T))
    F2 = exact_hessian(Q, t) if exact else stepped_hessian(Q, t)
    H = [[0.5 * (n - 1) * v for v in row] for row in F2]
    gr = gradient(Q, t)
    s = [-0.5 * (n - 1) * v for v in gr]
    C = r.rows()
    nr = len(C)
    Bi = r.inverse([[H[x][y] for y in range(nf)] + [c[x] for c in C] for x in range(nf)] +
                   [c + [0.0] * nr for c in C])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(row[x] * s[x] for x in range(nf)) for row in P]
    V = [[sum(r1[x] * H[x][y] * r2[y] for x in range(nf) for y in range(nf)) for r2 in P] for r1 in P]
    top = max(abs(V[j][j]) for j in range(nr))
    small = min(0.01, 0.5e-6 * nf * nr) * top
    print("  the constraints on P H P'")
    for j in range(nr):
        if V[j][j] <= small:
            print("  CONSTR %d not tested (V %.6g, %.3g of the largest)" % (j + 1, V[j][j], V[j][j] / top))
        else:
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    if ls:
        # The LS route's normal-theory sandwich: Gamma the Kronecker square
        # of the moment matrix at the LS estimates (0 in the variables'
        # moments with the constant, 1 for the constant).
        fitted = r.model(t)
        A = [[0.0] * (p + 1) for _ in range(p + 1)]
        for a, (i, j) in enumerate(r.pairs):
            A[i][j] = A[j][i] = fitted[a]
        A[p][p] = 1.0
        idx = r.pairs + [(i, p) for i in range(p)]
        Gam = [[A[i][k] * A[j][l] + A[i][l] * A[j][k] for k, l in idx] for i, j in idx]
        QJ = r.mul(Q, jacobian(t))
        M = [[(n - 1) * v for v in row] for row in r.mul(r.mul(r.tp(QJ), Gam), QJ)]
        Vm = [[sum(r1[x] * M[x][y] * r2[y] for x in range(nf) for y in range(nf)) for r2 in P] for r1 in P]
        top = max(Vm[j][j] for j in range(nr))
        small = min(0.01, 0.5e-6 * (nf + p) * nr) * top
        print("  the constraints on the sandwich P M P'")
        for j in range(nr):
            if Vm[j][j] <= small:
                print("  CONSTR %d not tested (V %.6g)" % (j + 1, Vm[j][j]))
            else:
                print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / Vm[j][j], lam[j] / Vm[j][j]))
    for k in range(p):
        a = nf + k
        v = H[a][a] - sum(H[a][x] * Bi[x][y] * H[y][a] for x in range(nf) for y in range(nf))
        rr = s[a] - sum(H[a][x] * Bi[x][y] * s[y] for x in range(nf) for y in range(nf))
        print("  V%d,F%d v %.6f  LM %.6f  change %.6f" % (k + 1, k + 1, v, rr * rr / v if v > 0 else 0.0,
                                                         rr / v if v > 0 else 0.0))
    if "robust" in sys.argv[1:]:
        robust(Q, t, H, s)


def robust(Q, t, H, s):
    """LS,ROBUST: the bread H, the middle the expected case's M = (n - 1)
    J'Q Gamma Q J (the gradient is linear in the moments), Gamma the raw
    moments' and means' (rm_products_gls_reference.py); the loadings
    significant on H held by unit rows, the robust test over the
    constraints and them, its forward steps with the run's tolerance
    tests (a candidate's variance given those taken above t of its own,
    none taken inflated to 1/t)."""
    QJ = r.mul(Q, jacobian(t))
    M = [[(n - 1) * v for v in row] for row in r.mul(r.mul(r.tp(QJ), g.raw_moments_gamma()), QJ)]
    C = r.rows()
    B0 = r.inverse([[H[x][y] for y in range(nf)] + [c[x] for c in C] for x in range(nf)] +
                   [c + [0.0] * len(C) for c in C])
    carried = []
    for k in range(p):
        a = nf + k
        v = H[a][a] - sum(H[a][x] * B0[x][y] * H[y][a] for x in range(nf) for y in range(nf))
        rr = s[a] - sum(H[a][x] * B0[x][y] * s[y] for x in range(nf) for y in range(nf))
        if v > 0 and rr * rr / v >= 3.841459:
            carried.append(a)
    for held in ([], carried):
        free = list(range(nf)) + held
        rows = [c + [0.0] * len(held) for c in C] + [[1.0 if x == a else 0.0 for x in free] for a in held]
        nq, nr = len(free), len(rows)
        Bi = r.inverse([[H[x][y] for y in free] + [c[k] for c in rows] for k, x in enumerate(free)] +
                       [c + [0.0] * nr for c in rows])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam = [sum(row[k] * s[x] for k, x in enumerate(free)) for row in P]
        V = [[sum(r1[a] * M[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free)) for r2 in P]
             for r1 in P]
        top = max(abs(V[j][j]) for j in range(nr))
        tol = min(0.01, 0.5e-6 * nq * nr)
        print("  ROBUST%s" % (" held " + " ".join("V%d,F%d" % (a - nf + 1, a - nf + 1) for a in held) if held
                              else ""))
        tested = []
        for j in range(nr):
            if V[j][j] <= tol * top:
                print("  CONSTR %d not tested (V %.6g, %.3g of the largest)" % (j + 1, V[j][j], V[j][j] / top))
                continue
            tested.append(j)
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))

        def joint(S_):
            *chosen, j = S_
            if chosen:
                Ci = r.inverse([[V[a][b] for b in chosen] for a in chosen])
                rest = V[j][j] - sum(V[j][a] * Ci[x][y] * V[b][j] for x, a in enumerate(chosen)
                                     for y, b in enumerate(chosen))
                if rest <= max(tol, 1e-6) * V[j][j]:
                    return float("-inf")
            Vi = r.inverse([[V[a][b] for b in S_] for a in S_])
            if any(V[k][k] * Vi[x][x] >= 1.0 / max(tol, 1e-6) for x, k in enumerate(chosen)):
                return float("-inf")
            return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(S_) for y, b in enumerate(S_))
        chosen, cur = [], 0.0
        while True:
            gains = [(joint(chosen + [c]) - cur, c) for c in tested if c not in chosen]
            best = max(gains, default=None)
            if best is None or best[0] == float("-inf") or (not held and best[0] < 3.841459):
                break
            chosen.append(best[1])
            cur += best[0]
            print("STEP %d CONSTR %d %.6f %.6f" % (len(chosen), best[1] + 1, cur, best[0]))


if __name__ == "__main__":
    main()
