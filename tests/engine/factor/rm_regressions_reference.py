#!/usr/bin/env python3
"""Reference values for the regressions of an RM analysis (plain python).

For each data set of 0-1 items (one case a line) the block score of a case
is the share of the cases with fewer ones; it is regressed on the items
without a constant by ordinary least squares (Gauss-Jordan inverse of
X'X), with HC3 = A X' diag(e^2 / (1 - h)^2) X A, A = (X'X)^-1, h = x'Ax;
under ANALYSIS=CV (option --cv) the score is turned into its odds s / (1 - s);
the standardized coefficient is b sd(x) / sd(y), both standard deviations
with divisor N (the univariate table's, e.g. 0.3307 for 7 ones in 8); t = b / HSE, its p from the F distribution on
(1, N - k); the model means walk the items from the last down: value =
max(value - b, 0), starting at 1; under CV the variation parameters are the
running sums of b from the first item on and the means 1 / (sum + 1).

With --two the items form two blocks (the first half and the rest), with
--alternate the odd and the even items (the C letter's blocks), and each
block's score is regressed on the other block's items; the increments
of the model means down the order V1, V2, ... (structures 2 and 3) follow.

With --generated the items carry the L letter's model of two generated
variables: the odd and the even items form the two blocks (the default
assignment, item g, g + 2, ... to block g), each block's score is appended
as a variable, and the raw moments (divisor N; under --cv the coefficients
of variation s_ij / (m_i m_j), the scores as odds) of the items and the two
scores are fitted by maximum likelihood to F1 = b'x + D1, S1 = F1 + E1,
S2 = lam F1 + E2, the items' moment matrix Phi free: Fisher scoring on
F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p (derivatives of Sigma by central
differences), chi-square (N - 1) F. --hold NAME (psi, theta1 or theta2)
holds that variance at its bound 0, where the free optimum is negative.
--pairwise takes the moments of MISSING=PAIR (the covariances with
divisor N - 1; of complete cases here). --blocks 12,34 (the items of each block, numbered from 1, blocks
separated by commas) replaces the default blocks, as a /DEFINE section
does. With several files they are the groups of one run, which share no
parameter: each is fitted alone (--hold NAME,NAME,... one name or "none"
a group) and the run's chi-square is the sum of the groups' (N_g - 1) F_g.

With --chain the structure-3 chain V1 -> V2 -> ... (V1 independent, each
later item its predecessor plus its own error) takes its variances from
the regression: the increments of the model means along the chain (under
--cv the coefficients, the increments of the variation parameters); the
ML chi-square (N - 1) F at those values, against the raw moments (the
coefficients of variation under --cv), Sigma_ij = the variance cumulated
up to min(i, j). With --alternate (not with --cv) the variances are the
C letter's increments (of the odd and the even items' regressions, as
above) instead.

--pairwise takes the moments of MISSING=PAIR (the covariances with
divisor N - 1).

With --chain-ml ORDER (the chain's variables as digits, e.g. 2413) the
same chain's increments are instead the maximum likelihood estimates
against the raw moments (divisor N), found by steepest descent with
central-difference gradients; it prints them and (N - 1) F.

With --simplex the structure-4 model of the same chain: the raw moments
(the coefficients of variation under --cv) transformed to the successive
differences of the items, T = U S U' (row i of U takes item i less item
i - 1), fitted by V_i = F_i + E_i: each F's variance the increment of the
regression (under --cv the coefficient), the errors of adjacent items
covarying by T's element, each error's variance making its row of the
errors' matrix sum to 0; it prints the increments, the means (the
regression's model means), the errors' variances and covariances and the
ML chi-square (N - 1) F of T against diag(increments) + the errors' matrix.

Usage: rm_regressions_reference.py [--cv] [--two | --alternate] FILE...
       rm_regressions_reference.py --simplex [--cv] FILE
       rm_regressions_reference.py --chain [--cv | --alternate] [--pairwise] FILE
       rm_regressions_reference.py --chain-ml ORDER FILE
       rm_regressions_reference.py --generated [--cv] [--pairwise] [--hold NAME[,NAME...]] [--blocks B,B] FILE...
"""
import math
import sys


def inverse(a):
    n = len(a)
    m = [row[:] + [1.0 if i == j else 0.0 for j in range(n)] for i, row in enumerate(a)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[piv] = m[piv], m[c]
        d = m[c][c]
        m[c] = [v / d for v in m[c]]
        for r in range(n):
            if r != c:
                f = m[r][c]
                m[r] = [v - f * w for v, w in zip(m[r], m[c])]
    return [row[n:] for row in m]


def betacf(a, b, x):
    qab, qap, qam = a + b, a + 1.0, a - 1.0
    c, d = 1.0, 1.0 - qab * x / qap
    d = 1.0 / d
    h = d
    for m in range(1, 300):
        m2 = 2 * m
        aa = m * (b - m) * x / ((qam + m2) * (a + m2))
        d = 1.0 / (1.0 + aa * d)
        c = 1.0 + aa / c
        h *= d * c
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2))
        d = 1.0 / (1.0 + aa * d)
        c = 1.0 + aa / c
        h *= d * c
        if abs(d * c - 1.0) < 1e-15:
            break
    return h


def betai(a, b, x):
    if x <= 0.0:
        return 0.0
    if x >= 1.0:
        return 1.0
    lbt = math.lgamma(a + b) - math.lgamma(a) - math.lgamma(b) + a * math.log(x) + b * math.log(1 - x)
    if x < (a + 1) / (a + b + 2):
        return math.exp(lbt) * betacf(a, b, x) / a
    return 1.0 - math.exp(lbt) * betacf(b, a, 1 - x) / b


def f_tail(f, d1, d2):
    return betai(d2 / 2.0, d1 / 2.0, d2 / (d2 + d1 * f))


def shares(X, items):
    """Each case's share of the cases with fewer ones among `items`."""
    counts = [sum(1 for i in items if row[i] == 1.0) for row in X]
    return [sum(1 for c in counts if c < ci) / len(X) for ci in counts]


def regression(X, y, items):
    """The no-constant fit of y on the columns `items`; returns b."""
    n, k = len(X), len(items)
    Z = [[row[i] for i in items] for row in X]
    xtx = [[sum(r[i] * r[j] for r in Z) for j in range(k)] for i in range(k)]
    xty = [sum(r[i] * yy for r, yy in zip(Z, y)) for i in range(k)]
    A = inverse(xtx)
    b = [sum(A[i][j] * xty[j] for j in range(k)) for i in range(k)]
    e = [yy - sum(bi * xi for bi, xi in zip(b, r)) for r, yy in zip(Z, y)]
    sse = sum(v * v for v in e)
    sst = sum(v * v for v in y)
    ssr = sst - sse
    dfr, dfe = k, n - k
    mse, msr = sse / dfe, ssr / dfr
    F = min(msr / mse, 9999999.999) if mse > 0 else 9999999.999
    r2 = ssr / sst
    print("scores", " ".join("%.6f" % v for v in y))
    print("anova SSR %.6f SSE %.6f SST %.6f MSR %.6f MSE %.6f F %.6f p %.6f" %
          (ssr, sse, sst, msr, mse, F, f_tail(F, dfr, dfe)))
    print("fit R %.6f R2 %.6f adj %.6f see %.6f" %
          (math.sqrt(r2), r2, max(r2 - (1 - r2) * dfr / dfe, 0.0), math.sqrt(sse / dfe)))
    w = []
    for r, ei in zip(Z, e):
        h = sum(r[i] * A[i][j] * r[j] for i in range(k) for j in range(k))
        w.append((ei / (1 - h)) ** 2 if h < 1 else 0.0)
    M = [[sum(wi * r[i] * r[j] for wi, r in zip(w, Z)) for j in range(k)] for i in range(k)]
    AM = [[sum(A[i][l] * M[l][j] for l in range(k)) for j in range(k)] for i in range(k)]
    HC = [[sum(AM[i][l] * A[l][j] for l in range(k)) for j in range(k)] for i in range(k)]
    ybar = sum(y) / n
    sdy = math.sqrt(sum((v - ybar) ** 2 for v in y) / n)
    for i in range(k):
        col = [r[i] for r in Z]
        m = sum(col) / n
        sdx = math.sqrt(sum((v - m) ** 2 for v in col) / n)
        se, hse = math.sqrt(abs(A[i][i] * mse)), math.sqrt(abs(HC[i][i]))
        t = b[i] / hse if hse > 1e-4 else (b[i] / se if se > 1e-4 else 999.999)
        print("V%d b %.6f se %.6f hse %.6f stand %.6f t %.6f p %.6f" %
              (items[i] + 1, b[i], se, hse, b[i] * sdx / sdy, t, f_tail(t * t, 1, dfe)))
    return b


def rm_means(b):
    value, means = 1.0, [0.0] * len(b)
    for i in reversed(range(len(b))):
        value = max(value - b[i], 0.0)
        means[i] = value
    return means


def two_block_increments(X, alternate):
    """Two blocks, the first half of the items and the rest (or the odd
    and the even items): each block's score on the other block's items,
    each equation's model means, and their increments down the order V1,
    V2, ... (structures 2 and 3; a negative one becomes 0)."""
    k = len(X[0])
    if alternate:
        first, second = list(range(0, k, 2)), list(range(1, k, 2))
    else:
        first, second = list(range(k // 2)), list(range(k // 2, k))
    means = [0.0] * k
    for block, others in ((first, second), (second, first)):
        b = regression(X, shares(X, block), others)
        for i, m in zip(others, rm_means(b)):
            means[i] = m
        print("means", " ".join("%.6f" % v for v in rm_means(b)))
    return [means[0]] + [max(means[i] - means[i - 1], 0.0) for i in range(1, k)]


def main(path, cv, two, alternate):
    X = [[float(v) for v in line.split()] for line in open(path) if line.strip()]
    k = len(X[0])
    if two or alternate:
        steps = two_block_increments(X, alternate)
        print("increments", " ".join("%.6f" % v for v in steps))
        return
    y = shares(X, range(k))
    if cv:
        y = [v / (1 - v) for v in y]
    b = regression(X, y, list(range(k)))
    if cv:
        sums = [sum(b[:i + 1]) for i in range(k)]
        print("beta", " ".join("%.6f" % v for v in sums))
        means = [1.0 / (v + 1.0) for v in sums]
    else:
        means = rm_means(b)
    if not cv:
        print("means", " ".join("%.6f" % v for v in means))


def determinant(a):
    m = [row[:] for row in a]
    n, d = len(m), 1.0
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(m[r][c]))
        if piv != c:
            m[c], m[piv] = m[piv], m[c]
            d = -d
        d *= m[c][c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            m[r] = [v - f * w for v, w in zip(m[r], m[c])]
    return d


def product(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def generated(path, cv, hold, blocks=None, pairwise=False):
    X = [[float(v) for v in line.split()] for line in open(path) if line.strip()]
    n, k = len(X), len(X[0])
    if blocks is None:
        blocks = [range(g, k, 2) for g in (0, 1)]
    scores = [shares(X, block) for block in blocks]
    if cv:
        scores = [[v / (1 - v) for v in y] for y in scores]
    Z = [row + [scores[0][c], scores[1][c]] for c, row in enumerate(X)]
    p = k + 2
    means = [sum(z[i] for z in Z) / n for i in range(p)]
    S = [[sum(z[i] * z[j] for z in Z) / n for j in range(p)] for i in range(p)]
    if pairwise:
        # The pairwise-present moments: the covariances with divisor N - 1.
        S = [[(S[i][j] - means[i] * means[j]) * n / (n - 1) + means[i] * means[j] for j in range(p)]
             for i in range(p)]
    if cv:
        S = [[(S[i][j] - means[i] * means[j]) / (means[i] * means[j]) for j in range(p)] for i in range(p)]
    print("S", " ".join("%.6f" % S[i][j] for i in range(p) for j in range(i + 1)))
    names = ["b%d" % (i + 1) for i in range(k)] + ["lam", "psi", "theta1", "theta2"]
    held = names.index(hold) if hold else -1

    def sigma(t):
        b, lam, psi, th = t[:k], t[k], t[k + 1], t[k + 2:]
        pb = [sum(S[i][j] * b[j] for j in range(k)) for i in range(k)]
        vf = sum(bi * v for bi, v in zip(b, pb)) + psi
        load = [1.0, lam]
        out = [[S[i][j] if i < k and j < k else 0.0 for j in range(p)] for i in range(p)]
        for g in range(2):
            for i in range(k):
                out[k + g][i] = out[i][k + g] = load[g] * pb[i]
            for h in range(2):
                out[k + g][k + h] = load[g] * load[h] * vf + (th[g] if g == h else 0.0)
        return out

    log_s = math.log(determinant(S))

    def fit(t):
        sg = sigma(t)
        d = determinant(sg)
        if d <= 0:
            return 1e30
        si = inverse(sg)
        return math.log(d) + sum(S[i][j] * si[j][i] for i in range(p) for j in range(p)) - log_s - p

    t = [0.1] * k + [1.0, 0.01, 0.05, 0.05]
    if held >= 0:
        t[held] = 0.0
    free = [i for i in range(len(t)) if i != held]
    h = 1e-6
    for _ in range(500):
        sg = sigma(t)
        si = inverse(sg)
        ders = []
        for i in free:
            up, down = t[:], t[:]
            up[i] += h
            down[i] -= h
            a, b = sigma(up), sigma(down)
            ders.append(product(si, [[(a[r][c] - b[r][c]) / (2 * h) for c in range(p)] for r in range(p)]))
        w = product(si, [[S[r][c] - sg[r][c] for c in range(p)] for r in range(p)])
        grad = [sum(product(w, d)[r][r] for r in range(p)) for d in ders]
        info = [[sum(product(di, dj)[r][r] for r in range(p)) for dj in ders] for di in ders]
        step = [sum(v * g for v, g in zip(row, grad)) for row in inverse(info)]
        f0, alpha = fit(t), 1.0
        while alpha > 1e-10:
            trial = t[:]
            for i, s_ in zip(free, step):
                trial[i] += alpha * s_
            if fit(trial) <= f0:
                break
            alpha /= 2
        t = trial
        if max(abs(v) for v in step) < 1e-12:
            break
    f = fit(t)
    print("F %.8f chi-square %.6f on %d df" % (f, (n - 1) * f, p * (p + 1) // 2 - (k * (k + 1) // 2 + k + 4)))
    print(" ".join("%s %.6f" % (name, v) for name, v in zip(names, t)))
    return (n - 1) * f


def chain_fit(path, cv, pairwise=False, alternate=False):
    """The cases, the regression's increments along the items and model
    means, and the analysed matrix (raw moments, or the coefficients of
    variation under cv; under pairwise the covariances with divisor
    N - 1). With alternate the increments are the C letter's (the odd and
    the even items' two regressions; not with cv)."""
    X = [[float(v) for v in line.split()] for line in open(path) if line.strip()]
    n, k = len(X), len(X[0])
    y = shares(X, range(k))
    if cv:
        y = [v / (1 - v) for v in y]
    b = regression(X, y, list(range(k)))
    means = rm_means(b)
    increments = b if cv else [means[0]] + [means[i] - means[i - 1] for i in range(1, k)]
    if alternate:
        increments = two_block_increments(X, True)
    m = [sum(r[i] for r in X) / n for i in range(k)]
    S = [[sum(r[i] * r[j] for r in X) / n for j in range(k)] for i in range(k)]
    if pairwise:
        S = [[(S[i][j] - m[i] * m[j]) * n / (n - 1) + m[i] * m[j] for j in range(k)] for i in range(k)]
    if cv:
        S = [[(S[i][j] - m[i] * m[j]) / (m[i] * m[j]) for j in range(k)] for i in range(k)]
    return n, k, increments, means, S


def chain(path, cv, pairwise=False, alternate=False):
    n, k, increments, _, S = chain_fit(path, cv, pairwise, alternate)
    print("variances", " ".join("%.6f" % v for v in increments))
    sigma = [[sum(increments[:min(i, j) + 1]) for j in range(k)] for i in range(k)]
    si = inverse(sigma)
    f = (math.log(determinant(sigma)) + sum(S[i][j] * si[j][i] for i in range(k) for j in range(k)) -
         math.log(determinant(S)) - k)
    print("chi-square %.6f" % ((n - 1) * f))


def simplex(path, cv):
    n, k, increments, means, S = chain_fit(path, cv)
    U = [[1.0 if i == j else (-1.0 if i == j + 1 else 0.0) for j in range(k)] for i in range(k)]
    T = product(product(U, S), [list(r) for r in zip(*U)])
    errors = [[0.0] * k for _ in range(k)]
    for i in range(1, k):
        errors[i][i - 1] = errors[i - 1][i] = T[i][i - 1]
    for i in range(k):
        errors[i][i] = -sum(errors[i][j] for j in range(k) if j != i)
    print("variances", " ".join("%.6f" % v for v in increments))
    if not cv:
        print("means", " ".join("%.6f" % v for v in means))
    print("error variances", " ".join("%.6f" % errors[i][i] for i in range(k)))
    print("error covariances", " ".join("%.6f" % errors[i][i - 1] for i in range(1, k)))
    sigma = [[errors[i][j] + (increments[i] if i == j else 0.0) for j in range(k)] for i in range(k)]
    si = inverse(sigma)
    f = (math.log(determinant(sigma)) + sum(T[i][j] * si[j][i] for i in range(k) for j in range(k)) -
         math.log(determinant(T)) - k)
    print("chi-square %.6f" % ((n - 1) * f))


def chain_ml(path, digits):
    X = [[float(v) for v in line.split()] for line in open(path) if line.strip()]
    order = [int(c) - 1 for c in digits]
    n, p = len(X), len(X[0])
    S = [[sum(r[i] * r[j] for r in X) / n for j in range(p)] for i in range(p)]
    place = {v: k for k, v in enumerate(order)}
    log_s = math.log(determinant(S))

    def fit(v):
        if min(v) <= 0:
            return 1e30
        cum = [sum(v[:k + 1]) for k in range(p)]
        sg = [[cum[min(place[i], place[j])] for j in range(p)] for i in range(p)]
        d = determinant(sg)
        if d <= 0:
            return 1e30
        si = inverse(sg)
        return math.log(d) + sum(S[i][j] * si[j][i] for i in range(p) for j in range(p)) - log_s - p

    diag = [S[o][o] for o in order]
    v = [diag[0]] + [max(diag[k] - diag[k - 1], 0.01) for k in range(1, p)]
    while True:
        g = []
        for k in range(p):
            up, down = v[:], v[:]
            up[k] += 1e-7
            down[k] -= 1e-7
            g.append((fit(up) - fit(down)) / 2e-7)
        step, f0 = 1e-2, fit(v)
        while step > 1e-16 and fit([x - step * y for x, y in zip(v, g)]) >= f0:
            step /= 2
        if step <= 1e-16:
            break
        v = [x - step * y for x, y in zip(v, g)]
    print("increments", " ".join("%.6f" % x for x in v))
    print("chi-square %.6f" % ((n - 1) * fit(v)))


if __name__ == "__main__":
    if "--chain-ml" in sys.argv:
        chain_ml(sys.argv[-1], sys.argv[sys.argv.index("--chain-ml") + 1])
        sys.exit(0)
    if "--simplex" in sys.argv:
        simplex(sys.argv[-1], "--cv" in sys.argv)
        sys.exit(0)
    if "--chain" in sys.argv:
        chain(sys.argv[-1], "--cv" in sys.argv, "--pairwise" in sys.argv, "--alternate" in sys.argv)
        sys.exit(0)
    if "--generated" in sys.argv:
        args = sys.argv[1:]
        holds = args[args.index("--hold") + 1].split(",") if "--hold" in args else []
        blocks = None
        if "--blocks" in args:
            blocks = [[int(c) - 1 for c in b] for b in args[args.index("--blocks") + 1].split(",")]
        files = [a for i, a in enumerate(args)
                 if not a.startswith("--") and (i == 0 or args[i - 1] not in ("--hold", "--blocks"))]
        total = 0.0
        for g, path in enumerate(files):
            print("== group", g + 1, path)
            hold = holds[g] if g < len(holds) and holds[g] != "none" else None
            total += generated(path, "--cv" in args, hold, blocks, "--pairwise" in args)
        if len(files) > 1:
            print("groups' chi-square %.6f" % total)
        sys.exit(0)
    options = [a for a in sys.argv[1:] if a.startswith("--")]
    for p in sys.argv[1:]:
        if not p.startswith("--"):
            print("==", p)
            main(p, "--cv" in options, "--two" in options, "--alternate" in options)
