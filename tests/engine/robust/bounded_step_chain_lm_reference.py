#!/usr/bin/env python3
"""The LM test of the models RA2R and RA3R generate (rm12, the user's order
V1, V2, V3) by LS, with the expected information and with SE=OBSERVED, one
group, normal theory, where the sweep of the free parameters meets a bound.

At the estimates the regression implies the free variances' gradient is
not 0, and the LM test's sweep is the bounded scoring step from there: the
quadratic model's step over the free parameters, a parameter whose step
would take it past its bound (a variance below 0) stopped on the bound and
held there, the rest of the step taken without it. By LS the full step
takes F2's variance to 0.187107 - 0.203798 < 0, so F2's variance is held at
0 (a step of -0.187107) and F1's and F3's move on. Each candidate's test is
then taken at the end of that step: r_c = s_c - I_cF d over the free
parameters' whole step d (the held one's too), v = I_cc - I_cA I_AA^-1 I_Ac
over the swept set A (without the held one), chi-square r^2 / v, change
r / v; the engine prints 0 where v / (n - 1) <= TOL = 1e-6. With ROBUST
the significant candidates' robust test, held at their values, at the end
of the same bounded step (bounded_chain_test's robust part). By ML and GLS
the step crosses no bound (observed_regression_chain_reference.py's plain
tests are these).

I and s: regression_letter_lm_reference.py's chain_form (the expected
information) and observed_regression_chain_reference.py's
observed_chain_form (the Hessian, central differences of the analytic
gradient with steps h and 2h, extrapolated). Run as:
bounded_step_chain_lm_reference.py (cases/rm12.dat of ../factor); with "C"
the C letter's models of cases/c12.dat.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import observed_regression_chain_reference as oc  # noqa: E402

rl = oc.rl
ref = rl.ref
p = rl.p


def solve(A, b):
    Ai = ref.inverse(A)
    return [sum(Ai[i][j] * b[j] for j in range(len(b))) for i in range(len(b))]


def bounded_step(I, s, x, lower):
    """The free parameters' step from x, each stopped at its lower bound:
    the step toward the quadratic model's minimum over the swept set, the
    parameter that reaches its bound first (the least fraction of the
    remaining step) held there, again from the point reached. Returns the
    step and the held parameters."""
    n = len(x)
    d = [0.0] * n
    held = []
    while True:
        A = [i for i in range(n) if i not in held]
        # The minimum over A with the held ones at their bounds.
        rhs = [s[i] - sum(I[i][k] * (lower[k] - x[k]) for k in held) for i in A]
        t = [0.0] * n
        for k in held:
            t[k] = lower[k] - x[k]
        for i, v in zip(A, solve([[I[i][j] for j in A] for i in A], rhs)):
            t[i] = v
        P, K = 1.0, None
        for i in A:
            if x[i] + t[i] < lower[i]:
                f = (lower[i] - x[i] - d[i]) / (t[i] - d[i])
                if f < P:
                    P, K = f, i
        d = [d[i] + P * (t[i] - d[i]) for i in range(n)]
        if K is None:
            return d, held
        held.append(K)


def bounded_chain_test(kind, method, cases, form, observed, robust=False):
    g = (oc.observed_chain_form if observed else rl.chain_form)(kind, method, cases, rl.order, form)
    I, s, theta = g["I"], g["s"], g["theta"]
    n1 = len(cases) - 1
    d, held = bounded_step(I, s, theta, [0.0] * p)
    A = [i for i in range(p) if i not in held]
    print("%s%d %s%s: variances %s, step %s, held on the bound %s" % (
        kind, form, method, (" SE=OBSERVED" if observed else "") + (", ROBUST" if robust else ""), " ".join("%.6f" % v for v in theta),
        " ".join("%.6f" % v for v in d), " ".join("F%d" % (k + 1) for k in held) or "none"))
    Ai = ref.inverse([[I[i][j] for j in A] for i in A])
    carried = []
    for c, name in enumerate(g["names"]):
        a = p + c
        r = s[a] - sum(I[a][i] * d[i] for i in range(p))
        v = I[a][a] - sum(I[a][i] * Ai[x][y] * I[j][a] for x, i in enumerate(A) for y, j in enumerate(A))
        if v / n1 <= 1e-6:
            print("  NORMAL %s 0 (swept diagonal %.6f)" % (name, v))
        else:
            print("  NORMAL %s %.6f  change %.6f" % (name, r * r / v, r / v))
            if r * r / v >= 3.841459:
                carried.append((a, name))
    if not robust or not carried:
        return
    # The robust test of the significant candidates, each held at its value
    # by a constraint: the same bounded step (a held candidate does not
    # move, so the variances step as above and the same one stops on its
    # bound), the multipliers lambda = P s at its end and their covariance
    # P M P', P the constraints' rows of the bordered inverse over the swept
    # variances and the held candidates, M the robust middle matrix
    # (observed_regression_chain_reference.py's).
    M = g["M"]
    sd = [s[k] - sum(I[k][i] * d[i] for i in held) for k in range(len(s))]
    free = A + [a for a, _ in carried]
    nq, nr = len(free), len(carried)
    C = [[1.0 if b == a else 0.0 for b in free] for a, _ in carried]
    Bi = ref.inverse([[I[a][b] for b in free] + [c[k] for c in C] for k, a in enumerate(free)] +
                     [c + [0.0] * nr for c in C])
    P = [Bi[nq + j][:nq] for j in range(nr)]
    lam = [sum(r[k] * sd[a] for k, a in enumerate(free)) for r in P]
    V = [[sum(P[j1][u] * M[a][b] * P[j2][w] for u, a in enumerate(free) for w, b in enumerate(free))
          for j2 in range(nr)] for j1 in range(nr)]
    for j, (a, name) in enumerate(carried):
        print("  ROBUST ADDITIONAL CONSTR %d (%s) %.6f  change %.6f" % (
            j + 1, name, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))


if __name__ == "__main__" and sys.argv[1:2] == ["C"]:
    # The C letter's second forms (and CV3C) by LS, ML and GLS of
    # cases/c12.dat (regression_letter_lm_reference.py's c_estimates).
    rl.letter = "C"
    cases = [[float(v) for v in l.split()] for l in open(os.path.join(here, "cases/c12.dat")) if l.strip()]
    for kind, forms in (("RA", (2,)), ("CV", (2, 3))):
        for form in forms:
            for method in ("LS", "ML", "GLS"):
                bounded_chain_test(kind, method, cases, form, False)
    sys.exit(0)

if __name__ == "__main__":
    path = os.path.join(here, "../factor/cases/rm12.dat")
    cases = [[float(v) for v in l.split()] for l in open(path) if l.strip()]
    for observed in (False, True):
        for form in (2, 3):
            bounded_chain_test("RA", "LS", cases, form, observed)
    # LS,ROBUST with SE=OBSERVED: the normal-theory tests as above, then the
    # robust test of the significant ones held (one here).
    for form in (2, 3):
        bounded_chain_test("RA", "LS", cases, form, True, robust=True)
    # By ML and GLS no bound is met: the plain tests.
    for method in ("ML", "GLS"):
        bounded_chain_test("RA", method, cases, 2, True)
