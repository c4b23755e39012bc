# Offline reference of the LM test after AGLS of a mean structure, in
# plain python (no numpy): hs9_cfa_agls's model with a free intercept for
# every variable (ANALYSIS=MOMENT), fitted to hs9.dat (N = 301). The
# moments are the central covariances s (divisor N - 1), then the means;
# Gamma over them from the cases' deviations z (divisor N): the covariances'
# block mean(z_i z_j z_k z_l) - S_N,ij S_N,kl, the third moments
# mean(z_i z_j z_k) between covariances and means, and S_N in the means'
# block ("divisor" below: its choice). The script minimises e' Gamma^-1 e,
# e = s - moments of the model, by Gauss-Newton from the covariance model's
# AGLS estimates, then tests each candidate (a fixed loading, a factor's
# mean F,V999) with the central derivatives Delta (a loading moves the
# covariances only, a factor mean the means by the factor's loadings):
#   g = Delta'Gamma^-1 e, H = Delta'Gamma^-1 Delta, n = N - 1,
#   LM = n g_c^2 / v, change g_c / v, with g_c and v the candidate's
#   gradient and information conditional on the free parameters.
# The intercepts saturate the means, so minimising over them leaves the
# covariance model's function (e_c' (Gamma_cc)^-1 e_c): T and the
# loadings' tests are the covariance model's, and a factor's mean is not
# identified beside the intercepts (v = 0).
# "equal-means": the equal-means model of V1-V3 (V_i = F1 + E_i,
# F1 = g V999 + D1; not saturated), fitted the same way from phi = psi_i =
# 1 and g the mean of the three means; its candidates the errors'
# covariances, the intercepts V_i,V999 (the means) and the loadings V_i,F1
# at 1 (dSigma = phi (e_i 1' + 1 e_i'), dmu = g e_i), with the same
# statistics; then the forward steps over the candidates significant
# alone (n g_A' C_AA^-1 g_A, C the conditional information; a candidate
# the chosen ones make dependent is passed over, a tie goes to the later).
# Run: python3 lm_agls_means_reference.py [N | N-1 | equal-means]
import csv
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import inv  # noqa: E402
from lm_groups_reference import D, dsig, model, read, sigma  # noqa: E402

mode = sys.argv[1] if len(sys.argv) > 1 else "N"
divisor = "N-1" if mode == "N-1" else "N"
p = 3 if mode == "equal-means" else 9
X = [r[:p] for r in read("hs9.dat")]
N = len(X)
m = [sum(r[j] for r in X) / N for j in range(p)]
Z = [[r[j] - m[j] for j in range(p)] for r in X]
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
SN = [[sum(z[i] * z[j] for z in Z) / N for j in range(p)] for i in range(p)]
S = [[SN[i][j] * N / (N - 1) for j in range(p)] for i in range(p)]
V = [[x * (N / (N - 1) if divisor == "N-1" else 1.0) for x in r] for r in SN]
u = [[z[i] * z[j] for (i, j) in pairs] + z for z in Z]
k2 = len(pairs)
n = k2 + p
G = [[sum(x[a] * x[b] for x in u) / N for b in range(n)] for a in range(n)]
for a, (i, j) in enumerate(pairs):
    for b, (k, l) in enumerate(pairs):
        G[a][b] -= SN[i][j] * SN[k][l]
for a in range(p):
    for b in range(p):
        G[k2 + a][k2 + b] = V[a][b]
Gi = inv(G)
s = [S[i][j] for (i, j) in pairs] + m


def conditional(g, H, R, c):
    """Candidate c's gradient and information given the first R."""
    IFF = inv([r[:R] for r in H[:R]])
    gc = g[c] - sum(H[c][i] * IFF[i][j] * g[j] for i in range(R) for j in range(R))
    v = H[c][c] - sum(H[c][i] * IFF[i][j] * H[j][c] for i in range(R) for j in range(R))
    return gc, v


def quadratic(cols, e):
    """Delta'Gamma^-1 e and Delta'Gamma^-1 Delta of the columns."""
    GD = [[sum(Gi[r][c] * d[c] for c in range(n)) for r in range(n)] for d in cols]
    return ([sum(a * b for a, b in zip(x, e)) for x in GD], [[sum(a * b for a, b in zip(x, d)) for d in cols] for x in GD])


def equal_means():
    one = [1.0] * p
    t = [1.0, 1.0, 1.0, 1.0, sum(m) / p]  # phi, psi_1..3, g

    def moments(t):
        return [t[0] + (t[1 + i] if i == j else 0.0) for (i, j) in pairs] + [t[4]] * p

    def cols(t, candidates):
        out = [[1.0] * k2 + [0.0] * p] + [[1.0 if (i, j) == (v, v) else 0.0 for (i, j) in pairs] + [0.0] * p
                                          for v in range(p)] + [[0.0] * k2 + one]
        for kind, v, w in candidates:
            if kind == "cov":
                out.append([1.0 if (i, j) == (v, w) else 0.0 for (i, j) in pairs] + [0.0] * p)
            elif kind == "mean":
                out.append([0.0] * k2 + [1.0 if x == v else 0.0 for x in range(p)])
            else:
                out.append([t[0] * ((i == v) + (j == v)) for (i, j) in pairs] + [t[4] * (x == v) for x in range(p)])
        return out

    for _ in range(100):
        e = [a - b for a, b in zip(s, moments(t))]
        g, H = quadratic(cols(t, []), e)
        step = [sum(r[k] * g[k] for k in range(5)) for r in inv(H)]
        t = [a + b for a, b in zip(t, step)]
        if max(abs(x) for x in step) < 1e-12:
            break
    e = [a - b for a, b in zip(s, moments(t))]
    print("T %.6f" % ((N - 1) * sum(a * sum(Gi[r][c] * e[c] for c in range(n)) for r, a in enumerate(e))))
    print("phi psi g " + " ".join("%.6f" % x for x in t))
    cand = [("cov", 1, 0), ("cov", 2, 0), ("cov", 2, 1)] + [("mean", v, v) for v in range(p)]
    cand += [("load", v, v) for v in range(p)]
    names = ["E2,E1", "E3,E1", "E3,E2"] + ["V%d,V999" % (v + 1) for v in range(p)] + ["V%d,F1" % (v + 1) for v in range(p)]
    g, H = quadratic(cols(t, cand), e)
    sig = []
    for c in range(5, 5 + len(cand)):
        gc, v = conditional(g, H, 5, c)
        chi = (N - 1) * gc * gc / v
        print("%s %.6f %.6f" % (names[c - 5], chi, gc / v))
        if math.erfc(math.sqrt(chi / 2)) <= 0.05:
            sig.append(c)
    chosen, total = [], 0.0
    while True:
        best = None
        for c in sig:
            if c in chosen:
                continue
            A = chosen + [c]
            R = 5
            IFF = inv([r[:R] for r in H[:R]])
            C = [[H[a][b] - sum(H[a][i] * IFF[i][j] * H[j][b] for i in range(R) for j in range(R)) for b in A] for a in A]
            ga = [g[a] - sum(H[a][i] * IFF[i][j] * g[j] for i in range(R) for j in range(R)) for a in A]
            try:
                Ci = inv(C)
            except (ValueError, ZeroDivisionError):
                continue  # dependent on the chosen ones (the means saturated)
            joint = (N - 1) * sum(ga[x] * Ci[x][y] * ga[y] for x in range(len(A)) for y in range(len(A)))
            # A tie (equivalent models) goes to the later candidate.
            if best is None or round(joint, 9) >= round(best[0], 9):
                best = (joint, c)
        if best is None or math.erfc(math.sqrt(max(best[0] - total, 0) / 2)) > 0.05:
            break
        chosen.append(best[1])
        print("STEP %d %s %.6f %.6f" % (len(chosen), names[best[1] - 5], best[0], best[0] - total))
        total = best[0]


if mode == "equal-means":
    equal_means()
    sys.exit(0)

est = [dict(r, group="1") for r in csv.DictReader(open(D + "hs9_cfa_agls.estimates.csv"))]
L, P, psi = model(est, 1)
tau = m[:]
free = [("path", i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
free += [("evar", i, i) for i in range(9)] + [("fcov", 0, 1), ("fcov", 0, 2), ("fcov", 1, 2)]
free += [("tau", i, i) for i in range(9)]
cand = [("path", i, j) for i in range(9) for j in range(3) if L[i][j] == 0] + [("fmean", j, j) for j in range(3)]


def column(q):
    if q[0] == "tau":
        return [0.0] * k2 + [1.0 if v == q[1] else 0.0 for v in range(p)]
    if q[0] == "fmean":
        return [0.0] * k2 + [L[v][q[1]] for v in range(p)]
    d = dsig(L, P, q)
    return [d[i][j] for (i, j) in pairs] + [0.0] * p


def residual():
    Sg = sigma(L, P, psi)
    return [a - b for a, b in zip(s, [Sg[i][j] for (i, j) in pairs] + tau)]


def put(q, x):
    if q[0] == "path":
        L[q[1]][q[2]] += x
    elif q[0] == "evar":
        psi[q[1]] += x
    elif q[0] == "fcov":
        P[q[1]][q[2]] += x
        P[q[2]][q[1]] = P[q[1]][q[2]]
    else:
        tau[q[1]] += x


def products(cols, e):
    GD = [[sum(Gi[r][c] * d[c] for c in range(n)) for r in range(n)] for d in cols]
    return ([sum(a * b for a, b in zip(x, e)) for x in GD], [[sum(a * b for a, b in zip(x, d)) for d in cols] for x in GD])


for it in range(50):
    e = residual()
    g, H = products([column(q) for q in free], e)
    step = [sum(r[k] * g[k] for k in range(len(g))) for r in inv(H)]
    for q, x in zip(free, step):
        put(q, x)
    if max(abs(x) for x in step) < 1e-11:
        break
e = residual()
print("T %.6f" % ((N - 1) * sum(a * sum(Gi[r][c] * e[c] for c in range(n)) for r, a in enumerate(e))))
print("tau " + " ".join("%.6f" % t for t in tau))
print("loadings " + " ".join("%.6f" % L[i][i // 3] for i in range(9)))
pars = free + cand
g, H = products([column(q) for q in pars], e)
R = len(free)
IFF = inv([r[:R] for r in H[:R]])
print("max |g| of the free parameters %.2e" % max(abs(x) for x in g[:R]))
for c in range(R, len(pars)):
    gc = g[c] - sum(H[c][i] * IFF[i][j] * g[j] for i in range(R) for j in range(R))
    v = H[c][c] - sum(H[c][i] * IFF[i][j] * H[j][c] for i in range(R) for j in range(R))
    q = pars[c]
    label = "V%d,F%d" % (q[1] + 1, q[2] + 1) if q[0] == "path" else "F%d,V999" % (q[1] + 1)
    if abs(v) < 1e-9 * abs(H[c][c]):
        print("%s not identified (v %.2e of %.2e)" % (label, v, H[c][c]))
    else:
        print("%s %.6f %.6f" % (label, (N - 1) * gc * gc / v, gc / v))
