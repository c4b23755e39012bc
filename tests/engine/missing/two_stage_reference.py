# The expected robust standard errors and scaled chi-square of
# two_stage_zavcalc_test.cpp.
# Plain-python asymptotic covariance (per case) of the saturated covariance
# elements of poldem_miss.dat: the inverse of the mean over the cases of the
# expected information of each case's observed variables, at the reference
# saturated ML moments.
import csv, math, os, sys
ref = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'data', 'reference')
p = 11
S = [[0.0]*p for _ in range(p)]
for row in csv.DictReader(open(os.path.join(ref, 'poldem_sem_miss.saturated.csv'))):
    if row['kind'] == 'mean': continue
    i = int(row['first'][1:]) - 1; j = int(row['second'][1:]) - 1
    S[i][j] = S[j][i] = float(row['estimate'])
cases = [l.split() for l in open(os.path.join(ref, 'poldem_miss.dat')) if l.strip()]
N = len(cases)
def inv(M):
    n = len(M); A = [list(r) + [1.0 if i == j else 0.0 for j in range(n)] for i, r in enumerate(M)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(A[r][c])); A[c], A[piv] = A[piv], A[c]
        pv = A[c][c]; A[c] = [x / pv for x in A[c]]
        for r in range(n):
            if r != c and A[r][c] != 0.0:
                f = A[r][c]; A[r] = [x - f * y for x, y in zip(A[r], A[c])]
    return [r[n:] for r in A]
pairs = [(i, j) for i in range(p) for j in range(i + 1)]   # packed row order
idx = {pq: k for k, pq in enumerate(pairs)}
q = len(pairs)
I = [[0.0]*q for _ in range(q)]
for c in cases:
    obs = [k for k in range(p) if c[k] != '*']
    Si = inv([[S[a][b] for b in obs] for a in obs])
    W = [[0.0]*p for _ in range(p)]
    for a, x in enumerate(obs):
        for b, y in enumerate(obs): W[x][y] = Si[a][b]
    # 0.5 tr(W E_kl W E_mn), E the symmetric unit matrices
    for r, (k, l) in enumerate(pairs):
        for s, (m, n) in enumerate(pairs[:r + 1]):
            v = W[l][m]*W[n][k] + W[l][n]*W[m][k]
            if k != l: v += W[k][m]*W[n][l] + W[k][n]*W[m][l]
            v *= 0.5
            if m == n: v *= 0.5
            I[r][s] += v / N
for r in range(q):
    for s in range(r): I[s][r] = I[r][s]
G = inv(I)
# The standard error of each element, packed row by row, with the
# divisor N - 1 of the normal-theory standard errors.
print(" ".join("%.7g" % math.sqrt(G[k][k] / (N - 1)) for k in range(q)))

# The block-diagonal model (V1-V8 and V9-V11 uncorrelated): its ML
# estimates are the two diagonal blocks of S, its chi-square
# (N - 1)(ln|S_A| + ln|S_B| - ln|S|), the scaled one T / (tr(U Gamma) / df)
# with U = W - W Delta (Delta' W Delta)^-1 Delta' W, W the normal-theory
# weight matrix at the estimates.
A = list(range(8)); B = list(range(8, 11))
def det(M):
    n = len(M); M = [r[:] for r in M]; d = 1.0
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c])); 
        if piv != c: M[c], M[piv] = M[piv], M[c]; d = -d
        d *= M[c][c]
        for r in range(c + 1, n):
            f = M[r][c] / M[c][c]; M[r] = [x - f * y for x, y in zip(M[r], M[c])]
    return d
sub = lambda ix: [[S[a][b] for b in ix] for a in ix]
T = (N - 1) * (math.log(det(sub(A))) + math.log(det(sub(B))) - math.log(det(S)))
Sig = [[S[i][j] if ((i < 8) == (j < 8)) else 0.0 for j in range(p)] for i in range(p)]
Wi = inv(Sig)
def wel(r, s):
    (k, l), (m, n) = pairs[r], pairs[s]
    W = Wi
    v = W[l][m]*W[n][k] + W[l][n]*W[m][k]
    if k != l: v += W[k][m]*W[n][l] + W[k][n]*W[m][l]
    v *= 0.5
    if m == n: v *= 0.5
    return v
Wm = [[wel(r, s) for s in range(q)] for r in range(q)]
free = [k for k, (i, j) in enumerate(pairs) if (i < 8) == (j < 8)]
df = q - len(free)
WD = [[Wm[r][f] for f in free] for r in range(q)]           # W Delta
DWD = [[Wm[f][g] for g in free] for f in free]
DWDi = inv(DWD)
mm = lambda X, Y: [[sum(X[i][t] * Y[t][j] for t in range(len(Y))) for j in range(len(Y[0]))] for i in range(len(X))]
tr = lambda X: [list(r) for r in zip(*X)]
Wproj = mm(mm(WD, DWDi), tr(WD))
U = [[Wm[r][s] - Wproj[r][s] for s in range(q)] for r in range(q)]
UG = mm(U, G)
c = sum(UG[i][i] for i in range(q)) / df
print("T %.6f df %d c %.7f T_sb %.6f" % (T, df, c, T / c))
M = mm(mm(DWDi, mm(mm(tr(WD), G), WD)), DWDi)
