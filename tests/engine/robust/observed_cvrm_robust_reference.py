#!/usr/bin/env python3
"""Offline reference of ROBUST with SE=OBSERVED of CV, RA and RM analyses
by LS, ML and GLS (ra_robust_zavcalc_test.cpp): the one-factor models of
../estimation/observed_cvrm_reference.py's ls_case, whose structures are
not linear, so that the Hessian of the fit function differs from its
expected form.

Plain python (no numpy). Per group of n cases (m the means, s the
divisor-N covariances): the matrix analysed is C, c_ij = s_ij / (m_i m_j)
(CV), or the raw moments R = s + m m' (RA; RM with the means m beside
them). Models: one factor of unit variance, loadings l free; CV and RA
Sigma = l l' + diag(e12, e12, e3) (E1 and E2 of equal variance); RM
Phi = l l' + diag(1, 0.1, 3) and the intercepts g free.
  F    LS 1/2 tr((S - Sigma)^2) (RM: + (m - g)'(m - g)); ML ln|Sigma| +
       tr(S Sigma^-1) - ln|S| - p (RM: + (m - g)'Sigma^-1 (m - g)); GLS
       1/2 tr(((S - Sigma) W)^2) (RM: + (m - g)'W (m - g)), W the inverse
       of the sample's analysed matrix held fixed (method GLS, as the
       covariance structures' GLS route holds it), or, for comparison,
       the inverse of the analysed matrix moving with it (GLS moving);
       the minimum by Newton steps on central differences of
       T = (n - 1) F, ML's and GLS's from the LS estimates;
  B    the Hessian of F by central differences (steps h and 2h
       extrapolated): the observed bread; beside it the expected one,
       2 Delta'W Delta, W the LS weight (1/2 for a variance, 1 for a
       covariance, 1 for a mean) or ML's 1/2 D'(A x A) D (and A for the
       means), A = Sigma^-1;
  G    the derivative of the gradient of F in the analysed moments
       (packed pairs, then RM's means), by central cross differences of F
       (the theta steps h and 2h extrapolated);
  Gamma the asymptotic covariance of the analysed moments by the delta
       method, J Q J', Q the divisor-N covariance of the cases' deviation
       products and deviations, J the Jacobian of the moments by (s, m):
       CV 1 / (m_i m_j) at s_ij, -c_ij / m_i at m_i and -c_ij / m_j at
       m_j (the sample coefficients); RA and RM 1 at s_ij, m_j at m_i,
       m_i at m_j, RM's means 1 at m_i;
  se   sqrt(diag(B^-1 G Gamma G' B^-1) / (n - 1)), the robust sandwich;
  T    ML and GLS: (n - 1) F; LS: the printed LS chi-square, the ML function's
       one step from the LS estimates with its own Hessian,
       (n - 1)(F_ML - 1/2 g'K^-1 g) (ls_case's observed chi-square);
  U    ML: V - 1/2 G'B^-1 G, V = 1/2 D'(A x A) D (RM: and A for the
       means) at the ML estimates; GLS likewise with V at S (held), or
       1/2 the Hessian of F in the analysed moments for V (moving); LS: the residual weight in the
       normal-theory metric of its chi-square, V - V D (D'V D)^-1 D'V with
       V at the LS estimates, D the model's derivatives; tr(U Gamma),
       tr((U Gamma)^2); the scaled statistic T d / tr(U Gamma), the
       adjusted T tr(U Gamma) / tr((U Gamma)^2) on tr(U Gamma)^2 /
       tr((U Gamma)^2) df;
  U0   the independence model's residual weight in its observed form,
       W0 = 1/2 the Hessian of ln|Sigma0| + tr(S Sigma0^-1) in the packed
       model moments at Sigma0 = diag(s_ii) (the sample's analysed
       matrix S): 1/2 (-tr(A Ea A Eb) + tr(A Ea A Eb S) + tr(A Eb A Ea S)),
       A = Sigma0^-1, Ea the symmetric unit matrix of pair a; RM's means
       free (their rows 0); tr(U0 Gamma) over the covariance slot;
  the residual-based statistic (n - 1)(e'Gi e - h'(D'Gi D)^-1 h),
       Gi = Gamma^-1, h = D'Gi e (CV and RA; RM's Gamma of nine moments
       from ten cases is singular).
Two groups, the twenty cases (D10's and the shifted ones) and D10, share
nothing: the run's T, traces and independence trace are the sums of the
groups'.
Run as: observed_cvrm_robust_reference.py [LS|ML|GLS|"GLS moving" ...]
(LS, ML and GLS when none is named).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../estimation"))
from cvrm_groups_reference import D10, GROUP2, det, inverse, moments, mul, trace  # noqa: E402
from cv_robust_groups_reference import weight  # noqa: E402
from observed_cvrm_reference import extrapolated, grad, newton_minimum, sigma_derivatives  # noqa: E402

p = 3
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)


def packed(A):
    return [A[i][j] for i, j in pairs]


def unit(a):
    i, j = pairs[a]
    E = [[0.0] * p for _ in range(p)]
    E[i][j] = E[j][i] = 1.0
    return E


def normal_weight(Sig, means):
    """1/2 D'(A x A) D over the packed pairs, A = Sig^-1, then A for the means."""
    V = [row + [0.0] * (p if means else 0) for row in weight(Sig, pairs)]
    if means:
        A = inverse(Sig)
        V += [[0.0] * q + A[i] for i in range(p)]
    return V


def residual_weight(V, D):
    r = len(D[0])
    VD = mul(V, D)
    Ii = inverse([[sum(D[x][a] * VD[x][b] for x in range(len(D))) for b in range(r)] for a in range(r)])
    P = mul(mul(VD, Ii), [list(c) for c in zip(*VD)])
    return [[V[a][b] - P[a][b] for b in range(len(V))] for a in range(len(V))]


def traces(U, Gam):
    UG = mul(U, Gam)
    n = len(U)
    return sum(UG[i][i] for i in range(n)), sum(UG[i][j] * UG[j][i] for i in range(n) for j in range(n))


def group(kind, cases, method="LS"):
    n = len(cases)
    m, s = moments(cases)
    rm = kind == "RM"
    if kind == "CV":
        S = [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    else:
        S = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    obs = packed(S) + (m[:] if rm else [])
    K = len(obs)
    if rm:
        sigma = lambda t: [[t[i] * t[j] + ([1.0, 0.1, 3.0][i] if i == j else 0.0) for j in range(p)]
                           for i in range(p)]
        count = 6
    else:
        sigma = lambda t: [[t[i] * t[j] + ((t[3] if i < 2 else t[4]) if i == j else 0.0) for j in range(p)]
                           for i in range(p)]
        count = 5

    def model(t):
        return packed(sigma(t)) + (list(t[3:6]) if rm else [])

    def F(t, x, fit):
        """The LS or ML function of the analysed moments x (packed, then
        means)."""
        mv = model(t)
        if fit == "ML":
            sig = sigma(t)
            X = [[0.0] * p for _ in range(p)]
            for a, (i, j) in enumerate(pairs):
                X[i][j] = X[j][i] = x[a]
            W = inverse(sig)
            d = [x[q + i] - mv[q + i] for i in range(K - q)]
            return (math.log(det(sig)) + trace(mul(X, W)) - math.log(det(X)) - p +
                    sum(d[i] * W[i][j] * d[j] for i in range(K - q) for j in range(K - q)))
        if fit in ("GLS", "GLS moving"):
            # The weight S^-1 of the sample's analysed matrix, held, or
            # (for comparison) that of x, moving with it.
            X = [[0.0] * p for _ in range(p)]
            Y = [[0.0] * p for _ in range(p)]
            for a, (i, j) in enumerate(pairs):
                X[i][j] = X[j][i] = x[a] - mv[a]
                Y[i][j] = Y[j][i] = (x if fit == "GLS moving" else obs)[a]
            W = inverse(Y)
            E = mul(X, W)
            d = [x[q + i] - mv[q + i] for i in range(K - q)]
            return 0.5 * trace(mul(E, E)) + sum(d[i] * W[i][j] * d[j] for i in range(K - q) for j in range(K - q))
        f = 0.0
        for a, (i, j) in enumerate(pairs):
            d = x[a] - mv[a]
            f += 0.5 * d * d if i == j else d * d
        for r in range(q, K):
            f += (x[r] - mv[r]) ** 2
        return f

    ml = method == "ML"
    gls = method.startswith("GLS")
    T = lambda t: (n - 1) * F(t, obs, method)
    if kind == "CV":
        start = [0.33, 0.26, 0.42, 0.005, 0.005]
    elif kind == "RA":
        start = [4.7, 5.4, 3.7, 0.2, 0.2]
    else:
        start = [math.sqrt(S[i][i] - 0.1) for i in range(p)] + m
    # ML from the LS estimates.
    theta = newton_minimum(lambda t: (n - 1) * F(t, obs, "LS"), start)
    h = 1e-5 if kind == "CV" else 1e-3
    for _ in range(40 if method != "LS" else 0):
        # Newton steps with the steps h (the CV matrix's error variances of
        # about 0.003 leave no room for 1e-3).
        g = grad(T, theta)
        Hi = inverse(extrapolated(T, theta, h))
        theta = [theta[a] - sum(Hi[a][b] * g[b] for b in range(count)) for a in range(count)]
    B = extrapolated(lambda t: F(t, obs, method), theta, h)
    # G[a][r]: d^2 F / d theta_a d x_r by central cross differences, the
    # theta steps h and 2h extrapolated (F is linear or quadratic in x, so
    # the x step leaves no truncation error).
    G = [[0.0] * K for _ in range(count)]
    for a in range(count):
        for r in range(K):
            hr = 1e-3 * max(1.0, abs(obs[r]))

            def v(da, dr):
                t = theta[:]
                t[a] += da
                x = obs[:]
                x[r] += dr
                return F(t, x, method)

            def cross(ha):
                return (v(ha, hr) - v(ha, -hr) - v(-ha, hr) + v(-ha, -hr)) / (4 * ha * hr)
            ha = h * max(1.0, abs(theta[a]))
            G[a][r] = (4 * cross(ha) - cross(2 * ha)) / 3
    # Gamma by the delta method.
    dev = [[x[i] - m[i] for i in range(p)] for x in cases]
    z = [[d[i] * d[j] for i, j in pairs] + d for d in dev]
    L = q + p
    zbar = [sum(v[u] for v in z) / n for u in range(L)]
    Q = [[sum((v[u] - zbar[u]) * (v[w] - zbar[w]) for v in z) / n for w in range(L)] for u in range(L)]
    J = [[0.0] * L for _ in range(K)]
    for u, (i, j) in enumerate(pairs):
        if kind == "CV":
            J[u][u] = 1.0 / (m[i] * m[j])
            J[u][q + i] -= S[i][j] / m[i]
            J[u][q + j] -= S[i][j] / m[j]
        else:
            J[u][u] = 1.0
            J[u][q + i] += m[j]
            J[u][q + j] += m[i]
    for i in range(K - q):
        J[q + i][q + i] = 1.0
    JQ = mul(J, Q)
    Gam = [[sum(JQ[a][w] * J[b][w] for w in range(L)) for b in range(K)] for a in range(K)]
    # The sandwich with the observed bread (and, for comparison, the
    # expected one).
    dS = sigma_derivatives(sigma, theta, count)
    D = [[dS[c][i][j] for c in range(count)] for i, j in pairs]
    if rm:
        D += [[1.0 if c == 3 + i else 0.0 for c in range(count)] for i in range(p)]
    WI = normal_weight(sigma(theta) if ml else S if gls else [[float(i == j) for j in range(p)] for i in range(p)],
                       rm)
    WID = mul(WI, D)
    expected_B = [[2.0 * sum(D[x][a] * WID[x][b] for x in range(K)) for b in range(count)] for a in range(count)]
    ses = []
    for bread in (B, expected_B):
        Bi = inverse(bread)
        BG = mul(Bi, G)
        cov = mul(mul(BG, Gam), [list(c) for c in zip(*BG)])
        ses.append([math.sqrt(cov[a][a] / (n - 1)) for a in range(count)])
    # The printed LS chi-square: the ML function's one step with its Hessian.
    fml = lambda t: F(t, obs, "ML")
    g = grad(fml, theta)
    Ki = inverse(extrapolated(fml, theta, h))
    chi = (n - 1) * (fml(theta) - 0.5 * sum(g[a] * Ki[a][b] * g[b] for a in range(count) for b in range(count)))
    V = normal_weight(S if gls else sigma(theta), rm)
    if ml or gls:
        # ML: its own chi-square, and U = V - 1/2 G'B^-1 G (with the
        # expected bread 2 D'V D and G = -2 D'V the projection below).
        chi = T(theta)
        BiG = mul(inverse(B), G)
        if method == "GLS moving":
            V = [[0.0] * K for _ in range(K)]
            for a in range(K):
                for b in range(K):
                    ha, hb = 1e-4 * max(1.0, abs(obs[a])), 1e-4 * max(1.0, abs(obs[b]))

                    def w(da, db):
                        x = obs[:]
                        x[a] += da
                        x[b] += db
                        return F(theta, x, method)
                    V[a][b] = (w(ha, hb) - w(ha, -hb) - w(-ha, hb) + w(-ha, -hb)) / (8 * ha * hb)
        U = [[V[a][b] - 0.5 * sum(G[c][a] * BiG[c][b] for c in range(count)) for b in range(K)] for a in range(K)]
    else:
        # The traces in that chi-square's normal-theory metric.
        U = residual_weight(V, D)
    t1, t2 = traces(U, Gam)
    # The independence model's trace in its observed form.
    A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
    AS = mul(A0, S)
    W0 = [[0.0] * q for _ in range(q)]
    for a in range(q):
        for b in range(q):
            X, Y = mul(A0, unit(a)), mul(A0, unit(b))
            XY = mul(X, Y)
            W0[a][b] = 0.5 * (-trace(XY) + trace(mul(XY, AS)) + trace(mul(mul(Y, X), AS)))
    K0 = [[1.0 if (i == j == v) else 0.0 for v in range(p)] for i, j in pairs]
    U0 = residual_weight(W0, K0)
    t0 = sum(U0[a][b] * Gam[b][a] for a in range(q) for b in range(q))
    res = None
    if not rm:
        Gi = inverse(Gam)
        e = [model(theta)[r] - obs[r] for r in range(K)]
        GD = mul(Gi, D)
        hv = [sum(GD[x][a] * e[x] for x in range(K)) for a in range(count)]
        Hi = inverse([[sum(D[x][a] * GD[x][b] for x in range(K)) for b in range(count)] for a in range(count)])
        res = (n - 1) * (sum(e[a] * Gi[a][b] * e[b] for a in range(K) for b in range(K)) -
                         sum(hv[a] * Hi[a][b] * hv[b] for a in range(count) for b in range(count)))
    return dict(theta=theta, T=chi, t1=t1, t2=t2, t0=t0, res=res, se=ses[0], se_expected=ses[1],
                df=K - count)


if __name__ == "__main__":
    labels = {"CV": ["V1,F1", "V2,F1", "V3,F1", "E1,E2", "E3"], "RA": ["V1,F1", "V2,F1", "V3,F1", "E1,E2", "E3"],
              "RM": ["V1,F1", "V2,F1", "V3,F1", "V1,V999", "V2,V999", "V3,V999"]}
    methods = sys.argv[1:] or ["LS", "ML", "GLS"]
    for method, kind in [(m, k) for m in methods for k in ("CV", "RA", "RM")]:
        gs = []
        for name, cases in (("twenty", D10 + GROUP2), ("D10", D10)):
            g = group(kind, cases, method)
            gs.append(g)
            print("%s %s %s observed: T %.6f on %d df  trace %.10f trace2 %.10f  scaled %.6f  adjusted %.6f on %.6f"
                  "  independence trace %.10f  residual %s" % (
                      kind, name, method, g["T"], g["df"], g["t1"], g["t2"], g["T"] * g["df"] / g["t1"],
                      g["T"] * g["t1"] / g["t2"], g["t1"] ** 2 / g["t2"], g["t0"],
                      "none" if g["res"] is None else "%.6f" % g["res"]))
            for k, label in enumerate(labels[kind]):
                print("  %-7s %.8f  robust se %.8f  (expected bread %.8f)" % (
                    label, g["theta"][k], g["se"][k], g["se_expected"][k]))
        T = sum(g["T"] for g in gs)
        t1 = sum(g["t1"] for g in gs)
        t2 = sum(g["t2"] for g in gs)
        df = sum(g["df"] for g in gs)
        print("%s %s two groups: T %.6f on %d df  trace %.10f trace2 %.10f  scaled %.6f  adjusted %.6f on %.6f"
              "  independence trace %.10f  residual %s" % (
                  kind, method, T, df, t1, t2, T * df / t1, T * t1 / t2, t1 * t1 / t2, sum(g["t0"] for g in gs),
                  "none" if gs[0]["res"] is None else "%.6f" % sum(g["res"] for g in gs)))
