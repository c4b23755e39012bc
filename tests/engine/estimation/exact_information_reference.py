# The reference of exact_information_zavcalc_test.cpp in plain python (no
# numpy): ML with means on hs9.dat, V_i = F1 + E_i, F1 = g V999 + D1, so
# Sigma = D1 11' + diag(E) and mu = g 1, both linear in the parameters.
# F = log|Sigma| + tr(S Sigma^-1) + (x - mu)' Sigma^-1 (x - mu) - log|S| - p
# (S of divisor N - 1) is minimised by Newton steps on its central-
# difference derivatives; its Hessian H at the minimum is the exact
# observed information (no second derivatives of the moments, the model
# being linear), the standard errors sqrt(diag((H/2)^-1) / (N - 1)); beside
# them those of the expected information Delta' W Delta (W the normal
# weight of the covariances and S^-1-type weight of the means at Sigma).
# With "halves" (the hs9 folder after it or the project's): the odd- and
# the even-numbered cases of hs9.dat (hs9_odd.dat, hs9_even.dat) as two
# groups of V1-V3, each its own D1 and E, g equal across them: T =
# sum_g (n_g - 1) F_g (S_g of divisor n_g - 1), its Hessian H_T the exact
# observed information (the model still linear), standard errors
# sqrt(diag((H_T/2)^-1)).
# With "missing" (the folder of hs9_miss7.dat after it or the project's):
# V1, V5 and V9 of hs9_miss7.dat ("*" missing), its first 101 cases and its
# other 200 as two groups, the same model (each group its own D1 and E, g
# equal across them) fitted to the incomplete data: each group's -2 ln L_g
# = sum over its cases of log|Sigma_o| + (x_o - mu_o)' Sigma_o^-1 (x_o -
# mu_o) on the case's observed variables o, taken per case at the group
# weight (n_g - 1): T = sum_g (n_g - 1) / n_g (-2 ln L_g), minimised by
# Newton steps on central differences; the exact observed information is
# its Hessian H_T (the model linear), standard errors sqrt(diag((H_T/2)^-1)),
# beside them those of the plain likelihood's maximum (sum_g -2 ln L_g).
# With "gls" (the path of hs9.dat after it or the project's): the same
# model of V1 .. Vp (p = 2, 3) by GLS, F = 1/2 tr[((S - Sigma) S^-1)^2] +
# (x - mu)' S^-1 (x - mu) minimised by Newton steps, and its exact
# observed information as the ML one's is formed with the method's own
# weight in Sigma^-1's place: the Hessian of the ML function above in the
# model's directions, taken at the covariances S instead of Sigma (the
# model shifted by S - Sigma, its means left), the residual means those of
# the GLS estimates; standard errors sqrt(diag((H/2)^-1) / (N - 1)).
# With "ls": the same by LS, F = 1/2 tr[(S - Sigma)^2] + (x - mu)'(x - mu),
# whose second derivatives in the moments are constant: the standard
# errors those of its sandwich H^-1 C H^-1 / (N - 1), H the Hessian of F,
# C the covariance of its gradient, 2 tr(dSigma_a Sigma dSigma_b Sigma) +
# 4 dmu_a' Sigma dmu_b at the LS model; the LS chi-square (N - 1) times the
# ML function at the LS estimates less its Newton step's decrease
# 1/2 g' H_ML^-1 g, H_ML its exact Hessian there (the model linear).
# With "gls-halves" (the hs9 folder after it or the project's): the halves'
# model above by GLS, T = sum_g (n_g - 1) F_g of the GLS functions, each
# group's exact information its shifted ML Hessian as with "gls", the
# standard errors sqrt(diag((H_T/2)^-1)).
# Run: python3 exact_information_reference.py [path of hs9.dat]
#      python3 exact_information_reference.py gls | ls [path of hs9.dat]
#      python3 exact_information_reference.py gls-halves [hs9 folder]
#      python3 exact_information_reference.py ls-halves [hs9 folder]
# (ls-halves: the halves by LS, T = sum_g w_g F_g, w_g = n_g - 1, its
# sandwich H^-1 (sum_g w_g C_g) H^-1, H = sum_g w_g H_g, C_g as with "ls",
# and the chi-square sum_g w_g F_ML,g less 1/2 G'H_ML^-1 G of the ML
# functions' exact Hessian at the LS estimates.)
#      python3 exact_information_reference.py halves [hs9 folder]
#      python3 exact_information_reference.py robust (see robust)
#      python3 exact_information_reference.py robust-halves [hs9 folder]
#      (see robust_halves)
#      python3 exact_information_reference.py ls-robust (see ls_robust)
#      python3 exact_information_reference.py missing [folder]
import math, os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import det, inv  # noqa: E402
HALVES = sys.argv[1:2] in (["halves"], ["robust-halves"]) and __name__ == "__main__"
MISSING = sys.argv[1:2] == ["missing"] and __name__ == "__main__"
GLS = sys.argv[1:2] in (["gls"], ["ls"]) and __name__ == "__main__"
GLS_HALVES = sys.argv[1:2] in (["gls-halves"], ["ls-halves"]) and __name__ == "__main__"
ROBUST = sys.argv[1:2] in (["robust"], ["ls-robust"]) and __name__ == "__main__"
FOLDER = sys.argv[2] if (HALVES or MISSING or GLS_HALVES) and len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../data/reference")
path = sys.argv[2] if GLS and len(sys.argv) > 2 else sys.argv[1] if len(sys.argv) > 1 and __name__ == "__main__" and not (HALVES or MISSING or GLS or GLS_HALVES or ROBUST) else os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../data/reference/hs9.dat")
rows = [[float(v) for v in line.split()] for line in open(path) if line.strip()]
N = len(rows)
def case(p):
    x = [sum(r[i] for r in rows) / N for i in range(p)]
    S = [[sum((r[i] - x[i]) * (r[j] - x[j]) for r in rows) / (N - 1) for j in range(p)] for i in range(p)]
    return x, S
def model(t, p):
    g, d1 = t[0], t[1]
    Sg = [[d1 + (t[2 + i] if i == j else 0.0) for j in range(p)] for i in range(p)]
    return Sg, [g] * p
def F(t, x, S, p):
    Sg, mu = model(t, p)
    W = inv(Sg)
    r = [x[i] - mu[i] for i in range(p)]
    tr = sum(S[i][j] * W[j][i] for i in range(p) for j in range(p))
    q = sum(r[i] * W[i][j] * r[j] for i in range(p) for j in range(p))
    return math.log(det(Sg)) + tr + q - math.log(det(S)) - p
def hessian(f, t, h=1e-4):
    n = len(t); H = [[0.0] * n for _ in range(n)]
    for a in range(n):
        for b in range(n):
            def v(da, db):
                u = t[:]; u[a] += da; u[b] += db; return f(u)
            ha = h * max(1, abs(t[a])); hb = h * max(1, abs(t[b]))
            H[a][b] = (v(ha, hb) - v(ha, -hb) - v(-ha, hb) + v(-ha, -hb)) / (4 * ha * hb)
    return H
def grad(f, t, h=1e-6):
    g = []
    for a in range(len(t)):
        u = t[:]; w = t[:]; ha = h * max(1, abs(t[a])); u[a] += ha; w[a] -= ha
        g.append((f(u) - f(w)) / (2 * ha))
    return g
def expected(t, p):
    # Delta' W Delta with W = 1/2 D'(Sigma^-1 x Sigma^-1)D on the covariances
    # and Sigma^-1 on the means: the Fisher information of F / 2.
    Sg, _ = model(t, p); A = inv(Sg)
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]
    n = len(t)
    def dS(k):
        if k == 0: return [[0.0] * p for _ in range(p)], [1.0] * p
        if k == 1: return [[1.0] * p for _ in range(p)], [0.0] * p
        return [[1.0 if i == j == k - 2 else 0.0 for j in range(p)] for i in range(p)], [0.0] * p
    I = [[0.0] * n for _ in range(n)]
    for a in range(n):
        Ca, ma = dS(a)
        for b in range(n):
            Cb, mb = dS(b)
            X = [[sum(A[i][k] * Ca[k][l] for k in range(p)) for l in range(p)] for i in range(p)]
            Y = [[sum(A[i][k] * Cb[k][l] for k in range(p)) for l in range(p)] for i in range(p)]
            tr = sum(X[i][j] * Y[j][i] for i in range(p) for j in range(p))
            I[a][b] = 0.5 * tr + sum(ma[i] * A[i][j] * mb[j] for i in range(p) for j in range(p))
    return I
def ses(I):
    C = inv(I)
    return [math.sqrt(C[k][k] / (N - 1)) for k in range(len(I))]
def newton(f, t):
    for _ in range(30):
        g = grad(f, t); H = inv(hessian(f, t))
        t = [t[a] - sum(H[a][b] * g[b] for b in range(len(t))) for a in range(len(t))]
    return t
def read_halves(p):
    # Each half's n, means and covariances (divisor n - 1) of its first p variables.
    groups = []
    for name in ("hs9_odd.dat", "hs9_even.dat"):
        X = [[float(v) for v in line.split()] for line in open(os.path.join(FOLDER, name)) if line.strip()]
        n = len(X)
        x = [sum(r[i] for r in X) / n for i in range(p)]
        S = [[sum((r[i] - x[i]) * (r[j] - x[j]) for r in X) / (n - 1) for j in range(p)] for i in range(p)]
        groups.append((n, x, S))
    return groups
def fit(p):
    # The ML estimates (g, D1, E1 .. Ep) of V1 .. Vp by Newton steps.
    x, S = case(p)
    f = lambda t: F(t, x, S, p)
    t = [sum(x) / p, S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(f, t)
    return t, f
def halves(p=3):
    # g shared, then each group's D1 and E (1 + 2(1 + p) values).
    groups = read_halves(p)
    split = lambda t: [[t[0]] + t[1:2 + p], [t[0]] + t[2 + p:]]
    T = lambda t: sum((n - 1) * F(u, x, S, p) for (n, x, S), u in zip(groups, split(t)))
    t = [sum(groups[0][1]) / p]
    for n, x, S in groups:
        t += [S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(T, t)
    C = inv([[0.5 * v for v in row] for row in hessian(T, t)])
    print("halves: chi-square", T(t), "|gradient|", max(abs(v) for v in grad(T, t)))
    names = ["g (F1,V999)"] + ["%d:%s" % (k, m) for k in (1, 2) for m in ["D1"] + ["E%d" % (i + 1) for i in range(p)]]
    for k, name in enumerate(names):
        print("  %-12s estimate %.8f  se exact %.8f" % (name, t[k], math.sqrt(C[k][k])))
def pattern_sums(X):
    # Per missing-data pattern: its observed variables, its case count and
    # the sums of x_o and of x_o x_o'.
    out = {}
    for r in X:
        o = tuple(i for i, v in enumerate(r) if v is not None)
        n, s1, s2 = out.get(o, (0, [0.0] * len(o), [[0.0] * len(o) for _ in o]))
        x = [r[i] for i in o]
        out[o] = (n + 1, [s1[a] + x[a] for a in range(len(o))],
                  [[s2[a][b] + x[a] * x[b] for b in range(len(o))] for a in range(len(o))])
    return out
def minus_two_ln_l(u, patterns, p):
    # sum over the cases of log|Sigma_o| + (x_o - mu_o)' Sigma_o^-1 (x_o - mu_o)
    Sg, mu = model(u, p)
    f = 0.0
    for o, (n, s1, s2) in patterns.items():
        k = len(o)
        So = [[Sg[i][j] for j in o] for i in o]
        W = inv(So); m = [mu[i] for i in o]
        # sum (x - m)(x - m)' = s2 - s1 m' - m s1' + n m m'
        C = [[s2[a][b] - s1[a] * m[b] - m[a] * s1[b] + n * m[a] * m[b] for b in range(k)] for a in range(k)]
        f += n * math.log(det(So)) + sum(W[a][b] * C[b][a] for a in range(k) for b in range(k))
    return f
def missing(p=3, columns=(0, 4, 8), first=101):
    rows = [[None if v == "*" else float(v) for v in line.split()] for line in open(os.path.join(FOLDER, "hs9_miss7.dat")) if line.strip()]
    rows = [[r[c] for c in columns] for r in rows]
    groups = [(len(X), pattern_sums(X)) for X in (rows[:first], rows[first:])]
    split = lambda t: [[t[0]] + t[1:2 + p], [t[0]] + t[2 + p:]]
    def solve(T):
        t = [5.0] + [0.5, 1.0, 1.0, 1.0] * 2
        for _ in range(40):
            g = grad(T, t); H = inv(hessian(T, t))
            t = [t[a] - sum(H[a][b] * g[b] for b in range(len(t))) for a in range(len(t))]
        return t
    T = lambda t: sum((n - 1) / n * minus_two_ln_l(u, pt, p) for (n, pt), u in zip(groups, split(t)))
    L = lambda t: sum(minus_two_ln_l(u, pt, p) for (n, pt), u in zip(groups, split(t)))
    t = solve(T)
    C = inv([[0.5 * v for v in row] for row in hessian(T, t)])
    print("missing: groups of", [n for n, _ in groups], "patterns", [len(pt) for _, pt in groups])
    print("  T", T(t), "|gradient|", max(abs(v) for v in grad(T, t)))
    tl = solve(L)
    print("  plain likelihood's maximum: -2 ln L", L(tl), "|gradient|", max(abs(v) for v in grad(L, tl)))
    names = ["g (F1,V999)"] + ["%d:%s" % (k, m) for k in (1, 2) for m in ["D1"] + ["E%d" % (i + 1) for i in range(p)]]
    for k, name in enumerate(names):
        print("  %-12s estimate %.8f  se exact %.8f  (plain maximum %.8f)" % (name, t[k], math.sqrt(C[k][k]), tl[k]))
def gls_f(t, x, S, W, p):
    Sg, mu = model(t, p)
    E = [[sum((S[i][k] - Sg[i][k]) * W[k][j] for k in range(p)) for j in range(p)] for i in range(p)]
    r = [x[i] - mu[i] for i in range(p)]
    return 0.5 * sum(E[i][j] * E[j][i] for i in range(p) for j in range(p)) + sum(r[i] * W[i][j] * r[j] for i in range(p) for j in range(p))
def shifted_ml(u, t, x, S, p):
    # The ML function of the model shifted to the covariances S at t.
    Sh, _ = model(t, p)
    Sg, mu = model(u, p)
    Sg = [[Sg[i][j] + S[i][j] - Sh[i][j] for j in range(p)] for i in range(p)]
    W2 = inv(Sg)
    r = [x[i] - mu[i] for i in range(p)]
    return (math.log(det(Sg)) + sum(S[i][j] * W2[j][i] for i in range(p) for j in range(p))
            + sum(r[i] * W2[i][j] * r[j] for i in range(p) for j in range(p)))
def ls_f(t, x, S, p):
    Sg, mu = model(t, p)
    return 0.5 * sum((S[i][j] - Sg[i][j]) ** 2 for i in range(p) for j in range(p)) + sum((x[i] - mu[i]) ** 2 for i in range(p))
def gls(p):
    x, S = case(p)
    W = inv(S)
    f = lambda t: gls_f(t, x, S, W, p)
    t = [sum(x) / p, S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(f, t)
    shifted = lambda u: shifted_ml(u, t, x, S, p)
    obs = ses([[0.5 * v for v in row] for row in hessian(shifted, t)])
    print("gls p =", p, "chi-square", (N - 1) * f(t), "|gradient|", max(abs(v) for v in grad(f, t)))
    for name, e, o in zip(["g (F1,V999)", "D1"] + ["E%d" % (i + 1) for i in range(p)], t, obs):
        print("  %-12s estimate %.8f  se exact %.8f" % (name, e, o))
def ls(p):
    x, S = case(p)
    f = lambda t: ls_f(t, x, S, p)
    t = [sum(x) / p, S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(f, t)
    Sg, mu = model(t, p)
    n = len(t)
    def d(k):
        # the model's derivatives (linear: exact by differences of 1)
        u = t[:]; u[k] += 1.0
        S1, m1 = model(u, p)
        return [[S1[i][j] - Sg[i][j] for j in range(p)] for i in range(p)], [m1[i] - mu[i] for i in range(p)]
    D = [d(k) for k in range(n)]
    mm = lambda A, B: [[sum(A[i][k] * B[k][j] for k in range(p)) for j in range(p)] for i in range(p)]
    C = [[2 * sum(mm(mm(Da, Sg), mm(Db, Sg))[i][i] for i in range(p))
          + 4 * sum(ma[i] * Sg[i][j] * mb[j] for i in range(p) for j in range(p))
          for Db, mb in D] for Da, ma in D]
    Hi = inv(hessian(f, t))
    V = [[sum(Hi[a][k] * C[k][l] * Hi[l][b] for k in range(n) for l in range(n)) for b in range(n)] for a in range(n)]
    fml = lambda u: F(u, x, S, p)
    gm = grad(fml, t); Hm = inv(hessian(fml, t))
    chi = (N - 1) * (fml(t) - 0.5 * sum(gm[a] * Hm[a][b] * gm[b] for a in range(n) for b in range(n)))
    print("ls p =", p, "chi-square", chi, "|gradient|", max(abs(v) for v in grad(f, t)))
    for k, (name, e) in enumerate(zip(["g (F1,V999)", "D1"] + ["E%d" % (i + 1) for i in range(p)], t)):
        print("  %-12s estimate %.8f  se %.8f" % (name, e, math.sqrt(V[k][k] / (N - 1))))
def gls_halves(p=3):
    groups = [(n, x, S, inv(S)) for n, x, S in read_halves(p)]
    split = lambda t: [[t[0]] + t[1:2 + p], [t[0]] + t[2 + p:]]
    T = lambda t: sum((n - 1) * gls_f(u, x, S, W, p) for (n, x, S, W), u in zip(groups, split(t)))
    t = [sum(groups[0][1]) / p]
    for n, x, S, W in groups:
        t += [S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(T, t)
    E = lambda v: sum((n - 1) * shifted_ml(u, w, x, S, p) for (n, x, S, W), u, w in zip(groups, split(v), split(t)))
    C = inv([[0.5 * v for v in row] for row in hessian(E, t)])
    print("gls halves: chi-square", T(t), "|gradient|", max(abs(v) for v in grad(T, t)))
    names = ["g (F1,V999)"] + ["%d:%s" % (k, m) for k in (1, 2) for m in ["D1"] + ["E%d" % (i + 1) for i in range(p)]]
    for k, name in enumerate(names):
        print("  %-12s estimate %.8f  se exact %.8f" % (name, t[k], math.sqrt(C[k][k])))
def ls_halves(p=3):
    groups = read_halves(p)
    split = lambda t: [[t[0]] + t[1:2 + p], [t[0]] + t[2 + p:]]
    T = lambda t: sum((n - 1) * ls_f(u, x, S, p) for (n, x, S), u in zip(groups, split(t)))
    t = [sum(groups[0][1]) / p]
    for n, x, S in groups:
        t += [S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(T, t)
    q = len(t)
    mm = lambda A, B: [[sum(A[i][k] * B[k][j] for k in range(p)) for j in range(p)] for i in range(p)]
    C = [[0.0] * q for _ in range(q)]
    for g_, ((n, x, S), u) in enumerate(zip(groups, split(t))):
        Sg, mu = model(u, p)
        at = [0] + list(range(1 + g_ * (1 + p), 2 + p + g_ * (1 + p)))
        D = []
        for k in range(len(u)):
            v = u[:]; v[k] += 1.0
            S1, m1 = model(v, p)
            D.append(([[S1[i][j] - Sg[i][j] for j in range(p)] for i in range(p)], [m1[i] - mu[i] for i in range(p)]))
        for a, (Da, ma) in enumerate(D):
            for b, (Db, mb) in enumerate(D):
                C[at[a]][at[b]] += (n - 1) * (2 * sum(mm(mm(Da, Sg), mm(Db, Sg))[i][i] for i in range(p))
                                             + 4 * sum(ma[i] * Sg[i][j] * mb[j] for i in range(p) for j in range(p)))
    Hi = inv(hessian(T, t))
    V = [[sum(Hi[a][k] * C[k][l] * Hi[l][b] for k in range(q) for l in range(q)) for b in range(q)] for a in range(q)]
    ML = lambda v: sum((n - 1) * F(u, x, S, p) for (n, x, S), u in zip(groups, split(v)))
    G = grad(ML, t); Hm = inv(hessian(ML, t))
    chi = ML(t) - 0.5 * sum(G[a] * Hm[a][b] * G[b] for a in range(q) for b in range(q))
    print("ls halves: chi-square", chi, "|gradient|", max(abs(v) for v in grad(T, t)))
    names = ["g (F1,V999)"] + ["%d:%s" % (k, m) for k in (1, 2) for m in ["D1"] + ["E%d" % (i + 1) for i in range(p)]]
    for k, name in enumerate(names):
        print("  %-12s estimate %.8f  se %.8f" % (name, t[k], math.sqrt(V[k][k])))
def of_moments(fun, pairs, p):
    """fun(u, mean, S, p) as a function of u and the moments m = (vech S
    over pairs, mean)."""
    ps = len(pairs)
    def F_m(u, sm):
        Sm = [[0.0] * p for _ in range(p)]
        for k, (i, j) in enumerate(pairs):
            Sm[i][j] = Sm[j][i] = sm[k]
        return fun(u, sm[ps:], Sm, p)
    return F_m


def cross_derivatives(F_m, t, s0):
    """X[a][r] = d2 F_m / dt_a dm_r at (t, s0), by central differences of
    steps 1e-4 relative (absolute below 1)."""
    X = [[0.0] * len(s0) for _ in t]
    for a in range(len(t)):
        ha = 1e-4 * max(1, abs(t[a]))
        for r in range(len(s0)):
            hr = 1e-4 * max(1, abs(s0[r]))
            def v(da, dr):
                u = t[:]; u[a] += da; sm = s0[:]; sm[r] += dr
                return F_m(u, sm)
            X[a][r] = (v(ha, hr) - v(ha, -hr) - v(-ha, hr) + v(-ha, -hr)) / (4 * ha * hr)
    return X


def robust(columns):
    # METHOD=ML,ROBUST with SE=EXACTOBS ("robust"): the sandwich's bread the
    # exact information H/2 (H the Hessian of F, the model linear), its
    # middle the derivative of the gradient in the sample moments m =
    # (vech S, x): J = -H^-1 X, X[a][r] = d2 F / dt_a dm_r by central
    # differences, the robust covariance J Gamma J' / (N - 1); Gamma over
    # the central covariances then the means (../robust/equal_means_model.py:
    # Gamma_N, the third moments, the model's Sigma in the means' block).
    # U = W - 1/2 X'H^-1 X, W = blockdiag(1/2 D'(A x A)D, A), A = Sigma^-1 at
    # the estimates; scaled T d / tr(U Gamma). Beside it the form that takes
    # the observed Hessian in the moments as W (-1/2 Dsum(A, A) + Dsum(A,
    # A G A), G = S + r r', its mean rows A and the cross terms of r), U =
    # W - W Delta (Delta'W Delta)^-1 Delta'W: that W is no positive weight
    # once the model misfits (T 872.6 on 4 df here), its trace negative.
    # The independence model (diag(S), its means free): W0 the observed
    # form at A0 = diag(S)^-1 with zero mean residuals, U0 = W0 - W0 K
    # (K'W0 K)^-1 K'W0 over the covariances, K the variances' columns.
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../robust"))
    from equal_means_model import normal_weight, robust_gamma, sample_moments
    from plain_matrices import mat, tp, tr
    global rows
    every, rows, p = rows, [[r[c] for c in columns] for r in rows], len(columns)
    t, f = fit(p)
    x, S = case(p)
    _, pairs, SN, GN, m3 = sample_moments(rows, p)
    Sg, mu = model(t, p)
    ps, q = len(pairs), len(t)
    m = ps + p
    G = robust_gamma(GN, m3, Sg)
    H = hessian(f, t)
    s0 = [S[i][j] for (i, j) in pairs] + x
    X = cross_derivatives(of_moments(F, pairs, p), t, s0)
    Hi = inv(H)
    J = [[-sum(Hi[a][b] * X[b][r] for b in range(q)) for r in range(m)] for a in range(q)]
    cov = mat(mat(J, G), tp(J))
    W = normal_weight(inv(Sg), pairs, p)
    U = [[W[r][c] - 0.5 * sum(X[a][r] * Hi[a][b] * X[b][c] for a in range(q) for b in range(q))
          for c in range(m)] for r in range(m)]
    T = (N - 1) * f(t)
    d = m - q
    UG = mat(U, G)
    print("robust V%s: T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (",V".join(str(c + 1) for c in columns), T, d, tr(UG), T * d / tr(UG)))
    print("  tr((U Gamma)^2) %.8f" % tr(mat(UG, UG)))
    for name, k in zip(["g (F1,V999)", "D1"] + ["E%d" % (c + 1) for c in columns], range(q)):
        print("  %-12s estimate %.8f  robust se %.8f" % (name, t[k], math.sqrt(cov[k][k] / (N - 1))))
    # The observed Hessian in the moments as the weight.
    A = inv(Sg)
    r = [mu[i] - x[i] for i in range(p)]
    Gm = [[S[i][j] + r[i] * r[j] for j in range(p)] for i in range(p)]
    B = mat(mat(A, Gm), A)
    def dsum(P_, Q_, i, j, k, l):
        terms = {((i, k), (j, l)), ((i, l), (j, k)), ((j, k), (i, l)), ((j, l), (i, k))}
        return sum(P_[a][c] * Q_[b][e] for (a, c), (b, e) in terms)
    Wo = [[0.0] * m for _ in range(m)]
    for a_, (i, j) in enumerate(pairs):
        for b_, (k, l) in enumerate(pairs):
            Wo[a_][b_] = -0.5 * dsum(A, A, i, j, k, l) + 0.5 * (dsum(A, B, i, j, k, l) + dsum(B, A, i, j, k, l))
    vv = [-sum(A[i][j] * r[j] for j in range(p)) for i in range(p)]
    for i in range(p):
        for j in range(p):
            Wo[ps + i][ps + j] = A[i][j]
        for b_, (k, l) in enumerate(pairs):
            c = A[i][k] * vv[l] + (A[i][l] * vv[k] if k != l else 0.0)
            Wo[ps + i][b_] = Wo[b_][ps + i] = c
    Dl = [[(model([t[c] + (1.0 if c == a else 0.0) for c in range(q)], p)[0][i][j] - Sg[i][j]) for (i, j) in pairs]
          + [model([t[c] + (1.0 if c == a else 0.0) for c in range(q)], p)[1][i] - mu[i] for i in range(p)]
          for a in range(q)]
    D = tp(Dl)
    WD = mat(Wo, D)
    R = mat(mat(WD, inv(mat(tp(D), WD))), tp(WD))
    Ul = [[Wo[a][b] - R[a][b] for b in range(m)] for a in range(m)]
    print("  observed Hessian as the weight: tr(U Gamma) %.8f" % tr(mat(Ul, G)))
    A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
    B0 = mat(mat(A0, S), A0)
    W0 = [[-0.5 * dsum(A0, A0, i, j, k, l) + 0.5 * (dsum(A0, B0, i, j, k, l) + dsum(B0, A0, i, j, k, l))
           for (k, l) in pairs] for (i, j) in pairs]
    K = [[1.0 if i == j == c else 0.0 for c in range(p)] for (i, j) in pairs]
    WK = mat(W0, K)
    U0 = [[W0[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WK, inv(mat(tp(K), WK))), tp(WK)))]
    print("  independence tr(U0 Gamma) %.8f" % tr(mat(U0, GN)))
    rows = every
def robust_halves(columns=(7, 8)):
    # METHOD=ML,ROBUST with SE=EXACTOBS of two groups ("robust-halves"):
    # the odd- and the even-numbered cases of hs9 (hs9_odd.dat,
    # hs9_even.dat) on V8 and V9, each group its own D1 and E, g equal
    # across them; T = sum_g c_g F_g, c_g = n_g - 1 (the engine's group
    # weights (n_g - 1)/(N - G) up to their common factor), its Hessian
    # H_T = sum_g c_g H_g the exact information (the model linear), each
    # group's H_g its ML function's at its own moments. The robust
    # covariance of the estimates H_T^-1 (sum_g c_g X_g Gamma_g X_g')
    # H_T^-1 (times 4 over the halves: H_T/2 the bread), X_g[a][r] =
    # d2 F_g / dt_a dm_r in the group's moments m = (vech S, x), Gamma_g as
    # with "robust" (divisor n_g, the model's Sigma_g in the means' block).
    # The stacked z_g = sqrt(c_g) e_g have covariance Gamma_g, T = z'U z
    # to second order with U_gh = [g = h] W_g - 1/2 sqrt(c_g c_h) X_g'
    # H_T^-1 X_h (W_g the normal weight at group g's estimates): scaled T d
    # / tr(U Gamma), mean- and variance-adjusted T tr(U Gamma) /
    # tr((U Gamma)^2) on tr(U Gamma)^2 / tr((U Gamma)^2) degrees of
    # freedom; the independence model's trace the sum of each group's
    # (its own diagonal model, as with "robust").
    from plain_matrices import mat, tp, tr
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../robust"))
    from equal_means_model import normal_weight, robust_gamma, sample_moments
    p = len(columns)
    groups = []
    for name in ("hs9_odd.dat", "hs9_even.dat"):
        X_ = [[float(v) for v in line.split()] for line in open(os.path.join(FOLDER, name)) if line.strip()]
        groups.append([[r[c] for c in columns] for r in X_])
    q1 = 2 + p
    split = lambda t: [[t[0]] + t[1:1 + q1 - 1], [t[0]] + t[q1:]]
    moments = []
    for X_ in groups:
        n = len(X_)
        x = [sum(r[i] for r in X_) / n for i in range(p)]
        S = [[sum((r[i] - x[i]) * (r[j] - x[j]) for r in X_) / (n - 1) for j in range(p)] for i in range(p)]
        moments.append((n, x, S))
    T = lambda t: sum((n - 1) * F(u, x, S, p) for (n, x, S), u in zip(moments, split(t)))
    t = [sum(moments[0][1]) / p]
    for n, x, S in moments:
        t += [S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(T, t)
    q = len(t)
    H = hessian(T, t)
    Hi = inv(H)
    at = [[0] + list(range(1, q1)), [0] + list(range(q1, q))]
    parts = []
    for g_, (X_, (n, x, S), u) in enumerate(zip(groups, moments, split(t))):
        _, pairs, SN, GN, m3 = sample_moments(X_, p)
        Sg, mu = model(u, p)
        ps = len(pairs)
        m = ps + p
        s0 = [S[i][j] for (i, j) in pairs] + x
        # X over the run's parameters (zero rows for the other group's).
        Xg = [[0.0] * m for _ in range(q)]
        for a, row in zip(at[g_], cross_derivatives(of_moments(F, pairs, p), u, s0)):
            Xg[a] = row
        A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
        B0 = mat(mat(A0, S), A0)
        def dsum(P_, Q_, i, j, k, l):
            terms = {((i, k), (j, l)), ((i, l), (j, k)), ((j, k), (i, l)), ((j, l), (i, k))}
            return sum(P_[a][c] * Q_[b][e] for (a, c), (b, e) in terms)
        W0 = [[-0.5 * dsum(A0, A0, i, j, k, l) + 0.5 * (dsum(A0, B0, i, j, k, l) + dsum(B0, A0, i, j, k, l))
               for (k, l) in pairs] for (i, j) in pairs]
        K = [[1.0 if i == j == c else 0.0 for c in range(p)] for (i, j) in pairs]
        WK = mat(W0, K)
        U0 = [[W0[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WK, inv(mat(tp(K), WK))), tp(WK)))]
        parts.append(dict(c=n - 1.0, X=Xg, G=robust_gamma(GN, m3, Sg), W=normal_weight(inv(Sg), pairs, p), m=m,
                          t0=tr(mat(U0, GN))))
    Mid = [[sum(P["c"] * sum(P["X"][a][r] * P["G"][r][s_] * P["X"][b][s_] for r in range(P["m"]) for s_ in range(P["m"]))
                for P in parts) for b in range(q)] for a in range(q)]
    cov = mat(mat(Hi, Mid), Hi)
    U = {}
    for g_, P in enumerate(parts):
        for h_, Q in enumerate(parts):
            XHX = mat(mat(tp(P["X"]), Hi), Q["X"])
            U[g_, h_] = [[(P["W"][r][c] if g_ == h_ else 0.0) - 0.5 * math.sqrt(P["c"] * Q["c"]) * XHX[r][c]
                          for c in range(Q["m"])] for r in range(P["m"])]
    UG = {(g_, h_): mat(U[g_, h_], parts[h_]["G"]) for g_ in range(2) for h_ in range(2)}
    t1 = sum(tr(UG[g_, g_]) for g_ in range(2))
    t2 = sum(tr(mat(UG[g_, h_], UG[h_, g_])) for g_ in range(2) for h_ in range(2))
    chi = T(t)
    d = sum(P["m"] for P in parts) - q
    print("robust halves V%s: T %.6f on %d df, |gradient| %.2e" % (",V".join(str(c + 1) for c in columns), chi, d,
                                                                  max(abs(v) for v in grad(T, t))))
    print("  tr(U Gamma) %.8f  tr((U Gamma)^2) %.8f  scaled %.6f  adjusted %.6f on %.4f df" %
          (t1, t2, chi * d / t1, chi * t1 / t2, t1 * t1 / t2))
    print("  independence trace %.8f (groups %s)" % (sum(P["t0"] for P in parts), [round(P["t0"], 8) for P in parts]))
    C = inv([[0.5 * v for v in row] for row in H])
    names = ["g (F1,V999)"] + ["%d:%s" % (k, m) for k in (1, 2) for m in ["D1"] + ["E%d" % (c + 1) for c in columns]]
    for k, name in enumerate(names):
        print("  %-12s estimate %.8f  se exact %.8f  robust se %.8f" % (name, t[k], math.sqrt(C[k][k]),
                                                                       math.sqrt(cov[k][k])))
def ls_robust(columns=(0, 1, 2)):
    # METHOD=LS,ROBUST with SE=EXACTOBS ("ls-robust"): the LS fit of "ls"
    # on the given variables of hs9.dat. The LS function's second
    # derivatives are its constant weight, so its information and bread
    # stay H, the Hessian of F_LS; the robust covariance H^-1 X Gamma X'
    # H^-1 / (N - 1), X[a][r] = d2 F_LS / dt_a dm_r in the moments m =
    # (vech S, x), Gamma over the central covariances (Gamma_N) and the
    # means, their third moments beside it, the analysed sample
    # covariances S (divisor N - 1) in the means' block: the identity
    # weight of the means takes the sample covariance of the means, not
    # the model's. The independence model's trace is that of "robust" (the
    # ML observed form at diag(S)^-1, its means free).
    # The chi-square T the exact ML Hessian's of "ls"; the traces in the
    # normal-theory metric at the LS estimates: U = W - W Delta (Delta'W
    # Delta)^-1 Delta'W, W = blockdiag(1/2 D'(A x A)D, A), A the inverse of
    # the LS model's Sigma; scaled T d / tr(U Gamma), mean- and
    # variance-adjusted T tr(U Gamma) / tr((U Gamma)^2).
    from plain_matrices import mat, tp, tr
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../robust"))
    from equal_means_model import normal_weight, robust_gamma, sample_moments
    global rows
    every, rows, p = rows, [[r[c] for c in columns] for r in rows], len(columns)
    x, S = case(p)
    f = lambda t: ls_f(t, x, S, p)
    t = [sum(x) / p, S[0][1]] + [S[i][i] - S[0][1] for i in range(p)]
    t = newton(f, t)
    q = len(t)
    _, pairs, SN, GN, m3 = sample_moments(rows, p)
    ps = len(pairs)
    m = ps + p
    Sg, mu = model(t, p)
    G = robust_gamma(GN, m3, S)
    s0 = [S[i][j] for (i, j) in pairs] + x
    X = cross_derivatives(of_moments(ls_f, pairs, p), t, s0)
    Hi = inv(hessian(f, t))
    J = mat(Hi, X)
    cov = mat(mat(J, G), tp(J))
    fml = lambda u: F(u, x, S, p)
    gm = grad(fml, t); Hm = inv(hessian(fml, t))
    chi = (N - 1) * (fml(t) - 0.5 * sum(gm[a] * Hm[a][b] * gm[b] for a in range(q) for b in range(q)))
    W = normal_weight(inv(Sg), pairs, p)
    D = [[(model([t[c] + (1.0 if c == a else 0.0) for c in range(q)], p)[0][i][j] - Sg[i][j]) for (i, j) in pairs]
         + [model([t[c] + (1.0 if c == a else 0.0) for c in range(q)], p)[1][i] - mu[i] for i in range(p)]
         for a in range(q)]
    D = tp(D)
    WD = mat(W, D)
    R = mat(mat(WD, inv(mat(tp(D), WD))), tp(WD))
    U = [[W[a][b] - R[a][b] for b in range(m)] for a in range(m)]
    UG = mat(U, G)
    t1, t2 = tr(UG), tr(mat(UG, UG))
    d = m - q
    print("ls robust V%s: T %.6f on %d df, tr(U Gamma) %.8f, tr((U Gamma)^2) %.8f" % (
        ",V".join(str(c + 1) for c in columns), chi, d, t1, t2))
    print("  scaled %.6f  adjusted %.6f on %.4f df" % (chi * d / t1, chi * t1 / t2, t1 * t1 / t2))
    for name, k in zip(["g (F1,V999)", "D1"] + ["E%d" % (c + 1) for c in columns], range(q)):
        print("  %-12s estimate %.8f  robust se %.8f" % (name, t[k], math.sqrt(cov[k][k] / (N - 1))))
    rows = every
ROBUST_HALVES = sys.argv[1:2] == ["robust-halves"] and __name__ == "__main__"
if ROBUST_HALVES:
    robust_halves()
elif ROBUST and sys.argv[1] == "ls-robust":
    ls_robust()
elif ROBUST:
    robust([7, 8])
    robust([0, 1, 2])
elif __name__ == "__main__" and GLS_HALVES:
    (ls_halves if sys.argv[1] == "ls-halves" else gls_halves)()
elif __name__ == "__main__" and GLS:
    for p in (2, 3):
        (ls if sys.argv[1] == "ls" else gls)(p)
elif __name__ == "__main__" and HALVES:
    halves()
elif __name__ == "__main__" and MISSING:
    missing()
elif __name__ == "__main__":
    for p in (2, 3):
        t, f = fit(p)
        H = hessian(f, t)
        obs = ses([[0.5 * v for v in row] for row in H])
        exp = ses(expected(t, p))
        print("p =", p, "chi-square", (N - 1) * f(t), "|gradient|", max(abs(v) for v in grad(f, t)))
        for name, e, o, q in zip(["g (F1,V999)", "D1"] + ["E%d" % (i + 1) for i in range(p)], t, obs, exp):
            print("  %-12s estimate %.8f  se exact %.8f  se expected %.8f" % (name, e, o, q))
