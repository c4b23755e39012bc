#!/usr/bin/env python3
"""Offline reference of ROBUST with SE=OBSERVED of CV, RA and RM analyses
by LS, ML and GLS (ra_robust_zavcalc_test.cpp, cv_letters_lm_zavcalc_test.cpp and rm_generated_lm_zavcalc_test.cpp): the one-factor models of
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
lm mode (lm_group, lm): the LM test of the RM model with SE=OBSERVED, the
model widened by the error (co)variances at 0 beyond their fixed values,
I, s and M of the widened model at the fit, the normal-theory and the
robust tests (see lm); then of the CV and RA models of D10 (cv_group,
lm_cv), the constraint E1 = E2 and the error covariances, by LS, ML and
GLS with the observed information and the expected, and of the twenty
cases and D10 as two groups.
generated mode (generated_group, lm_generated): the LM test of the models
the CV1, RA1 and RM1 commands generate of D10 (V_i = F_i, RM's intercepts
beside them; the factors' (co)variances free under the generated
constraints along the fitting order), by ML and LS with the expected
information and the observed, by GLS with the expected, and of two
groups (the twenty cases and D10) by ML and LS with the expected (LS's
constraints also on the normal-theory sandwich, see lm_cv): the generated constraints released, the
fixed loadings' normal-theory tests, the robust test with the significant
loadings held. Then (chain_group, lm_chain) of the models CV2 and RM2
generate (V_{o_k} = F_{o_1} + ... + F_{o_k}) and CV3 and RM3 (a chain of
unit paths from the order's first variable), one group and two: the
candidates' normal-theory tests, the robust test of the significant ones
held; and (rm_chain_group, lm_generated) of the models RM2 and RM3
generate in an RM analysis, the intercepts tied to the sums of the
factors' variances along the order (RM3: each to its error's variance).
pairwise mode (pairwise_group): CV1, RA's and RM's RM1 of pairwise_moments.py's
cases under MISSING=PAIR by ML and LS with the observed information, and
by GLS the normal-theory standard errors of that information, the second
and third forms (form), CV1 with CV=M (model_weight), the LM test of
the generated constraints (lm_generated of the pairwise cases: analysed
and moment_gamma take pairwise-present cases as theirs), and by ML two
groups, PAIRWISE and PAIRWISE2.
Run as: observed_cvrm_robust_reference.py [LS|ML|GLS|"GLS moving" ...]
(LS, ML and GLS when none is named), observed_cvrm_robust_reference.py
lm, observed_cvrm_robust_reference.py generated or
observed_cvrm_robust_reference.py pairwise.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../estimation"))
from cvrm_groups_reference import D10, GROUP2, det, fitting_order, inverse, moments, mul, trace  # noqa: E402
from cvrm_groups_reference import structure as cv_structure  # noqa: E402
from pairwise_moments import PAIRWISE, PAIRWISE2, pairwise_moments  # noqa: E402
from cv_robust_groups_reference import weight  # noqa: E402
from observed_cvrm_reference import extrapolated, grad, newton_minimum, sigma_derivatives  # noqa: E402

sys.path.insert(0, os.path.join(here, "../tests"))
from lm_groups_reference import forward  # noqa: E402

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


def moment_derivatives(F, theta, obs, h):
    """G[a][r]: d^2 F / d theta_a d x_r by central cross differences, the
    theta steps h and 2h extrapolated (F is linear or quadratic in x, so
    the x step leaves no truncation error)."""
    G = [[0.0] * len(obs) for _ in theta]
    for a in range(len(theta)):
        for r in range(len(obs)):
            hr = 1e-3 * max(1.0, abs(obs[r]))

            def v(da, dr):
                t = theta[:]
                t[a] += da
                x = obs[:]
                x[r] += dr
                return F(t, x)

            def cross(ha):
                return (v(ha, hr) - v(ha, -hr) - v(-ha, hr) + v(-ha, -hr)) / (4 * ha * hr)
            ha = h * max(1.0, abs(theta[a]))
            G[a][r] = (4 * cross(ha) - cross(2 * ha)) / 3
    return G


def pairwise_cases(cases):
    return any(v is None for x in cases for v in x)


def moment_gamma(kind, cases, m, S, K):
    """Gamma of the K analysed moments by the delta method (see above); of
    pairwise-present cases (None where missing) from their pairwise Gamma
    of (s, m) (pairwise_moments.py)."""
    if pairwise_cases(cases):
        return delta_gamma(kind, m, S, pairwise_moments(cases, pairs)[3], K)
    n = len(cases)
    dev = [[x[i] - m[i] for i in range(p)] for x in cases]
    z = [[d[i] * d[j] for i, j in pairs] + d for d in dev]
    L = q + p
    zbar = [sum(v[u] for v in z) / n for u in range(L)]
    Q = [[sum((v[u] - zbar[u]) * (v[w] - zbar[w]) for v in z) / n for w in range(L)] for u in range(L)]
    return delta_gamma(kind, m, S, Q, K)


def delta_gamma(kind, m, S, Q, K):
    """J Q J' of the Gamma Q of (s, m) (see above)."""
    L = q + p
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
    return [[sum(JQ[a][w] * J[b][w] for w in range(L)) for b in range(K)] for a in range(K)]


def analysed(kind, cases):
    """The means m, the divisor-N covariances s, the matrix analysed S (CV
    s_ij / (m_i m_j), RA and RM s + m m') and the analysed moments (packed
    S, then RM's means); of pairwise-present cases pairwise_analysed's."""
    if pairwise_cases(cases):
        return pairwise_analysed(kind, cases)[:4]
    m, s = moments(cases)
    if kind == "CV":
        S = [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    else:
        S = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    return m, s, S, packed(S) + (m[:] if kind == "RM" else [])


def expected_bread(sigma, t0, count, V, mean_at=None):
    """The expected bread 2 D'W D over `count` parameters at t0, W the
    normal weight of V (and, with means, theirs, parameter mean_at + i the
    intercept of V_i, or mean_at(t) the means), and W D."""
    dS = sigma_derivatives(sigma, t0, count)
    D = [[dS[c][i][j] for c in range(count)] for i, j in pairs]
    if callable(mean_at):
        # The means a function of the parameters: their derivatives.
        dm = []
        for c in range(count):
            up, dn = t0[:], t0[:]
            up[c] += 1e-6
            dn[c] -= 1e-6
            dm.append([(a - b) / 2e-6 for a, b in zip(mean_at(up), mean_at(dn))])
        D += [[dm[c][i] for c in range(count)] for i in range(p)]
    elif mean_at is not None:
        D += [[1.0 if c == mean_at + i else 0.0 for c in range(count)] for i in range(p)]
    WID = mul(normal_weight(V, mean_at is not None), D)
    return [[2.0 * sum(D[x][a] * WID[x][b] for x in range(len(D))) for b in range(count)] for a in range(count)], WID


def observed_independence_trace(S, Gam):
    """tr(U0 Gamma) of the independence model diag(S) in its observed
    form (see above), over the covariance slot."""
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
    return sum(U0[a][b] * Gam[b][a] for a in range(q) for b in range(q))


def residual_statistic(n, Gam, D, e):
    """The residual-based statistic (n - 1)(e'Gi e - h'(D'Gi D)^-1 h)."""
    K, count = len(D), len(D[0])
    Gi = inverse(Gam)
    GD = mul(Gi, D)
    hv = [sum(GD[x][a] * e[x] for x in range(K)) for a in range(count)]
    Hi = inverse([[sum(D[x][a] * GD[x][b] for x in range(K)) for b in range(count)] for a in range(count)])
    return (n - 1) * (sum(e[a] * Gi[a][b] * e[b] for a in range(K) for b in range(K)) -
                      sum(hv[a] * Hi[a][b] * hv[b] for a in range(count) for b in range(count)))


def group(kind, cases, method="LS"):
    n = len(cases)
    m, s, S, obs = analysed(kind, cases)
    rm = kind == "RM"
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
    G = moment_derivatives(lambda t, x: F(t, x, method), theta, obs, h)
    Gam = moment_gamma(kind, cases, m, S, K)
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
    t0 = observed_independence_trace(S, Gam)
    res = None
    if not rm:
        res = residual_statistic(n, Gam, D, [model(theta)[r] - obs[r] for r in range(K)])
    return dict(theta=theta, T=chi, t1=t1, t2=t2, t0=t0, res=res, se=ses[0], se_expected=ses[1],
                df=K - count)


def expected_rows(order, rm, form=1):
    """The first form's derivatives over the pairs (then RM's intercepts,
    the variances): Phi(o_k, o_l) = theta_min(k, l); the second and third
    forms' Phi(o_k, o_l) = v_1 + ... + v_min(k, l), v_k the variance of
    the k-th factor (second) or of the chain's k-th term (third)."""
    pos = [order.index(v) for v in range(p)]

    def row(k):
        return [1.0 if (c == k if form == 1 else c <= k) else 0.0 for c in range(3)]
    rows = [row(min(pos[i], pos[j])) for i, j in pairs]
    return rows + ([row(pos[i]) for i in range(p)] if rm else [])


def pairwise_group(kind, method, cases=PAIRWISE, model_weight=False, form=1):
    """The first form (CV1, RA's and RM's RM1) of pairwise_moments.py's
    cases under MISSING=PAIR with the observed information: the analysed
    moments of the pairwise covariances s and the available-case means m,
    Gamma = J Q J' with Q their pairwise Gamma; the model linear in
    (a, b, c) along the computed fitting order (RM's intercepts the
    variances); the fit, B, G, the sandwich, U, the traces, the
    independence model's observed trace and the residual-based statistic
    as `group` forms them, and the normal-theory standard errors of ML,
    sqrt(diag(((n - 1) / 2 B)^-1)); n = 16 all the cases."""
    n = len(cases)
    m, s, S, obs, Gam = pairwise_analysed(kind, cases)
    rm = kind == "RM"
    K = len(obs)
    order = fitting_order(S, m)
    count = 3

    rows = expected_rows(order, rm, form)

    def sigma(t):
        sig = [[0.0] * p for _ in range(p)]
        for a, (i, j) in enumerate(pairs):
            sig[i][j] = sig[j][i] = sum(rows[a][c] * t[c] for c in range(count))
        return sig

    def model(t):
        sig = sigma(t)
        return packed(sig) + ([sig[i][i] for i in range(p)] if rm else [])

    def F(t, x, fit=method):
        mv = model(t)
        return fit_function(fit, sigma(t), x, [x[r] - mv[r] for r in range(q, K)], inverse(S))
    h = 1e-5 if kind == "CV" else 1e-3
    T = lambda t: (n - 1) * F(t, obs)
    start = [S[o][o] for o in order]
    if form != 1:
        start = [start[0]] + [0.1 * start[0]] * (count - 1)
    theta = newton_minimum(lambda t: (n - 1) * F(t, obs, "LS"), start)
    if method == "ML":
        # The estimates do not depend on the information: Fisher scoring
        # from the diagonal, then Newton steps on central differences.
        theta = [0.5 * S[o][o] for o in order]
        if form != 1:
            theta = [theta[0]] + [0.1 * theta[0]] * (count - 1)
        for _ in range(200):
            Sig = sigma(theta)
            Wt = normal_weight(Sig, rm)
            WD = mul(Wt, rows)
            D0 = rows
            H = [[sum(D0[x][a] * WD[x][b] for x in range(K)) for b in range(count)] for a in range(count)]
            e = [obs[r] - model(theta)[r] for r in range(K)]
            gv = [sum(WD[x][a] * e[x] for x in range(K)) for a in range(count)]
            Hi = inverse(H)
            step = [sum(Hi[a][b] * gv[b] for b in range(count)) for a in range(count)]
            theta = [x + d for x, d in zip(theta, step)]
            if max(abs(d) for d in step) < 1e-14:
                break
    for _ in range(5 if method != "LS" else 0):
        g = grad(T, theta)
        Hi = inverse(extrapolated(T, theta, h))
        theta = [theta[a] - sum(Hi[a][b] * g[b] for b in range(count)) for a in range(count)]
    B = extrapolated(lambda t: F(t, obs), theta, h)
    G = moment_derivatives(F, theta, obs, h)
    if model_weight:
        # CV=M: the coefficients' Jacobian at the model's coefficients.
        Gam = moment_gamma(kind, cases, m, sigma(theta), K)
    Bi = inverse(B)
    BG = mul(Bi, G)
    cov = mul(mul(BG, Gam), [list(c) for c in zip(*BG)])
    se = [math.sqrt(cov[a][a] / (n - 1)) for a in range(count)]
    normal_se = [math.sqrt(2.0 * Bi[a][a] / (n - 1)) for a in range(count)]
    dS = sigma_derivatives(sigma, theta, count)
    D = [[dS[c][i][j] for c in range(count)] for i, j in pairs]
    if rm:
        D += [[dS[c][i][i] for c in range(count)] for i in range(p)]
    V = normal_weight(sigma(theta), rm)
    fml = lambda t: F(t, obs, "ML")
    if method == "ML":
        chi = T(theta)
        U = [[V[a][b] - 0.5 * sum(G[c][a] * BG[c][b] for c in range(count)) for b in range(K)] for a in range(K)]
    else:
        g = grad(fml, theta)
        Ki = inverse(extrapolated(fml, theta, h))
        chi = (n - 1) * (fml(theta) - 0.5 * sum(g[a] * Ki[a][b] * g[b] for a in range(count) for b in range(count)))
        U = residual_weight(V, D)
    t1, t2 = traces(U, Gam)
    t0 = observed_independence_trace(S, Gam)
    res = residual_statistic(n, Gam, D, [model(theta)[r] - obs[r] for r in range(K)])
    return dict(order=order, theta=theta, T=chi, t1=t1, t2=t2, t0=t0, res=res, se=se, normal_se=normal_se,
                df=K - count)


# The LM test of the RM model (lm mode): the model widened by the six
# error (co)variances of PEE, each at 0 beyond its fixed value (E1,E1,
# E2,E1, E2,E2, E3,E1, E3,E2, E3,E3: the engine's order).
CANDIDATES = [(0, 0), (1, 0), (1, 1), (2, 0), (2, 1), (2, 2)]
CANDIDATE_LABELS = ["E1,E1", "E2,E1", "E2,E2", "E3,E1", "E3,E2", "E3,E3"]
ERRORS = [1.0, 0.1, 3.0]
FIXED = {}


def fit_function(method, sig, x, d, W=None):
    """ML's, GLS's or LS's function of the analysed moments x (packed, then
    the means) at the model matrix sig with the mean residuals d (none
    without means); GLS's weight W the inverse of the sample's analysed
    matrix, held."""
    if method == "GLS":
        E = [[0.0] * p for _ in range(p)]
        for a, (i, j) in enumerate(pairs):
            E[i][j] = E[j][i] = x[a] - sig[i][j]
        EW = mul(E, W)
        return 0.5 * trace(mul(EW, EW)) + sum(d[i] * W[i][j] * d[j] for i in range(len(d)) for j in range(len(d)))
    if method == "ML":
        X = [[0.0] * p for _ in range(p)]
        for a, (i, j) in enumerate(pairs):
            X[i][j] = X[j][i] = x[a]
        W = inverse(sig)
        return (math.log(det(sig)) + trace(mul(X, W)) - math.log(det(X)) - p +
                sum(d[i] * W[i][j] * d[j] for i in range(len(d)) for j in range(len(d))))
    f = 0.0
    for a, (i, j) in enumerate(pairs):
        r = x[a] - sig[i][j]
        f += 0.5 * r * r if i == j else r * r
    return f + sum(v * v for v in d)


def lm_group(cases, method, observed=True):
    """One group's information I, score s and middle matrix M of the RM
    model widened by CANDIDATES, over the six free parameters (the
    loadings, the intercepts) and then the candidates, at the fit of the
    model by `method` (LS or ML): w = (n - 1) / 2, I = w B with B the
    Hessian of F by central differences (observed) or 2 D'W D (expected,
    W the LS weight or ML's at the model), s = -w dF / dtheta, M = w^2 G
    Gamma G' / (n - 1), the covariance of s from G, the derivative of the
    gradient of F in the analysed moments, and their Gamma by the delta
    method (as group())."""
    n = len(cases)
    m, s_ = moments(cases)
    S = [[s_[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    obs = packed(S) + m[:]
    K = len(obs)
    count = 6 + len(CANDIDATES)

    def sigma(t):
        X = [[t[i] * t[j] + (ERRORS[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
        for c, (i, j) in enumerate(CANDIDATES):
            X[i][j] += t[6 + c]
            if i != j:
                X[j][i] += t[6 + c]
        return X

    def F(t, x):
        return fit_function(method, sigma(t), x, [x[q + i] - t[3 + i] for i in range(p)])

    zero = [0.0] * len(CANDIDATES)
    # The free ones of the six (FIXED: an intercept held at its value).
    free = [k for k in range(6) if k not in FIXED]

    def full(u):
        t = [FIXED.get(k, 0.0) for k in range(6)] + zero
        for k, v in zip(free, u):
            t[k] = v
        return t
    start = [math.sqrt(S[i][i] - 0.1) for i in range(p)] + m
    theta = newton_minimum(lambda u: (n - 1) * F(full(u), obs), [start[k] for k in free])
    h = 1e-3
    if method == "ML":
        for _ in range(40):
            T = lambda u: (n - 1) * F(full(u), obs)
            g = grad(T, theta)
            Hi = inverse(extrapolated(T, theta, h))
            theta = [theta[a] - sum(Hi[a][b] * g[b] for b in range(len(free))) for a in range(len(free))]
    t0 = full(theta)
    w = (n - 1) / 2.0
    f = lambda t: F(t, obs)
    dS = sigma_derivatives(sigma, t0, count)
    D = [[dS[c][i][j] for c in range(count)] for i, j in pairs]
    D += [[1.0 if c == 3 + i else 0.0 for c in range(count)] for i in range(p)]
    if observed:
        B = extrapolated(f, t0, h)
    else:
        WI = normal_weight(sigma(t0) if method == "ML" else [[float(i == j) for j in range(p)] for i in range(p)],
                           True)
        WID = mul(WI, D)
        B = [[2.0 * sum(D[x][a] * WID[x][b] for x in range(K)) for b in range(count)] for a in range(count)]
    sc = [-w * v for v in grad(f, t0)]
    G = moment_derivatives(F, t0, obs, h)
    Gam = moment_gamma("RM", cases, m, S, K)
    GG = mul(mul(G, Gam), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    I = [[w * v for v in row] for row in B]
    keep = free + list(range(6, count))
    return dict(I=[[I[a][b] for b in keep] for a in keep], s=[sc[a] for a in keep],
                M=[[M[a][b] for b in keep] for a in keep], T=(n - 1) * f(t0))


def lm(method, groups, observed=True):
    """The normal-theory univariate tests (conditional information v of
    each candidate given the free parameters, LM = s_c^2 / v, change s_c /
    v) and forward steps (stopping before an increment with p > .05), then the robust test of the candidates the
    normal-theory table finds significant: each held by a unit row, P the
    rows of the bordered inverse of I, lambda = P s, V = P M P', LM =
    lambda^2 / V_ii, change lambda / V_ii, and forward steps over them all;
    several
    groups side by side, nothing shared."""
    gs = [lm_group(c, method, observed) for c in groups]
    nc = len(CANDIDATES)
    nf = len(gs[0]["s"]) - nc
    label = lambda gi, c: (CANDIDATE_LABELS[c] if len(gs) == 1 else "%d,%s" % (gi + 1, CANDIDATE_LABELS[c]))
    print("RM %s %s LM, T %s" % (method, "observed" if observed else "expected",
                                 " ".join("%.6f" % g["T"] for g in gs)))
    univariate, carried = [], []
    for gi, g in enumerate(gs):
        I, s = g["I"], g["s"]
        IFF = inverse([r[:nf] for r in I[:nf]])
        for c in range(nc):
            a = nf + c
            v = I[a][a] - sum(I[a][i] * IFF[i][j] * I[j][a] for i in range(nf) for j in range(nf))
            lmv = s[a] * s[a] / v
            univariate.append((lmv, gi, c))
            print("  NORMAL %-8s %.6f  change %.6f" % (label(gi, c), lmv, s[a] / v))
            if lmv >= 3.841459:
                carried.append((gi, c))
    # The normal-theory forward steps over every candidate of every group.
    idx = [(gi, a) for gi in range(len(gs)) for a in range(nf)]

    def normal_joint(A):
        Q = idx + [(gi, nf + c) for gi, c in A]
        H = [[gs[x[0]]["I"][x[1]][y[1]] if x[0] == y[0] else 0.0 for y in Q] for x in Q]
        Hi = inverse(H)
        sv = [gs[x[0]]["s"][x[1]] for x in Q]
        return sum(sv[a] * Hi[a][b] * sv[b] for a in range(len(Q)) for b in range(len(Q)))
    items = [(gi, c) for _, gi, c in sorted(univariate, reverse=True) if _ >= 3.841459]
    forward(items, normal_joint, lambda x: label(*x))
    # The robust test of the carried candidates.
    Q = idx + [(gi, nf + c) for gi, c in carried]
    at = lambda k, x, y: gs[x[0]][k][x[1]][y[1]] if x[0] == y[0] else 0.0
    H = [[at("I", x, y) for y in Q] for x in Q]
    M = [[at("M", x, y) for y in Q] for x in Q]
    sv = [gs[x[0]]["s"][x[1]] for x in Q]
    nq, nC = len(Q), len(carried)
    rows = [[1.0 if k == nq - nC + c else 0.0 for k in range(nq)] for c in range(nC)]
    Bi = inverse([H[i] + [r[i] for r in rows] for i in range(nq)] + [r + [0.0] * nC for r in rows])
    P = [Bi[nq + j][:nq] for j in range(nC)]
    lam = [sum(r[i] * sv[i] for i in range(nq)) for r in P]
    V = [[sum(r1[i] * M[i][j] * r2[j] for i in range(nq) for j in range(nq)) for r2 in P] for r1 in P]
    for j, x in enumerate(carried):
        print("  ROBUST %d %-8s %.6f  change %.6f" % (j + 1, label(*x), lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))

    def robust_joint(A):
        Vi = inverse([[V[a][b] for b in A] for a in A])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
    forward(list(range(nC)), robust_joint, lambda j: "CONSTR %d" % (j + 1), False)


def cv_group(kind, method, cases, observed=True):
    """One group's I, s, M (see lm_group) and LS's normal-theory middle MN
    (Gamma at the model under normality, sigma_ik sigma_jl + sigma_il
    sigma_jk, for M's) of the CV or RA model of group() with the engine's
    parameters (the loadings, E1's, E2's and E3's variances, E1's and
    E2's equal by the constraint e1 - e2 = 0) widened by the error
    covariances E2,E1, E3,E1 and E3,E2 at 0, over the six and the
    three."""
    n = len(cases)
    m, s_ = moments(cases)
    if kind == "CV":
        S = [[s_[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    else:
        S = [[s_[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    obs = packed(S)
    K = len(obs)
    extra = [(1, 0), (2, 0), (2, 1)]
    count = 6 + len(extra)

    def sigma(t):
        X = [[t[i] * t[j] + (t[3 + i] if i == j else 0.0) for j in range(p)] for i in range(p)]
        for c, (i, j) in enumerate(extra):
            X[i][j] += t[6 + c]
            X[j][i] += t[6 + c]
        return X

    def F(t, x):
        sig = sigma(t)
        if method == "ML":
            X = [[0.0] * p for _ in range(p)]
            for a, (i, j) in enumerate(pairs):
                X[i][j] = X[j][i] = x[a]
            return math.log(det(sig)) + trace(mul(X, inverse(sig))) - math.log(det(X)) - p
        if method == "GLS":
            # The weight S^-1 of the sample's matrix, held.
            E = [[0.0] * p for _ in range(p)]
            for a, (i, j) in enumerate(pairs):
                E[i][j] = E[j][i] = x[a] - sig[i][j]
            E = mul(E, inverse(S))
            return 0.5 * trace(mul(E, E))
        return ls(t, x)

    zero = [0.0] * len(extra)
    full = lambda u: u[:4] + [u[3]] + [u[4]] + zero
    h = 1e-5 if kind == "CV" else 1e-3
    ls = lambda t, x: sum((0.5 if i == j else 1.0) * (x[a] - sigma(t)[i][j]) ** 2 for a, (i, j) in enumerate(pairs))
    theta = newton_minimum(lambda u: (n - 1) * ls(full(u), obs),
                           [0.33, 0.26, 0.42, 0.005, 0.005] if kind == "CV" else [4.7, 5.4, 3.7, 0.2, 0.2])
    for _ in range(40 if method != "LS" else 0):
        T = lambda u: (n - 1) * F(full(u), obs)
        g = grad(T, theta)
        Hi = inverse(extrapolated(T, theta, h))
        theta = [theta[a] - sum(Hi[a][b] * g[b] for b in range(5)) for a in range(5)]
    t0 = full(theta)
    w = (n - 1) / 2.0
    f = lambda t: F(t, obs)
    if observed:
        B = extrapolated(f, t0, h)
    else:
        V = sigma(t0) if method == "ML" else S if method == "GLS" else [[float(i == j) for j in range(p)]
                                                                        for i in range(p)]
        B = expected_bread(sigma, t0, count, V)[0]
    I = [[w * v for v in row] for row in B]
    sc = [-w * v for v in grad(f, t0)]
    G = moment_derivatives(F, t0, obs, h)
    GG = mul(mul(G, moment_gamma(kind, cases, m, S, K)), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    # LS's normal-theory middle: Gamma at the model under normality,
    # sigma_ik sigma_jl + sigma_il sigma_jk.
    sig = sigma(t0)
    GN = [[sig[i][k] * sig[j][l] + sig[i][l] * sig[j][k] for k, l in pairs] for i, j in pairs]
    GG = mul(mul(G, GN), [list(c) for c in zip(*G)])
    MN = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    return dict(I=I, s=sc, M=M, MN=MN, T=(n - 1) * f(t0))


def lm_cv(kind, method, groups, observed=True):
    """The LM test of cv_group's model, several groups side by side
    (nothing shared, each group's constraint its own row R): B the inverse
    of I over the free parameters bordered by the rows R, P its constraint
    rows, lambda = P s; each constraint's test lambda^2 / V_jj with V = P I
    P' (normal theory), P MN P' (LS's normal-theory sandwich) or P M P'
    (robust), change lambda / V_jj, and with two constraints their joint
    lambda'V^-1 lambda; each candidate's normal-theory test s_c^2 / v,
    change s_c / v, with v = I_cc - I_cF B_FF I_Fc and s_c = s_c - I_cF
    B_FF s_F."""
    gs = [cv_group(kind, method, c, observed) for c in groups]
    G, nf = len(gs), 6
    Q = [(g, a) for g in range(G) for a in range(nf)]
    at = lambda k, x, y: gs[x[0]][k][x[1]][y[1]] if x[0] == y[0] else 0.0
    nq = len(Q)
    R = [[1.0 if x == (g, 3) else -1.0 if x == (g, 4) else 0.0 for x in Q] for g in range(G)]
    Bi = inverse([[at("I", x, y) for y in Q] + [r[i] for r in R] for i, x in enumerate(Q)] +
                 [r + [0.0] * G for r in R])
    P = [Bi[nq + j][:nq] for j in range(G)]
    sv = [gs[x[0]]["s"][x[1]] for x in Q]
    lam = [sum(r[i] * sv[i] for i in range(nq)) for r in P]
    print("%s %s %s LM, T %s" % (kind, method, "observed" if observed else "expected",
                                 " ".join("%.6f" % g["T"] for g in gs)))
    for name, k in (("NORMAL", "I"), ("NORMAL SANDWICH", "MN"), ("ROBUST", "M")):
        V = [[sum(r1[i] * at(k, x, y) * r2[j] for i, x in enumerate(Q) for j, y in enumerate(Q)) for r2 in P]
             for r1 in P]
        for j in range(G):
            print("  %s CONSTR %d %.6f  change %.6f" % (name, j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
        if G == 2:
            Vi = inverse(V)
            print("  %s joint %.6f" % (name, sum(lam[a] * Vi[a][b] * lam[b] for a in range(2) for b in range(2))))
    for g in range(G):
        I, s_ = gs[g]["I"], gs[g]["s"]
        base = g * nf
        for c, label in enumerate(["E2,E1", "E3,E1", "E3,E2"]):
            a = nf + c
            v = I[a][a] - sum(I[a][i] * Bi[base + i][base + j] * I[j][a] for i in range(nf) for j in range(nf))
            r = s_[a] - sum(I[a][i] * Bi[base + i][base + j] * s_[j] for i in range(nf) for j in range(nf))
            print("  NORMAL %s%-8s %.6f  change %.6f" % ("%d," % (g + 1) if G > 1 else "", label, r * r / v, r / v))


def pairwise_analysed(kind, cases):
    """`analysed` of pairwise-present cases (None where missing): the
    available-case means m, the pairwise covariances s, the matrix
    analysed S, the analysed moments, and their Gamma by the delta method
    from the pairwise Gamma of (s, m)."""
    n, m, sv, Q = pairwise_moments(cases, pairs)
    s = [[0.0] * p for _ in range(p)]
    for a, (i, j) in enumerate(pairs):
        s[i][j] = s[j][i] = sv[a]
    if kind == "CV":
        S = [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    else:
        S = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    obs = packed(S) + (m[:] if kind == "RM" else [])
    return m, s, S, obs, delta_gamma(kind, m, S, Q, len(obs))


def generated_group(kind, method, cases, order, observed=True, step=None):
    """One group's I, s and M (see lm_group) of the model a CV1, RA1 or RM1
    command generates, in the engine's parameters: V_i = F_i (RM: and the
    intercept of V999), the factors' (co)variances Phi free (packed
    pairs), RM's intercepts g after them, widened by the candidates the
    loadings of V_i on F_i beyond their fixed 1 (Sigma = L Phi L, L =
    diag(1 + c)). The generated constraints along the fitting order o
    (RM first g_{o_b} = phi_{o_b o_b} for every b), then the chain
    phi_{o_b o_b} = phi_{o_b o_b+1}, phi_{o_b o_c-1} = phi_{o_b o_c}: each
    factor's variance equals its covariance with every factor after it in
    the order, so phi_ij = u_k with k the earlier of i's and j's place in
    o (and RM's g_i = phi_ii), the fit over those p values. Returns the
    rows of those constraints too (+1 at the left term, -1 at the
    right)."""
    n = len(cases)
    m, s_, S, obs = analysed(kind, cases)
    Gam = moment_gamma(kind, cases, m, S, len(obs))
    rm = kind == "RM"
    K = len(obs)
    nm = p if rm else 0
    count = q + nm + p
    at = {pr: a for a, pr in enumerate(pairs)}
    ph = lambda i, j: at[(max(i, j), min(i, j))]

    def sigma(t):
        L = [1.0 + t[q + nm + i] for i in range(p)]
        return [[L[i] * t[ph(i, j)] * L[j] for j in range(p)] for i in range(p)]

    Wg = inverse(S)

    def F(t, x):
        return fit_function(method, sigma(t), x, [x[q + i] - t[q + i] for i in range(nm)], Wg)

    place = {v: k for k, v in enumerate(order)}

    def full(u):
        t = [u[min(place[i], place[j])] for i, j in pairs] + [u[place[i]] for i in range(nm)] + [0.0] * p
        return t
    rows = []

    def row(plus, minus):
        r = [0.0] * (q + nm)
        r[plus] += 1.0
        r[minus] -= 1.0
        rows.append(r)
    if rm:
        for v in order:
            row(q + v, ph(v, v))
    for b in range(p - 1):
        v = order[b]
        row(ph(v, v), ph(v, order[b + 1]))
        for c in range(b + 2, p):
            row(ph(v, order[c - 1]), ph(v, order[c]))
    # The Hessian's steps (of each value, doubled on the diagonal by the
    # four-point form): of RA1 by ML with SE=OBSERVED they leave the
    # Hessian's diagonal element of the (F2,F1) covariance at -0.0014
    # where it is 0, and the information restricted to the constraints is
    # nearly singular, so that the multipliers' robust tests print
    # 16.663998 35.745480 61.422341; a tenth of these steps gives
    # 19.794784 34.265820 61.714271 (changes -11.255858 6.249741
    # -8.228569), as the exact Hessian does (19.7925 with this middle
    # matrix). observed_first_form_reference.py forms the observed information of
    # that test from the analytic gradient, as the estimation does.
    # `step` a finer one where the test is ill-conditioned: of RM1 by ML
    # with SE=OBSERVED D10's last constraint's robust test 604.179678 with
    # these steps, 604.107773 with 1e-4 and 604.108045 with 3e-4.
    h = step or (1e-5 if kind == "CV" else 1e-3)
    # LS first (GLS's function, like LS's, is quadratic in u), ML by
    # Newton steps from there.
    kept, method = method, "LS" if method == "ML" else method
    theta = newton_minimum(lambda u: (n - 1) * F(full(u), obs), [S[v][v] for v in order])
    method = kept
    if method == "ML":
        # Newton steps halved while the model matrix is not positive
        # definite (the LS solution need not be) or the function does not
        # fall, from several starts (the LS solution, the means (RM), the
        # diagonal, the first variable's variance rising slowly along the
        # order); the lowest minimum.
        def T(u):
            sig = sigma(full(u))
            if any(det([r[:k] for r in sig[:k]]) <= 0.0 for k in range(1, p + 1)):
                return float("inf")
            return (n - 1) * F(full(u), obs)

        def descend(u):
            for _ in range(60):
                g_ = grad(T, u)
                Hi = inverse(extrapolated(T, u, h))
                step = [sum(Hi[a][b] * g_[b] for b in range(p)) for a in range(p)]
                if sum(step[a] * g_[a] for a in range(p)) <= 0.0:
                    step = g_[:]
                k = 1.0
                while T([u[a] - k * step[a] for a in range(p)]) > T(u) + 1e-12 and k > 1e-9:
                    k /= 2
                u = [u[a] - k * step[a] for a in range(p)]
            return u
        first = S[order[0]][order[0]]
        starts = [theta, [S[v][v] for v in order], [first * (1.0 + 0.05 * b) for b in range(p)]]
        if rm:
            starts.append([m[v] for v in order])
        ends = [descend(u) for u in starts if T(u) < float("inf")]
        theta = min(ends, key=T)
    t0 = full(theta)
    w = (n - 1) / 2.0
    f = lambda t: F(t, obs)
    if observed:
        B = extrapolated(f, t0, h)
    else:
        V = sigma(t0) if method == "ML" else S if method == "GLS" else [[float(i == j) for j in range(p)]
                                                                        for i in range(p)]
        B, WID = expected_bread(sigma, t0, count, V, q if rm else None)
    I = [[w * v for v in row_] for row_ in B]
    sc = [-w * v for v in grad(f, t0)]
    # The gradient's derivative in the moments: with the observed
    # information its own (by central cross differences), with the
    # expected its expected form -2 D'W at the model (ML's mean residuals'
    # part, of expectation 0 at the model, left out).
    G = moment_derivatives(F, t0, obs, h)
    if not observed:
        G = [[-2.0 * WID[x][a] for x in range(K)] for a in range(count)]
    GG = mul(mul(G, Gam), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    # LS's normal-theory sandwich of a covariance structure (CV, RA): Gamma
    # at the model under normality (see cv_group).
    MN = None
    if not rm:
        sig = sigma(t0)
        GN = [[sig[i][k] * sig[j][l] + sig[i][l] * sig[j][k] for k, l in pairs] for i, j in pairs]
        GG = mul(mul(G, GN), [list(c) for c in zip(*G)])
        MN = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    return dict(I=I, s=sc, M=M, MN=MN, T=(n - 1) * f(t0), rows=rows, nf=q + nm, theta=theta,
                names=["V%d,F%d" % (c + 1, c + 1) for c in range(p)])


def rm_chain_model(order, form):
    """rm_chain_group's candidates, their names, the count nf of the
    variances and intercepts, and the model's Sigma(t) and means(t) over
    them and the candidates."""
    if form == 2:
        cands = [(order[k], order[i]) for k in range(p) for i in range(k + 1)]
        names = ["V%d,F%d" % (v + 1, f + 1) for v, f in cands]
    else:
        cands, names = chain_paths(order, list(range(p)))
    nf = 2 * p

    def sigma(t):
        return unit_loadings_sigma(t, cands, nf) if form == 2 else chain_sigma(t, order, cands, nf)[0]

    def mean(t):
        if form == 2:
            return t[p:nf]
        A = chain_sigma(t, order, cands, nf)[1]
        return [sum(A[i][j] * t[p + j] for j in range(p)) for i in range(p)]
    return cands, names, nf, sigma, mean


def rm_chain_group(method, cases, order, form=2, bound=()):
    """One group of the model an RM2 or RM3 command generates in an RM
    analysis, with the expected information, in the engine's parameters
    along the order o. RM2: V_{o_k} = g_{o_k} V999 + F_{o_1} + ... +
    F_{o_k}, the factors' variances phi free (by factor), the intercepts g
    after them, widened by the unit loadings beyond their 1; the generated
    constraints g_{o_b} = phi_{o_1} + ... + phi_{o_b} (+1 at the
    intercept, -1 at each variance). RM3: V_{o_k} = g_{o_k} V999 +
    V_{o_{k-1}} + E_{o_k} by fixed unit paths (the first without the
    path), the errors' variances phi, means A g, Sigma = A Phi A' (see
    chain_sigma), widened by every path between two variables and the
    errors' covariances; the constraints g_{o_b} = phi_{o_b}. The first
    form's structure: phi of place k its u_k - u_{k-1}, g_{o_b} its u_b
    (RM3: phi of place b), from generated_group's fit, then Newton steps
    on this function. The factors in `bound` have their variance at
    its lower bound 0 (the estimation holds it there): fixed, out of the
    free parameters and of the constraints' rows. The keys of
    generated_group."""
    n = len(cases)
    m, s_, S, obs = analysed("RM", cases)
    K = len(obs)
    place = {v: k for k, v in enumerate(order)}
    cands, names, nf, sigma, mean = rm_chain_model(order, form)
    count = nf + len(cands)
    Wg = inverse(S)

    def F(t, x):
        return fit_function(method, sigma(t), x, [x[q + i] - mu for i, mu in enumerate(mean(t))], Wg)

    open_ = [k for k in range(p) if order[k] not in bound]

    def full(z):
        inc = [0.0] * p
        for x, k in enumerate(open_):
            inc[k] = z[x]
        u_ = [sum(inc[:k + 1]) for k in range(p)]
        g = u_ if form == 2 else inc
        return [inc[place[v]] for v in range(p)] + [g[place[v]] for v in range(p)] + [0.0] * len(cands)
    rows = []
    for b in range(p):
        r = [0.0] * nf
        r[p + order[b]] = 1.0
        for i in range(0 if form == 2 else b, b + 1):
            r[order[i]] -= 1.0
        rows.append(r)
    u = generated_group("RM", method, cases, order, False)["theta"]
    z = [u[k] - (u[k - 1] if k > 0 else 0.0) for k in open_]
    T = lambda z_: (n - 1) * F(full(z_), obs)
    for _ in range(5):
        g_ = grad(T, z)
        Hi = inverse(extrapolated(T, z, 1e-3))
        z = [z[a] - sum(Hi[a][b] * g_[b] for b in range(len(z))) for a in range(len(z))]
    t0 = full(z)
    w = (n - 1) / 2.0
    V = sigma(t0) if method == "ML" else S if method == "GLS" else [[float(i == j) for j in range(p)]
                                                                    for i in range(p)]
    B, WID = expected_bread(sigma, t0, count, V, mean)
    I = [[w * v for v in row_] for row_ in B]
    sc = [-w * v for v in grad(lambda t: F(t, obs), t0)]
    G = [[-2.0 * WID[x][a] for x in range(K)] for a in range(count)]
    GG = mul(mul(G, moment_gamma("RM", cases, m, S, K)), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    keep = [a for a in range(count) if a >= p or a not in bound]
    I = [[I[a][b] for b in keep] for a in keep]
    M = [[M[a][b] for b in keep] for a in keep]
    sc = [sc[a] for a in keep]
    rows = [[r[a] for a in keep if a < nf] for r in rows]
    return dict(I=I, s=sc, M=M, MN=None, T=(n - 1) * F(t0, obs), rows=rows, nf=nf - len(bound),
                theta=[t0[a] for a in keep if a < nf], names=names)


def lm_generated(kind, method, groups, observed=True, form=1, bound=(), step=None):
    """The LM test of generated_group's model, the groups (cases, fitting
    order) side by side (nothing shared; each group's generated
    constraints its own rows, numbered group after group): B the inverse
    of I over the free parameters bordered by the generated constraints'
    rows, P its constraint rows, lambda = P s, each constraint's
    normal-theory test lambda^2 / (P I P')_jj and robust lambda^2 / (P M
    P')_jj (a V_jj not above 0 is not tested), change lambda / V_jj; each
    loading's normal-theory test s_c^2 / v (see lm_cv), and the robust test
    of the constraints with the significant loadings carried as unit rows
    (see lm), its forward steps over them all."""
    if form > 1:
        gs = [rm_chain_group(method, cases, order, form, bound) for cases, order in groups]
    else:
        more = {"step": step} if step else {}
        gs = [generated_group(kind, method, cases, order, observed, **more) for cases, order in groups]
    nf, count = gs[0]["nf"], len(gs[0]["s"])
    G = len(gs)
    print("%s%d %s %s LM%s, T %s, estimates %s" % (
        kind, form, method, "observed" if observed else "expected", " (%d groups)" % G if G > 1 else "",
        " ".join("%.6f" % g["T"] for g in gs), "; ".join(" ".join("%.6f" % v for v in g["theta"]) for g in gs)))
    at = lambda k, x, y: gs[x[0]][k][x[1]][y[1]] if x[0] == y[0] else 0.0
    s_ = lambda x: gs[x[0]]["s"][x[1]]
    base = [(g, a) for g in range(G) for a in range(nf)]
    R = [(g, r) for g in range(G) for r in gs[g]["rows"]]

    def multipliers(free, rows):
        """rows: (group, coefficients over that group's first nf
        parameters) or a unit row at a parameter (g, a)."""
        def coef(r, x):
            if isinstance(r[1], tuple):
                return 1.0 if x == r[1] else 0.0
            return r[1][x[1]] if x[0] == r[0] and x[1] < nf else 0.0
        nq, nr = len(free), len(rows)
        C = [[coef(r, x) for x in free] for r in rows]
        Bi = inverse([[at("I", x, y) for y in free] + [c[k] for c in C] for k, x in enumerate(free)] +
                     [c + [0.0] * nr for c in C])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam = [sum(r[k] * s_(x) for k, x in enumerate(free)) for r in P]
        V = lambda X: [[sum(r1[a] * at(X, x, y) * r2[b] for a, x in enumerate(free) for b, y in enumerate(free))
                        for r2 in P] for r1 in P]
        return Bi, lam, V
    Bi, lam, V = multipliers(base, R)
    tables = (("NORMAL", "I"), ("ROBUST", "M"))
    if method == "LS" and kind != "RM":
        tables += (("NORMAL SANDWICH", "MN"),)
    for name, X in tables:
        Vx = V(X)
        for j in range(len(R)):
            if Vx[j][j] <= 0.0:
                print("  %s CONSTR %d not tested (V %.6g)" % (name, j + 1, Vx[j][j]))
            else:
                print("  %s CONSTR %d %.6f  change %.6f" % (name, j + 1, lam[j] ** 2 / Vx[j][j], lam[j] / Vx[j][j]))
    carried = []
    for g in range(G):
        I, sg, o = gs[g]["I"], gs[g]["s"], g * nf
        for c, label in enumerate(gs[g]["names"]):
            a = nf + c
            v = I[a][a] - sum(I[a][i] * Bi[o + i][o + j] * I[j][a] for i in range(nf) for j in range(nf))
            r = sg[a] - sum(I[a][i] * Bi[o + i][o + j] * sg[j] for i in range(nf) for j in range(nf))
            name = ("%d," % (g + 1) if G > 1 else "") + label
            if abs(v) < 1e-9 * max(1.0, abs(I[a][a])):
                # RM2's last factor's own loading: not identified (v 0).
                print("  NORMAL %s not identified (v %.3g)" % (name, v))
                continue
            print("  NORMAL %s %.6f  change %.6f" % (name, r * r / v, r / v))
            if r * r / v >= 3.841459:
                carried.append((g, a))
    # The robust test with the carried loadings held by unit rows.
    rows = R + [(x[0], x) for x in carried]
    Bi, lam, V = multipliers(base + carried, rows)
    Vm = V("M")
    top = max(Vm[j][j] for j in range(len(rows)))
    for j in range(len(rows)):
        # The phase leaves untested a constraint whose variance is small
        # beside the largest: the ratio printed where below 1e-4.
        print("  ROBUST ADDITIONAL CONSTR %d %.6f  change %.6f%s" % (
            j + 1, lam[j] ** 2 / Vm[j][j], lam[j] / Vm[j][j],
            "  (V %.3g of the largest)" % (Vm[j][j] / top) if Vm[j][j] < 1e-4 * top else ""))

    def robust_joint(A):
        Vi = inverse([[Vm[a][b] for b in A] for a in A])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
    forward(list(range(len(rows))), robust_joint, lambda j: "CONSTR %d" % (j + 1), False)


def unit_loadings_sigma(t, cands, at):
    """L diag(phi) L' of the second form, phi the first p values of t, the
    loading of candidate c (variable, factor) 1 + t[at + c]."""
    L = [[0.0] * p for _ in range(p)]
    for c, (v, f) in enumerate(cands):
        L[v][f] = 1.0 + t[at + c]
    return [[sum(L[i][a] * t[a] * L[j][a] for a in range(p)) for j in range(p)] for i in range(p)]


def chain_paths(order, dependent):
    """The third form's candidates: every path between two variables into
    a dependent one ("B", to, from), then the dependent errors'
    covariances ("P", i, j), and their names."""
    paths = [(i, j) for i in dependent for j in range(p) if j != i]
    errors = [(i, j) for i in dependent for j in dependent if j < i]
    return ([("B", i, j) for i, j in paths] + [("P", i, j) for i, j in errors],
            ["V%d,V%d" % (i + 1, j + 1) for i, j in paths] + ["E%d,E%d" % (i + 1, j + 1) for i, j in errors])


def chain_sigma(t, order, cands, at):
    """The third form's Sigma = A Phi A' and A, A = (I - B)^-1, B the
    chain's unit paths along the order plus the candidates' paths, Phi
    diag of the first p values of t plus the candidates' covariances
    (candidate c's value t[at + c])."""
    IB = [[float(i == j) for j in range(p)] for i in range(p)]
    for k in range(1, p):
        IB[order[k]][order[k - 1]] -= 1.0
    Ph = [[t[i] if i == j else 0.0 for j in range(p)] for i in range(p)]
    for c, (kind_, i, j) in enumerate(cands):
        if kind_ == "B":
            IB[i][j] -= t[at + c]
        else:
            Ph[i][j] = Ph[j][i] = t[at + c]
    A = inverse(IB)
    return mul(mul(A, Ph), [list(r) for r in zip(*A)]), A


def chain_group(kind, method, cases, order, form=2):
    """One group of the model a CV2 or CV3 (RA: RM2 or RM3) command
    generates, with the expected information, along the fitting order o.
    The second form: the variable at place k loads with a fixed unit
    weight on the factors of places 1 to k, V_{o_k} = F_{o_1} + ... +
    F_{o_k}, the factors uncorrelated with free variances phi (Sigma = L
    diag(phi) L'); widened by the unit loadings beyond their 1 (candidates
    c, L = 1 + c there). The third: a chain of fixed unit paths, V_{o_1}
    the independent V (variance phi of its place), V_{o_k} = V_{o_{k-1}}
    + E_{o_k} (E's variance phi of place k), Sigma = A Phi A', A = (I -
    B)^-1; widened by every path between two variables into a dependent
    one (the chain's beyond their 1, the others beyond 0, a path against
    the chain's direction too) and the dependent errors' covariances. No
    constraints in either. Its fit, information I, score s and robust
    middle matrix M, the candidates' names."""
    n = len(cases)
    m, s_, S, obs = analysed(kind, cases)
    K = len(obs)
    place = {v: k for k, v in enumerate(order)}
    if form == 2:
        cands = [(order[k], order[i]) for k in range(p) for i in range(k + 1)]
        names = ["V%d,F%d" % (v + 1, f + 1) for v, f in cands]
    else:
        cands, names = chain_paths(order, [v for v in range(p) if v != order[0]])
    count = p + len(cands)

    def sigma(t):
        if form == 2:
            return unit_loadings_sigma(t, cands, p)
        return chain_sigma(t, order, cands, p)[0]
    Wg = inverse(S)

    def F(t, x, fit=method):
        return fit_function(fit, sigma(t), x, [], Wg)
    h = 1e-5 if kind == "CV" else 1e-3
    full = lambda u: list(u) + [0.0] * len(cands)
    # The same covariance structure as the first form's, phi of place k
    # the first form's u_k - u_{k-1}: from generated_group's fit (its own
    # descents), then Newton steps on this function (its gradient at 0).
    u = generated_group(kind, method, cases, order)["theta"]
    theta = [u[0]] + [u[k] - u[k - 1] for k in range(1, p)]
    theta = [theta[place[v]] for v in range(p)]
    T = lambda t: (n - 1) * F(full(t), obs)
    for _ in range(5):
        g_ = grad(T, theta)
        Hi = inverse(extrapolated(T, theta, h))
        theta = [theta[a] - sum(Hi[a][b] * g_[b] for b in range(p)) for a in range(p)]
    t0 = full(theta)
    w = (n - 1) / 2.0
    f = lambda t: F(t, obs)
    V = sigma(t0) if method == "ML" else S if method == "GLS" else [[float(i == j) for j in range(p)]
                                                                    for i in range(p)]
    B, WID = expected_bread(sigma, t0, count, V)
    I = [[w * v for v in row_] for row_ in B]
    sc = [-w * v for v in grad(f, t0)]
    G = [[-2.0 * WID[x][a] for x in range(K)] for a in range(count)]
    GG = mul(mul(G, moment_gamma(kind, cases, m, S, K)), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    return {"T": (n - 1) * f(t0), "theta": theta, "names": names, "I": I, "s": sc, "M": M}


def lm_chain(kind, method, groups, form=2):
    """The LM test of chain_group's model, the groups (cases, fitting
    order) side by side, nothing shared. Each loading's normal-theory test
    s_c^2 / v, v = I_cc - I_cF I_FF^-1 I_Fc, change s_c / v; then the
    robust test of the significant loadings held by unit rows (see
    lm_generated), numbered group after group, its forward steps."""
    gs = [chain_group(kind, method, cases, order, form) for cases, order in groups]
    G = len(gs)
    print("%s%d %s expected LM%s, T %s, variances %s" % (
        kind, form, method, " (%d groups)" % G if G > 1 else "", " ".join("%.6f" % g["T"] for g in gs),
        "; ".join(" ".join("%.6f" % v for v in g["theta"]) for g in gs)))
    carried = []
    for x, g in enumerate(gs):
        I, sc = g["I"], g["s"]
        Ii = inverse([r[:p] for r in I[:p]])
        for c, label in enumerate(g["names"]):
            a = p + c
            vv = I[a][a] - sum(I[a][i] * Ii[i][j] * I[j][a] for i in range(p) for j in range(p))
            r = sc[a] - sum(I[a][i] * Ii[i][j] * sc[j] for i in range(p) for j in range(p))
            name = ("%d," % (x + 1) if G > 1 else "") + label
            if abs(vv) < 1e-9 * max(1.0, abs(I[a][a])):
                # The second form's last factor's own loading: with its
                # variance free, not identified (v 0).
                print("  NORMAL %s not identified (v %.3g)" % (name, vv))
                continue
            print("  NORMAL %s %.6f  change %.6f" % (name, r * r / vv, r / vv))
            if r * r / vv >= 3.841459:
                carried.append((x, a, name))
    if not carried:
        return
    # Block by block: each group's multipliers from its own bordered
    # matrix, their robust covariance block diagonal.
    lam, Vm = [], [[0.0] * len(carried) for _ in carried]
    for x, g in enumerate(gs):
        mine = [k for k, c in enumerate(carried) if c[0] == x]
        if not mine:
            continue
        I, sc, M = g["I"], g["s"], g["M"]
        free = list(range(p)) + [carried[k][1] for k in mine]
        nq, nr = len(free), len(mine)
        C = [[1.0 if b == carried[k][1] else 0.0 for b in free] for k in mine]
        Bi = inverse([[I[a][b] for b in free] + [c_[k] for c_ in C] for k, a in enumerate(free)] +
                     [c_ + [0.0] * nr for c_ in C])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam += [sum(r[k] * sc[a] for k, a in enumerate(free)) for r in P]
        for j1, k1 in enumerate(mine):
            for j2, k2 in enumerate(mine):
                Vm[k1][k2] = sum(P[j1][u] * M[a][b] * P[j2][v] for u, a in enumerate(free)
                                 for v, b in enumerate(free))
    for j, c in enumerate(carried):
        print("  ROBUST ADDITIONAL CONSTR %d (%s) %.6f  change %.6f" % (
            j + 1, c[2], lam[j] ** 2 / Vm[j][j], lam[j] / Vm[j][j]))

    def robust_joint(A):
        Vi = inverse([[Vm[a][b] for b in A] for a in A])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
    forward(list(range(len(carried))), robust_joint, lambda j: "CONSTR %d" % (j + 1), False)


if __name__ == "__main__" and sys.argv[1:] == ["pairwise"]:
    for kind in ("CV", "RA", "RM"):
        # RM by LS: Phi at the LS estimates is not positive definite (see
        # rm_robust_reference.py), no chi-square: the sandwich alone, the
        # expected one (LS's function is quadratic in the moments).
        for method in ("ML", "LS") if kind != "RM" else ("ML",):
            g = pairwise_group(kind, method)
            print("%s %s pairwise observed order %s theta %s T %.9f on %d df" % (
                kind, method, ["V%d" % (o + 1) for o in g["order"]], " ".join("%.9f" % x for x in g["theta"]),
                g["T"], g["df"]))
            print("%s %s pairwise observed trace %.10f trace2 %.10f scaled %.9f adjusted %.9f adjusted_df %.6f "
                  "residual %.9f independence trace %.10f" % (
                      kind, method, g["t1"], g["t2"], g["T"] * g["df"] / g["t1"], g["T"] * g["t1"] / g["t2"],
                      g["t1"] ** 2 / g["t2"], g["res"], g["t0"]))
            print("%s %s pairwise observed robust se a b c %s" % (kind, method, " ".join("%.9f" % x for x in g["se"])))
            if method == "ML":
                print("%s ML pairwise observed normal-theory se a b c %s" % (
                    kind, " ".join("%.9f" % x for x in g["normal_se"])))
        # GLS (the weight of the sample's analysed matrix, held): the
        # observed information's normal-theory standard errors.
        g = pairwise_group(kind, "GLS")
        print("%s GLS pairwise observed normal-theory se a b c %s" % (
            kind, " ".join("%.9f" % x for x in g["normal_se"])))
    # The second and third forms (the variances along the order).
    for kind, method, form in (("CV", "ML", 2), ("CV", "LS", 3), ("RA", "ML", 2), ("RA", "LS", 3), ("RM", "ML", 3)):
        g = pairwise_group(kind, method, PAIRWISE, False, form)
        print("%s%d %s pairwise observed T %.9f trace %.10f trace2 %.10f residual %.9f robust se v1 v2 v3 %s "
              "normal-theory se %s" % (kind, form, method, g["T"], g["t1"], g["t2"], g["res"],
                                       " ".join("%.9f" % x for x in g["se"]),
                                       " ".join("%.9f" % x for x in g["normal_se"])))
    # CV1 with CV=M (the weight at the model's coefficients).
    for method in ("ML", "LS"):
        g = pairwise_group("CV", method, PAIRWISE, True)
        print("CV %s pairwise observed CV=M T %.9f trace %.10f trace2 %.10f scaled %.9f residual %.9f robust se "
              "a b c %s" % (method, g["T"], g["t1"], g["t2"], g["T"] * 3 / g["t1"], g["res"],
                            " ".join("%.9f" % x for x in g["se"])))
    # The LM test of the generated constraints with the observed
    # information, in the fitting orders V2, V1, V3 (CV) and V3, V1, V2.
    for kind, method, order in (("CV", "ML", [1, 0, 2]), ("RM", "ML", [2, 0, 1]), ("RA", "LS", [2, 0, 1])):
        lm_generated(kind, method, [(PAIRWISE, order)], True)
    # Two groups sharing nothing, PAIRWISE and PAIRWISE2, by ML: the run's
    # statistics the sums of the groups', each group's errors its own.
    for kind in ("CV", "RM"):
        gs = [pairwise_group(kind, "ML", cases) for cases in (PAIRWISE, PAIRWISE2)]
        T, t1, t2, df = (sum(g[x] for g in gs) for x in ("T", "t1", "t2", "df"))
        print("%s ML pairwise observed two groups: T %.9f on %d df scaled %.9f adjusted %.9f adjusted_df %.6f "
              "residual %.9f" % (kind, T, df, T * df / t1, T * t1 / t2, t1 * t1 / t2, sum(g["res"] for g in gs)))
        print("%s ML pairwise observed group 2 order %s robust se a b c %s normal-theory se %s" % (
            kind, ["V%d" % (o + 1) for o in gs[1]["order"]], " ".join("%.9f" % x for x in gs[1]["se"]),
            " ".join("%.9f" % x for x in gs[1]["normal_se"])))
    sys.exit(0)
if __name__ == "__main__":
    labels = {"CV": ["V1,F1", "V2,F1", "V3,F1", "E1,E2", "E3"], "RA": ["V1,F1", "V2,F1", "V3,F1", "E1,E2", "E3"],
              "RM": ["V1,F1", "V2,F1", "V3,F1", "V1,V999", "V2,V999", "V3,V999"]}
    if sys.argv[1:2] == ["generated"]:
        # D10's fitting orders: CV (V2, V1, V3), RA and RM (V3, V1, V2).
        for kind, order in (("RM", [2, 0, 1]), ("RA", [2, 0, 1]), ("CV", [1, 0, 2])):
            for method in ("ML", "LS"):
                for observed in (False, True):
                    lm_generated(kind, method, [(D10, order)], observed)
            lm_generated(kind, "GLS", [(D10, order)], False)
        for kind, order in (("RA", [2, 0, 1]), ("CV", [1, 0, 2])):
            for method in ("ML", "LS", "GLS"):
                lm_chain(kind, method, [(D10, order)])
        for kind, order in (("RA", [2, 0, 1]), ("CV", [1, 0, 2])):
            for method in ("ML", "LS", "GLS"):
                lm_chain(kind, method, [(D10, order)], 3)
        # Two groups, the twenty cases and D10, in the same orders.
        for kind, order in (("RM", [2, 0, 1]), ("RA", [2, 0, 1]), ("CV", [1, 0, 2])):
            for method in ("ML", "LS"):
                lm_generated(kind, method, [(D10 + GROUP2, order), (D10, order)], False)
        for kind, order in (("RA", [2, 0, 1]), ("CV", [1, 0, 2])):
            for method in ("ML", "LS", "GLS"):
                lm_chain(kind, method, [(D10 + GROUP2, order), (D10, order)])
            lm_chain(kind, "ML", [(D10 + GROUP2, order), (D10, order)], 3)
        # RM2 and RM3 of an RM analysis of D10 (V3, V1, V2): by LS F2's
        # (E2's) variance ends at its lower bound 0, held there (with it free at 0 instead
        # the constraints' robust tests are 18.072070 22.538045 26.694444,
        # the candidates' V2,F3 3531.184884 V1,F1 1461.898286).
        for form in (2, 3):
            for method, bound in (("ML", ()), ("LS", (1,))):
                lm_generated("RM", method, [(D10, [2, 0, 1])], False, form, bound)
        # RM1 by ML with SE=OBSERVED, robust: D10, then the twenty cases
        # and D10 as two groups, the Hessian's steps 1e-4; by LS the two
        # groups.
        lm_generated("RM", "ML", [(D10, [2, 0, 1])], True, step=1e-4)
        for method in ("ML", "LS"):
            lm_generated("RM", method, [(D10 + GROUP2, [2, 0, 1]), (D10, [2, 0, 1])], True, step=1e-4)
        sys.exit(0)
    if sys.argv[1:2] == ["lm"]:
        # LS of the model above, ML with the error variances fixed at 0.3,
        # 0.1 and 0.5 (where the observed information of the widened ML
        # model is positive in the candidates, not far from the fit).
        for method, errors in (("LS", [1.0, 0.1, 3.0]), ("ML", [0.3, 0.1, 0.5])):
            ERRORS = errors
            for name, groups in (("D10", [D10]), ("twenty", [D10 + GROUP2]), ("twenty and D10", [D10 + GROUP2, D10])):
                print("%s, errors %s" % (name, errors))
                lm(method, groups)
        # V1's intercept held at 3.5 (ML's mean residual nonzero).
        FIXED = {3: 3.5}
        print("twenty, errors %s, V1's intercept 3.5" % ERRORS)
        lm("ML", [D10 + GROUP2])
        FIXED = {}
        for kind in ("CV", "RA"):
            for method in ("LS", "ML", "GLS"):
                for observed in (True, False):
                    lm_cv(kind, method, [D10], observed)
        # Two groups, the twenty cases and D10.
        for kind, method in (("CV", "ML"), ("RA", "LS")):
            lm_cv(kind, method, [D10 + GROUP2, D10])
        sys.exit(0)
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
