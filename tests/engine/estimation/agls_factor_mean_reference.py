# Offline reference of AGLS with a mean structure whose means come through
# an independent factor's mean, in plain python (no numpy): V1-V3 of
# hs9.dat (N = 301), ANALYSIS=MOMENT, one factor
#   V1 = F1 + E1, V2 = l2 F1 + E2, V3 = l3 F1 + E3,
# F1's mean k the moment of F1 with the constant V999 and its own moment
# about zero p (the model's moment matrix is T Phi T' over the constant,
# F1 and the E's, so the central variance of F1 is p - k^2):
#   Cov = (p - k^2) l l' + diag(psi), mean = k l + a,
# with the intercepts a fixed at 0 ("fixed") or those of V2 and V3 free
# and held equal ("tied"; V1's fixed at 0). The function is e'Gamma^-1 e
# over the central covariances s (divisor N - 1), then the means, e = s -
# the model's; Gamma from the cases' deviations z (divisor N): the
# covariances' block mean(z_i z_j z_k z_l) - S_N,ij S_N,kl, the third
# moments mean(z_i z_j z_k) between covariances and means, S_N in the
# means' block. Minimised by Gauss-Newton with the central moments'
# derivatives by central differences; T = (N - 1) F, the standard errors
# sqrt(diag (Delta'Gamma^-1 Delta)^-1 / (N - 1)). Each start's minimum
# printed ("minimum"), the least's estimates after T; with a start's a
# given (tied only) that start's minimum's instead.
# Run: python3 agls_factor_mean_reference.py [fixed | tied [a]]
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../robust"))
from equal_means_model import robust_gamma, sample_moments  # noqa: E402
from factor_mean_model import cases, differences, gauss_newton, moments as model_moments, names, p  # noqa: E402
from plain_matrices import inv  # noqa: E402

mode = sys.argv[1] if len(sys.argv) > 1 else "fixed"
chosen = float(sys.argv[2]) if len(sys.argv) > 2 else None
X = cases()
N = len(X)
m, pairs, SN, GN, m3 = sample_moments(X, p)
k2 = len(pairs)
n = k2 + p
G = robust_gamma(GN, m3, SN)
Gi = inv(G)
s = [SN[i][j] * N / (N - 1) for (i, j) in pairs] + m

names = names[:]
if mode == "tied":
    names.append("V2,V999=V3,V999")


def moments(t):
    return model_moments(t, tied=mode == "tied")


def columns(t):
    return differences(moments, t)


def function(t):
    e = [a - b for a, b in zip(s, moments(t))]
    return sum(e[r] * Gi[r][c] * e[c] for r in range(n) for c in range(n)), e


def fit(t):
    return gauss_newton(t, s, Gi, moments)


# Starts: F1's mean V1's, half of V1's variance for F1's and each error's,
# the loadings from the means given the intercept a, a from -5 to 5 when
# the intercepts are tied (the function has more than one minimum there);
# the least minimum kept.
fits = []
for a in [-5.0, -2.5, 0.0, 2.5, 5.0] if mode == "tied" else [0.0]:
    t = [(m[1] - a) / m[0], (m[2] - a) / m[0], SN[0][0] / 2 + m[0] ** 2, m[0], SN[0][0] / 2, SN[1][1] / 2,
         SN[2][2] / 2]
    try:
        t = fit(t + ([a] if mode == "tied" else []))
    except (ValueError, ZeroDivisionError):
        continue  # a start the steps leave the admissible region from
    fits.append((function(t)[0], t, a))
for F, _, _ in fits:
    print("minimum %.6f" % ((N - 1) * F))
t = min(fits)[1] if chosen is None else [f for f in fits if f[2] == chosen][0][1]
F, e = function(t)
D = columns(t)
H = [[sum(d1[r] * Gi[r][c] * d2[c] for r in range(n) for c in range(n)) for d2 in D] for d1 in D]
Hi = inv(H)
print("T %.6f on %d df" % ((N - 1) * F, n - len(t)))
for q, name in enumerate(names):
    print("%s %.6f %.6f" % (name, t[q], (Hi[q][q] / (N - 1)) ** 0.5))
