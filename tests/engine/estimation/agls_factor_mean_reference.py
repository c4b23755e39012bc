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
# printed ("minimum"), the least's estimates after T.
# Run: python3 agls_factor_mean_reference.py [fixed | tied]
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../robust"))
from equal_means_model import robust_gamma, sample_moments  # noqa: E402
from plain_matrices import inv  # noqa: E402

mode = sys.argv[1] if len(sys.argv) > 1 else "fixed"
p = 3
X = []
for line in open(os.path.join(here, "../../data/reference/hs9.dat")):
    f = line.split()
    if len(f) >= p:
        X.append([float(v) for v in f[:p]])
N = len(X)
m, pairs, SN, GN, m3 = sample_moments(X, p)
k2 = len(pairs)
n = k2 + p
G = robust_gamma(GN, m3, SN)
Gi = inv(G)
s = [SN[i][j] * N / (N - 1) for (i, j) in pairs] + m

names = ["V2,F1", "V3,F1", "F1,F1", "F1,V999", "E1,E1", "E2,E2", "E3,E3"]
if mode == "tied":
    names.append("V2,V999=V3,V999")


def moments(t):
    lam = [1.0, t[0], t[1]]
    c = t[2] - t[3] * t[3]
    a = [0.0, t[7], t[7]] if mode == "tied" else [0.0] * p
    cov = [c * lam[i] * lam[j] + (t[4 + i] if i == j else 0.0) for (i, j) in pairs]
    return cov + [t[3] * lam[i] + a[i] for i in range(p)]


def columns(t):
    out = []
    for q in range(len(t)):
        h = 1e-5 * max(1.0, abs(t[q]))
        up, down = t[:], t[:]
        up[q] += h
        down[q] -= h
        out.append([(x - y) / (2 * h) for x, y in zip(moments(up), moments(down))])
    return out


def function(t):
    e = [a - b for a, b in zip(s, moments(t))]
    return sum(e[r] * Gi[r][c] * e[c] for r in range(n) for c in range(n)), e


def fit(t):
    for _ in range(200):
        F, e = function(t)
        D = columns(t)
        GD = [[sum(Gi[r][c] * d[c] for c in range(n)) for r in range(n)] for d in D]
        g = [sum(a * b for a, b in zip(x, e)) for x in GD]
        H = [[sum(a * b for a, b in zip(x, d)) for d in D] for x in GD]
        Hi = inv(H)
        step = [sum(Hi[r][c] * g[c] for c in range(len(t))) for r in range(len(t))]
        t = [a + b for a, b in zip(t, step)]
        if max(abs(x) for x in step) < 1e-12:
            break
    return t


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
    fits.append((function(t)[0], t))
for F, _ in fits:
    print("minimum %.6f" % ((N - 1) * F))
t = min(fits)[1]
F, e = function(t)
D = columns(t)
H = [[sum(d1[r] * Gi[r][c] * d2[c] for r in range(n) for c in range(n)) for d2 in D] for d1 in D]
Hi = inv(H)
print("T %.6f on %d df" % ((N - 1) * F, n - len(t)))
for q, name in enumerate(names):
    print("%s %.6f %.6f" % (name, t[q], (Hi[q][q] / (N - 1)) ** 0.5))
