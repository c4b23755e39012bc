# The expected estimates and chi-square of simulation_zavcalc_test.cpp's
# AReplicationOfAPopulationMatrixWithMissingValuesIsEstimatedByML: the ML
# one-factor model (factor variance 1) of the incomplete cases of
# cases/sim4_missing_ml.dat (the replication that sim4_missing_ml.zav draws),
# by EM over the missing values and the factor, each M step every
# variable's regression on (1, F); the chi-square is -2 ln L of the
# model less that of the saturated model (EM too). MISSING=TS fits the
# model to the saturated EM covariance S by normal-theory ML (the
# factor-analysis EM on S), its chi-square (N - 1) F_ML.
# Run: python3 missing_ml_population_reference.py cases/sim4_missing_ml.dat
import math, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import det, inv  # noqa: E402

rows = []
for l in open(sys.argv[1]):
    if l.strip():
        rows.append([None if t == '*' else float(t) for t in l.split()])
N = len(rows); p = 4

def m2ll(mu, S):
    t = 0.0
    for x in rows:
        o = [i for i in range(p) if x[i] is not None]
        So = [[S[a][b] for b in o] for a in o]; Si = inv(So)
        d = [x[a] - mu[a] for a in o]
        t += len(o) * math.log(2 * math.pi) + math.log(det(So)) + sum(d[i] * Si[i][j] * d[j] for i in range(len(o)) for j in range(len(o)))
    return t

def estep(mu, S, k):
    # conditional moments of the k-vector (all of x, or x and f) given x_obs
    # S: joint covariance of order k, mu: joint mean
    Ex = [0.0] * k; Exx = [[0.0] * k for _ in range(k)]
    for x in rows:
        o = [i for i in range(p) if x[i] is not None]; m = [i for i in range(k) if i not in o]
        Soo = inv([[S[a][b] for b in o] for a in o])
        d = [x[a] - mu[a] for a in o]
        B = [[sum(S[i][o[t]] * Soo[t][u] for t in range(len(o))) for u in range(len(o))] for i in m]
        e = {a: x[a] for a in o}
        for r, i in enumerate(m): e[i] = mu[i] + sum(B[r][u] * d[u] for u in range(len(o)))
        C = {}
        for r, i in enumerate(m):
            for s, j in enumerate(m):
                C[(i, j)] = S[i][j] - sum(B[r][u] * S[o[u]][j] for u in range(len(o)))
        for i in range(k):
            Ex[i] += e[i]
            for j in range(k): Exx[i][j] += e[i] * e[j] + C.get((i, j), 0.0)
    return Ex, Exx

# Saturated model by EM.
mu = [0.0] * p; S = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
for it in range(3000):
    Ex, Exx = estep(mu, S, p)
    mu = [v / N for v in Ex]
    S = [[Exx[i][j] / N - mu[i] * mu[j] for j in range(p)] for i in range(p)]
sat = m2ll(mu, S)
# One factor (variance 1), loadings l, unique variances u, means m.
m = mu[:]; l = [0.5] * p; u = [0.5] * p
for it in range(20000):
    J = [[(l[i] * l[j] + (u[i] if i == j else 0.0)) for j in range(p)] + [l[i]] for i in range(p)] + [l + [1.0]]
    Ex, Exx = estep(m + [0.0], J, p + 1)
    Ef, Eff = Ex[p], Exx[p][p]
    old = l + u
    for i in range(p):
        # regress x_i on (1, f)
        a11, a12, a22 = N, Ef, Eff
        b1, b2 = Ex[i], Exx[i][p]
        dt = a11 * a22 - a12 * a12
        m[i] = (b1 * a22 - a12 * b2) / dt; l[i] = (a11 * b2 - a12 * b1) / dt
        u[i] = (Exx[i][i] - 2 * m[i] * Ex[i] - 2 * l[i] * Exx[i][p] + m[i] ** 2 * N + 2 * m[i] * l[i] * Ef + l[i] ** 2 * Eff) / N
    if max(abs(a - b) for a, b in zip(old, l + u)) < 1e-12: break
Sig = [[l[i] * l[j] + (u[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
mod = m2ll(m, Sig)
print("iterations", it)
print("unique variances", " ".join("%.7f" % v for v in u))
print("loadings", " ".join("%.7f" % v for v in l))
print("chi-square (-2 ln L model - saturated) %.6f" % (mod - sat))
# ML fit of the one-factor model to the EM covariance S (factor-analysis EM).
L = [0.5] * p; U = [0.5] * p
for it in range(100000):
    Sig = [[L[i] * L[j] + (U[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
    Si = inv(Sig)
    beta = [sum(L[a] * Si[a][j] for a in range(p)) for j in range(p)]
    SB = [sum(S[i][j] * beta[j] for j in range(p)) for i in range(p)]
    Ezz = 1 - sum(beta[i] * L[i] for i in range(p)) + sum(beta[i] * SB[i] for i in range(p))
    newL = [SB[i] / Ezz for i in range(p)]
    newU = [S[i][i] - newL[i] * SB[i] for i in range(p)]
    ch = max(abs(a - b) for a, b in zip(L + U, newL + newU)); L, U = newL, newU
    if ch < 1e-13: break
Sig = [[L[i] * L[j] + (U[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
Si = inv(Sig)
F = math.log(det(Sig)) + sum(S[i][j] * Si[j][i] for i in range(p) for j in range(p)) - math.log(det(S)) - p
print("TS", " ".join("%.7f" % v for v in U + L), "F %.8f (N-1)F %.6f NF %.6f" % (F, (N - 1) * F, N * F))
