#!/usr/bin/env python3
"""Offline reference of the robust LM test of the model the RM1Q command
generates in an RM analysis by LS,ROBUST and GLS,ROBUST, one group, with
the expected information (the twelve cases f30, the order V1, V3, V2,
V4; rm_generated_lm_zavcalc_test.cpp).

The fit, the information I, the score s and the constraints' rows are
q_letter_rm_ls_gls_reference.py's (lm_q at the run's fit). The middle
matrix is the covariance of the score from the raw moments' and means'
Gamma, as the other RM analyses' robust tests take it
(rm_products_gls_reference.py's raw_moments_gamma): Gamma = J Q J', Q
the covariance (divisor N) over the cases of their deviation products
and deviations, J the delta method's Jacobian of c_ij = s_ij + m_i m_j
and of the means; M = w^2 G Gamma G' / (n - 1), w = (n - 1)/2, G the
score's derivative in the analysed moments, G_a = -((2 - delta_ij)
(W Sigma_a W)_ij over the pairs, 2 W mu_a over the means), W = I (LS) or
the inverse of the sample's raw moments, held (GLS).

The released constraints' robust tests lambda^2 / (P M P')_jj (P the
constraint rows of the bordered inverse of I over the free parameters),
then the candidates whose normal-theory test is significant (3.841459
or more) held by unit rows (numbered the errors' covariances first,
then the loadings, as the run does): the bordered inverse over the free
parameters and them, lambda = P s, V = P M P' over all the rows; the
error's variance held at 0 by its bound and its constraint, which the
run's sweep does not pivot, left out of the held test with its
constraint (not tested). A row
is not tested where V_jj is not above t of the largest |V_jj|, t =
min(0.01, TOL/2 (parameters and candidates) (rows)), TOL 1e-6, as the
run's table; the forward steps over the tested ones pass over one whose
variance given those before it is not above max(t, TOL) of its own, or
that leaves one taken before it with a variance inflation of 1/t or
more, and end where none passes.

Run as: rm1q_robust_ls_gls_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_rm_ls_gls_reference as rq  # noqa: E402
from q_letter_reference import F30, analysed, inverse, lm_q, mul, p, q_model, starts  # noqa: E402

pairs = [(i, j) for i in range(p) for j in range(i + 1)]


def raw_moments_gamma(cases):
    n = len(cases)
    mu = [sum(x[i] for x in cases) / n for i in range(p)]
    d = [[x[i] - mu[i] for i in range(p)] for x in cases]
    u = [[v[i] * v[j] for i, j in pairs] + v for v in d]
    K = len(u[0])
    ub = [sum(v[k] for v in u) / n for k in range(K)]
    Qc = [[sum((v[k] - ub[k]) * (v[l] - ub[l]) for v in u) / n for l in range(K)] for k in range(K)]
    q = len(pairs)
    Jm = [[0.0] * K for _ in range(K)]
    for k, (i, j) in enumerate(pairs):
        Jm[k][k] = 1.0
        Jm[k][q + i] += mu[j]
        Jm[k][q + j] += mu[i]
    for i in range(p):
        Jm[q + i][q + i] = 1.0
    return mul(mul(Jm, Qc), [list(c) for c in zip(*Jm)])


def middle(method, cases, st, order):
    n = len(cases)
    W = inverse(st["C"]) if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)]
    mean = q_model(1, order, True)["mean"]
    t = st["t"]
    G = []
    for a in range(st["count"]):
        up, dn = t[:], t[:]
        up[a] += 1e-6
        dn[a] -= 1e-6
        dm = [(x - y) / 2e-6 for x, y in zip(mean(up), mean(dn))]
        X = mul(mul(W, st["d"][a]), W)
        G.append([-(2.0 - (i == j)) * X[i][j] for i, j in pairs] +
                 [-2.0 * sum(W[i][k] * dm[k] for k in range(p)) for i in range(p)])
    GG = mul(mul(G, raw_moments_gamma(cases)), [list(c) for c in zip(*G)])
    w = (n - 1) / 2.0
    return [[w * w * v / (n - 1) for v in r] for r in GG]


def steps(lam, V, tested, t, numbers):
    tol = max(t, 1e-6)

    def joint(S_):
        *chosen, j = S_
        if chosen:
            Ci = inverse([[V[a][b] for b in chosen] for a in chosen])
            rest = V[j][j] - sum(V[j][a] * Ci[x][y] * V[b][j] for x, a in enumerate(chosen)
                                 for y, b in enumerate(chosen))
            if rest <= tol * V[j][j]:
                return float("-inf")
        Vi = inverse([[V[a][b] for b in S_] for a in S_])
        if any(V[k][k] * Vi[x][x] >= 1.0 / tol for x, k in enumerate(chosen)):
            return float("-inf")
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(S_) for y, b in enumerate(S_))
    chosen, last = [], 0.0
    while True:
        best = max(((joint(chosen + [j]), j) for j in tested if j not in chosen), default=None)
        if best is None or best[0] == float("-inf"):
            break
        chosen.append(best[1])
        print("  STEP %d CONSTR %d %.6f increment %.6f" % (len(chosen), numbers[best[1]], best[0], best[0] - last))
        last = best[0]


def robust(method, cases, order):
    C, m = analysed("RM", cases)
    st = lm_q(1, method, cases, order, starts(1, C, m, order), "RM")
    M = middle(method, cases, st, order)
    I, s, nf, rows, count = st["I"], st["s"], st["nf"], st["rows"], st["count"]

    def table(name, free, R):
        """R: rows over the first nf parameters, a held parameter's number
        (a unit row), or None (a row left out, not tested)."""
        coef = lambda r, x: (1.0 if x == r else 0.0) if isinstance(r, int) else (r[x] if x < nf else 0.0)
        kept = [j for j in range(len(R)) if R[j] is not None]
        nq, nr = len(free), len(kept)
        Cm = [[coef(R[j], x) for x in free] for j in kept]
        Bi = inverse([[I[x][y] for y in free] + [c[k] for c in Cm] for k, x in enumerate(free)] +
                     [c + [0.0] * nr for c in Cm])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam = [sum(r[k] * s[x] for k, x in enumerate(free)) for r in P]
        V = [[sum(r1[a] * M[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free)) for r2 in P]
             for r1 in P]
        t = min(0.01, 0.5e-6 * nf * len(R))
        top = max(abs(V[j][j]) for j in range(nr))
        print("  %s" % name)
        tested = []
        for j in range(len(R)):
            label = "CONSTR %d" % (j + 1) if j < len(rows) else "CONSTR %d %s" % (j + 1, st["names"][R[j] - nf])
            if R[j] is None:
                print("  %s not tested (left out)" % label)
                continue
            k = kept.index(j)
            if V[k][k] <= t * top:
                print("  %s not tested (%.3g of the largest)" % (label, V[k][k] / top))
            else:
                tested.append(k)
                print("  %s %.6f  change %.6f" % (label, lam[k] ** 2 / V[k][k], lam[k] / V[k][k]))
        steps(lam, V, tested, t, [j + 1 for j in kept])
        return dict(lam=lam, V=V, kept=kept, rows=len(R), nf=len(free))
    out = dict(released=table("ROBUST (released)", list(range(nf)), rows), nr=len(rows), nf=nf)
    Bi = inverse([[I[a][b] for b in range(nf)] + [r[a] for r in rows] for a in range(nf)] +
                 [r + [0.0] * len(rows) for r in rows])
    carried = []
    for c in range(count - nf):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
        if abs(v) > 1e-9 * max(1.0, abs(I[a][a])) and r * r / v >= 3.841459:
            carried.append(a)
    # The run numbers the held ones the errors' covariances first, then the
    # loadings.
    carried.sort(key=lambda a: (not st["names"][a - nf].startswith("E"), a))
    print("  carried %s" % " ".join(st["names"][a - nf] for a in carried))
    # The error's variance held at 0 by its bound and its constraint (the
    # last row) is not among the parameters the run's sweep pivots: the
    # held test leaves it out, its constraint's row (over it alone) with
    # it, not tested.
    bound = [a for a in range(nf) if rows[-1][a] != 0.0]
    if carried:
        out["held"] = table("ROBUST ADDITIONAL", [a for a in range(nf) if a not in bound] + carried,
                            rows[:-1] + [None] + carried)
        out["carried"] = [st["names"][a - nf] for a in carried]
    return out


if __name__ == "__main__":
    for method in ("LS", "GLS"):
        robust(method, F30, rq.ORDER)
