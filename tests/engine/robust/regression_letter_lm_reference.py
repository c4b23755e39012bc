#!/usr/bin/env python3
"""Offline reference of the LM test of the models CV1 to CV3 and RM1 to
RM3 generate in CV and RA analyses when the command carries the R letter
(CV1R ... RM3R V1 TO V3, the user's order V1, V2, V3), and of RM1R in an
RM analysis: the estimates are
those the regression of the block score implies, with zero iterations, so
the test is taken there, where the free parameters' gradient is not 0.

Plain python (no numpy). The block score of a case is the share of the
cases with fewer ones (ANALYSIS=CV: its odds s / (1 - s)), regressed on
V1 to V3 without a constant (b). The estimates: RA, the model means walking
the items from the last down (value = max(value - b, 0) from 1), P_k; the
first form phi_ij = P_min(i,j), the second and third the increments P_k -
P_(k-1) (the factors' variances; the third's V1 variance and its errors'
variances; RM1R's intercepts those variances too). CV, the running sums B_k of b; the first form phi_ij =
B_min(i,j), the second and third b_k. At those values the generated model's
(observed_cvrm_robust_reference.py's generated_group, chain_group: the
same widened models, candidates and constraints) expected information I,
score s = -(n - 1)/2 dF and middle matrix M, and its tests (lm_generated,
lm_chain: lambda = P s over the free parameters, a candidate's r = s_c -
I_cF B s_F), F by LS, GLS (W the inverse of the sample's analysed matrix)
or ML; and of two groups (rm12's cases, then each as (V2, V1, V3)) side
by side, of all three forms. Run as: regression_letter_lm_reference.py (cases/rm12.dat of
../factor; cv_letters_lm_zavcalc_test.cpp holds its output). With "C" the
models the C letter generates (see c_letter).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../factor"))
sys.path.insert(0, here)
import observed_cvrm_robust_reference as ref  # noqa: E402
from rm_regressions_reference import rm_means, shares  # noqa: E402

p, q, pairs = ref.p, ref.q, ref.pairs
inverse, mul = ref.inverse, ref.mul
order = [0, 1, 2]


def coefficients(kind, cases):
    y = shares(cases, range(p))
    if kind == "CV":
        y = [v / (1 - v) for v in y]
    xtx = [[sum(r[i] * r[j] for r in cases) for j in range(p)] for i in range(p)]
    xty = [sum(r[i] * v for r, v in zip(cases, y)) for i in range(p)]
    A = inverse(xtx)
    return [sum(A[i][j] * xty[j] for j in range(p)) for i in range(p)]


# The C letter's two blocks of the items (by V number, item g, g + 2, ...
# to block g): V1 and V3, then V2.
BLOCKS = ([0, 2], [1])
letter = "R"


def c_coefficients(kind, cases):
    """The C letter: each block's score (its odds under ANALYSIS=CV)
    regressed on the other block's items without a constant; b by item."""
    b = [0.0] * p
    for block, others in ((BLOCKS[0], BLOCKS[1]), (BLOCKS[1], BLOCKS[0])):
        y = shares(cases, block)
        if kind == "CV":
            y = [v / (1 - v) for v in y]
        xtx = [[sum(r[i] * r[j] for r in cases) for j in others] for i in others]
        xty = [sum(r[i] * v for r, v in zip(cases, y)) for i in others]
        A = inverse(xtx)
        for a, i in enumerate(others):
            b[i] = sum(A[a][c] * xty[c] for c in range(len(others)))
    return b


def c_estimates(kind, cases, form):
    """The C letter's values along the user's order (V1, V2, V3): each
    regression walks its own items, CV the running sums of b from the
    first, RA the model means from the last down (value = max(value - b,
    0) from 1); the first form takes them, the second (and CV's third) the
    increments of RA's means along the order (CV: b itself)."""
    b = c_coefficients(kind, cases)
    u = [0.0] * p
    for others in (BLOCKS[1], BLOCKS[0]):
        value = 0.0 if kind == "CV" else 1.0
        for i in (others if kind == "CV" else reversed(others)):
            value = value + b[i] if kind == "CV" else max(value - b[i], 0.0)
            u[i] = value
    if form == 1:
        return u
    if kind == "CV":
        return b
    return [max(u[k] - (u[k - 1] if k else 0.0), 0.0) for k in range(p)]


def estimates(kind, cases, form):
    """Along the order: the first form's values u_k, or the second and
    third forms' variances by place."""
    if letter == "C":
        return c_estimates(kind, cases, form)
    b = coefficients(kind, cases)
    if kind == "CV":
        u = [sum(b[:k + 1]) for k in range(p)]
        return u if form == 1 else b
    P = rm_means(b)
    return P if form == 1 else [max(P[k] - (P[k - 1] if k else 0.0), 0.0) for k in range(p)]


def at_estimates(kind, method, cases, sigma, t0, count):
    """I, s, M (and LS's normal-theory sandwich MN) of the widened model at
    t0, with the expected information, and T = (n - 1) F there; an RM
    analysis's intercepts the values after Phi's."""
    n = len(cases)
    m, s_, S, obs = ref.analysed(kind, cases)
    K = len(obs)
    Wg = inverse(S)
    nm = p if kind == "RM" else 0
    F = lambda t, x: ref.fit_function(method, sigma(t), x, [x[q + i] - t[q + i] for i in range(nm)], Wg)
    w = (n - 1) / 2.0
    eye = [[float(i == j) for j in range(p)] for i in range(p)]
    V = sigma(t0) if method == "ML" else S if method == "GLS" else eye
    B, WID = ref.expected_bread(sigma, t0, count, V, q if nm else None)
    I = [[w * v for v in r] for r in B]
    sc = [-w * v for v in ref.grad(lambda t: F(t, obs), t0)]
    G = [[-2.0 * WID[x][a] for x in range(K)] for a in range(count)]
    GG = mul(mul(G, ref.moment_gamma(kind, cases, m, S, K)), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    MN = None
    if not nm:
        sig = sigma(t0)
        GN = [[sig[i][k] * sig[j][l] + sig[i][l] * sig[j][k] for k, l in pairs] for i, j in pairs]
        GG = mul(mul(G, GN), [list(c) for c in zip(*G)])
        MN = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    return dict(I=I, s=sc, M=M, MN=MN, T=(n - 1) * F(t0, obs))


fitted_group = ref.generated_group


def first_form(kind, method, cases, order_, observed=False):
    """generated_group's model and constraints at the regression's values."""
    g = fitted_group(kind, method, cases, order_, False)
    u = estimates(kind, cases, 1)
    place = {v: k for k, v in enumerate(order_)}
    # An RM analysis's intercepts tied to the variances.
    nm = p if kind == "RM" else 0
    t0 = [u[min(place[i], place[j])] for i, j in pairs] + [u[place[i]] for i in range(nm)] + [0.0] * p
    ph = {pr: a for a, pr in enumerate(pairs)}

    def sigma(t):
        L = [1.0 + t[q + nm + i] for i in range(p)]
        return [[L[i] * t[ph[(max(i, j), min(i, j))]] * L[j] for j in range(p)] for i in range(p)]
    out = at_estimates(kind, method, cases, sigma, t0, q + nm + p)
    out.update(rows=g["rows"], nf=q + nm, theta=u, names=g["names"])
    return out


def chain_form(kind, method, cases, order_, form=2):
    """chain_group's model at the regression's values."""
    if form == 2:
        cands = [(order_[k], order_[i]) for k in range(p) for i in range(k + 1)]
        names = ["V%d,F%d" % (v + 1, f + 1) for v, f in cands]
        sigma = lambda t: ref.unit_loadings_sigma(t, cands, p)
    else:
        cands, names = ref.chain_paths(order_, [v for v in range(p) if v != order_[0]])
        sigma = lambda t: ref.chain_sigma(t, order_, cands, p)[0]
    u = estimates(kind, cases, form)
    place = {v: k for k, v in enumerate(order_)}
    theta = [u[place[v]] for v in range(p)]
    out = at_estimates(kind, method, cases, sigma, theta + [0.0] * len(cands), p + len(cands))
    out.update(theta=theta, names=names)
    return out


ref.generated_group = first_form
ref.chain_group = chain_form

def c_letter(paths):
    """The C letter's models CV1C to CV3C and RM1C, RM2C of an RA analysis
    (paths: the cases of one group, or two groups side by side)."""
    global letter
    letter = "C"
    groups = [([[float(v) for v in l.split()] for l in open(f) if l.strip()], order) for f in paths]
    for kind in ("RA", "CV"):
        for cases, _ in groups:
            print("%s C b %s values %s" % (kind, " ".join("%.6f" % v for v in c_coefficients(kind, cases)),
                                         " ".join("%.6f" % v for v in c_estimates(kind, cases, 1))))
        for method in ("ML", "LS", "GLS"):
            try:
                ref.lm_generated(kind, method, groups, False)
            except ZeroDivisionError:
                print("  (no further step)")
            for form in ((2, 3) if kind == "CV" else (2,)):
                ref.lm_chain(kind, method, groups, form)


if __name__ == "__main__" and sys.argv[1:2] == ["C"]:
    # The C letter: regression_letter_lm_reference.py C FILE [FILE]
    # (cases/c12.dat, then cases/c12b.dat as a second group, of this
    # folder; cv_letters_lm_zavcalc_test.cpp holds its output).
    c_letter(sys.argv[2:])
    sys.exit(0)

if __name__ == "__main__":
    path = os.path.join(here, "../factor/cases/rm12.dat")
    cases = [[float(v) for v in l.split()] for l in open(path) if l.strip()]
    for kind in ("RA", "CV"):
        print("%s b %s" % (kind, " ".join("%.6f" % v for v in coefficients(kind, cases))))
        for method in ("ML", "LS", "GLS"):
            ref.lm_generated(kind, method, [(cases, order)], False)
            for form in (2, 3):
                ref.lm_chain(kind, method, [(cases, order)], form)
    # RM1R of an RM analysis (the intercepts tied to the variances), as the
    # run already forms its test; by LS the robust steps meet the third
    # constraint's zero variance.
    ref.lm_generated("RM", "ML", [(cases, order)], False)
    try:
        ref.lm_generated("RM", "LS", [(cases, order)], False)
    except ZeroDivisionError:
        print("  (no further step)")
    # Two groups, nothing shared: rm12, then its cases as (V2, V1, V3).
    swapped = [[r[1], r[0], r[2]] for r in cases]
    for kind in ("RA", "CV"):
        ref.lm_generated(kind, "ML", [(cases, order), (swapped, order)], False)
    ref.lm_chain("CV", "ML", [(cases, order), (swapped, order)], 2)
    try:
        ref.lm_chain("RA", "ML", [(cases, order), (swapped, order)], 3)
    except ZeroDivisionError:
        # The eighth step's matrix: of all eight held, singular.
        print("  (no further step)")
