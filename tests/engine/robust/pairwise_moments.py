"""The moments of pairwise-present cases (MISSING=PAIR) for the CV and RM
references: each case a list of values, None where missing.
  m    the available-case means (over the cases observing each variable);
  s    the pairwise covariances over the packed pairs (i >= j): about the
       pairwise means (the means over the cases observing i and j),
       divided by n_ij (a variance about m_i over n_i), then times
       n_ij / (n_ij - 1);
  G    the pairwise Gamma of (s, m) (order p* + p): each element
       N / (n_a n_b) times the sum over the cases observing every variable
       of both moments a and b: of d_i d_j d_k d_l less s_ij s_kl (s
       before the rescaling) for two covariances, of d_i d_j d_k for a
       covariance and a mean, of d_k d_l for two means, d about m, n_a the
       count of moment a (n_ij, or n_k of a mean), N all the cases.
"""

PAIRWISE = [[2, 3, 1], [4, 5, 3], [3, None, 2], [5, 4, 4], [6, 7, 3], [4, 6, None], [7, 5, 5], [None, 5, 4],
            [3, 2, 2], [6, 6, 5], [5, 7, 2], [4, 4, 3], [2, 5, 3], [5, 3, None], [3, 4, 4], [6, 5, 6]]


# A second group for the several-group tests: PAIRWISE's first 14 cases
# with their columns taken as (V3, V1, V2), every value raised by 1.
PAIRWISE2 = [[None if v is None else v + 1 for v in (r[2], r[0], r[1])] for r in PAIRWISE[:14]]


def pairwise_moments(X, pairs):
    p = len(X[0])
    N = len(X)
    q = len(pairs)
    seen = [[r for r in X if r[i] is not None] for i in range(p)]
    m = [sum(r[i] for r in seen[i]) / len(seen[i]) for i in range(p)]
    parts = [(i, j) for i, j in pairs] + [(k,) for k in range(p)]
    count = [sum(1 for r in X if all(r[v] is not None for v in a)) for a in parts]
    s = []
    for i, j in pairs:
        both = [r for r in X if r[i] is not None and r[j] is not None]
        if i == j:
            s.append(sum((r[i] - m[i]) ** 2 for r in both) / len(both))
        else:
            mi = sum(r[i] for r in both) / len(both)
            mj = sum(r[j] for r in both) / len(both)
            s.append(sum((r[i] - mi) * (r[j] - mj) for r in both) / len(both))
    K = q + p
    G = [[0.0] * K for _ in range(K)]
    for a, va in enumerate(parts):
        for b, vb in enumerate(parts):
            total = 0.0
            for r in X:
                if any(r[v] is None for v in va + vb):
                    continue
                x = 1.0
                for v in va + vb:
                    x *= r[v] - m[v]
                total += x - (s[a] * s[b] if a < q and b < q else 0.0)
            G[a][b] = total * N / (count[a] * count[b])
    s = [v * count[k] / (count[k] - 1.0) for k, v in enumerate(s)]
    return N, m, s, G


def print_groups(method, gs, df):
    """The lines of a several-group run: each group's statistics and robust
    standard errors (pairwise_group's dicts), then the run's sums on `df`."""
    for k, g in enumerate(gs):
        print("%s pairwise group %d order %s T %.9f trace %.10f trace2 %.10f residual %.9f independence trace "
              "%.10f" % (method, k + 1, ["V%d" % (o + 1) for o in g["order"]], g["T"], g["t1"], g["t2"], g["res"],
                         g["t0"]))
        print("%s pairwise group %d robust se a b c %s" % (method, k + 1, " ".join("%.9f" % x for x in g["se"])))
    T, t1, t2 = (sum(g[x] for g in gs) for x in ("T", "t1", "t2"))
    print("%s pairwise two groups: T %.9f on %d df trace %.10f trace2 %.10f scaled %.9f adjusted %.9f "
          "adjusted_df %.6f residual %.9f independence trace %.10f" % (
              method, T, df, t1, t2, T * df / t1, T * t1 / t2, t1 * t1 / t2, sum(g["res"] for g in gs),
              sum(g["t0"] for g in gs)))
