#!/usr/bin/env python3
"""Offline reference of the LM test after the elliptical methods under
MISSING=PAIR (plain python, no numpy).

hs9_cfa_mlmiss's model (three correlated factors of unit variance) on
hs9_miss7.dat, fitted by ELS, EGLS or ERLS to the pairwise covariances S
with KAPPA=0.1 as pairwise_robust_reference.py fits it (its moments,
pairwise Gamma, Browne's weight W = c1 W_A - c2 w w' of A = I, S^-1 or
Sigma^-1 at the estimates). The candidates are the 36 error covariances
(SET=PEE), each a unit column of the widened model's Delta. With
e = s - sigma at the estimates and n = N - 1:
    g = Delta' W e,  H = Delta' W Delta
(half the gradient of e'We with W held, half its expected Hessian); each
candidate c's normal-theory statistic n g_c^2 / v_c and change g_c / v_c,
1 / v_c its element of the inverse of H over the model's 21 parameters
and it. The robust test holds the candidates of 3.841459 or more by unit
rows R: P the rows of the bordered inverse of [[H, R'], [R, 0]] for them,
lambda = P g, V = P (W Delta)' Gamma (W Delta) P'; each constraint's
n lambda_j^2 / V_jj, then the forward steps over them all, each adding
the constraint that raises n lambda' V^-1 lambda most.
With "means" (ELS or EGLS) the intercepts' model of pairwise_jobs.h, the
intercepts of V3 and V6 and of V8 and V9 equal: the central weight of
A = I or S^-1 over the covariances and the available-case means
(pairwise_robust_reference.py's elliptical_means and its fit), Gamma with
the means' blocks; the candidates tested with the equalities as border
rows R of H, the equalities released with lambda = P g, V = P H P', and
held in the robust test beside the carried candidates.
With "observed" (also beside "means") SE=OBSERVED: H the
estimation's observed elliptical information over the widened model, c1
times half the Hessian of the method's part of the function (ELS's
1/2 tr((S - Sigma)^2), EGLS's 1/2 tr(((S - Sigma) S^-1)^2), ERLS's ML
function; with means plus d'A d, d = m - mu; ERLS with means the ML
function of the augmented moments) by central differences less c2 t t',
t = w'Delta over the covariances (ERLS with means over the augmented
moments, A their model's inverse); g and the middle as above.
With "halves" the odd- and even-numbered cases as two groups with nothing
shared: each group's tests its own half's, the steps over both groups'
constraints (V block diagonal, each group's in n_g's scale).
Run as: lm_elliptical_pairwise_reference.py ELS|EGLS|ERLS [means] [observed] [halves]
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "robust"))
import pairwise_robust_reference as pw  # noqa: E402
from pairwise_robust_reference import det, inv, mat, tp  # noqa: E402


def augmented(C, mu):
    # The raw moment matrix of covariances C and means mu with the
    # constant's row and column.
    return [[C[i][j] + mu[i] * mu[j] if i < pw.p and j < pw.p else
             (mu[min(i, j)] if min(i, j) < pw.p else 1.0) for j in range(pw.p + 1)] for i in range(pw.p + 1)]


def widened_part(method, S, m, v):
    # The method's part of the elliptical function (pairwise_robust_reference
    # part_function, with means elliptical_part) at v: the 21 parameters,
    # with means the nine intercepts, then the 36 candidates.
    q = 21 + len(m)
    Sig, _ = pw.model_of(v[:21])
    Sig = [list(row) for row in Sig]
    for c, (i, j) in enumerate(pw.CANDIDATES):
        Sig[i][j] += v[q + c]
        Sig[j][i] += v[q + c]
    if method == "ERLS" and m:
        # ERLS of the intercepts' model fits the augmented moments.
        mu = v[21:q]
        Sa, ma = augmented(Sig, mu), augmented(S, m)
        return math.log(det(Sa)) + pw.tr(mat(ma, inv(Sa))) - math.log(det(ma)) - pw.p - 1
    if method == "ERLS":
        return math.log(det(Sig)) + pw.tr(mat(S, inv(Sig))) - math.log(det(S)) - pw.p
    E = [[S[i][j] - Sig[i][j] for j in range(pw.p)] for i in range(pw.p)]
    A = inv(S) if method == "EGLS" else [[float(i == j) for j in range(pw.p)] for i in range(pw.p)]
    d = [m[i] - v[21 + i] for i in range(len(m))]
    quad = sum(d[i] * A[i][j] * d[j] for i in range(len(m)) for j in range(len(m)))
    EA = mat(E, A)
    return 0.5 * pw.tr(mat(EA, EA)) + quad


def main(method, means=False, observed=False, half=None):
    rows = pw.read("hs9_miss7.dat")
    if half is not None:
        # One group of the halves: the odd- (0) or even-numbered (1) cases.
        rows = rows[half::2]
    robust = None
    I = [[1.0 if i == j else 0.0 for j in range(pw.p)] for i in range(pw.p)]
    if means:
        # The intercepts' model: the central weight of A = I or S^-1, the
        # equal intercepts as constraint rows over the 30 parameters.
        N, S, m, G = pw.mean_moments(rows)
        if method == "ERLS":
            t = pw.elliptical_mean_fit("ERLS", N, S, m)[0]
        else:
            W = pw.elliptical_means(I if method == "ELS" else inv(S))
            t = pw.mean_fit("AGLS", S, m, W)
        t = t[:21] + [t[21 + pw.free_of[i]] for i in range(pw.p)]
        Sig, Dm = pw.model_of(t[:21])
        mu = t[21:]
        if method == "ERLS":
            # The robust middle's weight: the central elliptical weight of
            # Sigma^-1, as the estimation's robust statistics take it.
            W = pw.elliptical_means(inv(Sig))
    else:
        N, _, S, G = pw.moments(rows)
        m = mu = []

        def weigh(Sig):
            return pw.elliptical(I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig))
        t = pw.fit(method, S, weigh)
        Sig, Dm = pw.model_of(t)
        W = weigh(Sig)
    q, nc, nm = len(t), len(pw.CANDIDATES), pw.n + len(m)
    D = [row + [0.0] * (q + nc - 21) for row in Dm] + [[0.0] * (q + nc) for _ in m]
    for c, (i, j) in enumerate(pw.CANDIDATES):
        D[pw.pairs.index((i, j))][q + c] = 1.0
    for i in range(len(m)):
        D[pw.n + i][21 + i] = 1.0
    user = [[1.0 if k == 21 + a else -1.0 if k == 21 + b else 0.0 for k in range(q + nc)]
            for a, b in ((2, 5), (7, 8))] if means else []
    e = [S[i][j] - Sig[i][j] for i, j in pw.pairs] + [m[i] - mu[i] for i in range(len(m))]
    WD = mat(W, D)
    g = [sum(WD[a][k] * e[a] for a in range(nm)) for k in range(q + nc)]
    H = mat(tp(D), WD)
    if means and method == "ERLS":
        # ERLS fits the augmented moments (the constant's row and column
        # beside the raw second moments): g = Da' Wa ea, H = Da' Wa Da in
        # the elliptical weight of their model's inverse.
        both = [(i, j) for i in range(pw.p + 1) for j in range(i + 1)]
        Da = []
        for i, j in both:
            if i < pw.p:
                a = pw.pairs.index((i, j))
                Da.append([D[a][k] + D[pw.n + i][k] * mu[j] + mu[i] * D[pw.n + j][k] for k in range(q + nc)])
            elif j < pw.p:
                Da.append(D[pw.n + j])
            else:
                Da.append([0.0] * (q + nc))
        Sa, ma = augmented(Sig, mu), augmented(S, m)
        Wa = pw.augmented_weight(inv(Sa), both)
        ea = [ma[i][j] - Sa[i][j] for i, j in both]
        WDa = mat(Wa, Da)
        g = [sum(WDa[a][k] * ea[a] for a in range(len(both))) for k in range(q + nc)]
        H = mat(tp(Da), WDa)
    if observed:
        # SE=OBSERVED: c1 times half the Hessian of the method's part over
        # the widened parameters, less c2 t t' (t = w'Delta, w the trace
        # term's coefficients of A at the estimates).
        A = I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig)
        w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in pw.pairs]
        tw = [sum(w[a] * D[a][k] for a in range(pw.n)) for k in range(q + nc)]
        if means and method == "ERLS":
            # ERLS's trace term is that of the augmented moments, A their
            # model's inverse.
            A = inv(Sa)
            w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in both]
            tw = [sum(w[a] * Da[a][k] for a in range(len(both))) for k in range(q + nc)]
        Hh = pw.half_hessian(lambda v, _: widened_part(method, S, m, v), t + [0.0] * nc)
        H = [[pw.c1 * Hh[a][b] - pw.c2 * tw[a] * tw[b] for b in range(q + nc)] for a in range(q + nc)]
    n = N - 1
    carried = []
    print("%s%s, kappa %.2f:" % (method, " means" if means else "", pw.kappa))
    for c, (i, j) in enumerate(pw.CANDIDATES):
        Bi, _ = pw.bordered_inverse(H, list(range(q)) + [q + c], user)
        test = n * g[q + c] ** 2 * Bi[q][q]
        print("  NORMAL E%d,E%d %.6f  change %.6f" % (i + 1, j + 1, test, g[q + c] * Bi[q][q]))
        if test >= 3.841459:
            carried.append(c)
    names = ["(V3,V999)-(V6,V999)", "(V8,V999)-(V9,V999)"][:len(user)]
    names += ["E%d,E%d" % (pw.CANDIDATES[c][0] + 1, pw.CANDIDATES[c][1] + 1) for c in carried]
    for label, held, middle in (("RELEASED", user, None),
                                ("ROBUST", user + [[1.0 if k == q + c else 0.0 for k in range(q + nc)]
                                                   for c in carried], G)):
        if not held:
            continue
        keep = list(range(q)) + ([q + c for c in carried] if middle else [])
        Bi, k = pw.bordered_inverse(H, keep, held)
        P = [Bi[k + j][:k] for j in range(len(held))]
        lam = [sum(r[x] * g[a] for x, a in enumerate(keep)) for r in P]
        if middle:
            PJ = mat(P, [[WD[b][a] for b in range(nm)] for a in keep])
            V = mat(mat(PJ, G), tp(PJ))
        else:
            V = mat(mat(P, [[H[a][b] for b in keep] for a in keep]), tp(P))
        for j in range(len(held)):
            print("  %s CONSTR %d (%s) %.6f  change %.6f" %
                  (label, j + 1, names[j], n * lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
        if middle:
            robust = ([[x / n for x in r] for r in V], lam, len(user))
            if half is None:
                steps(V, lam, n)
    return robust


def steps(V, lam, n):
    # The forward steps over the constraints, each adding the one that
    # raises n lambda' V^-1 lambda most.
    chosen, total = [], 0.0
    while len(chosen) < len(lam):
        best = None
        for j in range(len(lam)):
            if j in chosen:
                continue
            A = chosen + [j]
            Vi = pw.solve([[V[a][b] for b in A] for a in A])
            value = n * sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
            if best is None or value > best[0]:
                best = (value, j)
        chosen.append(best[1])
        print("  STEP %d CONSTR %d %.6f  increment %.6f" % (len(chosen), best[1] + 1, best[0], best[0] - total))
        total = best[0]


def halves(method, means, observed):
    # The halves as two groups with nothing shared: each group's tests its
    # own half's (n_g = N_g - 1); the steps over both groups' constraints,
    # their covariance block diagonal, each group's V / n_g.
    parts = []
    for half in (0, 1):
        print("GROUP %d" % (half + 1))
        parts.append(main(method, means, observed, half))
    (V1, l1, u1), (V2, l2, u2) = parts
    k1 = len(l1)
    V = [r + [0.0] * len(l2) for r in V1] + [[0.0] * k1 + r for r in V2]
    # Numbered as the program numbers them: the groups' own constraints
    # group after group, then their candidates.
    order = list(range(u1)) + [k1 + j for j in range(u2)] + list(range(u1, k1)) + \
        [k1 + j for j in range(u2, len(l2))]
    lam = l1 + l2
    steps([[V[a][b] for b in order] for a in order], [lam[a] for a in order], 1)


if __name__ == "__main__":
    options = sys.argv[2:]
    if "halves" in options:
        halves(sys.argv[1], "means" in options, "observed" in options)
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else "ERLS", "means" in options, "observed" in options)
