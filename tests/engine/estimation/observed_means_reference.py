# The reference of observed_means_zavcalc_test.cpp in plain python (no
# numpy): ML with means on V4-V9 of hs9.dat, two correlated factors of
# unit variance, V_i = a_i V999 + l_i F + E_i, the intercepts of V8 and V9
# equal (18 parameters, 9 df). Sigma = L Phi L' + diag(E), mu = a, so
# Sigma is quadratic in the loadings and the observed information differs
# from the expected one. One group (hs9.dat) minimises
#   F = log|Sigma| + tr(S Sigma^-1) + (x - mu)' Sigma^-1 (x - mu) - log|S| - p
# (S of divisor N - 1); two groups (hs9_odd.dat, hs9_even.dat, each its own
# intercepts and E, the loadings and the factor covariance equal across
# groups; 29 parameters, 25 df) minimise T = sum_g (n_g - 1) F_g. The estimates by
# Fisher scoring, then Newton steps; the Hessian H of F (or of T) by
# central differences of the function itself at the minimum. Standard
# errors: one group sqrt(diag((H/2)^-1) / (N - 1)), two groups
# sqrt(diag((H_T/2)^-1)); beside them the expected information's.
# With "gls" the function is GLS of the central moments instead,
#   F = 1/2 tr(E W E W) + e' W e, E = S - Sigma, e = x - mu, W = S^-1,
# whose Hessian the standard errors take alike (the expected ones with
# W = S^-1).
# With "ls" the LS function of the central moments (W = I), its standard
# errors the sandwich with the Hessian of F / 2 as the bread and its
# chi-square the one-step ML value at the LS estimates (see ls_sandwich).
# With "ml" one group also prints the LM tests with the observed
# information, normal and robust (see robust_lm; with "gls" the robust
# ones), and with each method
# the robust standard errors of three forms and the traces of the scaled
# chi-square (see robust); with "ml" and "gls" also those of the two
# groups (see two_groups_robust) and their robust LM tests.
# Run: python3 observed_means_reference.py [ml | gls | ls] [hs9 folder]
import math, os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import det, inv  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
METHOD = sys.argv[1] if len(sys.argv) > 1 else "ml"
FOLDER = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "../../data/reference")
COLUMNS = [3, 4, 5, 6, 7, 8]  # V4 .. V9
P = len(COLUMNS)


def moments(name):
    rows = [[float(v) for v in line.split()] for line in open(os.path.join(FOLDER, name)) if line.strip()]
    n = len(rows)
    x = [sum(r[c] for r in rows) / n for c in COLUMNS]
    S = [[sum((r[COLUMNS[i]] - x[i]) * (r[COLUMNS[j]] - x[j]) for r in rows) / (n - 1) for j in range(P)]
         for i in range(P)]
    return n, x, S


# One group's parameters: loadings l4 .. l9, phi (F1,F2), E4 .. E9,
# intercepts a4 a5 a6 a7 and a89 (V8 and V9).
NAMES = ["V4,F1", "V5,F1", "V6,F1", "V7,F2", "V8,F2", "V9,F2", "F2,F1", "E4", "E5", "E6", "E7", "E8", "E9",
         "V4,V999", "V5,V999", "V6,V999", "V7,V999", "V8,V999=V9,V999"]


# The covariances of the LM tests' expanded model, in order: E7,E4, E8,E4.
EXTRA = [(3, 0), (4, 0)]


def model(t):
    # 18 values, or more for the LM test's expanded model: the intercepts
    # of V8 and V9 apart, then the covariances of EXTRA.
    l, phi, e, a = t[0:6], t[6], t[7:13], t[13:18]
    f = [0, 0, 0, 1, 1, 1]
    Sg = [[l[i] * l[j] * (1.0 if f[i] == f[j] else phi) + (e[i] if i == j else 0.0) for j in range(P)]
          for i in range(P)]
    if len(t) > 18:
        for (i, j), v in zip(EXTRA, t[19:]):
            Sg[i][j] += v
            Sg[j][i] += v
        return Sg, [a[0], a[1], a[2], a[3], a[4], t[18]]
    return Sg, [a[0], a[1], a[2], a[3], a[4], a[4]]


def F(t, x, S):
    if METHOD == "gls":
        return F_gls(t, x, S)
    if METHOD == "ls":
        return F_gls(t, x, S, [[1.0 if i == j else 0.0 for j in range(P)] for i in range(P)])
    return F_ml(t, x, S)


def F_ml(t, x, S):
    Sg, mu = model(t)
    W = inv(Sg)
    r = [x[i] - mu[i] for i in range(P)]
    tr = sum(S[i][j] * W[j][i] for i in range(P) for j in range(P))
    q = sum(r[i] * W[i][j] * r[j] for i in range(P) for j in range(P))
    return math.log(det(Sg)) + tr + q - math.log(det(S)) - P


def F_gls(t, x, S, W=None):
    # GLS of the central moments: 1/2 tr(E W E W) + e' W e, E = S - Sigma,
    # e = x - mu, W = S^-1 (LS: W = I).
    Sg, mu = model(t)
    W = inv(S) if W is None else W
    E = [[S[i][j] - Sg[i][j] for j in range(P)] for i in range(P)]
    r = [x[i] - mu[i] for i in range(P)]
    EW = [[sum(E[i][k] * W[k][j] for k in range(P)) for j in range(P)] for i in range(P)]
    q = sum(r[i] * W[i][j] * r[j] for i in range(P) for j in range(P))
    return 0.5 * sum(EW[i][j] * EW[j][i] for i in range(P) for j in range(P)) + q


def hessian(f, t, h=1e-4):
    n = len(t)
    H = [[0.0] * n for _ in range(n)]
    for a in range(n):
        for b in range(a + 1):
            def v(da, db):
                u = t[:]
                u[a] += da
                u[b] += db
                return f(u)
            ha = h * max(1, abs(t[a]))
            hb = h * max(1, abs(t[b]))
            H[a][b] = H[b][a] = (v(ha, hb) - v(ha, -hb) - v(-ha, hb) + v(-ha, -hb)) / (4 * ha * hb)
    return H


def grad(f, t, h=1e-6):
    g = []
    for a in range(len(t)):
        u = t[:]
        w = t[:]
        ha = h * max(1, abs(t[a]))
        u[a] += ha
        w[a] -= ha
        g.append((f(u) - f(w)) / (2 * ha))
    return g


def expected(t, W=None, h=1e-6):
    # The information of F / 2: 1/2 tr(W dS_a W dS_b) + dmu_a' W dmu_b, with
    # W = Sigma^-1 (ML's Fisher information) or the GLS weight S^-1.
    if W is None:
        W = inv(model(t)[0])
    n = len(t)
    d = []
    for a in range(n):
        u = t[:]
        w = t[:]
        u[a] += h
        w[a] -= h
        (A, ma), (B, mb) = model(u), model(w)
        dS = [[(A[i][j] - B[i][j]) / (2 * h) for j in range(P)] for i in range(P)]
        dm = [(ma[i] - mb[i]) / (2 * h) for i in range(P)]
        WdS = [[sum(W[i][k] * dS[k][j] for k in range(P)) for j in range(P)] for i in range(P)]
        d.append((WdS, dm))
    I = [[0.0] * n for _ in range(n)]
    for a in range(n):
        for b in range(n):
            X, ma = d[a]
            Y, mb = d[b]
            I[a][b] = 0.5 * sum(X[i][j] * Y[j][i] for i in range(P) for j in range(P)) + sum(
                ma[i] * W[i][j] * mb[j] for i in range(P) for j in range(P))
    return I


def solve(A, g):
    C = inv(A)
    return [sum(C[a][b] * g[b] for b in range(len(g))) for a in range(len(g))]


def minimise(f, info, t):
    # Fisher scoring (f / 2 has the information `info`), then Newton steps.
    for it in range(200):
        g = grad(f, t)
        s = solve(info(t), [0.5 * v for v in g])
        step = 1.0
        while f([a - step * b for a, b in zip(t, s)]) > f(t) and step > 1e-6:
            step /= 2
        t = [a - step * b for a, b in zip(t, s)]
        if max(abs(v) for v in g) < 1e-9:
            break
    for it in range(4):
        t = [a - b for a, b in zip(t, solve(hessian(f, t), grad(f, t)))]
    return t


def start(x, S):
    return [0.6 * math.sqrt(S[i][i]) for i in range(P)] + [0.3] + [0.6 * S[i][i] for i in range(P)] + \
        [x[0], x[1], x[2], x[3], 0.5 * (x[4] + x[5])]


def ls_sandwich(t, x, S, n, H):
    # LS: the covariance of the estimates B^-1 M B^-1 with B the Hessian of
    # F / 2 (observed) or its expected form 1/2 tr(dS_a dS_b) + dmu_a'dmu_b,
    # M = 1/2 tr(Sigma dS_a Sigma dS_b) + dmu_a' Sigma dmu_b the covariance
    # of the LS gradient under normality (the means independent of the
    # covariances); the chi-square (N - 1) times the ML function at the LS
    # estimates less its one-step decrease 1/2 g'K^-1 g, g its gradient and
    # K its Hessian (observed) or its expected form (2 x the Fisher
    # information).
    I = [[1.0 if i == j else 0.0 for j in range(P)] for i in range(P)]
    M = expected(t, model(t)[0])
    forms = []
    for B in ([[0.5 * v for v in row] for row in H], expected(t, I)):
        Bi = inv(B)
        q = len(t)
        forms.append([[sum(Bi[a][r] * M[r][c] * Bi[c][b] for r in range(q) for c in range(q)) for b in range(q)]
                      for a in range(q)])
    fml = lambda u: F_ml(u, x, S)
    g = grad(fml, t)
    chis = []
    for K in (hessian(fml, t), [[2.0 * v for v in row] for row in expected(t)]):
        Ki = inv(K)
        dec = 0.5 * sum(g[a] * Ki[a][b] * g[b] for a in range(len(g)) for b in range(len(g)))
        chis.append((n - 1) * (fml(t) - dec))
    print("LS chi-square: observed %.6f  expected %.6f" % tuple(chis))
    return forms[0], forms[1], chis[0]


def cross_derivatives(values, t, x, S, pairs):
    # X[a][r] = d2 F / dt_a dm_r by central differences, F of the model
    # values(t) and the sample moments m = (vech S in `pairs` order, x).
    s0 = [S[i][j] for (i, j) in pairs] + x
    m = len(s0)

    def F_m(u, sm):
        Sm = [[0.0] * P for _ in range(P)]
        for k, (i, j) in enumerate(pairs):
            Sm[i][j] = Sm[j][i] = sm[k]
        return F(values(u), sm[len(pairs):], Sm)
    X = [[0.0] * m for _ in range(len(t))]
    for a in range(len(t)):
        ha = 1e-4 * max(1, abs(t[a]))
        for r in range(m):
            hr = 1e-4 * max(1, abs(s0[r]))

            def v(da, dr):
                u = t[:]
                u[a] += da
                sm = s0[:]
                sm[r] += dr
                return F_m(u, sm)
            X[a][r] = (v(ha, hr) - v(ha, -hr) - v(-ha, hr) + v(-ha, -hr)) / (4 * ha * hr)
    return X


def robust(t, x, S, n, H, chi):
    # ML,ROBUST (LS,ROBUST with "ls", GLS,ROBUST with "gls"): the robust
    # covariance of the estimates from Gamma over the central covariances
    # then the means (Gamma_N of divisor N, the third central moments
    # beside it, the model's Sigma in the means' block; by LS and GLS the
    # sample S), standard errors with the divisor N - 1, in three forms:
    #   expected  M Delta'W Gamma W Delta M, M = (Delta'W Delta)^-1,
    #             W = blockdiag(1/2 D'(A x A)D, A), A = Sigma^-1 (LS: I,
    #             GLS: S^-1);
    #   observed  the same with M = (H/2)^-1;
    #   exact     J Gamma J', J = -H^-1 X, X the second derivatives of F in
    #             the parameters and the sample moments (vech S, x), the
    #             derivative of the estimates in the moments.
    # The expected form is the engine's ROBUST with the expected
    # information, the exact one its ROBUST with SE=OBSERVED (with the mean
    # residuals the exact form differs from the observed one, V8,V999
    # 0.049589 against 0.050608; by LS the two are the same). GLS's F
    # takes its weight S^-1 from the sample covariances too, so X (F's
    # central differences with W = S^-1 of the moved S) holds the weight's
    # derivative beside -2 Delta'W, terms linear in the residuals; the
    # observed form is the one with the weight held at the sample's S
    # (its X exactly -2 Delta'W). Beside them
    # tr(U Gamma) and the scaled chi-square chi d / tr(U Gamma) (d = 9) of
    # the expected form, U = W - W Delta M Delta'W, and of the exact one,
    # U = W - 1/2 X' H^-1 X (W beside G = -X'/2, the derivative of the
    # gradient of F / 2 in the moments); by GLS also of the observed one,
    # U = W - 2 W Delta H^-1 Delta'W.
    sys.path.insert(0, os.path.join(HERE, "../robust"))
    from equal_means_model import normal_weight, robust_gamma, sample_moments
    rows = [[float(v) for v in line.split()] for line in open(os.path.join(FOLDER, "hs9.dat")) if line.strip()]
    _, pairs, SN, GN, m3 = sample_moments([[r[c] for c in COLUMNS] for r in rows], P)
    Sg, _ = model(t)
    identity = [[1.0 if i == j else 0.0 for j in range(P)] for i in range(P)]
    G = robust_gamma(GN, m3, Sg if METHOD == "ml" else S)
    W = normal_weight({"ls": identity, "gls": inv(S)}.get(METHOD, inv(Sg)), pairs, P)
    q, m = len(t), len(pairs) + P

    def moments(u):
        A, mu = model(u)
        return [A[i][j] for (i, j) in pairs] + mu
    D = []
    for a in range(q):
        u, w = t[:], t[:]
        u[a] += 1e-6
        w[a] -= 1e-6
        D.append([(y - z) / 2e-6 for y, z in zip(moments(u), moments(w))])  # D[a] = column a of Delta
    WD = [[sum(W[r][c] * D[a][c] for c in range(m)) for r in range(m)] for a in range(q)]
    mid = [[sum(WD[a][r] * G[r][c] * WD[b][c] for r in range(m) for c in range(m)) for b in range(q)]
           for a in range(q)]

    def sandwich(B):
        Bi = inv(B)
        return [[sum(Bi[a][r] * mid[r][c] * Bi[c][b] for r in range(q) for c in range(q)) for b in range(q)]
                for a in range(q)]
    expected = sandwich([[sum(D[a][r] * WD[b][r] for r in range(m)) for b in range(q)] for a in range(q)])
    observed = sandwich([[0.5 * v for v in row] for row in H])
    X = cross_derivatives(lambda u: u, t, x, S, pairs)
    Hi = inv(H)
    J = [[-sum(Hi[a][b] * X[b][r] for b in range(q)) for r in range(m)] for a in range(q)]
    exact = [[sum(J[a][r] * G[r][c] * J[b][c] for r in range(m) for c in range(m)) for b in range(q)]
             for a in range(q)]
    print("robust standard errors: expected, observed, exact")
    for k, name in enumerate(NAMES):
        print("  %-16s %.8f %.8f %.8f" % tuple([name] + [math.sqrt(C[k][k] / (n - 1))
                                                           for C in (expected, observed, exact)]))
    Ie = inv([[sum(D[a][r] * WD[b][r] for r in range(m)) for b in range(q)] for a in range(q)])
    Uexp = [[W[r][c] - sum(WD[a][r] * Ie[a][b] * WD[b][c] for a in range(q) for b in range(q))
             for c in range(m)] for r in range(m)]
    Uobs = [[W[r][c] - 0.5 * sum(X[a][r] * Hi[a][b] * X[b][c] for a in range(q) for b in range(q))
             for c in range(m)] for r in range(m)]
    Uheld = [[W[r][c] - 2.0 * sum(WD[a][r] * Hi[a][b] * WD[b][c] for a in range(q) for b in range(q))
              for c in range(m)] for r in range(m)]
    forms = [("expected", Uexp), ("exact", Uobs)] + ([("observed", Uheld)] if METHOD == "gls" else [])
    for label, U in forms:
        trace = sum(U[r][c] * G[c][r] for r in range(m) for c in range(m))
        print("  %s: tr(U Gamma) %.8f  scaled chi-square %.6f" % (label, trace, chi * 9 / trace))
    if METHOD == "ls":
        # The printed LS chi-square is the ML function at the LS estimates
        # less its one-step improvement: the traces that scale it take U in
        # its normal-theory metric, V of Sigma^-1 at the LS estimates with
        # its own (expected) information, whichever information the
        # standard errors take; Gamma's means block S as above.
        V = normal_weight(inv(Sg), pairs, P)
        VD = [[sum(V[r][c] * D[a][c] for c in range(m)) for r in range(m)] for a in range(q)]
        Iv = inv([[sum(D[a][r] * VD[b][r] for r in range(m)) for b in range(q)] for a in range(q)])
        Uv = [[V[r][c] - sum(VD[a][r] * Iv[a][b] * VD[b][c] for a in range(q) for b in range(q))
               for c in range(m)] for r in range(m)]
        trace = sum(Uv[r][c] * G[c][r] for r in range(m) for c in range(m))
        print("  normal-theory metric: tr(U Gamma) %.8f  scaled chi-square %.6f" % (trace, chi * 9 / trace))


def one_group():
    n, x, S = moments("hs9.dat")
    f = lambda t: F(t, x, S)
    t = minimise(f, expected, start(x, S))
    H = hessian(f, t)
    obs = inv([[0.5 * v for v in row] for row in H])
    exp = inv(expected(t, inv(S) if METHOD == "gls" else None))
    chi = (n - 1) * f(t)
    if METHOD == "ls":
        obs, exp, chi = ls_sandwich(t, x, S, n, H)
    print("one group: chi-square %.6f  |gradient| %.1e" % (chi, max(abs(v) for v in grad(f, t))))
    for k, name in enumerate(NAMES):
        print("  %-16s %.8f  se observed %.8f  se expected %.8f" % (
            name, t[k], math.sqrt(obs[k][k] / (n - 1)), math.sqrt(exp[k][k] / (n - 1))))
    robust(t, x, S, n, H, chi)
    if METHOD in ("ml", "gls"):
        robust_lm(t, x, S, n)
    # LM tests with the observed information: at the estimates in the
    # expanded model, LM = 1/2 g' H^-1 g with g and H the gradient and the
    # Hessian of T = (N - 1) F over the expanded model's free values (g is 0
    # but in the released direction); each test alone, the other kept.
    T = lambda u: (n - 1) * f(u)
    for label, free in (("release (V8,V999)=(V9,V999)", list(range(19))),
                        ("add E7,E4", list(range(18)) + [19])):
        u0 = t + [t[17], 0.0]
        def sub(v, free=free, u0=u0):
            u = [v[free.index(i)] if i in free else u0[i] for i in range(20)]
            if 18 not in free:
                u[18] = u[17]  # the intercepts of V8 and V9 kept equal
            return T(u)
        v0 = [u0[i] for i in free]
        g = grad(sub, v0)
        C = inv(hessian(sub, v0))
        lm = 0.5 * sum(g[a] * C[a][b] * g[b] for a in range(len(g)) for b in range(len(g)))
        print("  LM %s: %.6f" % (label, lm))


def held_pieces(u0, n, x, S, pairs, G):
    # At the expanded model's values u0: H the Hessian of T / 2,
    # T = (n - 1) F, the score -1/2 its gradient and the middle matrix
    # (n - 1)/4 X Gamma X' (X = cross_derivatives, Gamma / (n - 1) the
    # moments' covariance).
    q, m = len(u0), len(pairs) + P
    T = lambda u: (n - 1) * F(u, x, S)
    H = [[0.5 * v for v in row] for row in hessian(T, u0)]
    sc = [-0.5 * v for v in grad(T, u0)]
    X = cross_derivatives(lambda u: u, u0, x, S, pairs)
    XG = [[sum(X[a][r] * G[r][c] for r in range(m)) for c in range(m)] for a in range(q)]
    M = [[(n - 1) / 4.0 * sum(XG[a][c] * X[b][c] for c in range(m)) for b in range(q)] for a in range(q)]
    return H, sc, M


def robust_lm(t, x, S, n):
    # ML,ROBUST with SE=OBSERVED and /LMTEST SET = PEE: the robust LM test
    # of the candidates the normal-theory test carries (p <= .05: E7,E4
    # 6.114, E8,E4 4.815) and of releasing the equal intercepts. Over the
    # expanded model's values u (the 18, V9's intercept apart, the two
    # covariances at 0): H the Hessian of T / 2, T = (N - 1) F, s = -1/2 the
    # gradient of T, M = (N - 1)/4 X Gamma X', X the second derivatives of
    # F in u and the sample moments (Gamma / (N - 1) their covariance, as
    # in robust); the constraint row u_V8 - u_V9 and a unit row per carried
    # covariance border H (lm_groups_reference.held_tests): LM =
    # lambda^2 / V_jj, change lambda / V_jj, and the forward steps. Alone,
    # the constraint's test over the 19 values. GLS,ROBUST (with "gls"):
    # Gamma's means block S, X of GLS's F with its weight S^-1 re-formed
    # from the moved sample covariances; its normal-theory test carries the
    # same two candidates (E7,E4 5.921, E8,E4 4.877).
    sys.path.insert(0, os.path.join(HERE, "../robust"))
    sys.path.insert(0, os.path.join(HERE, "../tests"))
    from equal_means_model import robust_gamma, sample_moments
    from lm_groups_reference import held_tests
    rows = [[float(v) for v in line.split()] for line in open(os.path.join(FOLDER, "hs9.dat")) if line.strip()]
    _, pairs, SN, GN, m3 = sample_moments([[r[c] for c in COLUMNS] for r in rows], P)
    G = robust_gamma(GN, m3, S if METHOD == "gls" else model(t)[0])
    for carried in (0, len(EXTRA)):
        u0 = t + [t[17]] + [0.0] * carried
        q = len(u0)
        H, sc, M = held_pieces(u0, n, x, S, pairs, G)
        row = [1.0 if k == 17 else -1.0 if k == 18 else 0.0 for k in range(q)]
        print("robust LM test, %d carried" % carried)
        held_tests(H, sc, M, [row], carried, ["CONSTR 1", "E7,E4", "E8,E4"][:1 + carried])


# Two groups: the loadings and phi shared (7), then each group's E and
# intercepts (11 each).
def split(t):
    return [t[0:7] + t[7:18], t[0:7] + t[18:29]]


def two_groups():
    data = [moments("hs9_odd.dat"), moments("hs9_even.dat")]
    T = lambda t: sum((n - 1) * F(u, x, S) for (n, x, S), u in zip(data, split(t)))

    def info(t):
        # The information of T / 2 over the joint parameters.
        J = [list(range(18)), list(range(7)) + list(range(18, 29))]
        I = [[0.0] * 29 for _ in range(29)]
        for (n, _, S), u, idx in zip(data, split(t), J):
            E = expected(u, inv(S) if METHOD == "gls" else None)
            for a in range(18):
                for b in range(18):
                    I[idx[a]][idx[b]] += (n - 1) * E[a][b]
        return I
    t0 = start(data[0][1], data[0][2])
    t1 = start(data[1][1], data[1][2])
    t = minimise(T, info, t0 + t1[7:18])
    H = hessian(T, t)
    obs = inv([[0.5 * v for v in row] for row in H])
    exp = inv(info(t))
    names = NAMES[0:7] + [g + ":" + m for g in ("1", "2") for m in NAMES[7:18]]
    print("two groups: chi-square %.6f  |gradient| %.1e" % (T(t), max(abs(v) for v in grad(T, t))))
    for k, name in enumerate(names):
        print("  %-18s %.8f  se observed %.8f  se expected %.8f" % (
            name, t[k], math.sqrt(obs[k][k]), math.sqrt(exp[k][k])))
    two_groups_robust(t, data, H, info(t), T(t), names)
    two_groups_robust_lm(t, data)


def two_groups_robust_lm(t, data):
    # The robust LM test of the two groups with SE=OBSERVED and /LMTEST
    # SET = PEE, each group with its own 19 values (its loadings, F2,F1, E,
    # the intercepts of V8 and V9 apart) and the constraints as the engine
    # numbers them: each group's equal intercepts, then F2,F1 and the
    # loadings of V4 .. V9 equal across the groups. The normal-theory test
    # carries group 1's E7,E4 (6.138) and E8,E6 (5.409), held by unit rows
    # after the groups' values. Each group's H (the Hessian of
    # (n_g - 1) F_g / 2), score (-1/2 its gradient) and middle matrix
    # (n_g - 1)/4 X_g Gamma_g X_g' as robust_lm's, the groups' blocks side
    # by side (lm_groups_reference.held_tests). By GLS (with "gls") each
    # Gamma_g's means block is S_g and X_g that of GLS's F_g with its
    # weight moving; its normal-theory test carries the same candidates
    # (E7,E4 5.333, E8,E6 5.002).
    global EXTRA
    sys.path.insert(0, os.path.join(HERE, "../robust"))
    sys.path.insert(0, os.path.join(HERE, "../tests"))
    from equal_means_model import robust_gamma, sample_moments
    from lm_groups_reference import held_tests
    kept = EXTRA
    carried = [[(3, 0), (4, 2)], []]
    blocks = []
    for g, (name, (n, x, S)) in enumerate(zip(("hs9_odd.dat", "hs9_even.dat"), data)):
        EXTRA = carried[g]
        rows = [[float(v) for v in line.split()] for line in open(os.path.join(FOLDER, name)) if line.strip()]
        _, pairs, SN, GN, m3 = sample_moments([[r[c] for c in COLUMNS] for r in rows], P)
        u = split(t)[g]
        u0 = u + [u[17]] + [0.0] * len(EXTRA)
        blocks.append(held_pieces(u0, n, x, S, pairs, robust_gamma(GN, m3, S if METHOD == "gls" else model(u)[0])))
    EXTRA = kept
    # The joint order: group 1's 19, group 2's 19, then group 1's carried.
    place = [list(range(19)) + [38, 39], list(range(19, 38))]
    q = 40
    H = [[0.0] * q for _ in range(q)]
    M = [[0.0] * q for _ in range(q)]
    sc = [0.0] * q
    for (Hg, sg, Mg), idx in zip(blocks, place):
        for a, i in enumerate(idx):
            sc[i] = sg[a]
            for b, j in enumerate(idx):
                H[i][j] = Hg[a][b]
                M[i][j] = Mg[a][b]
    # Engine order of a group's values in this script's: l4 .. l9 are 0-5,
    # F2,F1 6, the intercepts of V8 and V9 17 and 18.
    rows = []
    for g in (0, 1):
        rows.append([1.0 if k == 19 * g + 17 else -1.0 if k == 19 * g + 18 else 0.0 for k in range(q)])
    for k0 in [6] + list(range(6)):
        rows.append([1.0 if k == k0 else -1.0 if k == 19 + k0 else 0.0 for k in range(q)])
    labels = ["CONSTR %d" % (j + 1) for j in range(9)] + ["1,E7,E4", "1,E8,E6"]
    print("two groups, robust LM test")
    held_tests(H, sc, M, rows, 2, labels)


def two_groups_robust(t, data, H, I, chi, names):
    # ML,ROBUST (GLS,ROBUST with "gls") of the two groups, as robust() of
    # one group: the estimates'
    # derivative in group g's moments m_g is J_g = -H^-1 X_g (H the Hessian
    # of T, X_g its second derivatives in the parameters and m_g), by the
    # expected form J_g = I^-1 (n_g - 1) Delta_g'W_g (I the information of
    # T / 2); the covariance sum_g J_g Gamma_g J_g' / (n_g - 1), each
    # group's Gamma from its own cases with its Sigma in the means' block
    # (by GLS its S, W_g of S_g^-1).
    # tr(U Gamma) = sum_g tr(U_g Gamma_g), U_g = W_g - W_g Delta_g
    # (n_g - 1) I^-1 Delta_g'W_g (expected) or W_g - (n_g - 1)/2 X_g'H^-1 X_g
    # (exact, X_g of F_g), the scaled chi-square chi 25 / tr(U Gamma). By
    # GLS also the observed form, the weight held at S_g: X_g = -2
    # Delta_g'W_g.
    sys.path.insert(0, os.path.join(HERE, "../robust"))
    from equal_means_model import normal_weight, robust_gamma, sample_moments
    q = len(t)
    Hi, Ii = inv(H), inv(I)
    labels = ("expected", "exact", "observed") if METHOD == "gls" else ("expected", "exact")
    forms = {form: [[0.0] * q for _ in range(q)] for form in labels}
    traces = {form: 0.0 for form in labels}
    # Each group's W_g, Gamma_g and, per form, K_g with the cross blocks of
    # the run's residual weight U_gh = delta_gh W_g - K_g' P K_h.
    kept = []
    for g, (name, (n, x, S)) in enumerate(zip(("hs9_odd.dat", "hs9_even.dat"), data)):
        rows = [[float(v) for v in line.split()] for line in open(os.path.join(FOLDER, name)) if line.strip()]
        _, pairs, SN, GN, m3 = sample_moments([[r[c] for c in COLUMNS] for r in rows], P)
        u = split(t)[g]
        Sg, _ = model(u)
        G = robust_gamma(GN, m3, S if METHOD == "gls" else Sg)
        W = normal_weight(inv(S if METHOD == "gls" else Sg), pairs, P)
        m = len(pairs) + P

        def moments(v):
            A, mu = model(split(v)[g])
            return [A[i][j] for (i, j) in pairs] + mu
        D = []
        for a in range(q):
            v, w = t[:], t[:]
            v[a] += 1e-6
            w[a] -= 1e-6
            D.append([(y - z) / 2e-6 for y, z in zip(moments(v), moments(w))])
        WD = [[sum(W[r][c] * D[a][c] for c in range(m)) for r in range(m)] for a in range(q)]
        X = cross_derivatives(lambda v, g=g: split(v)[g], t, x, S, pairs)
        J = {"expected": [[(n - 1) * sum(Ii[a][b] * WD[b][r] for b in range(q)) for r in range(m)]
                          for a in range(q)],
             "exact": [[-(n - 1) * sum(Hi[a][b] * X[b][r] for b in range(q)) for r in range(m)]
                       for a in range(q)]}
        U = {"expected": [[W[r][c] - (n - 1) * sum(WD[a][r] * Ii[a][b] * WD[b][c] for a in range(q)
                                                   for b in range(q)) for c in range(m)] for r in range(m)],
             "exact": [[W[r][c] - 0.5 * (n - 1) * sum(X[a][r] * Hi[a][b] * X[b][c] for a in range(q)
                                                      for b in range(q)) for c in range(m)] for r in range(m)]}
        if METHOD == "gls":
            Xh = [[-2.0 * v for v in row] for row in WD]
            J["observed"] = [[-(n - 1) * sum(Hi[a][b] * Xh[b][r] for b in range(q)) for r in range(m)]
                             for a in range(q)]
            U["observed"] = [[W[r][c] - 0.5 * (n - 1) * sum(Xh[a][r] * Hi[a][b] * Xh[b][c] for a in range(q)
                                                             for b in range(q)) for c in range(m)]
                             for r in range(m)]
        root = math.sqrt(n - 1)
        K = {"expected": [[root * v for v in row] for row in WD], "exact": [[root * v for v in row] for row in X]}
        if METHOD == "gls":
            K["observed"] = [[root * v for v in row] for row in Xh]
        kept.append((W, G, K, m))
        for form in forms:
            JG = [[sum(J[form][a][r] * G[r][c] for r in range(m)) for c in range(m)] for a in range(q)]
            for a in range(q):
                for b in range(q):
                    forms[form][a][b] += sum(JG[a][c] * J[form][b][c] for c in range(m)) / (n - 1)
            traces[form] += sum(U[form][r][c] * G[c][r] for r in range(m) for c in range(m))
    print("two groups, robust standard errors: " + ", ".join(labels))
    for k, name in enumerate(names):
        print("  %-18s" % name + "".join(" %.8f" % math.sqrt(forms[form][k][k]) for form in labels))
    for form in forms:
        print("  %s: tr(U Gamma) %.8f  scaled chi-square %.6f" % (form, traces[form], chi * 25 / traces[form]))
    # The mean- and variance-adjusted statistic: tr((U Gamma)^2) =
    # sum_g,h tr(U_gh Gamma_h U_hg Gamma_g), U_gh = delta_gh W_g -
    # K_g' P K_h with K_g = sqrt(n_g - 1) W_g Delta_g and P = I^-1
    # (expected), K_g = sqrt(n_g - 1) X_g and P = H^-1 / 2 (exact, by GLS
    # observed with its X_g): the cross blocks through the groups' shared
    # parameters; chi tr / tr2 on tr^2 / tr2 degrees of freedom.
    P_of = {"expected": Ii, "exact": [[0.5 * v for v in row] for row in Hi],
            "observed": [[0.5 * v for v in row] for row in Hi]}
    for form in forms:
        P_ = P_of[form]
        A = {}
        for g, (Wg, Gg, Kg, mg) in enumerate(kept):
            PK = [[sum(P_[a][b] * Kg[form][b][r] for b in range(q)) for r in range(mg)] for a in range(q)]
            for h, (Wh, Gh, Kh, mh) in enumerate(kept):
                U = [[(Wg[r][c] if g == h else 0.0) - sum(Kh[form][a][c] * PK[a][r] for a in range(q))
                      for c in range(mh)] for r in range(mg)]
                A[(g, h)] = [[sum(U[r][c] * Gh[c][d] for c in range(mh)) for d in range(mh)] for r in range(mg)]
        t2 = 0.0
        for (g, h), Agh in A.items():
            Ahg = A[(h, g)]
            t2 += sum(Agh[r][c] * Ahg[c][r] for r in range(len(Agh)) for c in range(len(Ahg)))
        t1 = traces[form]
        print("  %s: tr((U Gamma)^2) %.8f  adjusted chi-square %.6f on %.4f df" % (
            form, t2, chi * t1 / t2, t1 * t1 / t2))


if __name__ == "__main__":
    print("method", METHOD)
    one_group()
    if METHOD in ("ml", "gls"):
        two_groups()
