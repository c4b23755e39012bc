# The expected values of two_stage_zavcalc_test.cpp's auxiliary-variable and
# SE=OBSERVED cases (run by hand: python3 two_stage_auxiliary_reference.py).
# Plain python, no engine code: the saturated ML moments of em2 with the
# auxiliary V3 by EM, each case's observed-data log-likelihood written out,
# its derivatives by central differences (the observed information also
# from the matrix derivatives), and the two-stage covariance of the model
# variables' moments with V3 integrated out (the model block of the
# inverse information, or of the sandwich under ROBUST).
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

def run(cases, h, p, observed, robust, label):
    N = len(cases)
    print(label)
    # EM of the saturated means and covariances (divisor N).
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
    Wi = [[1 / s11, 0.0], [0.0, 1 / s22]]
    mp = [(0, 0), (1, 0), (1, 1)]
    def wel(a, b):
        (k, l), (m, n) = mp[a], mp[b]
        v = Wi[l][m] * Wi[n][k] + Wi[l][n] * Wi[m][k]
        if k != l: v += Wi[k][m] * Wi[n][l] + Wi[k][n] * Wi[m][l]
        v *= 0.5
        if m == n: v *= 0.5
        return v
    Wm = [[wel(a, b) for b in range(3)] for a in range(3)]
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
    Sg = [[sg[0], sg[1]], [sg[1], sg[2]]]
    Wi = inv(Sg)
    mp = [(0, 0), (1, 0), (1, 1)]
    def wel(a, b):
        (k, l), (m, nn) = mp[a], mp[b]
        v = Wi[l][m] * Wi[nn][k] + Wi[l][nn] * Wi[m][k]
        if k != l: v += Wi[k][m] * Wi[nn][l] + Wi[k][nn] * Wi[m][l]
        v *= 0.5
        if m == nn: v *= 0.5
        return v
    return [[wel(a, b) for b in range(3)] for a in range(3)]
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

# ANALYSIS=MOMENT, em2 without V3: the parameters (s11, s21, s22, mu1, mu2)
# at the EM estimates, the information expected (W between the means, no
# cross terms) or observed (W between the means, W E_kl W e between a mean
# and a covariance element, as above between covariance elements), or the
# sandwich of the case scores by central differences; then the delta method
# for V1 = *V999 + E1, V2 = *V999 + *V1 + E2 (saturated): var E1, var E2,
# the intercepts of V1 and V2, beta.
def moment_run(cases, observed, robust, label):
    h, N = 2, len(cases)
    S0, _, _ = run(cases, 2, 2, False, False, label)
    mu0 = [sum(c[0] for c in cases) / N, None]
    # The EM means: mu2 from the monotone closed form of the same EM.
    done = [c for c in cases if c[1] is not None]
    m1 = sum(c[0] for c in done) / len(done); m2 = sum(c[1] for c in done) / len(done)
    b = sum((c[0] - m1) * (c[1] - m2) for c in done) / sum((c[0] - m1) ** 2 for c in done)
    mu = [mu0[0], m2 + b * (mu0[0] - m1)]
    pairs = [(0, 0), (1, 0), (1, 1)]
    theta = [S0[i][j] for (i, j) in pairs] + mu
    def loglik(c, t):
        Sg = [[t[0], t[1]], [t[1], t[2]]]
        O = [k for k in range(h) if c[k] is not None]
        So = [[Sg[a][b] for b in O] for a in O]
        Si = inv(So); e = [c[o] - t[3 + o] for o in O]
        return -0.5 * math.log(det(So)) - 0.5 * sum(e[a] * Si[a][bb] * e[bb] for a in range(len(O)) for bb in range(len(O)))
    def at(t, k, d):
        t = list(t); t[k] += d; return t
    def d1(f):
        g = lambda e: (f(e) - f(-e)) / (2 * e)
        return (4 * g(EPS / 2) - g(EPS)) / 3
    q = 5
    E = lambda i, j: unit(h, i, j)
    A = [[0.0] * q for _ in range(q)]
    for c in cases:
        W = embedded_inverse(S0, c, h)
        e = [[c[k] - mu[k] if c[k] is not None else 0.0] for k in range(h)]
        for k, (i, j) in enumerate(pairs):
            for l, (m, n) in enumerate(pairs):
                X = mm(mm(W, E(i, j)), mm(W, E(m, n)))
                v = 0.5 * sum(X[t][t] for t in range(h))
                if observed:
                    Y = mm(X, W); Z = mm(mm(mm(W, E(m, n)), mm(W, E(i, j))), W)
                    v = -v + 0.5 * mm(mm(tr(e), [[Y[a][bb] + Z[a][bb] for bb in range(h)] for a in range(h)]), e)[0][0]
                A[k][l] += v / N
            if observed:
                G = mm(mm(W, E(i, j)), mm(W, e))
                for a in range(h):
                    A[3 + a][k] += G[a][0] / N; A[k][3 + a] += G[a][0] / N
        for a in range(h):
            for bb in range(h): A[3 + a][3 + bb] += W[a][bb] / N
    Ai = inv(A)
    if robust:
        sc = [[d1(lambda e: loglik(c, at(theta, k, e))) for k in range(q)] for c in cases]
        B = [[sum(s[k] * s[l] for s in sc) / N for l in range(q)] for k in range(q)]
        G = mm(mm(Ai, B), Ai)
    else:
        G = Ai
    s11, s21, s22, m1, m2 = theta
    J = [[1, 0, 0, 0, 0], [s21 ** 2 / s11 ** 2, -2 * s21 / s11, 1, 0, 0], [0, 0, 0, 1, 0],
         [s21 * m1 / s11 ** 2, -m1 / s11, 0, -s21 / s11, 1], [-s21 / s11 ** 2, 1 / s11, 0, 0, 0]]
    V = mm(mm(J, G), tr(J))
    print("  MOMENT estimates %.10f %.10f %.10f %.10f %.10f" % (s11, s22 - s21 ** 2 / s11, m1, m2 - s21 / s11 * m1, s21 / s11))
    print("  MOMENT SEs " + " ".join("%.8f" % math.sqrt(V[k][k] / (N - 1)) for k in range(5)))

for observed, robust, label in ((False, False, "ANALYSIS=MOMENT, expected information"),
                                (True, False, "ANALYSIS=MOMENT, SE=OBSERVED"),
                                (False, True, "ANALYSIS=MOMENT, ROBUST")):
    moment_run(cases2, observed, robust, label)
