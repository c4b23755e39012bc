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
# Run: python3 lm_agls_means_reference.py [divisor]
import csv
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import inv  # noqa: E402
from lm_groups_reference import D, dsig, model, read, sigma  # noqa: E402

divisor = sys.argv[1] if len(sys.argv) > 1 else "N"
X = read("hs9.dat")
N, p = len(X), 9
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
