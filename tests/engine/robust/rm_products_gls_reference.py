#!/usr/bin/env python3
"""Offline reference of the LM test of the model RM1 generates in an RM
analysis with the products of RM,2 by GLS (hs9's first three tests, V4 =
V1 V2, V5 = V1 V3, V6 = V2 V3, the order F1 F5 F4 F2 F6 F3): the model,
its constraints' rows and the data products_groups_reference.py's.

GLS's function of the raw moments R (divisor N) and the means m, as the
RM runs fit it: F = 1/2 tr(((R - Sigma) W)^2) + (m - mu)'W (m - mu), W =
R^-1 of the sample, held (mu the base variables' intercepts, the
products' 0). F is quadratic in the residuals, F = e'Q e (Q by
polarization of F, exact), and the model linear in the six values the
constraints leave, so the fit is the weighted normal equations in closed
form. I = (n - 1) J'Q J (the expected information, (n - 1)/2 the
Hessian without the residuals' second derivatives), s = (n - 1) J'Q e;
the bordered inverse over the 24 free values and the 18 constraints' rows,
P its constraint rows, lambda = P s, each constraint's test lambda^2 /
V_jj, change lambda / V_jj, V = P I P' (not tested where V_jj is not
above min(0.01, TOL / 2 (the 24 free values) (constraints)) of the
largest |V_jj|);
each loading's test r^2 / v, r = s_c - I_cF B s_F, v = I_cc - I_cF B
I_Fc; the forward steps over the tested constraints.

robust mode: the middle matrix M = (n - 1) J'Q Gamma Q J, Gamma the raw
moments' and means' by the delta method (RMWGT's Jacobian, the means'
block the covariance of the means), the constraints' robust tests
lambda^2 / (P M P')_jj, then the significant loadings (normal theory)
held by unit rows and the robust test over the constraints and them, its
forward steps over them all.
With `ls` the same with LS's weight (1/2 at a variance, 1 off it and at
the means) and its LS fit. The forward steps take the candidate of the
largest increment that passes the run's tolerance tests (see steps),
and end where none passes.

Run as: rm_products_gls_reference.py [robust] [ls]
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import products_groups_reference as r  # noqa: E402

n, p, nf, nb, q = r.N, r.p, r.nf, r.nb, r.q
obs = r.obs
K = len(obs)


def quadratic(ls):
    """Q of F = e'Q e over the packed residuals, then the means'."""
    if ls:
        return [[r.w[a] if a == b else 0.0 for b in range(K)] for a in range(K)]
    W = r.inverse([row[:] for row in r.R])

    def f(e):
        E = [[0.0] * p for _ in range(p)]
        for a, (i, j) in enumerate(r.pairs):
            E[i][j] = E[j][i] = e[a]
        EW = r.mul(E, W)
        d = e[q:]
        return 0.5 * sum(EW[i][j] * EW[j][i] for i in range(p) for j in range(p)) + sum(
            d[i] * W[i][j] * d[j] for i in range(p) for j in range(p))
    unit = lambda a: [1.0 if x == a else 0.0 for x in range(K)]
    diag = [f(unit(a)) for a in range(K)]
    return [[diag[a] if a == b else 0.5 * (f([u + v for u, v in zip(unit(a), unit(b))]) - diag[a] - diag[b])
             for b in range(K)] for a in range(K)]


def fit(Q):
    """The six values u (each moment and base mean one of them by the
    constraints, the products' means 0): the weighted normal equations."""
    A = [[0.0] * p for _ in range(K)]
    for a, (i, j) in enumerate(r.pairs):
        A[a][min(r.place[i], r.place[j])] = 1.0
    for v in range(nb):
        A[q + v][r.place[v]] = 1.0
    QA = r.mul(Q, A)
    u_ = r.mul(r.inverse(r.mul(r.tp(A), QA)), [[sum(QA[x][k] * obs[x] for x in range(K))] for k in range(p)])
    u = [v[0] for v in u_]
    return [u[min(r.place[i], r.place[j])] for i, j in r.pairs] + [u[r.place[v]] for v in range(nb)] + [0.0] * p


def main():
    robust = "robust" in sys.argv[1:]
    ls = "ls" in sys.argv[1:]
    Q = quadratic(ls)
    t = fit(Q)
    e = [o - x for o, x in zip(obs, r.model(t))]
    T = (n - 1) * sum(e[a] * Q[a][b] * e[b] for a in range(K) for b in range(K))
    print("%s: Phi diagonal %s, intercepts %s, T %.6f" % (
        "LS" if ls else "GLS", " ".join("%.6f" % t[r.ph(i, i)] for i in range(p)),
        " ".join("%.6f" % v for v in t[q:nf]), T))
    J = r.derivatives(t)
    NT = len(t)
    QJ = r.mul(Q, J)
    I = [[(n - 1) * v for v in row] for row in r.mul(r.tp(J), QJ)]
    s = [(n - 1) * sum(QJ[x][a] * e[x] for x in range(K)) for a in range(NT)]
    M = None
    if robust:
        Gam = raw_moments_gamma()
        M = [[(n - 1) * v for v in row] for row in r.mul(r.mul(r.tp(QJ), Gam), QJ)]
    C = r.rows()
    nr = len(C)

    def multipliers(free, rows):
        nq_, nr_ = len(free), len(rows)
        Bi = r.inverse([[I[x][y] for y in free] + [c[k] for c in rows] for k, x in enumerate(free)] +
                       [c + [0.0] * nr_ for c in rows])
        P = [Bi[nq_ + j][:nq_] for j in range(nr_)]
        lam = [sum(row[k] * s[x] for k, x in enumerate(free)) for row in P]

        def V(X):
            return [[sum(r1[a] * X[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free))
                     for r2 in P] for r1 in P]
        return Bi, lam, V

    # The run tests a constraint whose V_jj is above t = min(0.01, TOL / 2
    # (its free parameters, 24) (the table's constraints)) of the largest
    # |V_jj|; its forward steps pass over a candidate whose variance given
    # those before it is not above max(t, TOL) of its own.
    def threshold(count):
        return min(0.01, 0.5e-6 * nf * count)

    def table(name, lam, Vx):
        top = max(abs(Vx[j][j]) for j in range(len(lam)))
        small = threshold(len(lam)) * top
        tested = []
        print(name)
        for j in range(len(lam)):
            if Vx[j][j] <= small:
                print("  CONSTR %d not tested (V %.6g, %.3g of the largest)" % (j + 1, Vx[j][j], Vx[j][j] / top))
                continue
            tested.append(j)
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / Vx[j][j], lam[j] / Vx[j][j]))
        return tested

    free = list(range(nf))
    Bi, lam, V = multipliers(free, [c[:] for c in C])
    Vi = V(I)
    tested = table("NORMAL", lam, Vi)
    carried = []
    cond = lambda a, b: I[a][b] - sum(I[a][x] * Bi[x][y] * I[y][b] for x in range(nf) for y in range(nf))
    res = [s[nf + k] - sum(I[nf + k][x] * Bi[x][y] * s[y] for x in range(nf) for y in range(nf)) for k in range(p)]
    Vc = [[cond(nf + k, nf + c) for c in range(p)] for k in range(p)]
    for k in range(p):
        v, rr = Vc[k][k], res[k]
        print("  V%d,F%d %.6f  change %.6f" % (k + 1, k + 1, rr * rr / v, rr / v))
        if rr * rr / v >= 3.841459:
            carried.append(nf + k)
    def steps(Vx, lam_, items, stop, show=lambda j: "CONSTR %d" % (j + 1)):
        tol = max(threshold(len(lam_)), 1e-6)

        def joint(S_):
            *chosen, j = S_
            if chosen:
                Ci = r.inverse([[Vx[a][b] for b in chosen] for a in chosen])
                rest = Vx[j][j] - sum(Vx[j][a] * Ci[x][y] * Vx[b][j] for x, a in enumerate(chosen)
                                      for y, b in enumerate(chosen))
                if rest <= tol * Vx[j][j]:
                    return float("-inf")
            Vi_ = r.inverse([[Vx[a][b] for b in S_] for a in S_])
            # Nor may a candidate leave one taken before it with a variance
            # inflation V_kk (V_SS^-1)_kk of 1 / tol or more.
            if any(Vx[k][k] * Vi_[x][x] >= 1.0 / tol for x, k in enumerate(chosen)):
                return float("-inf")
            return sum(lam_[a] * Vi_[x][y] * lam_[b] for x, a in enumerate(S_) for y, b in enumerate(S_))
        # lm_groups_reference.py's forward steps, ended where no candidate
        # passes.
        chosen, cur = [], 0.0
        while True:
            gains = [(joint(chosen + [c]) - cur, c) for c in items if c not in chosen]
            best = max(gains, default=None)
            if best is None or best[0] == float("-inf") or (
                    stop and math.erfc(math.sqrt(max(best[0], 0.0) / 2)) > 0.05):
                break
            chosen.append(best[1])
            cur += best[0]
            print("STEP %d %s %.6f %.6f" % (len(chosen), show(best[1]), cur, best[0]))
    steps(Vi, lam, tested, True)
    # The loadings' steps run over the significant ones.
    print("the loadings' steps")
    steps(Vc, res, [a - nf for a in carried], True, lambda k: "V%d,F%d" % (k + 1, k + 1))
    if not robust:
        return
    Vm = V(M)
    steps(Vm, lam, table("ROBUST", lam, Vm), True)
    free = list(range(nf)) + carried
    held = [c + [0.0] * len(carried) for c in C] + [[1.0 if x == a else 0.0 for x in free] for a in carried]
    Bi, lam, V = multipliers(free, held)
    Vm = V(M)
    tested = table("ROBUST ADDITIONAL (held %s)" % " ".join("V%d,F%d" % (a - nf + 1, a - nf + 1) for a in carried),
                   lam, Vm)
    steps(Vm, lam, tested, False)


def raw_moments_gamma():
    """Gamma over the packed raw moments and the means: the cases'
    deviation products and deviations, J RMWGT's Jacobian (1 at s_ij, m_j
    at m_i, m_i at m_j; the means' rows 1 at m_i)."""
    X = r.X
    prs = r.pairs
    mu = r.m
    d = [[x[i] - mu[i] for i in range(p)] for x in X]
    u = [[v[i] * v[j] for i, j in prs] + v for v in d]
    ub = [sum(v[k] for v in u) / n for k in range(K)]
    Qc = [[sum((v[k] - ub[k]) * (v[l] - ub[l]) for v in u) / n for l in range(K)] for k in range(K)]
    Jm = [[0.0] * K for _ in range(K)]
    for k, (i, j) in enumerate(prs):
        Jm[k][k] = 1.0
        Jm[k][q + i] += mu[j]
        Jm[k][q + j] += mu[i]
    for i in range(p):
        Jm[q + i][q + i] = 1.0
    return r.mul(r.mul(Jm, Qc), r.tp(Jm))


if __name__ == "__main__":
    main()
