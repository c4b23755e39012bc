# The reference of reduced_gradient_zavcalc_test.cpp in plain python (no
# numpy): the three-factor model of the nine hs9 tests (V1-V3 on F1, V4-V6
# on F2, V7-V9 on F3, nine error variances) fitted under its equality
# constraints, which are imposed by giving the tied parameters one value
# (the minimisation runs over the free parameters that remain).
#   ml-robust: hs9.dat (N = 301), unit factor variances, (V2,F1) = (V3,F1)
#     (25 df); ML, F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p, by scoring
#     steps (Delta'W Delta)^-1 Delta'W e, W = 1/2 D'(A x A)D the normal
#     weight of A = Sigma^-1 over the packed moments, e = s - sigma; at the
#     estimates T = (N - 1) F and the scaled statistic T d / tr(U Gamma),
#     U = W - W Delta (Delta'W Delta)^-1 Delta'W, Gamma of divisor N (the
#     means of the deviation products less the products of S_N).
#   ls: the same model by LS, F = 1/2 tr((S - Sigma)^2) = e'W_I e (W_I the
#     normal weight of the identity), by Gauss-Newton steps; the LS
#     chi-square is (N - 1) times the ML function at the LS estimates less
#     its one-step improvement 1/2 g'H^-1 g, g the ML gradient -2 Delta'W e
#     and H = 2 Delta'W Delta its expected information (W of Sigma^-1 at
#     the LS estimates): T = (N - 1) [F_ML - b'(Delta'W Delta)^-1 b],
#     b = Delta'W e.
#   ls-halves: hs9_odd.dat (151 cases) and hs9_even.dat (150) as two
#     groups by LS, group 1's factor variances 1, group 2's free, each
#     group its own factor covariances and error variances, the nine
#     loadings equal across the groups (SET = GVF); sum_g (n_g - 1) F_g
#     minimised, and T = sum_g (n_g - 1) F_ML,g - b'A^-1 b with
#     b = sum_g (n_g - 1) Delta_g'W_g e_g, A = sum_g (n_g - 1) Delta_g'W_g Delta_g.
#   ml-robust-halves: the halves' model by ML, T = sum_g (n_g - 1) F_g, and
#     its scaled statistic over the stacked moments of the groups, W =
#     blockdiag(c_g W_g) and Gamma = blockdiag(Gamma_g / c_g), c_g = n_g / N.
#   crobust: the ml-robust model by ML under CROBUST=2.0,1.25, fitted to
#     the case-robust moments of hs9.dat (robust_moments and gamma_w of
#     ../robust/case_robust_ls_reference.py, which re-weights the cases
#     from their own equations): T = (N - 1) F at the robust covariance
#     matrix S_w, and the scaled statistic T d / tr(U Gamma_w), U as in
#     ml-robust (W of the model's Sigma^-1), Gamma_w of divisor N.
#   missing-ml: the ml-robust model by ML of incomplete data (MISSING=ML,
#     hs9_miss7.dat), the means free: -2 ln L of the observed data
#     minimised by scoring steps on the expected information (the means'
#     block sum_p n_p (Sigma_oo^-1), the covariances' A = sum_p n_p 1/2
#     D'(Sinv x Sinv)D over each pattern's observed set o, no block between
#     them), T = -2 (ln L - ln L_saturated), the saturated moments by EM;
#     the scaled statistic T d / tr(U Gamma), U = A - A Delta (Delta'A
#     Delta)^-1 Delta'A with A at the model's Sigma, Gamma = A0^-1 B0 A0^-1
#     with A0 and the case scores' B0 at the saturated moments, the cases
#     centred on the model's means (all divided by N), as
#     ../robust/missing_corrected_reference.py takes them.
# S has divisor n - 1. Delta by central differences of sigma (exact: sigma
# is at most quadratic in each parameter).
# Each mode ends with the estimates in the order of the technical data
# file's block (per group): the factor variances and covariances (packed by
# rows), E1 .. E9, the loadings of V1 .. V9.
# Run: python3 reduced_gradient_reference.py ml-robust | ls | ls-halves |
#      ml-robust-halves | crobust | missing-ml
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import det, inv, mat, tp  # noqa: E402

DATA = os.path.join(here, "../../data/reference")
P = 9
PAIRS = [(i, j) for i in range(P) for j in range(i + 1)]
NM = len(PAIRS)
FAC = [i // 3 for i in range(P)]


def moments(name):
    rows = [[float(v) for v in line.split()] for line in open(os.path.join(DATA, name)) if line.strip()]
    n = len(rows)
    m = [sum(r[i] for r in rows) / n for i in range(P)]
    z = [[r[i] - m[i] for i in range(P)] for r in rows]
    SN = [[sum(c[i] * c[j] for c in z) / n for j in range(P)] for i in range(P)]
    S = [[SN[i][j] * n / (n - 1.0) for j in range(P)] for i in range(P)]
    G = [[0.0] * NM for _ in range(NM)]
    for c in z:
        v = [c[i] * c[j] for i, j in PAIRS]
        for a in range(NM):
            for b in range(NM):
                G[a][b] += v[a] * v[b] / n
    for a, (i, j) in enumerate(PAIRS):
        for b, (k, l) in enumerate(PAIRS):
            G[a][b] -= SN[i][j] * SN[k][l]
    return n, S, G


def sigma(lam, th, phi):
    return [lam[i] * lam[j] * phi[FAC[i]][FAC[j]] + (th[i] if i == j else 0.0) for i, j in PAIRS]


def full(v):
    X = [[0.0] * P for _ in range(P)]
    for (i, j), x in zip(PAIRS, v):
        X[i][j] = X[j][i] = x
    return X


def normal_weight(A):
    def w(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return [[w(a, b) for b in PAIRS] for a in PAIRS]


IDENTITY_WEIGHT = normal_weight([[1.0 if i == j else 0.0 for j in range(P)] for i in range(P)])


def delta(model, t):
    D = [[0.0] * len(t) for _ in range(NM)]
    for k in range(len(t)):
        u, v = t[:], t[:]
        u[k] += 1e-3
        v[k] -= 1e-3
        su, sv = model(u), model(v)
        for a in range(NM):
            D[a][k] = (su[a] - sv[a]) / 2e-3
    return D


def f_ml(S, sg):
    Sg = full(sg)
    A = inv(Sg)
    return (math.log(det(Sg)) + sum(S[i][j] * A[j][i] for i in range(P) for j in range(P)) - math.log(det(S))
            - P)


def quad(x, A, y):
    return sum(x[a] * sum(A[a][b] * y[b] for b in range(len(y))) for a in range(len(x)))


def normal_terms(groups, t, weight):
    # sum_g w_g Delta_g'W_g Delta_g and sum_g w_g Delta_g'W_g e_g, W_g =
    # weight(sigma_g).
    q = len(t)
    A = [[0.0] * q for _ in range(q)]
    b = [0.0] * q
    for w, S, model in groups:
        sg = model(t)
        e = [S[i][j] - x for (i, j), x in zip(PAIRS, sg)]
        W = weight(sg)
        D = delta(model, t)
        WD = mat(W, D)
        DWD = mat(tp(D), WD)
        for k in range(q):
            b[k] += w * sum(WD[a][k] * e[a] for a in range(NM))
            for l in range(q):
                A[k][l] += w * DWD[k][l]
    return A, b


def fit(groups, t, weight):
    for _ in range(500):
        A, b = normal_terms(groups, t, weight)
        Ai = inv(A)
        step = [sum(Ai[k][l] * b[l] for l in range(len(t))) for k in range(len(t))]
        t = [x + d for x, d in zip(t, step)]
        if max(abs(d) for d in step) < 1e-12:
            break
    return t


def ml_weight(sg):
    return normal_weight(inv(full(sg)))


def ls_weight(sg):
    return IDENTITY_WEIGHT


def ls_chisquare(groups, t):
    A, b = normal_terms(groups, t, ml_weight)
    return sum(w * f_ml(S, model(t)) for w, S, model in groups) - quad(b, inv(A), b)


# One group, unit factor variances, (V2,F1) = (V3,F1): t = the loadings of
# V1, V2 = V3, V4 .. V9 (8), E1 .. E9, F2F1, F3F1, F3F2.
def tied_model(t):
    lam = [t[0], t[1], t[1]] + t[2:8]
    phi = [[1.0, t[17], t[18]], [t[17], 1.0, t[19]], [t[18], t[19], 1.0]]
    return sigma(lam, t[8:17], phi)


def tied_names():
    return (["V1,F1", "V2,F1=V3,F1"] + ["V%d,F%d" % (i + 1, FAC[i] + 1) for i in range(3, 9)] +
            ["E%d" % (i + 1) for i in range(9)] + ["F2,F1", "F3,F1", "F3,F2"])


def one_group(method):
    n, S, G = moments("hs9.dat")
    if method == "crobust":
        sys.path.insert(0, os.path.join(here, "../robust"))
        import case_robust_ls_reference as cr  # noqa: E402
        mu, S = cr.robust_moments()
        G = cr.gamma_w(mu, S)
    start = [0.8, 0.5] + [0.9] * 6 + [0.6] * 9 + [0.4, 0.4, 0.3]
    groups = [(n - 1.0, S, tied_model)]
    t = fit(groups, start, ls_weight if method == "ls" else ml_weight)
    df = NM - len(t)
    if method != "ls":
        sg = tied_model(t)
        T = (n - 1) * f_ml(S, sg)
        W = ml_weight(sg)
        D = delta(tied_model, t)
        WD = mat(W, D)
        M = inv(mat(tp(D), WD))
        U = [[W[a][b] - quad(WD[a], M, WD[b]) for b in range(NM)] for a in range(NM)]
        UG = mat(U, G)
        trace = sum(UG[a][a] for a in range(NM))
        print(method + " T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (T, df, trace, T * df / trace))
    else:
        print("ls chi-square %.6f on %d df" % (ls_chisquare(groups, t), df))
    for name, x in zip(tied_names(), t):
        print("  %-12s %.6f" % (name, x))
    engine = t[17:20] + t[8:17] + [t[0], t[1], t[1]] + t[2:8]
    print("engine order:", ", ".join("%.6f" % x for x in engine))


# Two groups: t = the nine shared loadings; group 1's E1 .. E9, F2F1, F3F1,
# F3F2; group 2's E1 .. E9, F1, F2, F3 (variances), F2F1, F3F1, F3F2.
def half_model(g):
    def model(t):
        lam = t[0:9]
        if g == 0:
            th, v, c = t[9:18], [1.0, 1.0, 1.0], t[18:21]
        else:
            th, v, c = t[21:30], t[30:33], t[33:36]
        phi = [[v[0], c[0], c[1]], [c[0], v[1], c[2]], [c[1], c[2], v[2]]]
        return sigma(lam, th, phi)
    return model


def halves(method):
    groups, gammas, sizes = [], [], []
    for g, name in enumerate(("hs9_odd.dat", "hs9_even.dat")):
        n, S, G = moments(name)
        groups.append((n - 1.0, S, half_model(g)))
        gammas.append(G)
        sizes.append(n)
    start = [0.8] * 9 + [0.6] * 9 + [0.4, 0.4, 0.3] + [0.6] * 9 + [1.0] * 3 + [0.4, 0.4, 0.3]
    t = fit(groups, start, ml_weight if method == "ml" else ls_weight)
    df = 2 * NM - len(t)
    if method == "ml":
        T = sum(w * f_ml(S, model(t)) for w, S, model in groups)
        # The groups stacked: W = blockdiag(c_g W_g), Gamma =
        # blockdiag(Gamma_g / c_g), c_g = n_g / N, Delta the groups'
        # derivatives over the common parameters.
        m = 2 * NM
        W = [[0.0] * m for _ in range(m)]
        G = [[0.0] * m for _ in range(m)]
        D = []
        for g, (w, S, model) in enumerate(groups):
            c = sizes[g] / float(sum(sizes))
            Wg = ml_weight(model(t))
            for a in range(NM):
                for b in range(NM):
                    W[g * NM + a][g * NM + b] = c * Wg[a][b]
                    G[g * NM + a][g * NM + b] = gammas[g][a][b] / c
            D += delta(model, t)
        WD = mat(W, D)
        M = inv(mat(tp(D), WD))
        U = [[W[a][b] - quad(WD[a], M, WD[b]) for b in range(m)] for a in range(m)]
        UG = mat(U, G)
        trace = sum(UG[a][a] for a in range(m))
        print("ml halves T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (T, df, trace, T * df / trace))
    else:
        print("ls halves chi-square %.6f on %d df" % (ls_chisquare(groups, t), df))
    names = (["V%d,F%d" % (i + 1, FAC[i] + 1) for i in range(9)] + ["1:E%d" % (i + 1) for i in range(9)] +
             ["1:F2,F1", "1:F3,F1", "1:F3,F2"] + ["2:E%d" % (i + 1) for i in range(9)] +
             ["2:F1", "2:F2", "2:F3", "2:F2,F1", "2:F3,F1", "2:F3,F2"])
    for name, x in zip(names, t):
        print("  %-12s %.6f" % (name, x))
    first = t[18:21] + t[9:18] + t[0:9]
    v, c = t[30:33], t[33:36]
    second = [v[0], c[0], v[1], c[1], c[2], v[2]] + t[21:30] + t[0:9]
    print("engine order 1:", ", ".join("%.6f" % x for x in first))
    print("engine order 2:", ", ".join("%.6f" % x for x in second))


def missing_ml():
    rows = [[None if v == "*" else float(v) for v in line.split()]
            for line in open(os.path.join(DATA, "hs9_miss7.dat")) if line.strip()]
    N = len(rows)
    patterns = {}
    for r in rows:
        patterns.setdefault(tuple(i for i in range(P) if r[i] is not None), []).append(r)
    index = {pr: a for a, pr in enumerate(PAIRS)}

    def loglik(mu, Sg):
        total = 0.0
        for o, cases in patterns.items():
            Soo = [[Sg[i][j] for j in o] for i in o]
            Wo, logdet = inv(Soo), math.log(det(Soo))
            for r in cases:
                d = [r[i] - mu[i] for i in o]
                total -= 0.5 * (logdet + quad(d, Wo, d))
        return total

    def terms(Sg, centre, scores):
        # A (and with `scores` B) of the covariances divided by N, the
        # covariances' score g and the means' information and score.
        A = [[0.0] * NM for _ in range(NM)]
        B = [[0.0] * NM for _ in range(NM)]
        g, Am, gm = [0.0] * NM, [[0.0] * P for _ in range(P)], [0.0] * P
        for o, cases in patterns.items():
            k = len(o)
            Wo = inv([[Sg[i][j] for j in o] for i in o])
            local = [(a, b) for a in range(k) for b in range(a + 1)]
            at = [index[(o[a], o[b])] for a, b in local]
            for x, (a, b) in enumerate(local):
                for y, (c, d) in enumerate(local):
                    w = (Wo[a][c] * Wo[b][d] + Wo[a][d] * Wo[b][c]) * (0.5 if a == b else 1.0) * (0.5 if c == d else 1.0)
                    A[at[x]][at[y]] += len(cases) * w / N
            for a in range(k):
                for b in range(k):
                    Am[o[a]][o[b]] += len(cases) * Wo[a][b]
            for r in cases:
                d = [r[i] - centre[i] for i in o]
                R = [[d[a] * d[b] - Sg[o[a]][o[b]] for b in range(k)] for a in range(k)]
                Gc = mat(mat(Wo, R), Wo)
                v = [0.0] * NM
                for x, (a, b) in enumerate(local):
                    v[at[x]] = Gc[a][b] * (0.5 if a == b else 1.0)
                    g[at[x]] += v[at[x]]
                for a in range(k):
                    gm[o[a]] += sum(Wo[a][b] * d[b] for b in range(k))
                if scores:
                    for x in at:
                        for y in at:
                            B[x][y] += v[x] * v[y] / N
        return A, B, g, Am, gm

    # The saturated moments by EM.
    mu = [sum(r[i] for r in rows if r[i] is not None) / sum(1 for r in rows if r[i] is not None) for i in range(P)]
    Ss = [[1.0 if i == j else 0.0 for j in range(P)] for i in range(P)]
    for _ in range(500):
        sx, sxx = [0.0] * P, [[0.0] * P for _ in range(P)]
        for o, cases in patterns.items():
            m = [i for i in range(P) if i not in o]
            Woo = inv([[Ss[i][j] for j in o] for i in o])
            Bmo = mat([[Ss[i][j] for j in o] for i in m], Woo) if m else []
            C = [[Ss[m[a]][m[b]] - sum(Bmo[a][k] * Ss[o[k]][m[b]] for k in range(len(o))) for b in range(len(m))]
                 for a in range(len(m))]
            for r in cases:
                x = [r[i] if r[i] is not None else 0.0 for i in range(P)]
                for a, i in enumerate(m):
                    x[i] = mu[i] + sum(Bmo[a][k] * (r[o[k]] - mu[o[k]]) for k in range(len(o)))
                for i in range(P):
                    sx[i] += x[i]
                    for j in range(P):
                        sxx[i][j] += x[i] * x[j]
                for a, i in enumerate(m):
                    for b, j in enumerate(m):
                        sxx[i][j] += C[a][b]
        new_mu = [v / N for v in sx]
        new_S = [[sxx[i][j] / N - new_mu[i] * new_mu[j] for j in range(P)] for i in range(P)]
        change = max(abs(new_S[i][j] - Ss[i][j]) for i in range(P) for j in range(P)) + max(
            abs(a - b) for a, b in zip(new_mu, mu))
        mu, Ss = new_mu, new_S
        if change < 1e-13:
            break
    saturated = loglik(mu, Ss)

    t = [0.8, 0.5] + [0.9] * 6 + [0.6] * 9 + [0.4, 0.4, 0.3]
    m = mu[:]
    for _ in range(200):
        Sg = full(tied_model(t))
        A, _, g, Am, gm = terms(Sg, m, False)
        D = delta(tied_model, t)
        AD = mat(A, D)
        step = mat(inv(mat(tp(D), AD)), [[sum(D[a][k] * g[a] for a in range(NM)) / N] for k in range(len(t))])
        mstep = mat(inv(Am), [[x] for x in gm])
        t = [x + d[0] for x, d in zip(t, step)]
        m = [x + d[0] for x, d in zip(m, mstep)]
        if max(abs(d[0]) for d in step + mstep) < 1e-12:
            break
    Sg = full(tied_model(t))
    T = -2.0 * (loglik(m, Sg) - saturated)
    df = NM - len(t)
    D = delta(tied_model, t)
    A, _, _, _, _ = terms(Sg, m, False)
    AD = mat(A, D)
    M = inv(mat(tp(D), AD))
    U = [[A[a][b] - quad(AD[a], M, AD[b]) for b in range(NM)] for a in range(NM)]
    A0, B0, _, _, _ = terms(Ss, m, True)
    A0i = inv(A0)
    UG = mat(U, mat(mat(A0i, B0), A0i))
    trace = sum(UG[a][a] for a in range(NM))
    print("missing-ml T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (T, df, trace, T * df / trace))
    print("means:", ", ".join("%.6f" % x for x in m))
    engine = t[17:20] + t[8:17] + [t[0], t[1], t[1]] + t[2:8]
    print("engine order:", ", ".join("%.6f" % x for x in engine))


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else "ml-robust"
    if mode == "ml-robust":
        one_group("ml")
    elif mode == "ls":
        one_group("ls")
    elif mode == "crobust":
        one_group("crobust")
    elif mode == "missing-ml":
        missing_ml()
    elif mode == "ml-robust-halves":
        halves("ml")
    else:
        halves("ls")
