# The expected values of several_group_corrected_zavcalc_test.cpp (run by
# hand: python3 several_group_corrected_reference.py). Plain python, no
# engine code: two groups under MISSING=ML with METHOD=ML,ROBUST, em2
# (V1 = 1..10, V2 = 3 2 5 4 6 8 * * * *) and em2b (V2 = 2 4 3 6 5 7 * 9 * *),
# V2 = *V1 + E2 in each with beta equal across them.
#   The estimates maximise the observed-data log-likelihood of both groups
#   over theta = (var V1, var E2 of group 1, the same of group 2, beta)
#   and each group's means (Newton steps on central differences).
#   The likelihood-ratio statistic T = -2 sum_g (l_g - l_g,saturated), the
#   saturated moments by EM.
#   The expected information per case of group g, J_g = mean over its
#   cases of 0.5 tr(W dSigma_a W dSigma_b) (W the inverse of the case's
#   observed block embedded with zeros); with n_g = N_g - 1 the
#   normal-theory covariance (sum n_g J_g)^-1, the robust one
#   (sum n_g J_g)^-1 (sum n_g B_g) (sum n_g J_g)^-1, B_g the mean of the
#   products of the cases' scores in theta (central differences of each
#   case's log-likelihood).
#   The Yuan-Zavezed scaled statistic T / (tr / df), df 1, tr = sum_g
#   tr(U_g Gamma_g): U_g = A_g - n_g (A_g D_g) (sum n_h J_h)^-1 (A_g D_g)'
#   at the model's Sigma_g (A_g the expected information per case of the
#   saturated covariances, D_g dvech Sigma_g / dtheta); Gamma_g = A_g^-1
#   B_g A_g^-1 at the saturated (EM) covariances, the cases centred on the
#   model's means, B_g the mean products of the saturated scores
#   (W (d d' - S) W)_ij, halved for i = j.
import math, os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import det, inv, mat, tp, tr  # noqa: E402
V1 = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]
V2s = ([3, 2, 5, 4, 6, 8, None, None, None, None], [2, 4, 3, 6, 5, 7, None, 9, None, None])
groups = [[[a, b] for a, b in zip(V1, v2)] for v2 in V2s]
EPS = 1e-4

mm, trace = mat, tr

def case_loglik(c, mu, S):
    O = [k for k in range(2) if c[k] is not None]
    So = [[S[a][b] for b in O] for a in O]
    Si = inv(So); e = [c[o] - mu[o] for o in O]
    return -0.5 * math.log(det(So)) - 0.5 * sum(e[a] * Si[a][b] * e[b] for a in range(len(O)) for b in range(len(O)))
def embedded_inverse(S, c):
    O = [k for k in range(2) if c[k] is not None]
    Si = inv([[S[a][b] for b in O] for a in O])
    W = [[0.0] * 2 for _ in range(2)]
    for a, x in enumerate(O):
        for b, y in enumerate(O): W[x][y] = Si[a][b]
    return W
def sigma(t, g):
    v, e, b = t[2 * g], t[2 * g + 1], t[4]
    return [[v, b * v], [b * v, b * b * v + e]]

# The saturated moments by EM (divisor N).
def em(cases):
    mu = [sum(c[k] for c in cases if c[k] is not None) / sum(1 for c in cases if c[k] is not None) for k in range(2)]
    S = [[1.0, 0.0], [0.0, 1.0]]
    for it in range(20000):
        sx = [0.0, 0.0]; sxx = [[0.0, 0.0], [0.0, 0.0]]
        for c in cases:
            x = list(c); C = [[0.0, 0.0], [0.0, 0.0]]
            if c[1] is None:
                b = S[1][0] / S[0][0]
                x[1] = mu[1] + b * (c[0] - mu[0]); C[1][1] = S[1][1] - b * S[0][1]
            for a in range(2):
                sx[a] += x[a]
                for bb in range(2): sxx[a][bb] += x[a] * x[bb] + C[a][bb]
        N = len(cases)
        nmu = [s / N for s in sx]; nS = [[sxx[a][b] / N - nmu[a] * nmu[b] for b in range(2)] for a in range(2)]
        d = max(abs(nS[a][b] - S[a][b]) for a in range(2) for b in range(2)) + max(abs(a - b) for a, b in zip(nmu, mu))
        mu, S = nmu, nS
        if d < 1e-15: break
    return mu, S
saturated = [em(cases) for cases in groups]
lsat = [sum(case_loglik(c, mu, S) for c in cases) for cases, (mu, S) in zip(groups, saturated)]

# The joint maximum: x = theta (5) then each group's two means.
def total(x):
    return sum(case_loglik(c, x[5 + 2 * g: 7 + 2 * g], sigma(x, g)) for g, cases in enumerate(groups) for c in cases)
def at(x, k, d):
    x = list(x); x[k] += d; return x
def grad(f, x, h=1e-5):
    return [(f(at(x, k, h)) - f(at(x, k, -h))) / (2 * h) for k in range(len(x))]
def hess(f, x, h=1e-3):
    n = len(x)
    def g(k, l, s):
        return (f(at(at(x, k, s), l, s)) - f(at(at(x, k, s), l, -s)) - f(at(at(x, k, -s), l, s)) +
                f(at(at(x, k, -s), l, -s))) / (4 * s * s)
    return [[(4 * g(k, l, h / 2) - g(k, l, h)) / 3 for l in range(n)] for k in range(n)]
x = []
for mu, S in saturated: x += [S[0][0], S[1][1] - S[1][0] ** 2 / S[0][0]]
x.append(sum(S[1][0] for _, S in saturated) / sum(S[0][0] for _, S in saturated))
for mu, S in saturated: x += mu
for it in range(50):
    g = grad(total, x); H = hess(total, x)
    step = [sum(r[l] * g[l] for l in range(len(x))) for r in inv([[-v for v in row] for row in H])]
    x = [a + s for a, s in zip(x, step)]
    if max(abs(s) for s in step) < 1e-12: break
theta = x[:5]; means = [x[5:7], x[7:9]]
T = -2 * sum(sum(case_loglik(c, means[g], sigma(theta, g)) for c in cases) - lsat[g] for g, cases in enumerate(groups))
print("estimates (var V1, var E2 of each group, beta) " + " ".join("%.10f" % t for t in theta))
print("means " + " ".join("%.10f" % m for mu in means for m in mu))
print("likelihood-ratio T %.8f on 1 df (largest gradient element %.1e)" % (T, max(abs(v) for v in grad(total, x))))

pairs = [(0, 0), (1, 0), (1, 1)]
def unit(i, j):
    M = [[0.0, 0.0], [0.0, 0.0]]; M[i][j] = M[j][i] = 1.0; return M
def D_of(g):
    # dvech Sigma_g / dtheta by central differences.
    cols = []
    for k in range(5):
        sp, sm = sigma(at(theta, k, 1e-6), g), sigma(at(theta, k, -1e-6), g)
        cols.append([(sp[i][j] - sm[i][j]) / 2e-6 for (i, j) in pairs])
    return tp(cols)
def saturated_information(cases, S):
    # Expected information per case of the covariance elements.
    A = [[0.0] * 3 for _ in range(3)]
    for c in cases:
        W = embedded_inverse(S, c)
        for a, (i, j) in enumerate(pairs):
            for b, (k, l) in enumerate(pairs):
                A[a][b] += 0.5 * trace(mm(mm(W, unit(i, j)), mm(W, unit(k, l)))) / len(cases)
    return A
def saturated_gamma(cases, S, centre):
    # A^-1 B A^-1 of the saturated covariances at S, the cases centred on
    # `centre`: B the mean products of (W (d d' - S) W)_ij, halved for
    # i = j.
    B = [[0.0] * 3 for _ in range(3)]
    for c in cases:
        W = embedded_inverse(S, c)
        d = [c[k] - centre[k] if c[k] is not None else 0.0 for k in range(2)]
        r = [[d[a] * d[b] - (S[a][b] if c[a] is not None and c[b] is not None else 0.0) for b in range(2)]
             for a in range(2)]
        X = mm(mm(W, r), W)
        sc = [X[i][j] * (0.5 if i == j else 1.0) for (i, j) in pairs]
        for a in range(3):
            for b in range(3): B[a][b] += sc[a] * sc[b] / len(cases)
    Ai = inv(saturated_information(cases, S))
    return mm(mm(Ai, B), Ai)
n = [len(c) - 1 for c in groups]
J = [mm(mm(tp(D_of(g)), saturated_information(cases, sigma(theta, g))), D_of(g)) for g, cases in enumerate(groups)]
Hn = [[sum(n[g] * J[g][a][b] for g in range(2)) for b in range(5)] for a in range(5)]
Hi = inv(Hn)
def theta_scores(g, c):
    return [(case_loglik(c, means[g], sigma(at(theta, k, EPS), g)) -
             case_loglik(c, means[g], sigma(at(theta, k, -EPS), g))) / (2 * EPS) for k in range(5)]
Bn = [[0.0] * 5 for _ in range(5)]
for g, cases in enumerate(groups):
    for c in cases:
        s = theta_scores(g, c)
        for a in range(5):
            for b in range(5): Bn[a][b] += n[g] * s[a] * s[b] / len(cases)
R = mm(mm(Hi, Bn), Hi)
print("normal-theory SEs " + " ".join("%.8f" % math.sqrt(Hi[k][k]) for k in range(5)))
print("robust SEs " + " ".join("%.8f" % math.sqrt(R[k][k]) for k in range(5)))
tr_total = 0.0
for g, cases in enumerate(groups):
    A = saturated_information(cases, sigma(theta, g))
    AD = mm(A, D_of(g))
    P = mm(mm(AD, Hi), tp(AD))
    U = [[A[a][b] - n[g] * P[a][b] for b in range(3)] for a in range(3)]
    tr_total += trace(mm(U, saturated_gamma(cases, saturated[g][1], means[g])))
print("Yuan-Zavezed trace %.8f, scaled T %.8f on 1 df" % (tr_total, T / tr_total))
print("univariate robust Wald statistic of beta (beta / robust SE)^2 %.8f" % (theta[4] ** 2 / R[4][4]))
# The robust Wald tests (/WTEST) on the robust covariance R of the run,
# cross-group blocks included: dropping both groups' var E2 (the
# univariate step of group 2's, then the two together), and the equality
# of the groups' var E2.
def wald(idx, d):
    V = [[R[a][b] for b in idx] for a in idx]
    Vi = inv(V)
    return sum(d[a] * Vi[a][b] * d[b] for a in range(len(idx)) for b in range(len(idx)))
print("robust Wald, dropping var E2 of group 2 %.8f, of both groups %.8f" %
      (wald([3], [theta[3]]), wald([1, 3], [theta[1], theta[3]])))
# Equality of var V1 and of var E2 across the groups: the contrasts
# c = C theta, their robust covariance C R C'; the first step takes var
# V1 (whose contrast is 0), the second both.
C = [[1, 0, -1, 0, 0], [0, 1, 0, -1, 0]]
c = [sum(r[k] * theta[k] for k in range(5)) for r in C]
V = mm(mm(C, R), tp(C))
Vi = inv(V)
print("robust Wald, var V1 and var E2 equal across the groups: %.8f on 2 df (var V1 alone %.8f)" %
      (sum(c[a] * Vi[a][b] * c[b] for a in range(2) for b in range(2)), c[0] ** 2 / V[0][0]))
# The Lagrange multiplier test (/LMTEST) of releasing the equality of
# beta, each group's parameters its own (var V1, var E2, beta of group 1,
# the same of group 2): at the estimates the gradient g of the
# log-likelihood summed over the cases, H = sum of the cases' expected
# information J_i, M = sum of s_i s_i' (s_i the case's scores), both
# block-diagonal over the groups; with c = (0, 0, 1, 0, 0, -1) and
# a = c' H^-1 g the statistic a^2 / (c' H^-1 c), robust a^2 / (c' H^-1 M
# H^-1 c).
def own(g):
    return [theta[2 * g], theta[2 * g + 1], theta[4]]
def own_sigma(t):
    v, e, b = t
    return [[v, b * v], [b * v, b * b * v + e]]
Hf = [[0.0] * 6 for _ in range(6)]; Mf = [[0.0] * 6 for _ in range(6)]; gf = [0.0] * 6
for g, cases in enumerate(groups):
    t0 = own(g)
    cols = []
    for k in range(3):
        sp, sm = own_sigma(at(t0, k, 1e-6)), own_sigma(at(t0, k, -1e-6))
        cols.append([(sp[i][j] - sm[i][j]) / 2e-6 for (i, j) in pairs])
    Dg = tp(cols)
    Jg = mm(mm(tp(Dg), saturated_information(cases, own_sigma(t0))), Dg)
    for c in cases:
        s = [(case_loglik(c, means[g], own_sigma(at(t0, k, EPS))) -
              case_loglik(c, means[g], own_sigma(at(t0, k, -EPS)))) / (2 * EPS) for k in range(3)]
        for a in range(3):
            gf[3 * g + a] += s[a]
            for b in range(3): Mf[3 * g + a][3 * g + b] += s[a] * s[b]
    for a in range(3):
        for b in range(3): Hf[3 * g + a][3 * g + b] = len(cases) * Jg[a][b]
Hfi = inv(Hf)
cvec = [0, 0, 1, 0, 0, -1]
Hc = [sum(Hfi[a][b] * cvec[b] for b in range(6)) for a in range(6)]
a = sum(Hc[k] * gf[k] for k in range(6))
normal = a * a / sum(cvec[k] * Hc[k] for k in range(6))
robust = a * a / sum(Hc[k] * Mf[k][l] * Hc[l] for k in range(6) for l in range(6))
print("LM test of releasing the equality of beta: %.8f, robust %.8f" % (normal, robust))
# The independence model (each group's variables uncorrelated, the means
# free): its estimates are each variable's observed mean and divisor-n
# variance, T0 = -2 sum_g (l_g,0 - l_g,saturated) on 2 df, the scaled
# T0 2 / tr0, tr0 = sum_g tr(U0_g Gamma0_g) formed as above with the
# variances' derivatives and Gamma0_g at the saturated covariances, the
# cases centred on the independence model's means.
T0, tr0 = 0.0, 0.0
ind = []
for cases in groups:
    obs = [[c[k] for c in cases if c[k] is not None] for k in range(2)]
    m0 = [sum(o) / len(o) for o in obs]
    v0 = [sum((x - m) ** 2 for x in o) / len(o) for o, m in zip(obs, m0)]
    ind.append((m0, [[v0[0], 0.0], [0.0, v0[1]]]))
D0 = [[1.0, 0.0], [0.0, 0.0], [0.0, 1.0]]
J0 = [mm(mm(tp(D0), saturated_information(cases, S0)), D0) for cases, (m0, S0) in zip(groups, ind)]
H0 = [[0.0] * 4 for _ in range(4)]
for g in range(2):
    for a in range(2):
        for b in range(2): H0[2 * g + a][2 * g + b] = n[g] * J0[g][a][b]
H0i = inv(H0)
for g, cases in enumerate(groups):
    m0, S0 = ind[g]
    T0 += -2 * (sum(case_loglik(c, m0, S0) for c in cases) - lsat[g])
    A = saturated_information(cases, S0)
    AD = mm(A, D0)
    Hg = [[H0i[2 * g + a][2 * g + b] for b in range(2)] for a in range(2)]
    P = mm(mm(AD, Hg), tp(AD))
    U = [[A[a][b] - n[g] * P[a][b] for b in range(3)] for a in range(3)]
    tr0 += trace(mm(U, saturated_gamma(cases, saturated[g][1], m0)))
print("independence model: T0 %.8f on 2 df, scaled %.8f" % (T0, 2 * T0 / tr0))
# Under the constraint the groups' statistics do not add up. The
# residual-based statistic of the stacked groups: T_r = sum_g N_g e_g'V_g
# e_g - b'J^-1 b, V_g = Gamma_g^-1 (Gamma_g as in the trace), e_g =
# vech(Sigma_g - S_g), b = sum_g N_g D_g'V_g e_g, J = sum_g N_g D_g'V_g D_g.
# The mean- and variance-adjusted statistic T tr / tr2 on tr^2 / tr2 df,
# tr2 = tr((U Gamma)^2) of the stacked groups: U = W - W D (D'W D)^-1 D'W,
# W = diag(n_g A_g), Gamma = diag(Gamma_g / n_g), D stacked (its trace is
# the trace above).
Jr = [[0.0] * 5 for _ in range(5)]; br = [0.0] * 5; Tr = 0.0
Wst = [[0.0] * 6 for _ in range(6)]; Gst = [[0.0] * 6 for _ in range(6)]; Dst = []
for g, cases in enumerate(groups):
    Sg = sigma(theta, g); S = saturated[g][1]
    e = [Sg[i][j] - S[i][j] for (i, j) in pairs]
    Gm = saturated_gamma(cases, S, means[g])
    V = inv(Gm); D = D_of(g); Ng = len(cases)
    Ve = [sum(V[a][b] * e[b] for b in range(3)) for a in range(3)]
    Tr += Ng * sum(e[a] * Ve[a] for a in range(3))
    DV = mm(tp(D), V)
    for a in range(5):
        br[a] += Ng * sum(DV[a][b] * e[b] for b in range(3))
        for c in range(5): Jr[a][c] += Ng * sum(DV[a][b] * D[b][c] for b in range(3))
    A = saturated_information(cases, Sg)
    for a in range(3):
        for b in range(3):
            Wst[3 * g + a][3 * g + b] = n[g] * A[a][b]
            Gst[3 * g + a][3 * g + b] = Gm[a][b] / n[g]
    Dst += D
Jri = inv(Jr)
Tr -= sum(br[a] * Jri[a][c] * br[c] for a in range(5) for c in range(5))
WD = mm(Wst, Dst)
Ust = [[Wst[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mm(mm(WD, inv(mm(tp(Dst), WD))), tp(WD)))]
UG = mm(Ust, Gst)
t1, t2 = trace(UG), trace(mm(UG, UG))
print("residual-based statistic of the stacked groups %.8f; tr(U Gamma) %.8f, tr((U Gamma)^2) %.8f, adjusted %.8f on %.6f df" %
      (Tr, t1, t2, T * t1 / t2, t1 * t1 / t2))
