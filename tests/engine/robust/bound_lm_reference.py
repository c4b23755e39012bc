#!/usr/bin/env python3
"""Offline reference of the LM test of releasing equality constraints when
a free variance ends at its lower bound 0 (ra_robust_zavcalc_test.cpp).

Plain python (no numpy). The test of releasing the constraints takes the
multipliers and their covariance from the estimation's final matrices,
whose last sweep pivots every estimable parameter with the bounds set
aside (the pass that gives the standard errors): a variance at its bound
is free there, at its value 0. Each test below is printed twice: with
the bound variance free at 0 (the estimation's final matrices) and with
it fixed (out of the parameters, as the candidates' tests hold it).

ordinary: D10 (cvrm_groups_reference.py) by the user's own model, one
factor of unit variance, V_i = l_i F1 + E_i, the errors' variances e_i
free, under (E2,E2) = (E3,E3); the parameters in the run's order e1 e2 e3
l1 l2 l3, then the candidates of SET=PEE (the errors' covariances at 0).
S the divisor-(n - 1) covariances the run analyses, n - 1 = 9 its
multiplier.
  F    LS 1/2 tr((S - Sigma)^2); ML ln|Sigma| + tr(S Sigma^-1) - ln|S| - p;
       the minimum by Fisher scoring in the free values (e3 = e2), first
       with e1 free (it goes below 0), then with e1 held at 0, where F
       falls as e1 goes below 0 (dF/de1 > 0);
  I    w B, w = (n - 1) / 2, B the expected Hessian of F: LS
       tr(dSigma_a dSigma_b), ML tr(A dSigma_a A dSigma_b), A = Sigma^-1;
  s    -w dF / dtheta (the multipliers' gradient);
  M    the multipliers' middle matrices w^2 G X G' / (n - 1), G the
       derivative of dF / dtheta in the packed moments (exact: LS
       -dSigma_a, ML -A dSigma_a A, off-diagonal pairs twice), X = Gamma,
       the divisor-N covariance of the cases' deviation products (robust),
       or Sigma_ik Sigma_jl + Sigma_il Sigma_jk at the model (LS's
       normal-theory sandwich);
  test P the constraint rows of the inverse of [I C'; C 0] over the
       parameters kept, lambda = P s, V = P X P' (X = I for ML's
       normal-theory test, the sandwich's M otherwise), each constraint's
       lambda_j^2 / V_jj, change lambda_j / V_jj, the forward steps of
       lambda_A' V_AA^-1 lambda_A; ML's standard errors sqrt(diag Q), Q
       the parameters' block of that inverse;
  cand each candidate's normal-theory test (see candidate_tests);
  sandwich the robust standard errors sqrt(diag(Q M Q)), Q the parameters'
       block of the bordered inverse of I, M the robust middle matrix, and
       tr(U Gamma), U = V - V Delta P Delta'V over the packed moments, V
       = 1/2 D'(A x A)D the normal-theory weight of A = Sigma^-1 at the
       estimates (by LS too: the metric of its printed chi-square), P the
       parameters' block of the bordered inverse of Delta'V Delta; by ML
       the scaled chi-square T / tr(U Gamma) (one degree of freedom).
  Beside a second group that shares nothing (the shifted cases, the same
  model without the constraint) the constraint's row is D10's alone and the
  groups' blocks stand apart: its test is D10's.
rm: RM2 and RM3 of an RM analysis of D10 by LS,ROBUST
(observed_cvrm_robust_reference.py rm_chain_group, its fit with F2's (E2's)
variance at its bound 0), then its I, s and M over every parameter at
that fit: the generated constraints' robust test with that variance free
at 0 beside the fixed one.
Run as: bound_lm_reference.py [ordinary|rm] (both when none is named).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../estimation"))
sys.path.insert(0, os.path.join(here, "../tests"))
from cvrm_groups_reference import D10, det, inverse, moments, mul  # noqa: E402
from lm_groups_reference import forward  # noqa: E402

p = 3
pairs = [(i, j) for i in range(p) for j in range(i + 1)]


# The candidates of SET=PEE, the errors' covariances at 0, after the
# parameters.
candidates = [(1, 0), (2, 0), (2, 1)]


def sigma(t):
    e, l = t[:p], t[p:2 * p]
    S = [[l[i] * l[j] + (e[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
    for c, (i, j) in enumerate(candidates):
        if len(t) > 2 * p:
            S[i][j] += t[2 * p + c]
            S[j][i] += t[2 * p + c]
    return S


def derivatives(t):
    """dSigma / dtheta_a, a over e1 e2 e3 l1 l2 l3 and the candidates."""
    l = t[p:2 * p]
    d = []
    for i in range(p):
        d.append([[1.0 if a == i and b == i else 0.0 for b in range(p)] for a in range(p)])
    for i in range(p):
        d.append([[(l[b] if a == i else 0.0) + (l[a] if b == i else 0.0) for b in range(p)] for a in range(p)])
    for i, j in candidates[:len(t) - 2 * p]:
        d.append([[1.0 if (a, b) in ((i, j), (j, i)) else 0.0 for b in range(p)] for a in range(p)])
    return d


def tr(A, B):
    return sum(A[i][j] * B[j][i] for i in range(p) for j in range(p))


def fit_value(method, S, t):
    Sg = sigma(t)
    if method == "LS":
        return 0.5 * sum((S[i][j] - Sg[i][j]) ** 2 for i in range(p) for j in range(p))
    return math.log(det(Sg)) + tr(S, inverse(Sg)) - math.log(det(S)) - p


def gradient_bread(method, S, t):
    """dF / dtheta and the expected Hessian B."""
    Sg, d = sigma(t), derivatives(t)
    R = [[Sg[i][j] - S[i][j] for j in range(p)] for i in range(p)]
    if method == "LS":
        g = [tr(R, da) for da in d]
        B = [[tr(da, db) for db in d] for da in d]
    else:
        A = inverse(Sg)
        ARA = mul(mul(A, R), A)
        g = [tr(ARA, da) for da in d]
        Ad = [mul(A, da) for da in d]
        B = [[tr(x, y) for y in Ad] for x in Ad]
    return g, B, d


def fit(method, S, T, z):
    """Fisher scoring in the free values z, theta = T z (T 6 x len(z))."""
    full = lambda z_: [sum(T[a][k] * z_[k] for k in range(len(z_))) for a in range(len(T))]
    for _ in range(200):
        g, B, _ = gradient_bread(method, S, full(z))
        gz = [sum(T[a][k] * g[a] for a in range(len(T))) for k in range(len(z))]
        Bz = [[sum(T[a][k] * B[a][b] * T[b][m] for a in range(len(T)) for b in range(len(T))) for m in range(len(z))]
              for k in range(len(z))]
        Bi = inverse(Bz)
        step = [sum(Bi[k][m] * gz[m] for m in range(len(z))) for k in range(len(z))]
        f0, h = fit_value(method, S, full(z)), 1.0
        while h > 1e-10:
            trial = [z[k] - h * step[k] for k in range(len(z))]
            try:
                if fit_value(method, S, full(trial)) <= f0 + 1e-15:
                    break
            except (ValueError, ZeroDivisionError):
                pass
            h /= 2
        z = [z[k] - h * step[k] for k in range(len(z))]
    return full(z)


def gamma(cases):
    n = len(cases)
    m, _ = moments(cases)
    z = [[(x[i] - m[i]) * (x[j] - m[j]) for i, j in pairs] for x in cases]
    zb = [sum(v[u] for v in z) / n for u in range(len(pairs))]
    return [[sum((v[a] - zb[a]) * (v[b] - zb[b]) for v in z) / n for b in range(len(pairs))]
            for a in range(len(pairs))]


def middle(method, t, d, X, w, n):
    """w^2 G X G' / (n - 1) over the packed moments."""
    A = inverse(sigma(t)) if method == "ML" else None
    G = []
    for da in d:
        D = mul(mul(A, da), A) if A is not None else da
        G.append([-(2.0 if i != j else 1.0) * D[i][j] for i, j in pairs])
    GX = mul(G, X)
    return [[w * w * sum(GX[a][u] * G[b][u] for u in range(len(pairs))) / (n - 1) for b in range(len(d))]
            for a in range(len(d))]


def bordered(I, rows, keep):
    """The inverse of [I C'; C 0] over the parameters `keep`."""
    nr = len(rows)
    C = [[r[a] for a in keep] for r in rows]
    return inverse([[I[a][b] for b in keep] + [c[k] for c in C] for k, a in enumerate(keep)] +
                   [c + [0.0] * nr for c in C])


def constraint_test(name, I, s, X, rows, keep, errors=False):
    """The test of releasing `rows` over the parameters `keep`, V = P X P';
    with `errors` the standard errors sqrt(diag Q)."""
    nq, nr = len(keep), len(rows)
    Bi = bordered(I, rows, keep)
    P = [Bi[nq + j][:nq] for j in range(nr)]
    lam = [sum(r[k] * s[a] for k, a in enumerate(keep)) for r in P]
    V = [[sum(r1[x] * X[a][b] * r2[y] for x, a in enumerate(keep) for y, b in enumerate(keep)) for r2 in P]
         for r1 in P]
    for j in range(nr):
        print("  %s CONSTR %d %.6f  change %.6f" % (name, j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))

    def joint(A):
        Vi = inverse([[V[a][b] for b in A] for a in A])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
    if nr > 1:
        forward(list(range(nr)), joint, lambda j: "CONSTR %d" % (j + 1), False)
    if errors:
        print("  se " + " ".join("%s %.6f" % (labels[a], math.sqrt(Bi[k][k])) for k, a in enumerate(keep)))


def normal_weight(A):
    """The normal-theory weight of the packed moments, 1/2 D'(A x A)D:
    e'We = 1/2 tr(A E A E) for the packed residuals e of E."""
    def orderings(i, j):
        return [(i, j)] if i == j else [(i, j), (j, i)]
    return [[0.5 * sum(A[a][c] * A[b][d] for a, b in orderings(i, j) for c, d in orderings(k, l))
             for k, l in pairs] for i, j in pairs]


def sandwich_and_trace(method, t, d, I, X, rows, keep):
    """The robust standard errors sqrt(diag(Q X Q)), Q the parameters'
    block of the bordered inverse of I over `keep`, X the robust middle
    matrix; and tr(U Gamma), U = V - V Delta P Delta'V, P the same block of
    the bordered inverse of Delta'V Delta, V the normal-theory weight of
    Sigma^-1 at the estimates (the metric of the printed chi-square, by LS
    too)."""
    nq = len(keep)
    Q = [r[:nq] for r in bordered(I, rows, keep)[:nq]]
    QX = [[sum(Q[x][y] * X[keep[y]][b] for y in range(nq)) for b in keep] for x in range(nq)]
    cov = mul(QX, Q)
    V = normal_weight(inverse(sigma(t)))
    D = [[d[a][i][j] for a in keep] for i, j in pairs]
    VD = mul(V, D)
    J = mul([list(c) for c in zip(*D)], VD)
    full = [[0.0] * len(d) for _ in d]
    for x, a in enumerate(keep):
        for y, b in enumerate(keep):
            full[a][b] = J[x][y]
    P = [r[:nq] for r in bordered(full, rows, keep)[:nq]]
    VDP = mul(VD, P)
    U = [[V[u][v] - sum(VDP[u][x] * VD[v][x] for x in range(nq)) for v in range(len(pairs))]
         for u in range(len(pairs))]
    trace_u = sum(U[u][v] * Gam[v][u] for u in range(len(pairs)) for v in range(len(pairs)))
    print("  robust se " + " ".join("%s %.6f" % (labels[a], math.sqrt(cov[k][k])) for k, a in enumerate(keep)))
    print("  tr(U Gamma) %.6f" % trace_u)
    return trace_u


def candidate_tests(I, s, rows, keep):
    """Each candidate's normal-theory test s_c^2 / v, change s_c / v, v =
    I_cc - I_cF B_FF I_Fc, s_c less I_cF B_FF s_F, B the bordered inverse
    over F = `keep`."""
    Bi = bordered(I, rows, keep)
    for c, (i, j) in enumerate(candidates):
        a = 2 * p + c
        v = I[a][a] - sum(I[a][x] * Bi[k][m] * I[y][a] for k, x in enumerate(keep) for m, y in enumerate(keep))
        r = s[a] - sum(I[a][x] * Bi[k][m] * s[y] for k, x in enumerate(keep) for m, y in enumerate(keep))
        print("  NORMAL E%d,E%d %.6f  change %.6f" % (i + 1, j + 1, r * r / v, r / v))


Gam = gamma(D10)
labels = ["E1,E1", "E2,E2", "E3,E3", "V1,F1", "V2,F1", "V3,F1"]


def ordinary():
    n = len(D10)
    _, S = moments(D10)
    # The covariances of divisor n - 1 the run analyses.
    S = [[v * n / (n - 1) for v in r] for r in S]
    w = (n - 1) / 2.0
    rows = [[0.0, 1.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]]
    # z = (e1, e2, l1, l2, l3) with e1 free, then (e2, l1, l2, l3) with e1
    # at 0; e3 = e2.
    tied = [[1, 0, 0, 0, 0], [0, 1, 0, 0, 0], [0, 1, 0, 0, 0], [0, 0, 1, 0, 0], [0, 0, 0, 1, 0], [0, 0, 0, 0, 1]]
    held = [r[1:] for r in tied]
    for method in ("LS", "ML"):
        free_fit = fit("LS", S, tied, [0.3, 0.3, 1.4, 1.4, 1.4])
        t = fit("LS", S, held, [0.3, 1.4, 1.4, 1.4])
        if method == "ML":
            free_fit = fit("ML", S, tied, [0.05, free_fit[1]] + free_fit[3:])
            t = fit("ML", S, held, [t[1]] + t[3:])
        t = t + [0.0] * len(candidates)
        g, B, d = gradient_bread(method, S, t)
        print("%s: with e1 free its estimate %.6f; held at 0: T %.6f, estimates %s, dF/de1 %.6f" % (
            method, free_fit[0], (n - 1) * fit_value(method, S, t), " ".join("%.6f" % v for v in t[:6]), g[0]))
        I = [[w * v for v in r] for r in B]
        s = [-w * v for v in g]
        Mr = middle(method, t, d, Gam, w, n)
        if method == "LS":
            Sg = sigma(t)
            GN = [[Sg[i][k] * Sg[j][l] + Sg[i][l] * Sg[j][k] for k, l in pairs] for i, j in pairs]
            tables = (("NORMAL SANDWICH", middle(method, t, d, GN, w, n)), ("ROBUST", Mr))
        else:
            tables = (("NORMAL", I), ("ROBUST", Mr))
        for how, keep in (("free at 0", list(range(6))), ("fixed", list(range(1, 6)))):
            print(" %s, e1 %s" % (method, how))
            for name, X in tables:
                constraint_test(name, I, s, X, rows, keep, name == "NORMAL")
            candidate_tests(I, s, rows, keep)
            trace_u = sandwich_and_trace(method, t, d, I, Mr, rows, keep)
            if method == "ML":
                T = (n - 1) * fit_value(method, S, t)
                print("  scaled chi-square %.6f, d / tr(U Gamma) %.6f" % (T / trace_u, 1.0 / trace_u))


def rm():
    """RM2 and RM3 by LS,ROBUST: rm_chain_group's fit with the bound
    variance fixed, then its matrices over every parameter at that fit
    (the bound variance free at 0)."""
    import observed_cvrm_robust_reference as ref
    order, bound, n = [2, 0, 1], (1,), len(D10)
    m, _, S, obs = ref.analysed("RM", D10)
    K = len(obs)
    for form in (2, 3):
        g = ref.rm_chain_group("LS", D10, order, form, bound)
        if form == 2:
            cands = [(order[k], order[i]) for k in range(p) for i in range(k + 1)]
            sig = lambda t: ref.unit_loadings_sigma(t, cands, 2 * p)
            mean = lambda t: t[p:2 * p]
        else:
            cands = ref.chain_paths(order, list(range(p)))[0]
            sig = lambda t: ref.chain_sigma(t, order, cands, 2 * p)[0]

            def mean(t):
                A = ref.chain_sigma(t, order, cands, 2 * p)[1]
                return [sum(A[i][j] * t[p + j] for j in range(p)) for i in range(p)]
        count = 2 * p + len(cands)
        values = iter(g["theta"])
        t0 = [0.0 if a in bound else next(values) for a in range(2 * p)] + [0.0] * len(cands)
        w = (n - 1) / 2.0
        ident = [[float(i == j) for j in range(p)] for i in range(p)]
        B, WID = ref.expected_bread(sig, t0, count, ident, mean)
        I = [[w * v for v in r] for r in B]

        def F(t):
            return ref.fit_function("LS", sig(t), obs, [obs[ref.q + i] - mu for i, mu in enumerate(mean(t))], None)
        s = [-w * v for v in ref.grad(F, t0)]
        G = [[-2.0 * WID[x][a] for x in range(K)] for a in range(count)]
        GG = mul(mul(G, ref.moment_gamma("RM", D10, m, S, K)), [list(c) for c in zip(*G)])
        M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
        # The generated constraints' rows over every variance and intercept
        # (those of the fit without a bound).
        rows = ref.rm_chain_group("LS", D10, order, form)["rows"]
        print("RM%d LS,ROBUST of D10 (V3, V1, V2), the bound variance's estimate %.6f" % (form, t0[1]))
        for how, keep in (("free at 0", list(range(2 * p))), ("fixed", [a for a in range(2 * p) if a not in bound])):
            print(" RM%d, its variance %s" % (form, how))
            constraint_test("ROBUST", I, s, M, rows, keep)


if __name__ == "__main__":
    what = sys.argv[1:] or ["ordinary", "rm"]
    if "ordinary" in what:
        ordinary()
    if "rm" in what:
        rm()
