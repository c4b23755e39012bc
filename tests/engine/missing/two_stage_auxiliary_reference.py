# The expected values of two_stage_zavcalc_test.cpp's auxiliary-variable and
# SE=OBSERVED cases (run by hand: python3 two_stage_auxiliary_reference.py).
# Plain python, no engine code: the saturated ML moments of em2 with the
# auxiliary V3 by EM, each case's observed-data log-likelihood written out,
# its derivatives by central differences (the observed information also
# from the matrix derivatives), and the two-stage covariance of the model
# variables' moments with V3 integrated out (the model block of the
# inverse information, or of the sandwich under ROBUST). Also two groups,
# em2 and em2b, under an equality of beta and under the nonlinear
# beta_1 = beta_2^2, the latter of the two-stage and of the
# pairwise-present moments.
import math, sys
EPS = float(sys.argv[1]) if len(sys.argv) > 1 else 1e-4
V1 = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]
V2 = [3, 2, 5, 4, 6, 8, None, None, None, None]
V3 = [2, 1, 4, 4, 5, 7, 6, 9, 8, 9]

def inv(M):
    n = len(M); A = [list(r) + [1.0 if i == j else 0.0 for j in range(n)] for i, r in enumerate(M)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(A[r][c])); A[c], A[piv] = A[piv], A[c]
        pv = A[c][c]; A[c] = [x / pv for x in A[c]]
        for r in range(n):
            if r != c and A[r][c] != 0.0:
                f = A[r][c]; A[r] = [x - f * y for x, y in zip(A[r], A[c])]
    return [r[n:] for r in A]
def det(M):
    n = len(M); M = [r[:] for r in M]; d = 1.0
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c]))
        if piv != c: M[c], M[piv] = M[piv], M[c]; d = -d
        d *= M[c][c]
        for r in range(c + 1, n):
            f = M[r][c] / M[c][c]; M[r] = [x - f * y for x, y in zip(M[r], M[c])]
    return d
mm = lambda X, Y: [[sum(X[i][t] * Y[t][j] for t in range(len(Y))) for j in range(len(Y[0]))] for i in range(len(X))]
tr = lambda X: [list(r) for r in zip(*X)]

# The inverse of a case's observed block of S (order h), embedded with
# zeros, and the symmetric unit matrices of order h.
def embedded_inverse(S, c, h):
    O = [k for k in range(h) if c[k] is not None]
    Si = inv([[S[a][b] for b in O] for a in O])
    W = [[0.0] * h for _ in range(h)]
    for a, x in enumerate(O):
        for b, y in enumerate(O): W[x][y] = Si[a][b]
    return W
def unit(h, i, j):
    M = [[0.0] * h for _ in range(h)]; M[i][j] = M[j][i] = 1.0; return M

# The normal-theory weight of (s11, s21, s22) at a 2 x 2 Sigma whose
# inverse is Wi.
def weight_of(Wi):
    mp = [(0, 0), (1, 0), (1, 1)]
    def wel(a, b):
        (k, l), (m, n) = mp[a], mp[b]
        v = Wi[l][m] * Wi[n][k] + Wi[l][n] * Wi[m][k]
        if k != l: v += Wi[k][m] * Wi[n][l] + Wi[k][n] * Wi[m][l]
        v *= 0.5
        if m == n: v *= 0.5
        return v
    return [[wel(a, b) for b in range(3)] for a in range(3)]

def em(cases, h):
    N = len(cases)
    mu = [sum(c[k] for c in cases if c[k] is not None) / sum(1 for c in cases if c[k] is not None) for k in range(h)]
    S = [[1.0 if i == j else 0.0 for j in range(h)] for i in range(h)]
    for it in range(5000):
        sx = [0.0] * h; sxx = [[0.0] * h for _ in range(h)]
        for c in cases:
            O = [k for k in range(h) if c[k] is not None]; M = [k for k in range(h) if c[k] is None]
            x = [c[k] if c[k] is not None else 0.0 for k in range(h)]
            C = [[0.0] * h for _ in range(h)]
            if M:
                Soi = inv([[S[a][b] for b in O] for a in O])
                B = mm([[S[m][o] for o in O] for m in M], Soi)
                for i, m in enumerate(M):
                    x[m] = mu[m] + sum(B[i][j] * (c[o] - mu[o]) for j, o in enumerate(O))
                R = mm(B, [[S[o][m] for m in M] for o in O])
                for i, m in enumerate(M):
                    for j, n in enumerate(M): C[m][n] = S[m][n] - R[i][j]
            for a in range(h):
                sx[a] += x[a]
                for b in range(h): sxx[a][b] += x[a] * x[b] + C[a][b]
        nmu = [s / N for s in sx]
        nS = [[sxx[a][b] / N - nmu[a] * nmu[b] for b in range(h)] for a in range(h)]
        d = max(abs(nS[a][b] - S[a][b]) for a in range(h) for b in range(h)) + max(abs(a - b) for a, b in zip(nmu, mu))
        mu, S = nmu, nS
        if d < 1e-15: break
    return mu, S

def run(cases, h, p, observed, robust, label):
    N = len(cases)
    print(label)
    # EM of the saturated means and covariances (divisor N).
    mu, S = em(cases, h)
    pairs = [(i, j) for i in range(h) for j in range(i + 1)]
    q = len(pairs)
    def loglik(c, theta):
        Sg = [[0.0] * h for _ in range(h)]
        for k, (i, j) in enumerate(pairs): Sg[i][j] = Sg[j][i] = theta[k]
        O = [k for k in range(h) if c[k] is not None]
        So = [[Sg[a][b] for b in O] for a in O]
        Si = inv(So); e = [c[o] - mu[o] for o in O]
        return -0.5 * math.log(det(So)) - 0.5 * sum(e[a] * Si[a][b] * e[b] for a in range(len(O)) for b in range(len(O)))
    theta = [S[i][j] for (i, j) in pairs]
    def at(t, k, d):
        t = list(t); t[k] += d; return t
    # Central differences with one Richardson step (error of order eps^4).
    def d1(f):
        g = lambda e: (f(e) - f(-e)) / (2 * e)
        return (4 * g(EPS / 2) - g(EPS)) / 3
    def d2(f):
        g = lambda e: (f(e, e) - f(e, -e) - f(-e, e) + f(-e, -e)) / (4 * e * e)
        return (4 * g(EPS / 2) - g(EPS)) / 3
    scores = [[d1(lambda e: loglik(c, at(theta, k, e))) for k in range(q)] for c in cases]
    E = lambda i, j: unit(h, i, j)
    if observed:
        # Minus the Hessian of each case's log-likelihood in the covariance
        # elements, written from the matrix derivatives of
        # -1/2 ln|S| - 1/2 e'S^-1 e with dS = E (the symmetric unit
        # matrices): -1/2 tr(W E1 W E2) + 1/2 e'(W E1 W E2 W + W E2 W E1 W)e,
        # W the inverse of the case's observed block embedded with zeros.
        A = [[0.0] * q for _ in range(q)]
        for c in cases:
            W = embedded_inverse(S, c, h)
            e = [[c[k] - mu[k] if c[k] is not None else 0.0] for k in range(h)]
            for k, (i, j) in enumerate(pairs):
                for l, (m, n) in enumerate(pairs):
                    X = mm(mm(W, E(i, j)), mm(W, E(m, n)))
                    Y = mm(X, W); Z = mm(mm(mm(W, E(m, n)), mm(W, E(i, j))), W)
                    quad = mm(mm(tr(e), [[Y[a][b] + Z[a][b] for b in range(h)] for a in range(h)]), e)[0][0]
                    A[k][l] += (-0.5 * sum(X[t][t] for t in range(h)) + 0.5 * quad) / N
        # The same by central differences of the log-likelihood, a check.
        worst = 0.0
        for k in range(q):
            for l in range(q):
                num = -sum(d2(lambda a, b: loglik(c, at(at(theta, k, a), l, b))) for c in cases) / N
                worst = max(worst, abs(num - A[k][l]))
        print("  (largest difference of the analytic and the numeric Hessian %.2e)" % worst)
    else:
        # Expected: the mean over the cases of the covariance of the
        # scores under the model, 0.5 tr(W dS_k W dS_l) of the observed block.
        A = [[0.0] * q for _ in range(q)]
        for c in cases:
            W = embedded_inverse(S, c, h)
            for k, (i, j) in enumerate(pairs):
                for l, (m, n) in enumerate(pairs):
                    X = mm(mm(W, E(i, j)), mm(W, E(m, n)))
                    A[k][l] += 0.5 * sum(X[t][t] for t in range(h)) / N
    Ai = inv(A)
    if robust:
        B = [[sum(s[k] * s[l] for s in scores) / N for l in range(q)] for k in range(q)]
        G = mm(mm(Ai, B), Ai)
    else:
        G = Ai
    r = p * (p + 1) // 2
    Gm = [row[:r] for row in G[:r]]
    s11, s21, s22 = S[0][0], S[1][0], S[1][1]
    # The saturated model V2 = *V1 + E2: var V1, var E2, beta.
    J = [[1, 0, 0], [s21 ** 2 / s11 ** 2, -2 * s21 / s11, 1], [-s21 / s11 ** 2, 1 / s11, 0]]
    V = mm(mm(J, Gm), tr(J))
    print("  moments s11 s21 s22 %.10f %.10f %.10f  means %s" % (s11, s21, s22, " ".join("%.10f" % m for m in mu)))
    print("  saturated estimates %.10f %.10f %.10f" % (s11, s22 - s21 ** 2 / s11, s21 / s11))
    print("  saturated SEs " + " ".join("%.8f" % math.sqrt(V[k][k] / (N - 1)) for k in range(3)))
    # V1 and V2 uncorrelated: estimates s11, s22.
    T = (N - 1) * (math.log(s11 * s22) - math.log(s11 * s22 - s21 ** 2))
    Wm = weight_of([[1 / s11, 0.0], [0.0, 1 / s22]])
    free = [0, 2]
    WD = [[Wm[a][f] for f in free] for a in range(3)]
    DWDi = inv([[Wm[f][g] for g in free] for f in free])
    Pj = mm(mm(WD, DWDi), tr(WD))
    U = [[Wm[a][b] - Pj[a][b] for b in range(3)] for a in range(3)]
    UG = mm(U, Gm)
    c = sum(UG[i][i] for i in range(3))
    R = mm(mm(DWDi, mm(mm(tr(WD), Gm), WD)), DWDi)
    print("  uncorrelated T %.8f scaled %.8f robust SEs %.8f %.8f" % (T, T / c, math.sqrt(R[0][0] / (N - 1)), math.sqrt(R[1][1] / (N - 1))))
    return S, Gm, N

cases3 = [[a, b, c] for a, b, c in zip(V1, V2, V3)]
cases2 = [[a, b] for a, b in zip(V1, V2)]
run(cases3, 3, 2, False, False, "AUX=V3, expected information")
run(cases3, 3, 2, True, False, "AUX=V3, SE=OBSERVED")
run(cases3, 3, 2, False, True, "AUX=V3, ROBUST")
run(cases2, 2, 2, True, False, "no auxiliary variable, SE=OBSERVED")
run(cases2, 2, 2, False, False, "no auxiliary variable, expected information")

# Two groups, V2 = *V1 + E2 in each with beta equal across them: em2, and
# em2b (V2 = 2 4 3 6 5 7 * 9 * *). With n_g = N_g - 1 the estimates
# minimise sum n_g F_g: var V1 = s11 of the group, beta the minimum of
# sum n_g ln psi_g(beta), psi_g(beta) = s22 - 2 beta s21 + beta^2 s11 =
# var E2. The robust covariance is A^-1 (sum n_g D_g'W_g Gamma_g W_g D_g)
# A^-1, A = sum n_g D_g'W_g D_g, W_g the normal-theory weight at the
# group's model moments; the scaled chi-square T / (tr(U Gamma) / df)
# over the stacked groups (W weighted n_g / n, Gamma by n / n_g).
V2b = [2, 4, 3, 6, 5, 7, None, 9, None, None]
groups = [run([[a, b] for a, b in zip(V1, v)], 2, 2, False, False, "group of the two-group run")
          for v in (V2, V2b)]
n = [N - 1 for (_, _, N) in groups]
psi = lambda S, b: S[1][1] - 2 * b * S[1][0] + b * b * S[0][0]
beta = sum(S[1][0] for S, _, _ in groups) / sum(S[0][0] for S, _, _ in groups)
for it in range(100):
    g = sum(ng * (-2 * S[1][0] + 2 * beta * S[0][0]) / psi(S, beta) for ng, (S, _, _) in zip(n, groups))
    hs = sum(ng * (2 * S[0][0] * psi(S, beta) - (-2 * S[1][0] + 2 * beta * S[0][0]) ** 2) / psi(S, beta) ** 2
             for ng, (S, _, _) in zip(n, groups))
    beta -= g / hs
T = sum(ng * (math.log(psi(S, beta)) - math.log(S[1][1] - S[1][0] ** 2 / S[0][0])) for ng, (S, _, _) in zip(n, groups))
theta = []  # var V1, var E2 of group 1, the same of group 2, then beta
for S, _, _ in groups: theta += [S[0][0], psi(S, beta)]
theta.append(beta)
def sigma(t, gi):
    v, e, b = t[2 * gi], t[2 * gi + 1], t[4]
    return [v, b * v, b * b * v + e]
def weight(sg):
    return weight_of(inv([[sg[0], sg[1]], [sg[1], sg[2]]]))
Ds = []
for gi in range(2):
    D = [[0.0] * 5 for _ in range(3)]
    for k in range(5):
        tp = list(theta); tm = list(theta); tp[k] += 1e-6; tm[k] -= 1e-6
        sp, sm = sigma(tp, gi), sigma(tm, gi)
        for r in range(3): D[r][k] = (sp[r] - sm[r]) / 2e-6
    Ds.append(D)
A = [[0.0] * 5 for _ in range(5)]; Bm = [[0.0] * 5 for _ in range(5)]
for gi, (S, G, N) in enumerate(groups):
    W = weight(sigma(theta, gi)); D = Ds[gi]
    WD = mm(W, D)
    DWD = mm(tr(D), WD); DWGWD = mm(mm(tr(WD), G), WD)
    for a in range(5):
        for b in range(5):
            A[a][b] += n[gi] * DWD[a][b]; Bm[a][b] += n[gi] * DWGWD[a][b]
Ai = inv(A)
C = mm(mm(Ai, Bm), Ai)
ntot = sum(n)
Wbar = [[0.0] * 6 for _ in range(6)]; Gbar = [[0.0] * 6 for _ in range(6)]
for gi, (S, G, N) in enumerate(groups):
    W = weight(sigma(theta, gi))
    for a in range(3):
        for b in range(3):
            Wbar[3 * gi + a][3 * gi + b] = n[gi] / ntot * W[a][b]
            Gbar[3 * gi + a][3 * gi + b] = ntot / n[gi] * G[a][b]
Dbar = Ds[0] + Ds[1]
WDb = mm(Wbar, Dbar)
U = mm(WDb, mm(inv(mm(tr(Dbar), WDb)), tr(WDb)))
U = [[Wbar[a][b] - U[a][b] for b in range(6)] for a in range(6)]
UG = mm(U, Gbar)
c = sum(UG[i][i] for i in range(6)) / 1
print("two groups, beta equal: estimates " + " ".join("%.10f" % t for t in theta))
print("  robust SEs " + " ".join("%.8f" % math.sqrt(C[k][k]) for k in range(5)))
print("  T %.8f on 1 df, scaled %.8f" % (T, T / c))
# The independence model of the two groups (V1 and V2 uncorrelated in
# each): T0 = sum_g (N_g - 1) ln(s11 s22 / |S_g|) on 2 df, its robust form
# T0 / (sum_g tr(U0_g Gamma_g) / 2), U0_g = W - W D (D'W D)^-1 D'W at
# diag(S_g), D the variances' columns.
T0 = c0 = 0.0
for S, G, N in groups:
    T0 += (N - 1) * (math.log(S[0][0] * S[1][1]) - math.log(S[0][0] * S[1][1] - S[1][0] ** 2))
    Wm = weight_of([[1 / S[0][0], 0.0], [0.0, 1 / S[1][1]]])
    WD = [[Wm[a][f] for f in (0, 2)] for a in range(3)]
    Pj = mm(mm(WD, inv([[Wm[f][g] for g in (0, 2)] for f in (0, 2)])), tr(WD))
    c0 += sum(mm([[Wm[a][b] - Pj[a][b] for b in range(3)] for a in range(3)], G)[i][i] for i in range(3))
print("  independence model: T0 %.8f on 2 df, robust %.8f" % (T0, T0 / (c0 / 2)))

# The same two groups under the nonlinear constraint beta_1 = beta_2^2
# (NONLINEAR, /CONSTRAINTS B1-B2*B2=0): each group's var V1 is its s11 and
# var E2 its psi_g(beta_g), so T(b) = n_1 ln psi_1(b^2) + n_2 ln psi_2(b) -
# sum n_g ln(s22 - s21^2 / s11) is minimised over b = beta_2 (the
# constraint substituted) by Newton steps on central differences. The
# covariance of the six estimates (var V1, var E2, beta of each group) is
# P B P, P the upper-left block of the inverse of [[A, c'], [c, 0]], c =
# (0, 0, 1, 0, 0, -2 beta_2) the constraint's gradient; the normal-theory
# one P. The scaled chi-square takes U over the stacked groups with Dbar
# K, K a basis of the directions the constraint leaves free.
r0 = [S[1][1] - S[1][0] ** 2 / S[0][0] for S, _, _ in groups]
Tnl = lambda b: (n[0] * (math.log(psi(groups[0][0], b * b)) - math.log(r0[0])) +
                 n[1] * (math.log(psi(groups[1][0], b)) - math.log(r0[1])))
b2 = beta
for it in range(60):
    hh = 1e-5
    g1 = (Tnl(b2 + hh) - Tnl(b2 - hh)) / (2 * hh)
    g2 = (Tnl(b2 + hh) - 2 * Tnl(b2) + Tnl(b2 - hh)) / (hh * hh)
    b2 -= g1 / g2
b1 = b2 * b2
th = [groups[0][0][0][0], psi(groups[0][0], b1), b1, groups[1][0][0][0], psi(groups[1][0], b2), b2]
def sigma6(t, gi):
    v, e, b = t[3 * gi], t[3 * gi + 1], t[3 * gi + 2]
    return [v, b * v, b * b * v + e]
D6 = []
for gi in range(2):
    D = [[0.0] * 6 for _ in range(3)]
    for k in range(6):
        tp = list(th); tm = list(th); tp[k] += 1e-6; tm[k] -= 1e-6
        sp, sm = sigma6(tp, gi), sigma6(tm, gi)
        for r in range(3): D[r][k] = (sp[r] - sm[r]) / 2e-6
    D6.append(D)
A6 = [[0.0] * 6 for _ in range(6)]; B6 = [[0.0] * 6 for _ in range(6)]
for gi, (S, G, N) in enumerate(groups):
    W = weight(sigma6(th, gi)); WD = mm(W, D6[gi])
    DWD = mm(tr(D6[gi]), WD); DWGWD = mm(mm(tr(WD), G), WD)
    for a in range(6):
        for b in range(6):
            A6[a][b] += n[gi] * DWD[a][b]; B6[a][b] += n[gi] * DWGWD[a][b]
cg = [0.0, 0.0, 1.0, 0.0, 0.0, -2.0 * b2]
Bord = [A6[a] + [cg[a]] for a in range(6)] + [cg + [0.0]]
P = [row[:6] for row in inv(Bord)[:6]]
C6 = mm(mm(P, B6), P)
K = [[1.0 if a == f else 0.0 for f in range(5)] for a in range(6)]
K[2] = [0.0, 0.0, 0.0, 0.0, 2.0 * b2]; K[5] = [0.0, 0.0, 0.0, 0.0, 1.0]
K[3] = [0.0, 0.0, 1.0, 0.0, 0.0]; K[4] = [0.0, 0.0, 0.0, 1.0, 0.0]
for gi in range(2):
    W = weight(sigma6(th, gi))
    for a in range(3):
        for b in range(3): Wbar[3 * gi + a][3 * gi + b] = n[gi] / ntot * W[a][b]
DK = mm(D6[0] + D6[1], K)
WDK = mm(Wbar, DK)
U = mm(WDK, mm(inv(mm(tr(DK), WDK)), tr(WDK)))
U = [[Wbar[a][b] - U[a][b] for b in range(6)] for a in range(6)]
cnl = sum(mm(U, Gbar)[i][i] for i in range(6))
print("two groups, beta_1 = beta_2^2: estimates " + " ".join("%.10f" % t for t in th))
print("  constraint beta_1 - beta_2^2 = %.2e" % (th[2] - th[5] ** 2))
print("  SEs " + " ".join("%.8f" % math.sqrt(P[k][k]) for k in range(6)))
print("  robust SEs " + " ".join("%.8f" % math.sqrt(C6[k][k]) for k in range(6)))
print("  T %.8f on 1 df, scaled %.8f" % (Tnl(b2), Tnl(b2) / cnl))
# MISSING=PAIR, the same two groups and constraint: each group's
# pairwise-present covariances (each pair over the cases that have both,
# divisor their count - 1) fitted by ML on n_g = N_g - 1, N_g all the
# group's cases; the normal-theory covariance P as above.
def pairwise(x, y):
    pr = [(a, b) for a, b in zip(x, y) if a is not None and b is not None]
    ma = sum(a for a, _ in pr) / len(pr); mb = sum(b for _, b in pr) / len(pr)
    return sum((a - ma) * (b - mb) for a, b in pr) / (len(pr) - 1)
pw = []
for v in (V2, V2b):
    pw.append([[pairwise(V1, V1), 0.0], [pairwise(v, V1), pairwise(v, v)]])
rp = [S[1][1] - S[1][0] ** 2 / S[0][0] for S in pw]
Tpw = lambda b: (n[0] * (math.log(psi(pw[0], b * b)) - math.log(rp[0])) +
                 n[1] * (math.log(psi(pw[1], b)) - math.log(rp[1])))
bp = sum(S[1][0] for S in pw) / sum(S[0][0] for S in pw)
for it in range(60):
    hh = 1e-5
    bp -= ((Tpw(bp + hh) - Tpw(bp - hh)) / (2 * hh)) / ((Tpw(bp + hh) - 2 * Tpw(bp) + Tpw(bp - hh)) / (hh * hh))
thp = [pw[0][0][0], psi(pw[0], bp * bp), bp * bp, pw[1][0][0], psi(pw[1], bp), bp]
Ap = [[0.0] * 6 for _ in range(6)]
for gi in range(2):
    D = [[0.0] * 6 for _ in range(3)]
    for k in range(6):
        tp = list(thp); tm = list(thp); tp[k] += 1e-6; tm[k] -= 1e-6
        sp, sm = sigma6(tp, gi), sigma6(tm, gi)
        for r in range(3): D[r][k] = (sp[r] - sm[r]) / 2e-6
    DWD = mm(tr(D), mm(weight(sigma6(thp, gi)), D))
    for a in range(6):
        for b in range(6): Ap[a][b] += n[gi] * DWD[a][b]
cg = [0.0, 0.0, 1.0, 0.0, 0.0, -2.0 * bp]
Pp = [row[:6] for row in inv([Ap[a] + [cg[a]] for a in range(6)] + [cg + [0.0]])[:6]]
print("pairwise-present, beta_1 = beta_2^2: estimates " + " ".join("%.10f" % t for t in thp))
print("  SEs " + " ".join("%.8f" % math.sqrt(Pp[k][k]) for k in range(6)))
print("  T %.8f on 1 df" % Tpw(bp))

# ANALYSIS=MOMENT, em2 without V3 or with it (the first two of the h
# variables are the model's): the EM means and covariances of all h, the information
# of (the h(h+1)/2 covariance elements, the h means) per case as above,
# expected, observed (SE=OBSERVED) or the sandwich of the case scores
# (ROBUST); its inverse's block of (s11, s21, s22, mu1, mu2), the
# auxiliary variables integrated out; then the same delta method.
def moment_aux_run(cases, h, observed, robust, label):
    N = len(cases)
    mu, S0 = em(cases, h)
    pairs = [(i, j) for i in range(h) for j in range(i + 1)]
    v = len(pairs); q = v + h
    theta = [S0[i][j] for (i, j) in pairs] + mu
    def loglik(c, t):
        Sg = [[0.0] * h for _ in range(h)]
        for k, (i, j) in enumerate(pairs): Sg[i][j] = Sg[j][i] = t[k]
        O = [k for k in range(h) if c[k] is not None]
        So = [[Sg[a][b] for b in O] for a in O]
        Si = inv(So); e = [c[o] - t[v + o] for o in O]
        return -0.5 * math.log(det(So)) - 0.5 * sum(e[a] * Si[a][bb] * e[bb] for a in range(len(O)) for bb in range(len(O)))
    def at(t, k, d):
        t = list(t); t[k] += d; return t
    def d1(f):
        g = lambda e: (f(e) - f(-e)) / (2 * e)
        return (4 * g(EPS / 2) - g(EPS)) / 3
    def d2(f):
        g = lambda e: (f(e, e) - f(e, -e) - f(-e, e) + f(-e, -e)) / (4 * e * e)
        return (4 * g(EPS / 2) - g(EPS)) / 3
    E = lambda i, j: unit(h, i, j)
    A = [[0.0] * q for _ in range(q)]
    for c in cases:
        W = embedded_inverse(S0, c, h)
        e = [[c[k] - mu[k] if c[k] is not None else 0.0] for k in range(h)]
        for k, (i, j) in enumerate(pairs):
            for l, (m, n) in enumerate(pairs):
                X = mm(mm(W, E(i, j)), mm(W, E(m, n)))
                val = 0.5 * sum(X[t][t] for t in range(h))
                if observed:
                    Y = mm(X, W); Z = mm(mm(mm(W, E(m, n)), mm(W, E(i, j))), W)
                    val = -val + 0.5 * mm(mm(tr(e), [[Y[a][bb] + Z[a][bb] for bb in range(h)] for a in range(h)]), e)[0][0]
                A[k][l] += val / N
            if observed:
                G = mm(mm(W, E(i, j)), mm(W, e))
                for a in range(h):
                    A[v + a][k] += G[a][0] / N; A[k][v + a] += G[a][0] / N
        for a in range(h):
            for bb in range(h): A[v + a][v + bb] += W[a][bb] / N
    print(label)
    if observed:
        # The analytic negative Hessian against central differences.
        worst = 0.0
        for k in range(q):
            for l in range(q):
                num = -sum(d2(lambda a, b: loglik(c, at(at(theta, k, a), l, b))) for c in cases) / N
                worst = max(worst, abs(num - A[k][l]))
        print("  (largest difference of the analytic and the numeric Hessian %.2e)" % worst)
    Ai = inv(A)
    if robust:
        sc = [[d1(lambda e: loglik(c, at(theta, k, e))) for k in range(q)] for c in cases]
        B = [[sum(s[k] * s[l] for s in sc) / N for l in range(q)] for k in range(q)]
        G = mm(mm(Ai, B), Ai)
    else:
        G = Ai
    keep = [pairs.index((0, 0)), pairs.index((1, 0)), pairs.index((1, 1)), v, v + 1]
    Gm = [[G[a][b] for b in keep] for a in keep]
    s11, s21, s22, m1, m2 = [theta[k] for k in keep]
    J = [[1, 0, 0, 0, 0], [s21 ** 2 / s11 ** 2, -2 * s21 / s11, 1, 0, 0], [0, 0, 0, 1, 0],
         [s21 * m1 / s11 ** 2, -m1 / s11, 0, -s21 / s11, 1], [-s21 / s11 ** 2, 1 / s11, 0, 0, 0]]
    V = mm(mm(J, Gm), tr(J))
    print("  EM means %s" % " ".join("%.10f" % m for m in mu))
    print("  MOMENT estimates %.10f %.10f %.10f %.10f %.10f" % (s11, s22 - s21 ** 2 / s11, m1, m2 - s21 / s11 * m1, s21 / s11))
    print("  MOMENT SEs " + " ".join("%.8f" % math.sqrt(V[k][k] / (N - 1)) for k in range(5)))
    # V1 = *V999 + E1, V2 = *V999 + E2 (V1, V2 uncorrelated, the means
    # saturated): estimates s11, s22, m1, m2, T = (N - 1) ln(s11 s22 / |S|)
    # on 1 df, the scaled T / tr(U Gamma) with W the normal-theory weight
    # of (vech Sigma, mu) at the model (the covariance part as above, the
    # means' Sigma^-1), and the robust SEs of the sandwich.
    T = (N - 1) * (math.log(s11 * s22) - math.log(s11 * s22 - s21 ** 2))
    Wi = [[1 / s11, 0.0], [0.0, 1 / s22]]
    W3 = weight_of(Wi)
    Wm = [[W3[a][b] if a < 3 and b < 3 else 0.0 for b in range(5)] for a in range(5)]
    for a in range(2):
        for b in range(2): Wm[3 + a][3 + b] = Wi[a][b]
    free = [0, 2, 3, 4]
    WD = [[Wm[a][f] for f in free] for a in range(5)]
    DWDi = inv([[Wm[f][g] for g in free] for f in free])
    Pj = mm(mm(WD, DWDi), tr(WD))
    U = [[Wm[a][b] - Pj[a][b] for b in range(5)] for a in range(5)]
    UG = mm(U, Gm)
    c = sum(UG[i][i] for i in range(5))
    R = mm(mm(DWDi, mm(mm(tr(WD), Gm), WD)), DWDi)
    print("  uncorrelated with means: T %.8f scaled %.8f robust SEs %s" %
          (T, T / c, " ".join("%.8f" % math.sqrt(R[k][k] / (N - 1)) for k in range(4))))
    misfit = normal_theory_observed(mu, S0, N, Gm) if observed else None
    return T, c, misfit, (mu, S0, Gm)

# C[k][r], the mixed second derivatives of F_of(theta, m, S) in the p
# parameters and the moments (s11, s21, s22, m1, m2; s21 moved in both of
# its places) at (t, m, S), by central differences with a Richardson step.
def cross_derivatives(F_of, t, m, S, p):
    def moved(r, d):
        mm_, SS = list(m), [list(x) for x in S]
        if r < 3:
            i, j = ((0, 0), (1, 0), (1, 1))[r]
            SS[i][j] += d
            if i != j: SS[j][i] += d
        else:
            mm_[r - 3] += d
        return mm_, SS
    def at(u, k, d):
        u = list(u); u[k] += d; return u
    def mixed(k, r, e):
        v = 0.0
        for dk, dr, sign in ((e, e, 1), (e, -e, -1), (-e, e, -1), (-e, -e, 1)):
            v += sign * F_of(at(t, k, dk), *moved(r, dr))
        return v / (4 * e * e)
    return [[(4 * mixed(k, r, 5e-4) - mixed(k, r, 1e-3)) / 3 for r in range(5)] for k in range(p)]

# The normal-theory SEs of SE=OBSERVED for V1 = *V999 + E1, V2 = *V1 + E2
# (no intercept of V2, so its mean is b times V1's and the model misfits):
# theta = (var E1, var E2, the intercept c of V1, b), mu = (c, b c),
# Sigma = [[a, b a], [b a, b^2 a + e]]. The estimates minimise the ML fit
# function of the moment structure at the EM moments (m, S),
# F = ln|Sigma| + tr(S Sigma^-1) + (m - mu)' Sigma^-1 (m - mu), by Newton
# steps on its central-difference derivatives; the SEs are
# sqrt(2 [H^-1]_kk / (N - 1)), H the central-difference Hessian of F
# (steps 1e-3 with a Richardson step), and beside them those of the
# expected information (the normal weight of the means Sigma^-1; its
# misfit, in the means alone, leaves them as the observed ones here).
# The robust SEs (SE=OBSERVED of the two-stage covariance Gm of the
# moments s11, s21, s22, m1, m2) by the delta method: J Gm J' / (N - 1), J
# the derivatives of the estimates in those moments.
def normal_theory_observed(m, S, N, Gm):
    def model(t):
        a, e, c, b = t
        return [c, b * c], [[a, b * a], [b * a, b * b * a + e]]
    def F(t):
        mu, Sg = model(t)
        Si = inv(Sg); d = [m[0] - mu[0], m[1] - mu[1]]
        return (math.log(det(Sg)) + sum(S[i][j] * Si[j][i] for i in range(2) for j in range(2)) +
                sum(d[i] * Si[i][j] * d[j] for i in range(2) for j in range(2)))
    def at(t, k, d):
        t = list(t); t[k] += d; return t
    def grad(t, h=1e-4):
        return [(F(at(t, k, h)) - F(at(t, k, -h))) / (2 * h) for k in range(4)]
    def hess(t, h=1e-3):
        g = lambda k, l, s: (F(at(at(t, k, s), l, s)) - F(at(at(t, k, s), l, -s)) - F(at(at(t, k, -s), l, s)) +
                             F(at(at(t, k, -s), l, -s))) / (4 * s * s)
        return [[(4 * g(k, l, h / 2) - g(k, l, h)) / 3 for l in range(4)] for k in range(4)]
    def fit(t):
        for it in range(60):
            g = grad(t); Hi = inv(hess(t))
            step = [sum(Hi[k][l] * g[l] for l in range(4)) for k in range(4)]
            t = [x - s for x, s in zip(t, step)]
            if max(abs(s) for s in step) < 1e-13: break
        return t
    t = fit([S[0][0], S[1][1] - S[1][0] ** 2 / S[0][0], m[0], S[1][0] / S[0][0]])
    Hi = inv(hess(t))
    # J = -H^-1 C (the implicit function theorem at the minimum), C the
    # mixed second derivatives of F in the parameters and the moments
    # (s21 in both of its places), central differences with a Richardson
    # step.
    m0, S0 = list(m), [list(r) for r in S]
    def F_at(tt, mm_, SS):
        m[:], S[:] = mm_, SS
        return F(tt)
    C = cross_derivatives(F_at, t, m0, S0, 4)
    m[:], S[:] = m0, S0
    Jd = [[-v for v in row] for row in mm(Hi, C)]
    Vr = mm(mm(Jd, Gm), tr(Jd))
    # The expected information of F: D' W D with W the normal weight of
    # (vech Sigma, mu) and D by central differences.
    def moments(tt):
        mu, Sg = model(tt)
        return [Sg[0][0], Sg[1][0], Sg[1][1]] + mu
    D = [[(moments(at(t, k, 1e-6))[r] - moments(at(t, k, -1e-6))[r]) / 2e-6 for k in range(4)] for r in range(5)]
    mu, Sg = model(t); Si = inv(Sg)
    mp = [(0, 0), (1, 0), (1, 1)]
    Wm = [[0.0] * 5 for _ in range(5)]
    for x, (i, j) in enumerate(mp):
        for y, (k, l) in enumerate(mp):
            fx = 1.0 if i == j else 2.0; fy = 1.0 if k == l else 2.0
            Wm[x][y] = 0.25 * fx * fy * (Si[i][k] * Si[j][l] + Si[i][l] * Si[j][k])
    for x in range(2):
        for y in range(2): Wm[3 + x][3 + y] = Si[x][y]
    Ie = mm(mm(tr(D), Wm), D)
    Iei = inv(Ie)
    print("  V2 = *V1 + E2 with means, estimates " + " ".join("%.10f" % x for x in t))
    print("  normal-theory SEs, observed " + " ".join("%.8f" % math.sqrt(2 * Hi[k][k] / (N - 1)) for k in range(4)) +
          ", expected " + " ".join("%.8f" % math.sqrt(Iei[k][k] / (N - 1)) for k in range(4)))
    print("  robust SEs, delta method " + " ".join("%.8f" % math.sqrt(Vr[k][k] / (N - 1)) for k in range(4)))
    # The scaled chi-square of that form: T = (N - 1)(F - ln|S| - 2) on 1
    # df (S the model variables' block), T / tr(U Gm) with U = W - 1/2
    # C'H^-1 C, W (Wm) the normal weight of (vech Sigma, mu) at the model.
    CHC = mm(mm(tr(C), Hi), C)
    U = [[Wm[a][b] - 0.5 * CHC[a][b] for b in range(5)] for a in range(5)]
    T = (N - 1) * (F(t) - math.log(det([row[:2] for row in S[:2]])) - 2)
    trace = sum(mm(U, Gm)[i][i] for i in range(5))
    print("  T %.8f, scaled %.8f" % (T, T / trace))
    # The LM test (/LMTEST) of releasing V2's intercept d (mu2 = b c + d)
    # with the observed information: (N - 1)/2 g'H^-1 g, g and H the
    # gradient and Hessian of F over (theta, d) at d = 0.
    def F5(u):
        a, e, c, b, d = u
        Sg = [[a, b * a], [b * a, b * b * a + e]]
        Si = inv(Sg); dd = [m[0] - c, m[1] - b * c - d]
        return (math.log(det(Sg)) + sum(S[i][j] * Si[j][i] for i in range(2) for j in range(2)) +
                sum(dd[i] * Si[i][j] * dd[j] for i in range(2) for j in range(2)))
    u0 = list(t) + [0.0]
    g5 = [(F5(at(u0, k, 1e-5)) - F5(at(u0, k, -1e-5))) / 2e-5 for k in range(5)]
    h5 = lambda k, l, e: (F5(at(at(u0, k, e), l, e)) - F5(at(at(u0, k, e), l, -e)) - F5(at(at(u0, k, -e), l, e)) +
                          F5(at(at(u0, k, -e), l, -e))) / (4 * e * e)
    H5i = inv([[(4 * h5(k, l, 5e-4) - h5(k, l, 1e-3)) / 3 for l in range(5)] for k in range(5)])
    print("  LM test of V2,V999 %.8f" % ((N - 1) / 2 * sum(g5[a] * H5i[a][b] * g5[b] for a in range(5) for b in range(5))))
    return T, trace

# SE=OBSERVED of that mean structure by GLS, by LS and by ML, with V2's intercept
# fixed at k (0: V2 = *V1 + E2, as above; 2: V2 = 2V999 + *V1 + E2, mu =
# (c, k + b c)), at the EM moments (m, S):
#   GLS  F = 1/2 tr[((S - Sigma) S^-1)^2] + (m - mu)' S^-1 (m - mu),
#   LS   F = 1/2 tr[(S - Sigma)^2] + (m - mu)'(m - mu),
#   ML   F = ln|Sigma| + tr(S Sigma^-1) + (m - mu)' Sigma^-1 (m - mu)
#        (the last method of METHOD=LS,ML and GLS,ML, whose first
#        methods only start it),
# minimised by Newton steps on central differences. H is F's
# central-difference Hessian, C the mixed second derivatives of F in the
# parameters and the moments (s11, s21, s22, m1, m2; GLS's weight S^-1
# formed again at every moved S, so C holds its part with the residuals).
# The normal-theory SEs sqrt(2 [H^-1]_kk / (N - 1)) by GLS and ML; by LS the
# sandwich B^-1 D'Iw V^-1 Iw D B^-1 / (N - 1), B = H / 2 (or, with the
# expected information, D'Iw D), Iw the LS weight (1/2 at the variances, 1
# at the covariance and the means), V the normal weight at the LS model.
# The robust SEs by the delta method, J Gm J' / (N - 1), J = -H^-1 C (with
# the expected information of LS (D'Iw D)^-1 D'Iw). The scaled chi-square: by GLS
# T = (N - 1) F on 1 df over tr(U Gm), U = W - 1/2 C'H^-1 C, W the normal
# weight of S^-1 (means S^-1); by ML T = (N - 1)(F - ln|S| - 2), W that
# of Sigma^-1 at the model; by LS the printed normal-theory chi-square
# at the LS estimates, (N - 1)(F_ML - 1/2 g'(2 D'V D)^-1 g), F_ML the ML
# function there and g its gradient, over tr(U Gm) with U = V - V D
# (D'V D)^-1 D'V, V the normal weight at the LS model's Sigma.
def other_methods(m, S, N, Gm, method, k0, label, observed=True):
    p = 4
    def model(t):
        a, e, c, b = t
        return [c, k0 + b * c], [[a, b * a], [b * a, b * b * a + e]]
    def F_of(t, mm_, SS):
        mu, Sg = model(t)
        d = [mm_[0] - mu[0], mm_[1] - mu[1]]
        R = [[SS[i][j] - Sg[i][j] for j in range(2)] for i in range(2)]
        if method == "ML":
            Si = inv(Sg)
            return (math.log(det(Sg)) + sum(SS[i][j] * Si[j][i] for i in range(2) for j in range(2)) +
                    sum(d[i] * Si[i][j] * d[j] for i in range(2) for j in range(2)))
        if method == "LS":
            W = [[1.0, 0.0], [0.0, 1.0]]
        else:
            W = inv([row[:2] for row in SS[:2]])
        RW = mm(R, W)
        return (0.5 * sum(RW[i][j] * RW[j][i] for i in range(2) for j in range(2)) +
                sum(d[i] * W[i][j] * d[j] for i in range(2) for j in range(2)))
    def F_ml(t):
        mu, Sg = model(t)
        Si = inv(Sg); d = [m[0] - mu[0], m[1] - mu[1]]
        return (math.log(det(Sg)) + sum(S[i][j] * Si[j][i] for i in range(2) for j in range(2)) +
                sum(d[i] * Si[i][j] * d[j] for i in range(2) for j in range(2)))
    F = lambda t: F_of(t, m, S)
    def at(t, k, d):
        t = list(t); t[k] += d; return t
    def grad(f, t, h=1e-4):
        return [(f(at(t, k, h)) - f(at(t, k, -h))) / (2 * h) for k in range(p)]
    def hess(t, h=1e-3):
        g = lambda k, l, s: (F(at(at(t, k, s), l, s)) - F(at(at(t, k, s), l, -s)) - F(at(at(t, k, -s), l, s)) +
                             F(at(at(t, k, -s), l, -s))) / (4 * s * s)
        return [[(4 * g(k, l, h / 2) - g(k, l, h)) / 3 for l in range(p)] for k in range(p)]
    t = [S[0][0], S[1][1] - S[1][0] ** 2 / S[0][0], m[0], S[1][0] / S[0][0]]
    for it in range(80):
        g = grad(F, t); Hi = inv(hess(t))
        step = [sum(Hi[k][l] * g[l] for l in range(p)) for k in range(p)]
        # Halved while it does not lower F (Newton from the saturated
        # start overshoots with the auxiliary V3).
        for half in range(30):
            if F([x - s_ for x, s_ in zip(t, step)]) <= F(t) + 1e-12: break
            step = [s_ / 2 for s_ in step]
        t = [x - s_ for x, s_ in zip(t, step)]
        if max(abs(s_) for s_ in step) < 1e-13: break
    Hi = inv(hess(t))
    C = cross_derivatives(F_of, t, m, S, p)
    Jd = [[-v for v in row] for row in mm(Hi, C)]
    Iw = [[(0.5 if a in (0, 2) else 1.0) if a == b else 0.0 for b in range(5)] for a in range(5)]
    def moments(tt):
        mu, Sg = model(tt)
        return [Sg[0][0], Sg[1][0], Sg[1][1]] + mu
    D = [[(moments(at(t, k, 1e-6))[r] - moments(at(t, k, -1e-6))[r]) / 2e-6 for k in range(p)] for r in range(5)]
    if not observed:
        # The expected information of LS: the bread D'Iw D, Iw the LS
        # weight (1/2 at the variances, 1 at the covariance and the means).
        Jd = mm(inv(mm(mm(tr(D), Iw), D)), mm(tr(D), Iw))
    Vr = mm(mm(Jd, Gm), tr(Jd))
    # The normal weight of (vech X, mu) at a 2 x 2 X^-1 = Xi.
    def normal_weight(Xi):
        mp = [(0, 0), (1, 0), (1, 1)]
        Wm = [[0.0] * 5 for _ in range(5)]
        for x, (i, j) in enumerate(mp):
            for y, (k, l) in enumerate(mp):
                fx = 1.0 if i == j else 2.0; fy = 1.0 if k == l else 2.0
                Wm[x][y] = 0.25 * fx * fy * (Xi[i][k] * Xi[j][l] + Xi[i][l] * Xi[j][k])
        for x in range(2):
            for y in range(2): Wm[3 + x][3 + y] = Xi[x][y]
        return Wm
    print(label)
    print("  %s estimates " % method + " ".join("%.10f" % x for x in t))
    if method in ("GLS", "ML"):
        se = [math.sqrt(2 * Hi[k][k] / (N - 1)) for k in range(p)]
        Wm = normal_weight(inv([row[:2] for row in S[:2]] if method == "GLS" else model(t)[1]))
        CHC = mm(mm(tr(C), Hi), C)
        U = [[Wm[a][b] - 0.5 * CHC[a][b] for b in range(5)] for a in range(5)]
        T = (N - 1) * (F(t) if method == "GLS" else F(t) - math.log(det([row[:2] for row in S[:2]])) - 2)
    else:
        # LS: the normal-theory covariance of the moments at the LS model
        # is V^-1.
        V = normal_weight(inv(model(t)[1]))
        Vi = inv(V)
        Hh = [[x / 2 for x in row] for row in hess(t)] if observed else mm(mm(tr(D), Iw), D)
        Hhi = inv(Hh)
        B = mm(mm(tr(D), mm(mm(Iw, Vi), Iw)), D)
        NS = mm(mm(Hhi, B), Hhi)
        se = [math.sqrt(NS[k][k] / (N - 1)) for k in range(p)]
        VD = mm(V, D)
        DVDi = inv(mm(tr(D), VD))
        Pj = mm(mm(VD, DVDi), tr(VD))
        U = [[V[a][b] - Pj[a][b] for b in range(5)] for a in range(5)]
        gml = grad(F_ml, t, 1e-5)
        T = (N - 1) * (F_ml(t) - math.log(det([row[:2] for row in S[:2]])) - 2 -
                       0.25 * sum(gml[a] * DVDi[a][b] * gml[b] for a in range(p) for b in range(p)))
        hml = lambda k, l, e: (F_ml(at(at(t, k, e), l, e)) - F_ml(at(at(t, k, e), l, -e)) -
                               F_ml(at(at(t, k, -e), l, e)) + F_ml(at(at(t, k, -e), l, -e))) / (4 * e * e)
        Hml = inv([[(4 * hml(k, l, 5e-4) - hml(k, l, 1e-3)) / 3 for l in range(p)] for k in range(p)])
        Tobs = (N - 1) * (F_ml(t) - math.log(det([row[:2] for row in S[:2]])) - 2 -
                          0.5 * sum(gml[a] * Hml[a][b] * gml[b] for a in range(p) for b in range(p)))

    trace = sum(mm(U, Gm)[i][i] for i in range(5))
    print("  normal-theory SEs " + " ".join("%.8f" % x for x in se))
    print("  robust SEs, delta method " + " ".join("%.8f" % math.sqrt(Vr[k][k] / (N - 1)) for k in range(p)))
    print("  T %.8f, scaled %.8f" % (T, T / trace))
    if method == "LS" and observed:
        # Under SE=OBSERVED the printed LS chi-square takes the one-step
        # decrease 1/2 g'K^-1 g with K the ML function's own Hessian at the
        # LS estimates; its traces stay those above.
        print("  T with the observed ML Hessian %.8f, scaled %.8f" % (Tobs, Tobs / trace))
    return T, trace

for aux in (False, True):
    for robust in (False, True):
        _, _, _, (mu_, S_, Gm_) = moment_aux_run(cases3 if aux else cases2, 3 if aux else 2, True, robust,
                                                "(for GLS and LS)")
        for method, k0 in (("GLS", 0), ("LS", 2), ("ML", 2), ("GLS", 2)):
            other_methods(mu_, S_, len(cases2), Gm_, method, k0, "%s, ANALYSIS=MOMENT, %sSE=OBSERVED%s, intercept of V2 %d" %
                          (method, "AUX=V3, " if aux else "", ", ROBUST" if robust else "", k0))
# LS with the expected information (the LS bread D'Iw D), without and with
# the auxiliary V3.
for aux in (False, True):
    _, _, _, (mu_, S_, Gm_) = moment_aux_run(cases3 if aux else cases2, 3 if aux else 2, False, False,
                                            "(for LS)")
    other_methods(mu_, S_, len(cases2), Gm_, "LS", 2, "LS, ANALYSIS=MOMENT, %sexpected information, intercept of V2 2" %
                  ("AUX=V3, " if aux else ""), observed=False)

# The mean structures: the expected information, SE=OBSERVED (the
# two-stage covariance from the observed information of the saturated
# moments), ROBUST and both (the sandwich with the observed information),
# without and with the auxiliary V3.
for aux in (False, True):
    for observed, robust, kind in ((False, False, "expected information"), (True, False, "SE=OBSERVED"),
                                   (False, True, "ROBUST"), (True, True, "ROBUST, SE=OBSERVED")):
        moment_aux_run(cases3 if aux else cases2, 3 if aux else 2, observed, robust,
                       "ANALYSIS=MOMENT, " + ("AUX=V3, " if aux else "") + kind)

# Two groups, each V1 = *V999 + E1, V2 = *V999 + E2 with the auxiliary V3:
# em2 with V3, and em2c (V2 = em2b's, V3 = 3 2 3 5 6 6 8 7 9 10). The
# groups share no parameter, so each keeps its own estimates and robust
# SEs; the chi-square is the sum of the groups' and the scaled one
# T / (sum_g tr(U_g Gamma_g) / df) over the stacked groups (each group's
# U weighted n_g / n and Gamma n / n_g), df 2. The model is the
# independence model, whose chi-square is the same.
V3c = [3, 2, 3, 5, 6, 6, 8, 7, 9, 10]
# With SE=OBSERVED also V1 = *V999 + E1, V2 = *V1 + E2 in each group.
for observed in (False, True):
    parts = [moment_aux_run([[a, b, c] for a, b, c in zip(V1, v2, v3)], 3, observed, False,
                            label + (", SE=OBSERVED" if observed else ""))
             for v2, v3, label in ((V2, V3, "two groups with V3, group 1"), (V2b, V3c, "two groups with V3, group 2"))]
    T = sum(p[0] for p in parts)
    print("  two groups: T %.8f on 2 df, scaled %.8f" % (T, T / (sum(p[1] for p in parts) / 2)))
    if observed:
        # By GLS, each group's function of its own EM moments.
        gls = [other_methods(p[3][0], p[3][1], 10, p[3][2], "GLS", 0, "GLS, two groups with V3, group %d" % (g + 1))
               for g, p in enumerate(parts)]
        T = sum(x[0] for x in gls)
        print("  two groups by GLS, V2 = *V1 + E2 with means: T %.8f on 2 df, scaled %.8f" %
              (T, T / (sum(x[1] for x in gls) / 2)))
        T = sum(p[2][0] for p in parts)
        print("  two groups, V2 = *V1 + E2 with means: T %.8f on 2 df, scaled %.8f" %
              (T, T / (sum(p[2][1] for p in parts) / 2)))

# The GLS homogeneity tests of the patterns after a MISSING=TS fit, at the
# EM moments (mu, S) of em2 and em2b (V2 = em2b's as above): with each
# pattern's n_j cases, their mean xbar_j and covariance S_j (divisor
# n_j - 1) over its observed variables o and W_j = S_oo^-1,
#   means: sum_j n_j (xbar_j - mu_o)' W_j (xbar_j - mu_o),
#   covariances: sum_j (n_j - 1)/2 tr((S_j W_j - I)^2) over patterns of
#   more than one case, the total their sum (em2: 80/11, 1.883900,
#   9.156627 of the closed form).
def homogeneity(cases):
    mu, S = em(cases, 2)
    patterns = {}
    for c in cases: patterns.setdefault(tuple(k for k in range(2) if c[k] is not None), []).append(c)
    tm = tc = 0.0
    for o, cs in patterns.items():
        nj = len(cs)
        xb = [sum(c[k] for c in cs) / nj for k in o]
        W = inv([[S[a][b] for b in o] for a in o])
        d = [xb[i] - mu[k] for i, k in enumerate(o)]
        tm += nj * sum(d[a] * W[a][b] * d[b] for a in range(len(o)) for b in range(len(o)))
        if nj > 1:
            Sj = [[sum((c[a] - xb[i]) * (c[b] - xb[j]) for c in cs) / (nj - 1) for j, b in enumerate(o)]
                  for i, a in enumerate(o)]
            X = mm(Sj, W)
            R = [[X[a][b] - (1.0 if a == b else 0.0) for b in range(len(o))] for a in range(len(o))]
            tc += 0.5 * (nj - 1) * sum(R[a][b] * R[b][a] for a in range(len(o)) for b in range(len(o)))
    return tm, tc, tm + tc
for label, v2 in (("em2", V2), ("em2b", V2b)):
    print("GLS homogeneity tests of %s: means %.6f, covariances %.6f, total %.6f" %
          ((label,) + homogeneity([[a, b] for a, b in zip(V1, v2)])))

# The LM test (/LMTEST) of one candidate and its robust form under
# MISSING=TS, at the EM moments (m, S) with their two-stage covariance Gm
# (per case): by ML, GLS or LS (F as in other_methods), of the mean
# structure V1 = *V999 + E1, V2 = k0 V999 + *V1 + E2 with the candidate d
# added to V2's intercept (u = var E1, var E2, c, b, d; mu = (c, k0 + b c
# + d)), or of the covariance structure V1, V2 uncorrelated with the
# candidate b = V2,V1 (u = var V1, var E2, b). The model is fitted with
# the candidate at 0 (Newton steps); g and H are F's gradient and
# Hessian over u there, C the derivative of the gradient in the moments
# (s11, s21, s22[, m1, m2]). With the observed information H and C by
# central differences (C moving GLS's weight S^-1 with the moments);
# with the expected one H = 2 D'W D and C = -2 D'W, D the derivatives of
# the moments in u, W the normal weight at the model's Sigma (ML), at S
# (GLS) or LS's Iw. The test (N - 1)/2 g'H^-1 g; its robust form
# l^2 / (L C Gm C'L' / (N - 1)), l = L g, L the candidate's row of the
# efficient score, e_d - H_d0 H_00^-1.
def lm_tests(m, S, N, Gm, method, means, k0, observed, label):
    p = 5 if means else 3
    cand = p - 1
    r = 5 if means else 3
    def model(u):
        if means:
            a, e, c, b, d = u
            return [c, k0 + b * c + d], [[a, b * a], [b * a, b * b * a + e]]
        a, e, b = u
        return [0.0, 0.0], [[a, b * a], [b * a, b * b * a + e]]
    def F_of(u, mm_, SS):
        mu, Sg = model(u)
        d = [mm_[0] - mu[0], mm_[1] - mu[1]] if means else [0.0, 0.0]
        R = [[SS[i][j] - Sg[i][j] for j in range(2)] for i in range(2)]
        if method == "ML":
            Si = inv(Sg)
            return (math.log(det(Sg)) + sum(SS[i][j] * Si[j][i] for i in range(2) for j in range(2)) +
                    sum(d[i] * Si[i][j] * d[j] for i in range(2) for j in range(2)))
        W = [[1.0, 0.0], [0.0, 1.0]] if method == "LS" else inv([row[:2] for row in SS[:2]])
        RW = mm(R, W)
        return (0.5 * sum(RW[i][j] * RW[j][i] for i in range(2) for j in range(2)) +
                sum(d[i] * W[i][j] * d[j] for i in range(2) for j in range(2)))
    F = lambda u: F_of(u, m, S)
    def at(u, k, dd):
        u = list(u); u[k] += dd; return u
    def grad(u, ks, h=1e-5):
        return [(F(at(u, k, h)) - F(at(u, k, -h))) / (2 * h) for k in ks]
    def hess(u, ks, h=1e-3):
        q = lambda k, l, s: (F(at(at(u, k, s), l, s)) - F(at(at(u, k, s), l, -s)) - F(at(at(u, k, -s), l, s)) +
                             F(at(at(u, k, -s), l, -s))) / (4 * s * s)
        return [[(4 * q(k, l, h / 2) - q(k, l, h)) / 3 for l in ks] for k in ks]
    free = list(range(cand))
    u = ([S[0][0], S[1][1] - S[1][0] ** 2 / S[0][0], m[0], S[1][0] / S[0][0], 0.0] if means else
         [S[0][0], S[1][1], 0.0])
    for it in range(80):
        g = grad(u, free); Hi = inv(hess(u, free))
        step = [sum(Hi[k][l] * g[l] for l in range(len(free))) for k in range(len(free))]
        for half in range(30):
            if F([x - (step[k] if k < cand else 0.0) for k, x in enumerate(u)]) <= F(u) + 1e-12: break
            step = [s_ / 2 for s_ in step]
        u = [x - (step[k] if k < cand else 0.0) for k, x in enumerate(u)]
        if max(abs(s_) for s_ in step) < 1e-13: break
    allk = list(range(p))
    g = grad(u, allk)
    def moments(uu):
        mu, Sg = model(uu)
        return ([Sg[0][0], Sg[1][0], Sg[1][1]] + mu)[:r]
    D = [[(moments(at(u, k, 1e-6))[x] - moments(at(u, k, -1e-6))[x]) / 2e-6 for k in allk] for x in range(r)]
    if observed:
        H = hess(u, allk)
        C = [row[:r] for row in cross_derivatives(F_of, u, m, S, p)]
    else:
        mp = [(0, 0), (1, 0), (1, 1)]
        Xi = (inv(model(u)[1]) if method == "ML" else inv([row[:2] for row in S[:2]]) if method == "GLS" else
              [[1.0, 0.0], [0.0, 1.0]])
        W = [[0.0] * 5 for _ in range(5)]
        for x, (i, j) in enumerate(mp):
            for y, (k, l) in enumerate(mp):
                fx = 1.0 if i == j else 2.0; fy = 1.0 if k == l else 2.0
                W[x][y] = 0.25 * fx * fy * (Xi[i][k] * Xi[j][l] + Xi[i][l] * Xi[j][k])
        for x in range(2):
            for y in range(2): W[3 + x][3 + y] = Xi[x][y]
        W = [row[:r] for row in W[:r]]
        H = [[2 * v for v in row] for row in mm(mm(tr(D), W), D)]
        C = [[-2 * v for v in row] for row in mm(tr(D), W)]
    Hi = inv(H)
    T = (N - 1) / 2 * sum(g[a] * Hi[a][b] * g[b] for a in allk for b in allk)
    H00i = inv([[H[k][l] for l in free] for k in free])
    Lrow = [-sum(H[cand][free[i]] * H00i[i][j] for i in range(len(free))) for j in range(len(free))] + [1.0]
    l = sum(Lrow[k] * g[k] for k in allk)
    def robust(C):
        LC = [sum(Lrow[k] * C[k][x] for k in allk) for x in range(r)]
        return l * l / (sum(LC[x] * Gm[x][y] * LC[y] for x in range(r) for y in range(r)) / (N - 1))
    print(label)
    print("  %s estimates %s, LM test %.8f, robust %.8f" % (method, " ".join("%.8f" % x for x in u), T, robust(C)))
    if observed and method == "GLS" and not means:
        # A covariance structure by GLS with the observed information takes
        # C with the weight S^-1 held where it is, -2 D'W (the estimation's
        # robust statistics of that route do so too).
        Xi = inv([row[:2] for row in S[:2]])
        W = weight_of(Xi)
        print("  robust, the weight held at S^-1, %.8f" % robust([[-2 * v for v in row] for row in mm(tr(D), W)]))

print("The LM tests under MISSING=TS")
for aux in (False, True):
    for observed, robust in ((True, False), (True, True), (False, False)):
        _, _, _, (mu_, S_, Gm_) = moment_aux_run(cases3 if aux else cases2, 3 if aux else 2, observed, robust,
                                                "(for the LM tests)")
        for method, k0 in (("ML", 0), ("GLS", 0), ("LS", 2)):
            lm_tests(mu_, S_, len(cases2), Gm_, method, True, k0, observed,
                     "LM test of V2,V999, %s, %s%s%s, intercept of V2 %d" %
                     (method, "AUX=V3, " if aux else "", "SE=OBSERVED" if observed else "expected information",
                      ", ROBUST" if robust else "", k0))
for observed in (False, True):
    S_, Gm_, N_ = run(cases3, 3, 2, observed, False, "(for the LM tests)")
    for method in ("ML", "GLS", "LS"):
        lm_tests([0.0, 0.0], S_, N_, Gm_, method, False, 0, observed,
                 "LM test of V2,V1, V1 and V2 uncorrelated, %s, AUX=V3, %s" %
                 (method, "SE=OBSERVED" if observed else "expected information"))
# Two groups with V3 (em2 and em2c, as above), sharing no parameter: each
# group's candidate is tested as in that group alone; em2c's here.
for method in ("ML", "GLS"):
    _, _, _, (mu_, S_, Gm_) = moment_aux_run([[a, b, c] for a, b, c in zip(V1, V2b, V3c)], 3, True, False,
                                            "(for the LM tests of em2c)")
    lm_tests(mu_, S_, len(cases2), Gm_, method, True, 0, True,
             "LM test of V2,V999, %s, em2c, AUX=V3, SE=OBSERVED, intercept of V2 0" % method)

# ANALYSIS=ZSCORE under MISSING=TS: em2's cases standardised by their
# available-case means and SDs, as the case loop standardises them, then
# the EM. The EM moments of the z-scores are no correlation matrix (V2's
# observed cases are the first six), and the two-stage covariance of
# correlations R fitted to them would depend on where the information is
# taken: at the EM moments of the z-scores, or at R with zero means,
# where the observed information is not at the likelihood's maximum.
# The engine fits the EM moments of the z-scores as they are, at which
# its two-stage covariance is taken (the rescaled raw cases' values).
def zscores(col):
    pres = [x for x in col if x is not None]; n = len(pres); m = sum(pres) / n
    sd = math.sqrt(sum((x - m) ** 2 for x in pres) / (n - 1))
    return [None if x is None else (x - m) / sd for x in col]
zcases = [[a, b] for a, b in zip(zscores(V1), zscores(V2))]
zmu, zS = em(zcases, 2)
zr = zS[1][0] / math.sqrt(zS[0][0] * zS[1][1])
print("ANALYSIS=ZSCORE, MISSING=TS: EM means of the z-scores %.6f %.6f, variances (divisor N - 1) %.6f %.6f, "
      "correlation %.6f" % (zmu[0], zmu[1], zS[0][0] * 10 / 9, zS[1][1] * 10 / 9, zr))
def zinfo(S, mu, observed):
    pairs = [(0, 0), (1, 0), (1, 1)]
    A = [[0.0] * 3 for _ in range(3)]
    for c in zcases:
        W = embedded_inverse(S, c, 2)
        e = [[c[k] - mu[k] if c[k] is not None else 0.0] for k in range(2)]
        for k, (i, j) in enumerate(pairs):
            for l, (m_, n_) in enumerate(pairs):
                X = mm(mm(W, unit(2, i, j)), mm(W, unit(2, m_, n_)))
                val = 0.5 * sum(X[t][t] for t in range(2))
                if observed:
                    Y = mm(X, W); Z = mm(mm(mm(W, unit(2, m_, n_)), mm(W, unit(2, i, j))), W)
                    val = -val + 0.5 * mm(mm(tr(e), [[Y[a][b] + Z[a][b] for b in range(2)] for a in range(2)]), e)[0][0]
                A[k][l] += val / len(zcases)
    return inv(A)
for observed in (False, True):
    for where, S_, mu_ in (("the EM moments of the z-scores", zS, zmu), ("R and zero means", [[1.0, zr], [zr, 1.0]],
                                                                           [0.0, 0.0])):
        G = zinfo(S_, mu_, observed)
        J = [-zr, 1.0, 0.0]  # beta = s21 / s11 of V2 = *V1 + E2 at R
        print("  %s information at %s: SE of beta %.6f" % ("observed" if observed else "expected", where,
              math.sqrt(sum(J[a] * G[a][b] * J[b] for a in range(3) for b in range(3)) / 9)))
