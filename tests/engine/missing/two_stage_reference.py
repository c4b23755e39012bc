# The expected robust standard errors of two_stage_zavcalc_test.cpp.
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
