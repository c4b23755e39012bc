#!/usr/bin/env python3
"""Offline reference of the LM test of the model the RM1Q command
generates in an RM analysis of two groups by LS and by GLS, with the
expected information (rm_generated_lm_zavcalc_test.cpp): the twelve cases f30
(the order V1, V3, V2, V4) and twelve cases G2 of this file (the order
the run computes for them, V3, V1, V2, V4, so that E3's variance is held
at 0), each group its own fit.

Each group's fit, candidates and constraints are
q_letter_rm_ls_gls_reference.py's (its lm_q and released): the groups
share nothing, so each candidate's test is its own group's; the
constraints are numbered group after group, their multipliers side by
side with V block diagonal (LS: each group's normal-theory sandwich, GLS:
its information), and the forward steps run over the tested ones of both
groups, one whose variance given those before it is not above the run's
tolerance of its own passed over (the tolerance over both groups'
parameters and constraints; rm1q_robust_ls_gls_reference.py's steps).

Run as: rm1q_groups_ls_gls_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_rm_ls_gls_reference as rq  # noqa: E402
from rm1q_robust_ls_gls_reference import steps  # noqa: E402
from q_letter_reference import F30, analysed, lm_q, starts  # noqa: E402

# Twelve cases of four variables, one a line: the second group.
G2 = [[5, 6, 3, 7], [3, 7, 5, 8], [7, 8, 6, 10], [5, 5, 6, 5], [6, 9, 5, 7], [3, 5, 2, 4],
      [6, 7, 8, 9], [4, 6, 4, 8], [6, 5, 3, 7], [5, 8, 6, 9], [7, 9, 7, 8], [4, 6, 5, 6]]
GROUPS = [(F30, [0, 2, 1, 3]), (G2, [2, 0, 1, 3])]


def two_groups(method):
    parts = []
    for g, (cases, order) in enumerate(GROUPS):
        print("GROUP %d" % (g + 1))
        C, m = analysed("RM", cases)
        parts.append(rq.released(lm_q(1, method, cases, order, starts(1, C, m, order), "RM"), method))
    lam, tested, at, blocks = [], [], 0, []
    for part in parts:
        blocks.append((at, part["V"]))
        tested += [at + j for j in part["tested"]]
        lam += part["lam"]
        at += len(part["lam"])
    V = [[0.0] * at for _ in range(at)]
    for o, Vg in blocks:
        for a in range(len(Vg)):
            for b in range(len(Vg)):
                V[o + a][o + b] = Vg[a][b]
    print("%s TWO GROUPS, the constraints numbered group after group:" % method)
    steps(lam, V, tested, min(0.01, 0.5e-6 * sum(part["count"] for part in parts) * at), list(range(1, at + 1)))


if __name__ == "__main__":
    for method in ("LS", "GLS"):
        two_groups(method)
