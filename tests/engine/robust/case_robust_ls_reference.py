# The reference of the LS case of case_robust_zavcalc_test.cpp in plain
# python (no numpy): hs9_cfa_robust.zav's model fitted by METHOD=LS to the
# case-robust moments of hs9.dat under CROBUST=2.0,1.25 (CONVERGENCE=
# 0.000001), the cases re-weighted here from their own equations:
# - the weights w(d) = 1 for d <= d0 = sqrt(9) + 2/sqrt(2), else
#   (d0/d) exp(-c^2/2), c = (d - d0)/1.25 (0 beyond c = 6), d the
#   Mahalanobis distance in the current covariance matrix; each round
#   mu = sum w x / sum w and Sigma = sum w^2 z z' / max(1, sum w^2 - 1),
#   z = x less the round's starting means, from the sample means and S
#   until the largest relative change is at most the criterion;
# - Gamma_w = J^-1 B J^-T of the estimating equations
#   psi_mu = w z, psi_sigma = w^2 (vech(z z') - sigma) + sigma / N,
#   B the mean of psi psi' and J the mean derivative of psi in (mu,
#   vech Sigma), taken here by central differences, the weights moving
#   with the distance;
# - then ls_robust_reference.analyse on the robust moments with Gamma_w:
#   the LS estimates, the traces of U in the normal-theory metric of the
#   printed chi-square (scaled statistic T d / tr(U Gamma_w), d = 24) and
#   the robust standard errors M Delta'W Gamma_w W Delta M (LS weight W),
#   divisor N (the robust moments' sampling covariance Gamma_w / N, as
#   the ML case of case_robust_groups_reference.py).
# Run: python3 case_robust_ls_reference.py [halves]
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import inv, mat, tp  # noqa: E402
from hs9_cfa_model import N, S, mean, p, pairs, rows  # noqa: E402
import ls_robust_reference as lr  # noqa: E402

b1, b2 = 2.0, 1.25
d0 = math.sqrt(p) + b1 / math.sqrt(2.0)
criterion = 9.999999974752427e-07  # 0.000001 as a single-precision value


def weight(d):
    if d <= d0:
        return 1.0
    c = (d - d0) / b2
    return 0.0 if c > 6.0 else (d0 / d) * math.exp(-c * c / 2.0)


def distance(Si, z):
    return math.sqrt(abs(sum(z[i] * Si[i][j] * z[j] for i in range(p) for j in range(p))))


def robust_moments():
    mu, Sig = mean[:], [r[:] for r in S]
    for _ in range(30):
        Si = inv(Sig)
        acc, cov, sw2 = [0.0] * p, [[0.0] * p for _ in range(p)], 0.0
        sw = 0.0
        for x in rows:
            z = [x[i] - mu[i] for i in range(p)]
            w = weight(distance(Si, z))
            sw += w
            sw2 += w * w
            for i in range(p):
                acc[i] += w * x[i]
                for j in range(p):
                    cov[i][j] += w * w * z[i] * z[j]
        new_mu = [a / sw for a in acc]
        div = max(1.0, sw2 - 1.0)
        new_S = [[c / div for c in r] for r in cov]
        change = max([abs(a - b) / max(1.0, abs(b)) for a, b in zip(new_mu, mu)] +
                     [abs(new_S[i][j] - Sig[i][j]) / max(1.0, abs(Sig[i][j])) for i, j in pairs])
        mu, Sig = new_mu, new_S
        if change <= criterion:
            break
    return mu, Sig


def psi_mean(theta, outer=False):
    """The mean of the cases' psi at theta = (mu, vech Sigma); with `outer`
    also the mean of psi psi'."""
    mu = theta[:p]
    Sig = [[0.0] * p for _ in range(p)]
    for a, (i, j) in enumerate(pairs):
        Sig[i][j] = Sig[j][i] = theta[p + a]
    Si = inv(Sig)
    m = p + len(pairs)
    total, B = [0.0] * m, [[0.0] * m for _ in range(m)]
    for x in rows:
        z = [x[i] - mu[i] for i in range(p)]
        w = weight(distance(Si, z))
        v = [w * zi for zi in z] + [w * w * (z[i] * z[j] - Sig[i][j]) + Sig[i][j] / N for i, j in pairs]
        for a in range(m):
            total[a] += v[a] / N
            if outer:
                for b in range(m):
                    B[a][b] += v[a] * v[b] / N
    return total, B


def general_inverse(A):
    """Gauss-Jordan with partial pivoting (J is not symmetric)."""
    m = len(A)
    X = [r[:] + [1.0 if i == j else 0.0 for j in range(m)] for i, r in enumerate(A)]
    for c in range(m):
        piv = max(range(c, m), key=lambda r: abs(X[r][c]))
        X[c], X[piv] = X[piv], X[c]
        f = X[c][c]
        X[c] = [v / f for v in X[c]]
        for r in range(m):
            if r != c and X[r][c] != 0.0:
                g = X[r][c]
                X[r] = [a - g * b for a, b in zip(X[r], X[c])]
    return [r[m:] for r in X]


def gamma_w(mu, Sig):
    theta = mu + [Sig[i][j] for i, j in pairs]
    m = len(theta)
    _, B = psi_mean(theta, True)
    J = [[0.0] * m for _ in range(m)]
    for c in range(m):
        h = 1e-5 * max(1.0, abs(theta[c]))
        up, down = theta[:], theta[:]
        up[c] += h
        down[c] -= h
        fu, _ = psi_mean(up)
        fd, _ = psi_mean(down)
        for a in range(m):
            J[a][c] = (fu[a] - fd[a]) / (2.0 * h)
    Ji = general_inverse(J)
    G = mat(mat(Ji, B), tp(Ji))
    return [[G[p + a][p + b] for b in range(len(pairs))] for a in range(len(pairs))]


def halves():
    """The hs9 halves (hs9_odd.dat, hs9_even.dat) as two groups by LS under
    CROBUST=100 (every weight 1, each half's robust moments its S of
    divisor n - 1 and Gamma_w its Gamma_N (n/(n - 1))^2), the model fitted
    to each half alone: the run's T, traces and residual-based statistic
    are the sums of the halves' (no constraint joins them), d = 48; each
    half's robust standard errors with its own divisor n."""
    ref = os.path.join(here, "../../data/reference/")
    T = tr1 = tr2 = residual = 0.0
    ses = []
    for name in ("hs9_odd.dat", "hs9_even.dat"):
        X = [[float(v) for v in line.split()] for line in open(ref + name) if line.strip()]
        n = len(X)
        m = [sum(r[i] for r in X) / n for i in range(p)]
        z = [[r[i] - m[i] for i in range(p)] for r in X]
        SN = {(i, j): sum(c[i] * c[j] for c in z) / n for i, j in pairs}
        k2 = (n / (n - 1.0)) ** 2
        s = [SN[ij] * n / (n - 1.0) for ij in pairs]
        v = [[c[i] * c[j] for i, j in pairs] for c in z]
        G = [[(sum(r[a] * r[b] for r in v) / n - SN[pairs[a]] * SN[pairs[b]]) * k2 for b in range(len(pairs))]
             for a in range(len(pairs))]
        t, R, Tg, a1, a2, _ = lr.analyse(1, s, G, n - 1)
        T, tr1, tr2 = T + Tg, tr1 + a1, tr2 + a2
        # The residual-based statistic (n - 1) e'(Gi - Gi D (D'Gi D)^-1 D'Gi)e, Gi = Gamma_w^-1.
        D = lr.delta(t)
        e = [x - y for x, y in zip(s, lr.sigma(t))]
        Gi = inv(G)
        GD = mat(Gi, D)
        P = mat(mat(GD, inv(mat(tp(D), GD))), tp(GD))
        q = len(pairs)
        residual += (n - 1) * sum(e[a] * (Gi[a][b] - P[a][b]) * e[b] for a in range(q) for b in range(q))
        ses.append([math.sqrt(R[c][c] / n) for c in range(21)])
    print("halves: T %.6f, tr(U Gamma_w) %.8f, scaled %.6f" % (T, tr1, T * 48 / tr1))
    print("halves: adjusted %.6f on %d df, residual-based %.6f" % (T * tr1 / tr2, int(tr1 * tr1 / tr2 + 0.5), residual))
    for g, se in enumerate(ses):
        print("half %d robust se (L1..L9, E1..E9, F2F1, F3F1, F3F2): " % (g + 1) + " ".join("%.8f" % x for x in se))


if __name__ == "__main__" and sys.argv[1:2] == ["halves"]:
    halves()
elif __name__ == "__main__":
    mu, Sig = robust_moments()
    G = gamma_w(mu, Sig)
    s = [Sig[i][j] for i, j in pairs]
    t, R, T, tr1, tr2, _ = lr.analyse(1, s, G)
    print("robust s11 %.8f s21 %.8f  mean1 %.8f" % (s[0], s[1], mu[0]))
    print("T %.8f  tr(U Gamma_w) %.8f  tr((U Gamma_w)^2) %.8f  d / tr %.8f" % (T, tr1, tr2, 24 / tr1))
    # The engine's order: F2F1, F3F1, F3F2, E1..E9, L1..L9.
    order = [18, 19, 20] + list(range(9, 18)) + list(range(9))
    print("estimates ", " ".join("%.7f" % t[c] for c in order))
    print("robust se ", " ".join("%.7f" % math.sqrt(R[c][c] / N) for c in order))
