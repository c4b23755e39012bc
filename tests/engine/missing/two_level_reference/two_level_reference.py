#!/usr/bin/env python3
"""Offline reference of the two-level maximum likelihood fit of muml4.dat
(plain python, no numpy).

The data: V1-V4 and the cluster V5, 198 cases in 30 clusters of sizes 4 to
10 (../muml_reference/muml4.dat). Case i of cluster g is
y_gi = mu + v_g + w_gi with v_g ~ N(0, Sigma_B), w_gi ~ N(0, Sigma_W), all
independent, so the stacked vector of a cluster of n cases has the
covariance matrix I_n (x) Sigma_W + 1 1' (x) Sigma_B. Splitting it along
the cluster mean and the deviations from it (the eigenvectors of 1 1'),
minus twice the log-likelihood of the clusters is

  sum_g [(n_g - 1) ln|Sigma_W| + tr(Sigma_W^-1 W_g) + ln|Sigma_W + n_g Sigma_B|
         + n_g (ybar_g - mu)' (Sigma_W + n_g Sigma_B)^-1 (ybar_g - mu)] + 4 N ln 2 pi,

W_g the cross-products of the cluster's cases about their mean. Two fits:

- the saturated model: Sigma_W, Sigma_B and mu unrestricted (Cholesky
  factors as parameters);
- the one-factor model at both levels,
  Sigma_W = phi_w l l' + diag(psi), l = (1, l2, l3, l4),
  Sigma_B = phi_b b b' + diag(d),   b = (1, b2, b3, b4),  mu free.

Each minimum is found by damped Newton steps on central-difference
derivatives. The script prints both -2 log L, the chi-square (their
difference, on 24 - 20 = 4 degrees of freedom), the estimates, and the
model's standard errors from the expected information of the clusters,

  sum_g [(n_g - 1)/2 tr(Sigma_W^-1 dW_i Sigma_W^-1 dW_j)
         + 1/2 tr(C_g^-1 dC_i C_g^-1 dC_j) + n_g dmu_i' C_g^-1 dmu_j],

C_g = Sigma_W + n_g Sigma_B, with the analytic derivatives of the model.
Last the cluster-robust standard errors, I^-1 B I^-1 with I that expected
information and B = sum_g s_g s_g', s_g the gradient of cluster g's
log-likelihood in the model's parameters (central differences) at the
estimates; and the Wald test of the a priori constants b2 = 1, phi_w = 1,
l2 = 1 in either covariance matrix of the estimates (I^-1, then
I^-1 B I^-1): the a priori process of
../../tests/wald_robust_groups_reference.py (every constant taken,
smallest increment first), each step's label, cumulative statistic, df
and increment.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "muml_reference"))
from muml_reference import inverse_and_logdet  # noqa: E402
P = 4


def read_clusters(path=os.path.join(HERE, "..", "muml_reference", "muml4.dat")):
    clusters = {}
    order = []
    with open(path) as f:
        for line in f:
            v = [float(x) for x in line.split()]
            if v[4] not in clusters:
                clusters[v[4]] = []
                order.append(v[4])
            clusters[v[4]].append(v[:P])
    out = []
    for key in order:
        cases = clusters[key]
        n = len(cases)
        m = [sum(x[k] for x in cases) / n for k in range(P)]
        W = [[sum((x[i] - m[i]) * (x[j] - m[j]) for x in cases) for j in range(P)] for i in range(P)]
        out.append((n, m, W))
    return out


def minus_two_log_l(SW, SB, mu, clusters):
    iW, ldW = inverse_and_logdet(SW)
    if iW is None:
        return 1e30
    N = sum(n for n, _, _ in clusters)
    f = P * N * math.log(2 * math.pi)
    for n, m, W in clusters:
        C = [[SW[i][j] + n * SB[i][j] for j in range(P)] for i in range(P)]
        iC, ldC = inverse_and_logdet(C)
        if iC is None:
            return 1e30
        d = [m[k] - mu[k] for k in range(P)]
        f += (n - 1) * ldW + sum(iW[i][j] * W[j][i] for i in range(P) for j in range(P)) + ldC
        f += n * sum(d[i] * iC[i][j] * d[j] for i in range(P) for j in range(P))
    return f


def lower(t):
    L = [[0.0] * P for _ in range(P)]
    k = 0
    for i in range(P):
        for j in range(i + 1):
            L[i][j] = t[k]
            k += 1
    return L


def times_transpose(L):
    return [[sum(L[i][k] * L[j][k] for k in range(P)) for j in range(P)] for i in range(P)]


def saturated(t):
    return times_transpose(lower(t[0:10])), times_transpose(lower(t[10:20])), t[20:24]


def model(t):
    l = [1.0, t[0], t[1], t[2]]
    phiw, psi = t[3], t[4:8]
    b = [1.0, t[8], t[9], t[10]]
    phib, d, mu = t[11], t[12:16], t[16:20]
    SW = [[phiw * l[i] * l[j] + (psi[i] if i == j else 0.0) for j in range(P)] for i in range(P)]
    SB = [[phib * b[i] * b[j] + (d[i] if i == j else 0.0) for j in range(P)] for i in range(P)]
    return SW, SB, mu


def model_derivatives(t):
    """dSigma_W, dSigma_B (4 x 4) and dmu of each of the 20 parameters."""
    l = [1.0, t[0], t[1], t[2]]
    phiw = t[3]
    b = [1.0, t[8], t[9], t[10]]
    phib = t[11]
    zero = [[0.0] * P for _ in range(P)]
    out = []

    def unit(i):
        return [[1.0 if (a == i and c == i) else 0.0 for c in range(P)] for a in range(P)]

    def loading(v, phi, i):
        return [[phi * ((a == i) * v[c] + (c == i) * v[a]) for c in range(P)] for a in range(P)]

    for i in (1, 2, 3):
        out.append((loading(l, phiw, i), zero, [0.0] * P))
    out.append(([[l[a] * l[c] for c in range(P)] for a in range(P)], zero, [0.0] * P))
    for i in range(P):
        out.append((unit(i), zero, [0.0] * P))
    for i in (1, 2, 3):
        out.append((zero, loading(b, phib, i), [0.0] * P))
    out.append((zero, [[b[a] * b[c] for c in range(P)] for a in range(P)], [0.0] * P))
    for i in range(P):
        out.append((zero, unit(i), [0.0] * P))
    for i in range(P):
        out.append((zero, zero, [1.0 if k == i else 0.0 for k in range(P)]))
    return out


def fit(objective, start, iters=300):
    def gradient(t, h=1e-6):
        g = []
        for k in range(len(t)):
            u, v = t[:], t[:]
            u[k] += h
            v[k] -= h
            g.append((objective(u) - objective(v)) / (2 * h))
        return g

    def hessian(t, h=1e-4):
        n = len(t)
        H = [[0.0] * n for _ in range(n)]
        for i in range(n):
            u, v = t[:], t[:]
            u[i] += h
            v[i] -= h
            gu, gv = gradient(u), gradient(v)
            for j in range(n):
                H[i][j] = (gu[j] - gv[j]) / (2 * h)
        return [[(H[i][j] + H[j][i]) / 2 for j in range(n)] for i in range(n)]

    t, f = start[:], objective(start)
    lam = 1.0
    n = len(t)
    for _ in range(iters):
        g = gradient(t)
        if max(abs(x) for x in g) < 1e-7:
            break
        H = hessian(t)
        while True:
            A = [[H[i][j] + (lam if i == j else 0.0) for j in range(n)] for i in range(n)]
            inv, _ = inverse_and_logdet(A, spd=False)
            tn = [a - sum(inv[i][j] * g[j] for j in range(n)) for i, a in enumerate(t)]
            fn = objective(tn)
            if fn < f:
                t, f = tn, fn
                lam = max(lam / 10, 1e-12)
                break
            lam *= 10
            if lam > 1e12:
                return t, f, max(abs(x) for x in gradient(t))
    return t, f, max(abs(x) for x in gradient(t))


def expected_information(t, clusters):
    SW, SB, _ = model(t)
    iW, _ = inverse_and_logdet(SW)
    D = model_derivatives(t)
    n_t = len(D)

    def mul(A, B):
        return [[sum(A[i][k] * B[k][j] for k in range(P)) for j in range(P)] for i in range(P)]

    def tr(A, B):
        return sum(A[a][c] * B[c][a] for a in range(P) for c in range(P))

    I = [[0.0] * n_t for _ in range(n_t)]
    PW = [mul(iW, d[0]) for d in D]
    for n, _, _ in clusters:
        C = [[SW[i][j] + n * SB[i][j] for j in range(P)] for i in range(P)]
        iC, _ = inverse_and_logdet(C)
        PC = [mul(iC, [[d[0][a][c] + n * d[1][a][c] for c in range(P)] for a in range(P)]) for d in D]
        for i in range(n_t):
            for j in range(n_t):
                mi, mj = D[i][2], D[j][2]
                I[i][j] += (n - 1) / 2 * tr(PW[i], PW[j]) + 0.5 * tr(PC[i], PC[j])
                I[i][j] += n * sum(mi[a] * iC[a][c] * mj[c] for a in range(P) for c in range(P))
    return I


def saturated_fit(clusters):
    """The saturated model's fit from the pooled within matrix and a small
    between matrix: its parameters, -2 log L and largest gradient."""
    N = sum(n for n, _, _ in clusters)
    G = len(clusters)
    grand = [sum(n * m[k] for n, m, _ in clusters) / N for k in range(P)]
    Wp = [[sum(W[i][j] for _, _, W in clusters) / (N - G) for j in range(P)] for i in range(P)]
    start = []
    for M in (Wp, [[0.3 if i == j else 0.1 for j in range(P)] for i in range(P)]):
        Lc = [[0.0] * P for _ in range(P)]
        for i in range(P):
            for j in range(i + 1):
                s = M[i][j] - sum(Lc[i][k] * Lc[j][k] for k in range(j))
                Lc[i][j] = math.sqrt(s) if i == j else s / Lc[j][j]
        start += [Lc[i][j] for i in range(P) for j in range(i + 1)]
    start += grand
    return fit(lambda t: minus_two_log_l(*saturated(t), clusters), start)


def main():
    clusters = read_clusters()
    N = sum(n for n, _, _ in clusters)
    G = len(clusters)
    grand = [sum(n * m[k] for n, m, _ in clusters) / N for k in range(P)]
    print("N G", N, G)
    ts, fs, gs = saturated_fit(clusters)
    SW, SB, mu = saturated(ts)
    print("saturated -2logL %.8f  max |gradient| %.1e" % (fs, gs))
    print("saturated within", ["%.8f" % SW[i][j] for i in range(P) for j in range(i + 1)])
    print("saturated between", ["%.8f" % SB[i][j] for i in range(P) for j in range(i + 1)])
    print("saturated means", ["%.8f" % v for v in mu])
    start = [0.8, 0.8, 0.8, 1.0, 0.5, 0.5, 0.5, 0.5, 0.8, 0.8, 0.8, 0.2, 0.05, 0.05, 0.05, 0.05] + grand
    tm, fm, gm = fit(lambda t: minus_two_log_l(*model(t), clusters), start)
    print("model -2logL %.8f  max |gradient| %.1e" % (fm, gm))
    print("chi-square %.8f on 4 degrees of freedom" % (fm - fs))
    cov, _ = inverse_and_logdet(expected_information(tm, clusters), spd=False)
    names = ["l2", "l3", "l4", "phi_w", "psi1", "psi2", "psi3", "psi4", "b2", "b3", "b4", "phi_b", "d1", "d2", "d3",
             "d4", "mu1", "mu2", "mu3", "mu4"]
    for k, name in enumerate(names):
        print("%-6s %.10f se %.10f" % (name, tm[k], math.sqrt(cov[k][k])))
    n_t, h = len(tm), 1e-5
    B = [[0.0] * n_t for _ in range(n_t)]
    for cluster in clusters:
        s = []
        for k in range(n_t):
            u, v = tm[:], tm[:]
            u[k] += h
            v[k] -= h
            s.append(-0.25 * (minus_two_log_l(*model(u), [cluster]) - minus_two_log_l(*model(v), [cluster])) / h)
        for i in range(n_t):
            for j in range(n_t):
                B[i][j] += s[i] * s[j]
    robust = [[sum(cov[i][a] * B[a][b] * cov[b][j] for a in range(n_t) for b in range(n_t)) for j in range(n_t)]
              for i in range(n_t)]
    print("robust se", " ".join("%s %.10f" % (name, math.sqrt(robust[k][k])) for k, name in enumerate(names)))
    sys.path.insert(0, os.path.join(HERE, "..", "..", "tests"))
    from wald_robust_groups_reference import simultaneous
    listed = [names.index(name) for name in ("b2", "phi_w", "l2")]
    work = [v - (1.0 if k in listed else 0.0) for k, v in enumerate(tm)]
    for title, V in (("wald", cov), ("robust wald", robust)):
        steps = simultaneous(work, V, names, candidates=listed, every=True)
        print(title, " ".join("%s %.6f %d %.6f" % s for s in steps))


if __name__ == "__main__":
    main()
