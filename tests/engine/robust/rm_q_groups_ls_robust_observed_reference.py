#!/usr/bin/env python3
"""Offline reference of the robust LM test of the model the RM1Q command
generates in an RM analysis of two groups that share nothing, by
LS,ROBUST with SE=OBSERVED (rm_generated_lm_zavcalc_test.cpp): the twelve
cases f30 (the order V1, V3, V2, V4) and rm1q_groups_ls_gls_reference.py's
twelve cases G2 (the order V3, V1, V2, V4, E3's variance held at 0).

Each group as rm_q_ls_robust_observed_reference.py takes one:
rm1q_robust_ls_gls_reference.py's robust test with the bread w times
the Hessian of the group's own LS function at its own fit
(rm1q_groups_observed_ls_gls_reference.py's observed_lm_q), the middle
the expected case's from the group's raw moments' and means' Gamma (the
LS gradient is linear in the moments), the candidates carried in the
held test those whose normal-theory test on the Hessian is significant,
the group's (E,E)=0 row left out of it. The groups side by side
(rm_q_groups_reference.py): V block diagonal, the second group's
constraints after the first's, in the held test both groups' constraints,
then the first group's carried rows, then the second's; a row not tested
where V_jj is not above t of the largest over both groups, t = min(0.01,
TOL/2 (both groups' free parameters) (rows)), TOL 1e-6, and the forward
steps over the tested rows of both (rm1q_robust_ls_gls_reference.py's
steps).

Run as: rm_q_groups_ls_robust_observed_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import rm1q_groups_ls_gls_reference as g1  # noqa: E402
import rm1q_groups_observed_ls_gls_reference as go  # noqa: E402
import rm1q_robust_ls_gls_reference as r1  # noqa: E402
import rm_q_groups_reference as rg  # noqa: E402


def full(part):
    """A group's table over all its rows, a row left out zero."""
    n = part["rows"]
    lam, V = [0.0] * n, [[0.0] * n for _ in range(n)]
    for a, j in enumerate(part["kept"]):
        lam[j] = part["lam"][a]
        for b, k in enumerate(part["kept"]):
            V[j][k] = part["V"][a][b]
    return lam, V, part["kept"]


def table(part, free, names):
    """The groups' rows side by side: each tested where V_jj is above t
    of the largest, then the forward steps."""
    lam, V, kept = part
    N = len(lam)
    t = min(0.01, 0.5e-6 * free * N)
    top = max(V[j][j] for j in kept)
    tested = []
    for j in range(N):
        if j not in kept or V[j][j] <= t * top:
            print("  CONSTR %d %s not tested" % (j + 1, names[j]))
        else:
            tested.append(j)
            print("  CONSTR %d %s %.6f  change %.6f" % (j + 1, names[j], lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    r1.steps(lam, V, tested, t, list(range(1, N + 1)))


if __name__ == "__main__":
    r1.lm_q = go.observed_lm_q
    g = [r1.robust("LS", cases, order) for cases, order in g1.GROUPS]
    free, nr = sum(x["nf"] for x in g), g[0]["nr"]
    print("RM1Q LS,ROBUST SE=OBSERVED, two groups: released")
    table(rg.side_by_side([full(x["released"]) for x in g]), free, [""] * 2 * nr)
    print("RM1Q LS,ROBUST SE=OBSERVED, two groups: held")
    held, _ = rg.held_side_by_side([full(x["held"]) for x in g], nr)
    table(held, free, [""] * 2 * nr + ["%d,%s" % (k + 1, c) for k, x in enumerate(g) for c in x["carried"]])
