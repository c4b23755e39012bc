#!/usr/bin/env python3
"""Offline reference of the fit and the LM test of the model RM3Q
generates in an RM analysis (rm_generated_lm_zavcalc_test.cpp), the twelve
cases f30 in the run's order V1, V3, V2, V4, by ML with the expected
information.

The model (q_letter_reference.py's q_model, third form with the means):
the chain along the order's factors, F_{o_1} independent and F_{o_k} =
F_{o_{k-1}} + D_{o_k} by fixed unit paths, V_i = g_i + F_i + E_i; the
intercepts tied first, each to its own increment, g_{o_1} = var F_{o_1},
g_{o_k} = var D_{o_k}; (E_{o_1}, E_{o_1}) = 0. Its free values are then
the four increments (the intercepts equal to them) and the other three
errors' variances, which are bounded below by 0: the fit takes every set
of those errors held at 0, minimises T = (n - 1) F over the rest by
Newton steps (central differences) and keeps the lowest whose held
errors' gradients point inward (q_letter_reference.py's ML function of
the raw moments and the means). The tests are q_letter_reference.py's at
that minimum, with the errors the fit holds at 0 free (as at an interior
point) or with each held by one more constraint row (a fixed parameter),
printed both ways.
Run as: rm_q_chain_reference.py.
"""
import itertools
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as q  # noqa: E402

ORDER = [0, 2, 1, 3]
C, M = q.analysed("RM", q.F30)
MODEL = q.q_model(3, ORDER, True)
N = len(q.F30)


def values(u, held):
    """The model's free values from the increments u[:4] and the free
    errors' variances (the order's first error 0, the held ones 0)."""
    u = list(u)
    phi, rest = u[:4], u[4:]
    err = [0.0] * q.p
    for i in (v for v in ORDER[1:] if v not in held):
        err[i] = rest.pop(0)
    return phi + err + phi


def T(u, held):
    t = values(u, held) + [0.0] * (MODEL["count"] - MODEL["nf"])
    sig = MODEL["sigma"](t)
    if any(q.det([r[:k] for r in sig[:k]]) <= 0.0 for k in range(1, q.p + 1)):
        return float("inf")
    e = [a - b for a, b in zip(M, MODEL["mean"](t))]
    return (N - 1) * q.fit_function("ML", sig, C, e)


def newton(u, held):
    """Newton steps, damped (H + c I, c raised tenfold) until T falls."""
    f = lambda z: T(z, held)
    for _ in range(60):
        g = q.grad(f, u)
        H = q.hessian(f, u, 1e-4)
        c, moved = 0.0, False
        while c < 1e8 and not moved:
            Hi = q.inverse([[H[a][b] + (c if a == b else 0.0) for b in range(len(u))] for a in range(len(u))])
            step = [sum(Hi[a][b] * g[b] for b in range(len(u))) for a in range(len(u))]
            trial = [u[a] - step[a] for a in range(len(u))]
            if f(trial) < f(u):
                u, moved = trial, True
            c = 1e-3 if c == 0.0 else 10.0 * c
        if not moved:
            break
    return u


def bounded_fit():
    """The lowest T over the sets of errors held at 0 whose solution keeps
    the free variances non-negative and the held ones' gradients inward."""
    start_err = [0.5 * (C[i][i] - M[i] * M[i]) for i in range(q.p)]
    best = None
    for k in range(len(ORDER)):
        for held in itertools.combinations(ORDER[1:], k):
            free_err = [v for v in ORDER[1:] if v not in held]
            u = newton([M[i] for i in range(q.p)] + [start_err[i] for i in free_err], held)
            if any(x < 0.0 for x in u):
                continue
            # Inward: T rises as a held variance leaves 0.
            full = values(u, held)
            inward = True
            for v in held:
                up = full[:]
                up[4 + v] += 1e-6
                free = lambda t: [t[a] for a in range(4)] + [t[4 + i] for i in ORDER[1:]]
                inward &= T(free(up), ()) >= T(free(full), ())
            t_value = T(u, held)
            print("  held %-12s T %.6f %s%s" % (",".join("E%d" % (v + 1) for v in held) or "none", t_value,
                                                 " ".join("%.6f" % x for x in u), "" if inward else " (not inward)"))
            if inward and (best is None or t_value < best[0]):
                best = (t_value, held, values(u, held))
    return best


def tests_at(t, held, fixed):
    """q_letter_reference.py's tests at the values t (no further fit);
    with fixed, each held error by one more constraint row."""
    model = q.q_model
    grad, hessian = q.grad, q.hessian

    def widened(form, order, rm=False):
        mdl = model(form, order, rm)
        if fixed:
            for v in held:
                r = [0.0] * mdl["nf"]
                r[q.p + v] = 1.0
                mdl["rows"].append(r)
        return mdl
    q.q_model = widened
    q.grad = lambda f, z: [0.0] * len(z)
    q.hessian = lambda f, z, h: [[float(a == b) for b in range(len(z))] for a in range(len(z))]
    try:
        q.lm_q(3, "ML", q.F30, ORDER, t, "RM")
    finally:
        q.q_model, q.grad, q.hessian = model, grad, hessian


if __name__ == "__main__":
    print("RM3Q ML, order V1 V3 V2 V4: the fits over the held errors")
    best = bounded_fit()
    print("minimum T %.6f, held %s" % (best[0], ",".join("E%d" % (v + 1) for v in best[1])))
    print("tests, the held errors free:")
    tests_at(best[2], best[1], False)
    print("tests, the held errors fixed (their rows after the generated constraints):")
    tests_at(best[2], best[1], True)
