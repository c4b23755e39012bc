# The reference of lm_wald_zavcalc_test.cpp's robust LM test of a mean
# structure, in plain python (no numpy): METHOD=ML,ROBUST on the
# equal-means model of V1-V3 of hs9.dat (V_i = F1 + E_i, F1 = g V999 + D1),
# fitted by ../estimation/exact_information_reference.py (S of divisor
# N - 1). The moments are the central covariances, then the means; Gamma
# over them is the robust statistics' (../robust/equal_means_model.py:
# Gamma_N and the third central moments, divisor N, the model covariances
# in the means' block). W = blockdiag(1/2 D'(A x A)D, A), A = Sigma^-1.
# Each candidate c (a covariance E_i,E_j, an intercept V_i,V999, a loading
# V_i,F1 at its fixed 1) has the derivatives Delta_c; h = -1/2 dF/dtheta,
# F = ln|Sigma| + tr(S A) + d'A d - ln|S| - p, d = xbar - mu:
#   h = 1/2 tr(A (S + d d' - Sigma) A dSigma) + dmu' A d.
# At the estimates h of the free parameters is 0, so the conditional
# gradient of c is h_c; I = Delta'W Delta, L = [1, -I_cF I_FF^-1], the
# robust variance V = L Delta'W Gamma W Delta L', the normal-theory one
# L I L'; statistics (N - 1) h_c^2 / V.
# With "gls": METHOD=GLS,ROBUST, the model fitted to F = 1/2
# tr(((S - Sigma) A)^2) + d'A d with A = S^-1 (the model is linear in its
# parameters: Gauss-Newton steps reach the minimum); W takes A = S^-1 in
# both blocks, Gamma's means block is S (the matrix the weight is formed
# from), and h = 1/2 tr(A (S - Sigma) A dSigma) + dmu' A d.
# With file names after it ("gls hs9_odd.dat hs9_even.dat", or "ml" and
# the files) each file's cases are fitted and tested alone: a group of a
# run with nothing shared has its own tests (its n_g - 1, its Gamma).
# With "ls": METHOD=LS,ROBUST, the same with A = I (F = 1/2 tr((S -
# Sigma)^2) + d'd) and Gamma's means block S.
# Run: python3 lm_means_robust_reference.py [gls | ls | ml] [files]
import os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../robust"))
sys.path.insert(0, os.path.join(here, "../estimation"))
from plain_matrices import inv, mat, tp  # noqa: E402
from equal_means_model import delta, fitted_case, normal_weight, robust_gamma  # noqa: E402
import exact_information_reference as eq  # noqa: E402

p = 3
gls = sys.argv[1:2] in (["gls"], ["ls"])
ls = sys.argv[1:2] == ["ls"]


def tests(prefix):
    t, f, N, x, pairs, SN, GN, m3, Sigma, mu, S = fitted_case(p)
    ps = len(pairs)
    n = ps + p
    if gls:
        I = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
        Wg = normal_weight(I if ls else inv(S), pairs, p)
        Dg = delta(pairs, p)
        s_ = [S[i][j] for (i, j) in pairs] + x
        for _ in range(5):
            e = [a - (t[1] + (t[2 + i] if i == j else 0.0)) for a, (i, j) in zip(s_, pairs)] + [v - t[0] for v in x]
            WD = mat(Wg, Dg)
            step = mat(inv(mat(tp(Dg), WD)), [[sum(WD[r][k] * e[r] for r in range(n))] for k in range(2 + p)])
            t = [a + b[0] for a, b in zip(t, step)]
        Sigma = [[t[1] + (t[2 + i] if i == j else 0.0) for j in range(p)] for i in range(p)]
        mu = [t[0]] * p
        print(("LS" if ls else "GLS") + " g D1 E " + " ".join("%.6f" % v for v in t))
    A = I if ls else inv(S if gls else Sigma)
    W = normal_weight(A, pairs, p)
    Gm = robust_gamma(GN, m3, S if gls else Sigma)

    g, D1 = t[0], t[1]
    def column(kind, i, j=None):
        c = [0.0] * n
        if kind == "E":
            c[pairs.index((i, j))] = 1.0
        elif kind == "V999":
            c[ps + i] = 1.0
        else:  # the loading of V_i at 1: dmu_i = g, dSigma_ik = D1 (2 D1 for k = i)
            c[ps + i] = g
            for a, (k, l) in enumerate(pairs):
                c[a] = (2.0 if k == l == i else 1.0) * D1 if i in (k, l) else 0.0
        return c

    candidates = [("E2,E1", column("E", 1, 0)), ("E3,E1", column("E", 2, 0)), ("E3,E2", column("E", 2, 1))]
    candidates += [("V%d,V999" % (i + 1), column("V999", i)) for i in range(p)]
    candidates += [("V%d,F1" % (i + 1), column("F", i)) for i in range(p)]
    d = [x[i] - mu[i] for i in range(p)]
    R = [[S[i][j] + (0.0 if gls else d[i] * d[j]) - Sigma[i][j] for j in range(p)] for i in range(p)]
    ARA = mat(mat(A, R), A)
    Ad = [sum(A[i][j] * d[j] for j in range(p)) for i in range(p)]
    def h(c):
        # 1/2 tr(ARA dSigma) over the packed pairs, plus dmu' A d.
        s = 0.0
        for a, (i, j) in enumerate(pairs):
            s += 0.5 * ARA[i][j] * c[a] * (1.0 if i == j else 2.0)
        return s + sum(c[ps + i] * Ad[i] for i in range(p))

    free = tp(delta(pairs, p))  # rows: g, D1, E1..E3
    print("|h| of the free parameters %.2e" % max(abs(h(c)) for c in free))
    for name, c in candidates:
        Dall = tp([c] + free)
        WD = mat(W, Dall)
        I = mat(tp(Dall), WD)
        Mid = mat(mat(tp(WD), Gm), WD)
        IFF = inv([row[1:] for row in I[1:]])
        b = [sum(I[0][1 + k] * IFF[k][l] for k in range(len(free))) for l in range(len(free))]
        L = [1.0] + [-v for v in b]
        def quad(X): return sum(L[a] * X[a][b] * L[b] for a in range(len(L)) for b in range(len(L)))
        hc = h(c)
        print("%-8s robust %.6f  normal %.6f" % (prefix + name, (N - 1) * hc * hc / quad(Mid), (N - 1) * hc * hc / quad(I)))


files = sys.argv[2:]
if not files:
    tests("")
for k, name in enumerate(files):
    eq.rows = [[float(v) for v in line.split()] for line in open(os.path.join(here, "../../data/reference", name)) if line.strip()]
    eq.N = len(eq.rows)
    tests("%d," % (k + 1))