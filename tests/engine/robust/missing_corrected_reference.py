# The reference of corrected_statistics_zavcalc_test.cpp beyond the
# independent program's files, in plain python (no numpy): the
# Yuan-Zavezed statistics of hs9_cfa_mlmiss (hs9_miss7.dat, MISSING=ML) at
# the reference estimates (hs9_cfa_mlmiss_robust.estimates.csv, the means
# of hs9_cfa_mlmiss.means.csv), from the definitions:
#   the saturated ML moments by EM over the cases;
#   per pattern p (observed set o, n_p cases) at moments Sigma: Sinv =
#   Sigma_oo^-1, the expected information of the covariances A = sum_p n_p
#   1/2 D'(Sinv x Sinv)D / N (zero outside o), the case score g_(ij) =
#   (Sinv (d d' - Sigma_oo) Sinv)_ij, halved for i = j, d = x_o - mu_o;
#   B = sum g g' / N; Gamma = A^-1 B A^-1 (the means' blocks drop out: the
#   expected information has no means-by-covariances block and the means
#   are free);
#   U = A - A Delta (Delta'A Delta)^-1 Delta'A, Delta the covariance
#   derivatives of the model;
#   the scaled statistic T 24 / tr(U Gamma), T the likelihood ratio
#   statistic -2(log L - log L_saturated);
#   the residual-based statistic N e'(G - G Delta (Delta'G Delta)^-1
#   Delta'G)e, G = Gamma^-1, e = Sigma - S_EM;
#   Gamma at the model moments (TEST=ST) or, the default, A and B again at
#   the saturated moments (centred on the model means), U from the model.
#   The independence model (diagonal Sigma, free means): its ML estimates
#   are each variable's observed mean and divisor-n variance (the
#   likelihood factors), its trace tr(U0 Gamma0) with Gamma0 at those
#   moments or at the saturated ones, the scaled chi-square T0 36 /
#   tr(U0 Gamma0).
#   ANALYSIS=MOMENT with free intercepts: the augmented moments, and the
#   parameters' sandwich M Delta'B Delta M with M = (Delta'A Delta)^-1 for
#   the intercepts' robust standard errors.
#   SE=OBSERVED: the observed forms of A and of the parameters'
#   information (at the end).
# Run: python3 missing_corrected_reference.py [folder of the reference files]
import csv, math, os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import det, inv, mat, tp, tr  # noqa: E402
ref = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../data/reference")
rows = []
for line in open(os.path.join(ref, "hs9_miss7.dat")):
    if line.strip():
        rows.append([None if v == "*" else float(v) for v in line.split()])
N, p = len(rows), 9
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
ps = len(pairs)
patterns = {}
for r in rows:
    patterns.setdefault(tuple(i for i in range(p) if r[i] is not None), []).append(r)

def loglik(mu, S):
    # log L of the observed data (without the 2 pi constant).
    total = 0.0
    for o, cases in patterns.items():
        Soo = [[S[i][j] for j in o] for i in o]
        W, logdet = inv(Soo), math.log(det(Soo))
        for r in cases:
            d = [r[i] - mu[i] for i in o]
            total += -0.5 * (logdet + sum(d[a] * W[a][b] * d[b] for a in range(len(o)) for b in range(len(o))))
    return total

# The saturated moments by EM.
mu = [sum(r[i] for r in rows if r[i] is not None) / sum(1 for r in rows if r[i] is not None) for i in range(p)]
S = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
for it in range(500):
    sx = [0.0] * p
    sxx = [[0.0] * p for _ in range(p)]
    for o, cases in patterns.items():
        m = [i for i in range(p) if i not in o]
        Woo = inv([[S[i][j] for j in o] for i in o]) if o else []
        Bmo = mat([[S[i][j] for j in o] for i in m], Woo) if m else []
        C = [[S[m[a]][m[b]] - sum(Bmo[a][k] * S[o[k]][m[b]] for k in range(len(o))) for b in range(len(m))]
             for a in range(len(m))]
        for r in cases:
            x = [0.0] * p
            for i in o: x[i] = r[i]
            for a, i in enumerate(m):
                x[i] = mu[i] + sum(Bmo[a][k] * (r[o[k]] - mu[o[k]]) for k in range(len(o)))
            for i in range(p):
                sx[i] += x[i]
                for j in range(p): sxx[i][j] += x[i] * x[j]
            for a, i in enumerate(m):
                for b, j in enumerate(m): sxx[i][j] += C[a][b]
    new_mu = [v / N for v in sx]
    new_S = [[sxx[i][j] / N - new_mu[i] * new_mu[j] for j in range(p)] for i in range(p)]
    change = max(abs(a - b) for a, b in zip(sum(new_S, []), sum(S, []))) + max(abs(a - b) for a, b in zip(new_mu, mu))
    mu, S = new_mu, new_S
    if change < 1e-13: break
saturated_logl = loglik(mu, S)

# The model at the reference estimates.
est = {}
for r in csv.DictReader(open(os.path.join(ref, "hs9_cfa_mlmiss_robust.estimates.csv"))):
    est[(r["kind"], r["first"], r["second"])] = float(r["estimate"])
means = [float(r["est"]) for r in csv.DictReader(open(os.path.join(ref, "hs9_cfa_mlmiss.means.csv")))]
def vech(X): return [X[i][j] for (i, j) in pairs]
names = ([("covariance", "F1", "F2"), ("covariance", "F1", "F3"), ("covariance", "F2", "F3")] +
         [("variance", "E%d" % (i + 1), "E%d" % (i + 1)) for i in range(p)] +
         [("path", "V%d" % (i + 1), "F%d" % (i // 3 + 1)) for i in range(p)])
theta0 = [est[k] for k in names]

def model_of(theta):
    Lt = [[theta[12 + i] if i // 3 == f else 0.0 for f in range(3)] for i in range(p)]
    P = [[1.0] * 3 for _ in range(3)]
    for (f, g), v in zip([(1, 0), (2, 0), (2, 1)], theta[:3]): P[f][g] = P[g][f] = v
    LPt = mat(Lt, P)
    St = [[sum(LPt[i][f] * Lt[j][f] for f in range(3)) + (theta[3 + i] if i == j else 0.0) for j in range(p)]
          for i in range(p)]
    c = [vech([[Lt[i][f] * Lt[j][g] + Lt[i][g] * Lt[j][f] for j in range(p)] for i in range(p)])
         for (f, g) in [(1, 0), (2, 0), (2, 1)]]
    c += [vech([[1.0 if i == j == k else 0.0 for j in range(p)] for i in range(p)]) for k in range(p)]
    c += [vech([[(LPt[j][k // 3] if i == k else 0.0) + (LPt[i][k // 3] if j == k else 0.0) for j in range(p)]
                for i in range(p)]) for k in range(p)]
    return St, tp(c)

Sigma, Delta = model_of(theta0)


def pattern_blocks(M):
    # Per pattern: its variables o, cases, size k, (M_oo)^-1, the local
    # pairs and their places among all pairs.
    index = {pr: a for a, pr in enumerate(pairs)}
    for o, cases in patterns.items():
        k = len(o)
        local = [(a, b) for a in range(k) for b in range(a + 1)]
        yield o, cases, k, inv([[M[i][j] for j in o] for i in o]), local, [index[(o[a], o[b])] for (a, b) in local]

def information_and_scores(M, centre):
    # A and B of the covariances at the moments M, the cases centred on `centre`.
    A = [[0.0] * ps for _ in range(ps)]
    B = [[0.0] * ps for _ in range(ps)]
    for o, cases, k, W, local, full in pattern_blocks(M):
        for x, (a, b) in enumerate(local):
            for y, (c, d) in enumerate(local):
                # 1/2 D'(W x W)D at ((i, j), (k, l)).
                w = (W[a][c] * W[b][d] + W[a][d] * W[b][c]) * (0.5 if a == b else 1.0) * (0.5 if c == d else 1.0)
                A[full[x]][full[y]] += len(cases) * w
        for r in cases:
            d = [r[i] - centre[i] for i in o]
            R = [[d[a] * d[b] - M[o[a]][o[b]] for b in range(k)] for a in range(k)]
            G = mat(mat(W, R), W)
            g = [0.0] * ps
            for x, (a, b) in enumerate(local):
                g[full[x]] = G[a][b] * (0.5 if a == b else 1.0)
            for x in range(ps):
                if g[x] != 0.0:
                    for y in range(ps): B[x][y] += g[x] * g[y]
    return [[v / N for v in row] for row in A], [[v / N for v in row] for row in B]

def weight_U(A, D):
    AD = mat(A, D)
    K = inv(mat(tp(D), AD))
    P = mat(mat(AD, K), tp(AD))
    return [[A[i][j] - P[i][j] for j in range(len(A))] for i in range(len(A))]

A1, B1 = information_and_scores(Sigma, means)
U = weight_U(A1, Delta)
Ai = inv(A1)
Gamma_st = mat(mat(Ai, B1), Ai)
A0, B0 = information_and_scores(S, means)
A0i = inv(A0)
Gamma_un = mat(mat(A0i, B0), A0i)
logl = loglik(means, Sigma)
T = -2.0 * (logl - saturated_logl)
e = [a - b for a, b in zip(vech(Sigma), vech(S))]
def residual(Gamma):
    G = inv(Gamma)
    GD = mat(G, Delta)
    H = inv(mat(tp(Delta), GD))
    R = mat(mat(GD, H), tp(GD))
    return N * sum(e[x] * (G[x][y] - R[x][y]) * e[y] for x in range(ps) for y in range(ps))
print("likelihood ratio chi-square %.6f" % T)
for name, Gamma in (("ST", Gamma_st), ("UN", Gamma_un)):
    t = tr(mat(U, Gamma))
    print("%s: tr(U Gamma) %.8f scaled %.6f residual-based %.6f" % (name, t, T * 24 / t, residual(Gamma)))

# The independence model.
m0 = [sum(r[i] for r in rows if r[i] is not None) / sum(1 for r in rows if r[i] is not None) for i in range(p)]
v0 = [sum((r[i] - m0[i]) ** 2 for r in rows if r[i] is not None) / sum(1 for r in rows if r[i] is not None)
      for i in range(p)]
S0 = [[v0[i] if i == j else 0.0 for j in range(p)] for i in range(p)]
T0 = -2.0 * (loglik(m0, S0) - saturated_logl)
D0 = tp([vech([[1.0 if i == j == k else 0.0 for j in range(p)] for i in range(p)]) for k in range(p)])
A00, B00 = information_and_scores(S0, m0)
U0 = weight_U(A00, D0)
A00i = inv(A00)
A01, B01 = information_and_scores(S, m0)
A01i = inv(A01)
print("independence: T0 %.6f" % T0)
for name, Gamma in (("ST", mat(mat(A00i, B00), A00i)), ("UN", mat(mat(A01i, B01), A01i))):
    t0 = tr(mat(U0, Gamma))
    print("%s: tr(U0 Gamma0) %.8f scaled %.6f" % (name, t0, T0 * 36 / t0))

# ANALYSIS=MOMENT with free intercepts (V_i = *V999 + *F + E_i): the same
# likelihood and estimates, the means at the reference's. The augmented
# moments (covariances, then means): A's means block sum_p n_p Sinv / N
# (the expected information has no means-by-covariances block), the
# means' score Sinv d; Delta gains the intercepts' unit columns.
def augmented(M, centre):
    n = ps + p
    A = [[0.0] * n for _ in range(n)]
    B = [[0.0] * n for _ in range(n)]
    Ac, _ = information_and_scores(M, centre)
    for x in range(ps):
        for y in range(ps): A[x][y] = Ac[x][y]
    index = {pr: a for a, pr in enumerate(pairs)}
    for o, cases in patterns.items():
        k = len(o)
        W = inv([[M[i][j] for j in o] for i in o])
        for a in range(k):
            for b in range(k): A[ps + o[a]][ps + o[b]] += len(cases) * W[a][b] / N
        for r in cases:
            d = [r[i] - centre[i] for i in o]
            R = [[d[a] * d[b] - M[o[a]][o[b]] for b in range(k)] for a in range(k)]
            G = mat(mat(W, R), W)
            g = [0.0] * n
            for a in range(k):
                for b in range(a + 1):
                    g[index[(o[a], o[b])]] = G[a][b] * (0.5 if a == b else 1.0)
                g[ps + o[a]] = sum(W[a][c] * d[c] for c in range(k))
            for x in range(n):
                if g[x] != 0.0:
                    for y in range(n): B[x][y] += g[x] * g[y] / N
    return A, B
Am, Bm = augmented(Sigma, means)
Dm = [row + [0.0] * p for row in Delta] + [[0.0] * len(Delta[0]) + [1.0 if i == j else 0.0 for j in range(p)]
                                           for i in range(p)]
Um = weight_U(Am, Dm)
Ami = inv(Am)
Gm = mat(mat(Ami, Bm), Ami)
em = e + [a - b for a, b in zip(means, mu)]
def residual_m(Gamma):
    G = inv(Gamma)
    GD = mat(G, Dm)
    H = inv(mat(tp(Dm), GD))
    R = mat(mat(GD, H), tp(GD))
    n = len(em)
    return N * sum(em[x] * (G[x][y] - R[x][y]) * em[y] for x in range(n) for y in range(n))
print("with means (TEST=ST): tr(U Gamma) %.8f residual-based %.6f" % (tr(mat(Um, Gm)), residual_m(Gm)))
# The parameters' sandwich: the scores Delta' g of the cases, B_theta =
# Delta' B Delta, M = (Delta' A Delta)^-1, robust se sqrt(diag(M B M) / N).
Mt = inv(mat(mat(tp(Dm), Am), Dm))
V = mat(mat(Mt, mat(mat(tp(Dm), Bm), Dm)), Mt)
print("intercepts' robust se: " + " ".join("%.8f" % math.sqrt(V[21 + i][21 + i] / N) for i in range(p)))
print("V1's loading robust se %.8f (the reference's 0.099382863)" % math.sqrt(V[12][12] / N))

# SE=OBSERVED: the same statistics with the observed form of A (the
# Hessian of -ln L per case with respect to the covariances, at the moments
# of the pass: sum over the cases of Dsum(Sinv, Sinv d d' Sinv) less n_p
# 1/2 Dsum(Sinv, Sinv) per pattern, over N), and the parameters' observed
# information: the Hessian of -ln L / N over the means and the free
# parameters by central differences of its analytic gradient at the
# reference estimates, M its inverse restricted to the parameters (its
# standard errors sqrt(diag(M) / N) are the reference's se_observed);
# U = A - A Delta M Delta'A; robust se sqrt(diag(M Delta'B Delta M) / N).
def gradient(x):
    # d(-ln L / N) over the means, then the parameters.
    m, theta = x[:p], x[p:]
    St, Dt = model_of(theta)
    gm, gs = [0.0] * p, [0.0] * ps
    index = {pr: a for a, pr in enumerate(pairs)}
    for o, cases in patterns.items():
        k = len(o)
        W = inv([[St[i][j] for j in o] for i in o])
        for r in cases:
            d = [r[i] - m[i] for i in o]
            z = [sum(W[a][b] * d[b] for b in range(k)) for a in range(k)]
            for a in range(k):
                gm[o[a]] -= z[a] / N
                for b in range(a + 1):
                    v = W[a][b] - z[a] * z[b]
                    gs[index[(o[a], o[b])]] += v * (0.5 if a == b else 1.0) / N
    return gm + [sum(Dt[x][c] * gs[x] for x in range(ps)) for c in range(len(theta))]

x0 = means + theta0
nx = len(x0)
Hn = [[0.0] * nx for _ in range(nx)]
for c in range(nx):
    h = 1e-5 * max(1.0, abs(x0[c]))
    up = list(x0); up[c] += h
    dn = list(x0); dn[c] -= h
    gu, gd = gradient(up), gradient(dn)
    for r in range(nx): Hn[r][c] = (gu[r] - gd[r]) / (2 * h)
Hs = [[0.5 * (Hn[r][c] + Hn[c][r]) for c in range(nx)] for r in range(nx)]
Hi = inv(Hs)
Mo = [[Hi[p + a][p + b] for b in range(21)] for a in range(21)]
se_obs = {}
for r in csv.DictReader(open(os.path.join(ref, "hs9_cfa_mlmiss.estimates.csv"))):
    se_obs[(r["kind"], r["first"], r["second"])] = float(r["se_observed"])
print("observed se / se_observed - 1, largest: %.2e" %
      max(abs(math.sqrt(Mo[a][a] / N) / se_obs[names[a]] - 1.0) for a in range(21)))

def observed_A(M, centre):
    A = [[0.0] * ps for _ in range(ps)]
    for o, cases, k, W, local, full in pattern_blocks(M):
        Y = [[0.0] * k for _ in range(k)]
        for r in cases:
            d = [r[i] - centre[i] for i in o]
            z = [sum(W[a][b] * d[b] for b in range(k)) for a in range(k)]
            for a in range(k):
                for b in range(k): Y[a][b] += z[a] * z[b]
        n_p = len(cases)
        for x, (i, j) in enumerate(local):
            for y, (kk, l) in enumerate(local):
                # Dsum(W, Y) - n_p Dsum(W, W) / 2, each distinct index pair once.
                rows = {(i, j), (j, i)}
                colsx = {(kk, l), (l, kk)}
                v = sum(W[a][c] * Y[b][dd] - 0.5 * n_p * W[a][c] * W[b][dd] for (a, b) in rows for (c, dd) in colsx)
                A[full[x]][full[y]] += v
    return [[v / N for v in row] for row in A]

Ao1 = observed_A(Sigma, means)
AD = mat(Ao1, Delta)
P = mat(mat(AD, Mo), tp(AD))
Uo = [[Ao1[i][j] - P[i][j] for j in range(ps)] for i in range(ps)]
Ao0 = observed_A(S, means)
for name, Ao, Bx in (("ST", Ao1, B1), ("UN", Ao0, B0)):
    Aoi = inv(Ao)
    Gamma = mat(mat(Aoi, Bx), Aoi)
    t = abs(tr(mat(Uo, Gamma)))
    print("observed %s: tr(U Gamma) %.8f scaled %.6f residual-based %.6f" % (name, t, T * 24 / t, residual(Gamma)))
Vo = mat(mat(Mo, mat(mat(tp(Delta), B1), Delta)), Mo)
print("observed robust se: " + " ".join("%.8f" % math.sqrt(Vo[a][a] / N) for a in range(21)))
# The independence model: at its estimates (each variable's observed mean
# and divisor-n variance) the observed information of its parameters is
# the expected one (the likelihood factors by variable), so M0 = (D0'A0
# D0)^-1 with either A0; U0 takes the observed A0.
Ao00 = observed_A(S0, m0)
M0 = inv(mat(mat(tp(D0), A00), D0))
P0 = mat(mat(mat(Ao00, D0), M0), tp(mat(Ao00, D0)))
Uo0 = [[Ao00[i][j] - P0[i][j] for j in range(ps)] for i in range(ps)]
def positive_definite(A):
    try:
        inv(A)
        return True
    except ValueError:
        return False
for name, Ao, Bx in (("ST", Ao00, B00), ("UN", observed_A(S, m0), B01)):
    if not positive_definite(Ao):
        print("observed %s independence: A0 not positive definite" % name)
        continue
    Aoi = inv(Ao)
    t0 = abs(tr(mat(Uo0, mat(mat(Aoi, Bx), Aoi))))
    print("observed %s independence: tr(U0 Gamma0) %.8f scaled %.6f" % (name, t0, T0 * 36 / t0))

# SE=EXACTOBS with free intercepts (ANALYSIS=MOMENT): the observed
# information of the augmented moments at the model, without Sigma's
# second derivatives in the parameters: per case Dsum(Sinv, z z') over the
# covariances, Sinv over the means, (Sinv E_ij z)_m between mean m and
# covariance (i, j), z = Sinv d; per pattern less n_p 1/2 Dsum(Sinv,
# Sinv); over N, then Delta'A Delta; standard errors sqrt(diag(inverse) /
# N).
def exact_A(M, centre):
    n = ps + p
    Aoc = observed_A(M, centre)
    A = [[Aoc[x][y] if x < ps and y < ps else 0.0 for y in range(n)] for x in range(n)]
    for o, cases, k, W, local, full in pattern_blocks(M):
        for a in range(k):
            for b in range(k): A[ps + o[a]][ps + o[b]] += len(cases) * W[a][b] / N
        for r in cases:
            d = [r[i] - centre[i] for i in o]
            z = [sum(W[a][b] * d[b] for b in range(k)) for a in range(k)]
            for x, (i, j) in enumerate(local):
                for m in range(k):
                    v = W[m][i] * z[j] + (W[m][j] * z[i] if i != j else 0.0)
                    A[ps + o[m]][full[x]] += v / N
                    A[full[x]][ps + o[m]] += v / N
    return A
Ie = inv(mat(mat(tp(Dm), exact_A(Sigma, means)), Dm))
print("exact se, intercepts' model: " + " ".join("%.8f" % math.sqrt(Ie[a][a] / N) for a in range(len(Ie))))

# SE=OBSERVED with free intercepts (ANALYSIS=MOMENT): the Hessian of the
# observed-data log L itself over the 21 parameters and the 9 intercepts
# (the means), by central second differences of loglik; standard errors
# sqrt(diag((-H)^-1)) (divisor N). The parameters' are the reference's
# se_observed (the intercepts being the saturated means); the intercepts'
# are printed.
def loglik_of(v):
    St, _ = model_of(v[:21])
    return loglik(v[21:], St)
v0 = theta0 + means
nv = len(v0)
steps = [1e-4 * max(1.0, abs(x)) for x in v0]
Hl = [[0.0] * nv for _ in range(nv)]
for a in range(nv):
    for b in range(a + 1):
        def at(da, db):
            u = v0[:]
            u[a] += da
            u[b] += db
            return loglik_of(u)
        ha, hb = steps[a], steps[b]
        Hl[a][b] = Hl[b][a] = (at(ha, hb) - at(ha, -hb) - at(-ha, hb) + at(-ha, -hb)) / (4 * ha * hb)
Vl = inv([[-x for x in row] for row in Hl])
print("observed se, intercepts' model: " + " ".join("%.8f" % math.sqrt(Vl[a][a]) for a in range(nv)))

# TEST=COVARIANCE with free intercepts (ANALYSIS=MOMENT, the means
# saturated): the statistics of the covariances alone, the intercepts'
# columns out of Delta and their rows and columns out of M. At the model
# moments the cases are centred on the model's means (the reference's
# means), at the saturated ones on the saturated EM means mu; U is that of
# the covariances, so TEST=ST gives the covariance structure's values
# above. The independence model likewise: at its own moments centred on
# its means m0, at the saturated ones on mu.
print("TEST=COVARIANCE with intercepts:")
A2, B2 = information_and_scores(S, mu)
A2i = inv(A2)
Gamma_cu = mat(mat(A2i, B2), A2i)
for name, Gamma in (("ST", Gamma_st), ("UN", Gamma_cu)):
    t = tr(mat(U, Gamma))
    print("  %s: tr(U Gamma) %.8f scaled %.6f residual-based %.6f" % (name, t, T * 24 / t, residual(Gamma)))
A03, B03 = information_and_scores(S, mu)
A03i = inv(A03)
for name, Gamma in (("ST", mat(mat(A00i, B00), A00i)), ("UN", mat(mat(A03i, B03), A03i))):
    t0 = tr(mat(U0, Gamma))
    print("  %s: tr(U0 Gamma0) %.8f independence scaled %.6f" % (name, t0, T0 * 36 / t0))
Aoc = observed_A(S, mu)
for name, Ao, Bx in (("ST", Ao1, B1), ("UN", Aoc, B2)):
    Aoi = inv(Ao)
    Gamma = mat(mat(Aoi, Bx), Aoi)
    t = abs(tr(mat(Uo, Gamma)))
    print("  observed %s: tr(U Gamma) %.8f scaled %.6f residual-based %.6f" % (name, t, T * 24 / t, residual(Gamma)))
if positive_definite(observed_A(S, mu)):
    Aoi = inv(observed_A(S, mu))
    t0 = abs(tr(mat(Uo0, mat(mat(Aoi, B03), Aoi))))
    print("  observed UN independence: tr(U0 Gamma0) %.8f scaled %.6f" % (t0, T0 * 36 / t0))
# SE=EXACTOBS: U in the observed form of A, M the covariance parameters'
# block of the inverse of the exact information of the intercepts' model
# (Ie above, Delta'A Delta over the 21 parameters and the 9 intercepts).
Me = [row[:21] for row in Ie[:21]]
ADe = mat(Ao1, Delta)
Pe = mat(mat(ADe, Me), tp(ADe))
Ue = [[Ao1[i][j] - Pe[i][j] for j in range(ps)] for i in range(ps)]
Aoi = inv(Aoc)
t = abs(tr(mat(Ue, mat(mat(Aoi, B2), Aoi))))
print("  exact UN: tr(U Gamma) %.8f scaled %.6f" % (t, T * 24 / t))

# TEST=COVARIANCE under equality constraints that bind intercepts alone,
# the means saturated through a factor's mean. One group: F1 = *V999 +
# D1 (its mean kappa, D1 in F1's place), the intercepts of V1 and V2
# equal: 9 + 1 mean parameters less 1 constraint for the 9 means. The
# model's means are the reference's (the same likelihood, the covariance
# parameters unchanged): kappa = (m1 - m2) / (l1 - l2), a1 = a2 = m1 - l1
# kappa, a3 = m3 - l3 kappa, a_i = m_i else. The parameters: the 21, then
# a1..a9, kappa; the constraint leaves them through K (the directions
# that keep a1 = a2), M = K (K' I K)^-1 K' of the information I = D'Am D
# of the augmented moments (expected) or of J'Hs J (observed: the
# Hessian above over the means and the parameters, J the derivatives of
# the means and parameters in the new ones; the gradient vanishes at the
# estimates). The intercepts' and kappa's rows and columns of M go, as
# their columns of Delta; U = A - A Delta M_cc Delta'A over the
# covariances. The mean-and-variance adjusted statistic T tr(U Gamma) /
# tr((U Gamma)^2).
lam = theta0[12:15]
kap = (means[0] - means[1]) / (lam[0] - lam[1])
def tied_columns(kappa):
    # D (54 x 31) of the augmented moments in the 31 parameters and J (30 x
    # 31) of (means, theta) in them, at F1's mean kappa.
    D = [row + [0.0] * 10 for row in Delta] + [[0.0] * 31 for _ in range(p)]
    J = [[0.0] * 31 for _ in range(p + 21)]
    for i in range(p):
        for row in (D[ps + i], J[i]):
            row[21 + i] = 1.0
            if i < 3:
                row[12 + i] = kappa
                row[30] = lam[i]
    for c in range(21): J[p + c][c] = 1.0
    return D, J
def keep_equal(n, a, b):
    # n x (n - 1): the directions with parameter b equal to parameter a.
    return [[1.0 if (r < b and r == c) or (r > b and r == c + 1) or (r == b and c == a) else 0.0
             for c in range(n - 1)] for r in range(n)]
def constrained_inverse(I, K):
    return mat(mat(K, inv(mat(mat(tp(K), I), K))), tp(K))
def u_of(A, M, f):
    AD = mat(A, Delta)
    P = mat(mat(AD, M), tp(AD))
    return [[A[i][j] - f * P[i][j] for j in range(ps)] for i in range(ps)]
def summary(name, Us, Gammas, Tt, d, residual_sum):
    t = t2 = 0.0
    for Ug, Gg in zip(Us, Gammas):
        UG = mat(Ug, Gg)
        t += abs(tr(UG))
        t2 += tr(mat(UG, UG))
    print("  %s: tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f residual-based %.6f" %
          (name, t, t2, Tt * d / t, Tt * t / t2, residual_sum))
print("TEST=COVARIANCE, intercepts of V1 and V2 equal, F1's mean free (kappa %.8f):" % kap)
Dn, Jn = tied_columns(kap)
Kn = keep_equal(31, 21, 22)
Mn = constrained_inverse(mat(mat(tp(Dn), Am), Dn), Kn)
Mcc = [row[:21] for row in Mn[:21]]
summary("UN", [u_of(A1, Mcc, 1.0)], [Gamma_cu], T, 24, residual(Gamma_cu))
summary("ST", [u_of(A1, Mcc, 1.0)], [Gamma_st], T, 24, residual(Gamma_st))
Mo_n = constrained_inverse(mat(mat(tp(Jn), Hs), Jn), Kn)
Gamma_ocu = mat(mat(inv(Aoc), B2), inv(Aoc))
summary("observed UN", [u_of(Ao1, [row[:21] for row in Mo_n[:21]], 1.0)], [Gamma_ocu], T, 24,
        residual(Gamma_ocu))
# The independence model has no constraints: its trace and statistic
# stay those above. Two groups, the same data in each: group 1 the free
# intercepts, group 2 also F1's mean (kappa 0 at the estimates, the
# groups' means being alike), its V1 intercept equal to group 1's. The
# parameters of both groups side by side (30, then 31), the information
# sum_g (N_g / N) I_g, the constraint by K, 2c_g = N_g / N = 1/2 in U_g;
# T and the residual-based statistic are the groups' sums, on 48 degrees
# of freedom. The independence model of the two groups (below) keeps the
# constraint.
D2, _ = tied_columns(0.0)
I1 = mat(mat(tp(Dm), Am), Dm)
I2 = mat(mat(tp(D2), Am), D2)
It = [[0.0] * 61 for _ in range(61)]
for a in range(30):
    for b in range(30): It[a][b] = 0.5 * I1[a][b]
for a in range(31):
    for b in range(31): It[30 + a][30 + b] = 0.5 * I2[a][b]
Mt2 = constrained_inverse(It, keep_equal(61, 21, 51))
U1 = u_of(A1, [row[:21] for row in Mt2[:21]], 0.5)
U2 = u_of(A1, [row[30:51] for row in Mt2[30:51]], 0.5)
print("two groups, group 2's V1 intercept equal to group 1's:")
summary("UN", [U1, U2], [Gamma_cu, Gamma_cu], 2 * T, 48, 2 * residual(Gamma_cu))
# The independence model keeps the constraint on the intercepts: V1 and
# V2 of a common mean. Its ML estimates (the likelihood factors by
# variable): V1 and V2 the common mean of their observed values weighted
# by n_i / v_i, each its own divisor-n variance about it, the others as
# above; 37 degrees of freedom, its means not saturated, so its test is
# that of its moments whole: U0 and Gamma0 over the augmented moments (8
# mean parameters), Gamma0 at the saturated ones.
obs = [[r[i] for r in rows if r[i] is not None] for i in range(p)]
mc, vc = list(m0), [S0[i][i] for i in range(p)]
for it in range(200):
    w = [len(obs[i]) / vc[i] for i in (0, 1)]
    mc[0] = mc[1] = (w[0] * m0[0] + w[1] * m0[1]) / (w[0] + w[1])
    for i in (0, 1): vc[i] = sum((x - mc[i]) ** 2 for x in obs[i]) / len(obs[i])
S0c = [[vc[i] if i == j else 0.0 for j in range(p)] for i in range(p)]
T0c = -2.0 * (loglik(mc, S0c) - saturated_logl)
D0m = [row + [0.0] * p for row in D0] + [[0.0] * p + [1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
K0 = keep_equal(18, 9, 10)
D0k = mat(D0m, K0)
A0m, B0m = augmented(S0c, mc)
AD0 = mat(A0m, D0k)
P0m = mat(mat(AD0, inv(mat(tp(D0k), AD0))), tp(AD0))
U0m = [[A0m[i][j] - P0m[i][j] for j in range(ps + p)] for i in range(ps + p)]
A0s, B0s = augmented(S, mu)
G0s = mat(mat(inv(A0s), B0s), inv(A0s))
t0c = tr(mat(U0m, G0s))
print("independence, V1 and V2 of a common mean %.8f: T0 %.6f tr(U0 Gamma0) %.8f scaled %.6f" %
      (mc[0], T0c, t0c, T0c * 37 / t0c))
# Two groups: the independence model keeps group 2's V1 intercept equal
# to group 1's, its estimates those of each group alone (the groups' data
# alike), 2 T0 on 73 degrees of freedom; its test that of the moments
# whole, the groups' parameters side by side (18 and 18) as above.
A0i, _ = augmented(S0, m0)
I0 = mat(mat(tp(D0m), A0i), D0m)
I0j = [[0.0] * 36 for _ in range(36)]
for a in range(18):
    for b in range(18): I0j[a][b] = I0j[18 + a][18 + b] = 0.5 * I0[a][b]
M0j = constrained_inverse(I0j, keep_equal(36, 9, 27))
t0j = 0.0
for g in (0, 1):
    Mg = [row[18 * g:18 * g + 18] for row in M0j[18 * g:18 * g + 18]]
    AD = mat(A0i, D0m)
    P = mat(mat(AD, Mg), tp(AD))
    Ug = [[A0i[i][j] - 0.5 * P[i][j] for j in range(ps + p)] for i in range(ps + p)]
    t0j += tr(mat(Ug, G0s))
print("two groups' independence, V1's intercepts equal: tr(U0 Gamma0) %.8f scaled %.6f" %
      (t0j, 2 * T0 * 73 / t0j))
