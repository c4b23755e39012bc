#!/usr/bin/env python3
"""Offline check of the L letter's model of ../factor/cases/rm25.dat
(twenty-five cases of four 0-1 items; RM2L V1 TO V4, RA by ML,ROBUST, D1's
variance at its bound 0): the ML fit has two minima, and the run's and
block_scores_lm_reference.py's LM tests are each right at their own.

From rm_regressions_reference.py's start (b .1, lam 1, psi .01, thetas
.05) the fit reaches chi-square 114.883702 (lam .660318); from the run's
printed estimates (b -.002 .238 .006 .269, lam 1.830, theta1 .100, theta2
.001) it stays at the run's minimum, 136.628110 (lam 1.830219), where the
run stops. At each minimum this prints block_scores_lm_reference.py's
tests (its routine, with this data and start).
Run as: block_scores_minima_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../factor"))
sys.path.insert(0, here)
import block_scores_lm_reference as bs  # noqa: E402
import rm_regressions_reference as rr  # noqa: E402

START = None


def generated_from(path, cv, hold, blocks=None):
    """rm_regressions_reference.generated, its start replaced by START."""
    source = open(rr.__file__).read()
    body = source[source.index("def generated("):source.index("def chain(")]
    body = body.replace("t = [0.1] * k + [1.0, 0.01, 0.05, 0.05]", "t = list(START) if START else [0.1] * k + [1.0, 0.01, 0.05, 0.05]")
    scope = dict(vars(rr))
    scope["START"] = START
    exec(body, scope)
    return scope["generated"](path, cv, hold, blocks)


if __name__ == "__main__":
    bs.PATH = os.path.join(here, "../factor/cases/rm25.dat")
    bs.generated = generated_from
    for start in (None, [-0.002, 0.238, 0.006, 0.269, 1.830, 0.0, 0.100, 0.001]):
        START = start
        print("start", "rm_regressions_reference's" if start is None else "the run's estimates")
        generated_from(bs.PATH, False, "psi")
        bs.lm("RA", "ML", "psi", True)
