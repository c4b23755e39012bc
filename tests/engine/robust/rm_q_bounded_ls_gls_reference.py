#!/usr/bin/env python3
"""Offline reference of the fit and the LM test of the models RM2Q and
RM3Q generate in an RM analysis by LS and by GLS (the twelve cases f30
in the run's order V1, V3, V2, V4, one group, the expected information;
rm_generated_lm_zavcalc_test.cpp).

The models are q_letter_reference.py's q_model (forms 2 and 3 with the
means): the intercepts tied first (RM2Q g_{o_b} the sum of the first b
factors' variances, RM3Q g_{o_b} the b-th increment's), (E_{o_1},
E_{o_1}) = 0. The free values left are the four factors' variances (RM2Q
the increments of RM1Q's along the order, RM3Q F_{o_1}'s and the D's) and
the other three errors' variances, all bounded below by 0. By LS and by
GLS (the weight the inverse of the analysed raw moments, held) Sigma and
the means are linear in them, so the function is quadratic: its gradient
and Hessian by central differences are exact, and the bounded minimum is
found by taking every set of the seven variances held at 0, solving the
rest's normal equations, and keeping the lowest whose free values are
not negative and whose held gradients point inward (as
rm_q_chain_reference.py does for RM3Q by ML). The unbounded minimum is
printed too.

The tests at that minimum are q_letter_reference.py's lm_q (with
q_letter_rm_ls_gls_reference.py's GLS function of a mean structure), no
further fit, with the held variances free or each held by one more
constraint row after the generated ones; then the released constraints
as q_letter_rm_ls_gls_reference.py forms them (LS on its normal-theory
sandwich, GLS on the information) and their forward steps.

Run as: rm_q_bounded_ls_gls_reference.py
"""
import itertools
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as q  # noqa: E402
import q_letter_rm_ls_gls_reference as lsgls  # noqa: E402  (sets the GLS function of a mean structure)

ORDER = lsgls.ORDER
C, M = q.analysed("RM", q.F30)
N = len(q.F30)
NAMES = ["F%d" % (v + 1) for v in range(q.p)] + ["E%d" % (v + 1) for v in ORDER[1:]]


def values(form, u):
    """The model's free values from the four factors' variances u[:4] and
    the errors' u[4:] (of ORDER[1:]; the order's first error 0), the
    intercepts as their constraints tie them."""
    phi = list(u[:4])
    err = [0.0] * q.p
    for k, v in enumerate(ORDER[1:]):
        err[v] = u[4 + k]
    g = [0.0] * q.p
    for b, v in enumerate(ORDER):
        g[v] = sum(phi[w] for w in ORDER[:b + 1]) if form == 2 else phi[v]
    return phi + err + g


def T(form, method, u):
    mdl = q.q_model(form, ORDER, True)
    t = values(form, u) + [0.0] * (mdl["count"] - mdl["nf"])
    e = [a - b for a, b in zip(M, mdl["mean"](t))]
    return (N - 1) * q.fit_function(method, mdl["sigma"](t), C, e)


def quadratic(form, method):
    """T's value, gradient and Hessian at u = 0 (T is quadratic in u)."""
    k = len(NAMES)
    f = lambda u: T(form, method, u)
    unit = lambda a, h: [h if b == a else 0.0 for b in range(k)]
    add = lambda x, y: [a + b for a, b in zip(x, y)]
    zero = [0.0] * k
    g = [(f(unit(a, 1.0)) - f(unit(a, -1.0))) / 2.0 for a in range(k)]
    H = [[(f(add(unit(a, 1.0), unit(b, 1.0))) - f(add(unit(a, 1.0), unit(b, -1.0))) -
           f(add(unit(a, -1.0), unit(b, 1.0))) + f(add(unit(a, -1.0), unit(b, -1.0)))) / 4.0
          for b in range(k)] for a in range(k)]
    return f(zero), g, H


def bounded_fit(form, method):
    f0, g, H = quadratic(form, method)
    k = len(g)

    def solve(free):
        Hi = q.inverse([[H[a][b] for b in free] for a in free]) if free else []
        u = [0.0] * k
        for x, a in enumerate(free):
            u[a] = -sum(Hi[x][y] * g[b] for y, b in enumerate(free))
        grad = [g[a] + sum(H[a][b] * u[b] for b in range(k)) for a in range(k)]
        return u, grad, f0 + sum(g[a] * u[a] for a in range(k)) + 0.5 * sum(
            u[a] * H[a][b] * u[b] for a in range(k) for b in range(k))
    u, _, t_value = solve(list(range(k)))
    print("RM%dQ %s unbounded minimum T %.6f at %s" % (
        form, method, t_value, " ".join("%s %.6f" % (n, x) for n, x in zip(NAMES, u))))
    best = None
    for size in range(k + 1):
        for held in itertools.combinations(range(k), size):
            u, grad, t_value = solve([a for a in range(k) if a not in held])
            if min(u) < -1e-12 or any(grad[a] < -1e-9 for a in held):
                continue
            if best is None or t_value < best[0]:
                best = (t_value, held, u, grad)
    t_value, held, u, grad = best
    print("  bounded minimum T %.6f, held %s, F %.9f" % (
        t_value, ",".join(NAMES[a] for a in held) or "none", t_value / (N - 1)))
    print("  estimates %s" % " ".join("%s %.6f" % (n, x) for n, x in zip(NAMES, u)))
    print("  held gradients %s" % " ".join("%s %.6f" % (NAMES[a], grad[a]) for a in held))
    return held, values(form, u)


def tests_at(form, method, held, t, fixed):
    """lm_q's tests at the values t (no further fit) and the released
    constraints; with fixed, each held variance by one more row."""
    model, grad, hessian = q.q_model, q.grad, q.hessian
    at = [v for v in range(q.p)] + [q.p + v for v in ORDER[1:]]  # NAMES' places among the free values

    def widened(form_, order, rm=False):
        mdl = model(form_, order, rm)
        if fixed:
            for a in held:
                r = [0.0] * mdl["nf"]
                r[at[a]] = 1.0
                mdl["rows"].append(r)
        return mdl
    q.q_model = widened
    lsgls.q_model = lambda form_, order, rm=False: model(form, order, rm)
    q.grad = lambda f, z: [0.0] * len(z)
    q.hessian = lambda f, z, h: [[float(a == b) for b in range(len(z))] for a in range(len(z))]
    try:
        lsgls.released(q.lm_q(form, method, q.F30, ORDER, t, "RM"), method)
    finally:
        q.q_model, q.grad, q.hessian = model, grad, hessian
        lsgls.q_model = model


if __name__ == "__main__":
    for form in (2, 3):
        for method in ("LS", "GLS"):
            held, t = bounded_fit(form, method)
            if held:
                print("tests, the held variances free:")
                tests_at(form, method, held, t, False)
            print("tests, the held variances fixed (their rows after the generated constraints):"
                  if held else "tests:")
            tests_at(form, method, held, t, True)
