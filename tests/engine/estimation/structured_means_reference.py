# The references of the structured means test in factor_scores_test.cpp,
# computed apart from the engine in plain python: hs9's CFA at the
# reference estimates (hs9_cfa_ml.estimates.csv), the means of hs9.dat;
# Bartlett factor means kappa = (L' S^-1 L)^-1 L' S^-1 xbar with S the
# model covariance of V1-V9, the residual means a = xbar - L kappa and
# Q = a' S^-1 a. With the loading covariances C (below) the covariances
# become S_ij + sum kappa_D kappa_H C(a_iD, b_jH) and kappa, a and Q are
# formed again from the widened S (Lambda = S_VF S_FF^-1 = L still).
# The free-loadings cases (hs9_cfa.zav and hs9_cfa_gls.zav with
# FMEANS=BGLS, structured_means_zavcalc_test.cpp) take C from the
# estimates' covariance: the inverse information, I_ab = tr(W^-1 S_a W^-1
# S_b) / 2 over the 21 free parameters (W the model covariance for ML, the
# sample covariance for GLS), divided by N - 1; its standard errors are
# checked against the file's.
# Run from the repository root: python3 tests/engine/estimation/structured_means_reference.py
import csv
L = [0.0] * 9
th = [0.0] * 9
phi = [[1.0, 0, 0], [0, 1.0, 0], [0, 0, 1.0]]
for r in csv.DictReader(open("tests/data/reference/hs9_cfa_ml.estimates.csv")):
    e = float(r["estimate"])
    if r["kind"] == "path": L[int(r["first"][1:]) - 1] = e
    if r["kind"] == "variance": th[int(r["first"][1:]) - 1] = e
    if r["kind"] == "covariance":
        a, b = int(r["first"][1:]) - 1, int(r["second"][1:]) - 1
        phi[a][b] = phi[b][a] = e
f = lambda v: v // 3
rows = [list(map(float, l.split())) for l in open("tests/data/reference/hs9.dat") if len(l.split()) >= 9]
n = len(rows)
xbar = [sum(r[k] for r in rows) / n for k in range(9)]
Lm = [[L[i] if f(i) == k else 0.0 for k in range(3)] for i in range(9)]
S = [[L[i] * L[j] * phi[f(i)][f(j)] + (th[i] if i == j else 0.0) for j in range(9)] for i in range(9)]

def inv(A):
    m = len(A)
    M = [list(A[i]) + [1.0 if i == j else 0.0 for j in range(m)] for i in range(m)]
    for c in range(m):
        piv = max(range(c, m), key=lambda r: abs(M[r][c]))
        M[c], M[piv] = M[piv], M[c]
        d = M[c][c]
        M[c] = [x / d for x in M[c]]
        for r in range(m):
            if r != c:
                g = M[r][c]
                M[r] = [x - g * y for x, y in zip(M[r], M[c])]
    return [row[m:] for row in M]

def mul(A, B):
    return [[sum(A[i][k] * B[k][j] for k in range(len(B))) for j in range(len(B[0]))] for i in range(len(A))]

def T(A):
    return [list(x) for x in zip(*A)]

def test(S, x):
    Si = inv(S)
    LtSi = mul(T(Lm), Si)
    kappa = [r[0] for r in mul(inv(mul(LtSi, Lm)), mul(LtSi, [[v] for v in x]))]
    a = [x[i] - sum(Lm[i][k] * kappa[k] for k in range(3)) for i in range(9)]
    Q = sum(a[i] * Si[i][j] * a[j] for i in range(9) for j in range(9))
    return kappa, Q

kappa, Q = test(S, xbar)
print("no widening: kappa", ["%.10f" % k for k in kappa], "Q %.10f" % Q)
# Loadings as free parameters 0..8 (V_i on its factor), with covariance
# C = diag(0.001 (i + 1)) and C(0, 1) = C(1, 0) = 0.0005.
C = [[0.001 * (i + 1) if i == j else 0.0 for j in range(9)] for i in range(9)]
C[0][1] = C[1][0] = 0.0005
W = [[S[i][j] + kappa[f(i)] * kappa[f(j)] * C[i][j] for j in range(9)] for i in range(9)]
kappa2, Q2 = test(W, xbar)
print("widened: kappa", ["%.10f" % k for k in kappa2], "Q %.10f" % Q2)
# The free-loadings runs: the estimates of `name`, their covariance the
# inverse information Delta' (W^-1 x W^-1) Delta / 2 over N - 1, with W the
# model covariance (ML) or the sample covariance, divisor N - 1 (GLS);
# parameters the 9 loadings, the 9 error variances, the 3 factor
# covariances (F1F2, F1F3, F2F3), the order of the files' rows.
def estimates(name):
    L, th, phi = [0.0] * 9, [0.0] * 9, [[1.0, 0, 0], [0, 1.0, 0], [0, 0, 1.0]]
    se = []
    for r in csv.DictReader(open("tests/data/reference/" + name)):
        e = float(r["estimate"])
        se.append(float(r["se"]))
        if r["kind"] == "path": L[int(r["first"][1:]) - 1] = e
        if r["kind"] == "variance": th[int(r["first"][1:]) - 1] = e
        if r["kind"] == "covariance":
            a, b = int(r["first"][1:]) - 1, int(r["second"][1:]) - 1
            phi[a][b] = phi[b][a] = e
    return L, th, phi, se

def derivatives(L, phi):
    d = []
    for i in range(9):
        k = f(i)
        d.append([[(L[j] * phi[k][f(j)] if a == i else 0.0) + (L[a] * phi[f(a)][k] if j == i else 0.0)
                   for j in range(9)] for a in range(9)])
    for i in range(9):
        d.append([[1.0 if a == i and j == i else 0.0 for j in range(9)] for a in range(9)])
    for k, l in ((0, 1), (0, 2), (1, 2)):
        d.append([[L[a] * L[j] * ((f(a) == k and f(j) == l) + (f(a) == l and f(j) == k)) for j in range(9)]
                  for a in range(9)])
    return d

Ssample = [[sum((r[i] - xbar[i]) * (r[j] - xbar[j]) for r in rows) / (n - 1) for j in range(9)] for i in range(9)]

def free_loadings(label, name, sample_weight):
    global Lm
    L, th, phi, se_ref = estimates(name)
    Lm = [[L[i] if f(i) == k else 0.0 for k in range(3)] for i in range(9)]
    M = [[L[i] * L[j] * phi[f(i)][f(j)] + (th[i] if i == j else 0.0) for j in range(9)] for i in range(9)]
    Wi = inv(Ssample if sample_weight else M)
    SD = [mul(Wi, m) for m in derivatives(L, phi)]
    info = [[sum(SD[x][i][j] * SD[y][j][i] for i in range(9) for j in range(9)) / 2.0 for y in range(21)]
            for x in range(21)]
    V = [[v / (n - 1) for v in row] for row in inv(info)]
    worst = max(abs(V[i][i] ** 0.5 / se_ref[i] - 1.0) for i in range(21))
    print(label, "standard errors: largest relative difference from the file's %.2e" % worst)
    k0, _ = test(M, xbar)
    W3 = [[M[i][j] + k0[f(i)] * k0[f(j)] * V[i][j] for j in range(9)] for i in range(9)]
    k3, Q3 = test(W3, xbar)
    print(label, "free loadings: kappa", ["%.10f" % k for k in k3], "Q %.10f" % Q3,
          "N Q/(Q+1) %.6f" % (n * Q3 / (Q3 + 1.0)))

free_loadings("ML", "hs9_cfa_ml.estimates.csv", False)
free_loadings("GLS", "hs9_cfa_gls.estimates.csv", True)
