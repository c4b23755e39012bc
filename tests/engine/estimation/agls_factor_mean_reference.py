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
# The fit indices of the covariances alone ("indices"): at the estimates,
# T_c = (N - 1) e_c' Gamma_cc^-1 e_c over the covariances' residuals, Gamma_cc
# Gamma's covariance block, and the independence model's T_0, the
# variances best under Gamma_cc^-1 (Sigma = diag(v): v = (K'A K)^-1 K'A s_c,
# A = Gamma_cc^-1), on p(p - 1)/2 df; then NFI = 1 - T_c/T_0, NNFI =
# (T_0/d_0 - T_c/d)/(T_0/d_0 - 1), CFI = 1 - max(T_c - d, 0)/max(T_0 - d_0,
# T_c - d, 0), IFI = (T_0 - T_c)/(T_0 - d), RMSEA sqrt(max(T_c - d, 0)/(d (N
# - 1))) and with the means sqrt(max(T - d, 0)/(d (N - 1))), d the model's
# degrees of freedom.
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

# The fit indices of the covariances alone.
A = inv([row[:k2] for row in G[:k2]])
e_c = e[:k2]
Tc = (N - 1) * sum(e_c[r] * A[r][c] * e_c[c] for r in range(k2) for c in range(k2))
var = [q for q, (i, j) in enumerate(pairs) if i == j]
KAK = inv([[A[a][b] for b in var] for a in var])
KAs = [sum(A[a][c] * s[c] for c in range(k2)) for a in var]
v = [sum(KAK[a][b] * KAs[b] for b in range(len(var))) for a in range(len(var))]
e0 = s[:k2]
for a, q in enumerate(var):
    e0[q] -= v[a]
T0 = (N - 1) * sum(e0[r] * A[r][c] * e0[c] for r in range(k2) for c in range(k2))
d, d0 = n - len(t), k2 - len(var)
print("covariances T_c %.6f independence T_0 %.6f on %d df" % (Tc, T0, d0))
print("NFI %.6f NNFI %.6f CFI %.6f IFI %.6f RMSEA %.6f RMSEA with means %.6f" % (
    1 - Tc / T0, (T0 / d0 - Tc / d) / (T0 / d0 - 1), 1 - max(Tc - d, 0) / max(T0 - d0, Tc - d, 0),
    (T0 - Tc) / (T0 - d), (max(Tc - d, 0) / (d * (N - 1))) ** 0.5,
    (max((N - 1) * F - d, 0) / (d * (N - 1))) ** 0.5))
