#!/usr/bin/env python3
"""Offline reference of the robust LM test of the hs9 model (three
correlated factors of variance 1, each test loading on one factor) fitted
by ML as a correlation structure to hs9.dat.

Plain python (no numpy). The model is invariant under a change of the
variables' scales, so its estimates are the standardized solution of the
covariance fit (hs9_cfa_ml.estimates.csv) and the normal-theory score tests
of the loadings are the covariance model's (hs9_cfa_ml.lm.csv: mi, with
the changes sepc_all). In the 36 correlations below the diagonal:
  Delta   the derivatives of rho_ij = sum_fg lambda_if phi_fg lambda_jg
          over the 9 loadings, 3 factor correlations and 18 cross loadings
          (the error variances follow from the unit diagonal);
  W       the inverse of the normal-theory covariance of the correlations
          at the model correlations (the formula below with
          a_ijkl = rho_ij rho_kl + rho_ik rho_jl + rho_il rho_jk);
  Gamma_R the covariance of the sample correlations from the standardised
          fourth moments a_ijkl = m_ijkl / (s_i s_j s_k s_l), divisor N:
  acov(r_ij, r_kl) = a_ijkl - r_ij (a_iikl + a_jjkl) / 2
                     - r_kl (a_ijkk + a_ijll) / 2
                     + r_ij r_kl (a_iikk + a_iill + a_jjkk + a_jjll) / 4.
I = Delta' W Delta, H = Delta' W Gamma_R W Delta, L = [I, -I_cF I_FF^-1]
(F the 12 model parameters). Each candidate's conditional gradient is
lambda_c = sepc_c (L I L')_cc (its normal-theory test is then
n lambda_c^2 / (L I L')_cc; the script prints the n this gives, which must
be N - 1 = 300 for every candidate), its robust test
n lambda_c^2 / (L H L')_cc with the change lambda_c / (L H L')_cc, and
the stepwise robust test over the
candidates significant at 0.05 by the normal test maximises
n lambda_A' (L H L')_AA^-1 lambda_A.
Run as: lm_correlation_robust_reference.py [folder of the reference files]
"""
import math
import os
import sys

from lm_groups_reference import inv as inverse


def acov(pairs, R, a):
    q = len(pairs)
    G = [[0.0] * q for _ in range(q)]
    for x, (i, j) in enumerate(pairs):
        for y, (k, l) in enumerate(pairs):
            G[x][y] = (a(i, j, k, l) - 0.5 * R[i][j] * (a(i, i, k, l) + a(j, j, k, l))
                       - 0.5 * R[k][l] * (a(i, j, k, k) + a(i, j, l, l))
                       + 0.25 * R[i][j] * R[k][l] * (a(i, i, k, k) + a(i, i, l, l) + a(j, j, k, k) + a(j, j, l, l)))
    return G


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ref = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'data', 'reference')
    X = [[float(v) for v in line.split()] for line in open(os.path.join(ref, 'hs9.dat')) if line.strip()]
    N, p = len(X), 9
    mean = [sum(x[i] for x in X) / N for i in range(p)]
    Z = [[x[i] - mean[i] for i in range(p)] for x in X]
    m2 = [[sum(z[i] * z[j] for z in Z) / N for j in range(p)] for i in range(p)]
    sd = [math.sqrt(m2[i][i]) for i in range(p)]
    U = [[z[i] / sd[i] for i in range(p)] for z in Z]
    R = [[m2[i][j] / (sd[i] * sd[j]) for j in range(p)] for i in range(p)]
    pairs = [(i, j) for i in range(p) for j in range(i)]
    q = len(pairs)
    G = acov(pairs, R, lambda i, j, k, l: sum(u[i] * u[j] * u[k] * u[l] for u in U) / N)

    lam = [[0.0] * 3 for _ in range(p)]
    phi = [[1.0 if f == g else 0.0 for g in range(3)] for f in range(3)]
    mi, sepc = {}, {}
    for line in open(os.path.join(ref, 'hs9_cfa_ml.estimates.csv')).read().split('\n')[1:]:
        f = line.split(',')
        if len(f) < 7:
            continue
        if f[1] == 'path':
            lam[int(f[2][1:]) - 1][int(f[3][1:]) - 1] = float(f[6])
        elif f[1] == 'covariance':
            a, b = int(f[2][1:]) - 1, int(f[3][1:]) - 1
            phi[a][b] = phi[b][a] = float(f[6])
    for line in open(os.path.join(ref, 'hs9_cfa_ml.lm.csv')).read().split('\n')[1:]:
        f = line.split(',')
        if len(f) >= 7 and f[1] == 'path':
            mi[(int(f[2][1:]) - 1, int(f[3][1:]) - 1)] = float(f[4])
            sepc[(int(f[2][1:]) - 1, int(f[3][1:]) - 1)] = float(f[6])
    factor = [i // 3 for i in range(p)]
    # Parameters: the 9 loadings, phi21, phi31, phi32, the 18 cross loadings.
    params = [('L', i, factor[i]) for i in range(p)] + [('P', 1, 0), ('P', 2, 0), ('P', 2, 1)]
    params += [('L', i, f) for i in range(p) for f in range(3) if f != factor[i]]
    rho = [[sum(lam[i][f] * phi[f][g] * lam[j][g] for f in range(3) for g in range(3)) for j in range(p)]
           for i in range(p)]
    for i in range(p):
        rho[i][i] = 1.0
    D = []
    for (i, j) in pairs:
        row = []
        for kind, a, b in params:
            if kind == 'L':
                d = 0.0
                if a == i:
                    d += sum(phi[b][g] * lam[j][g] for g in range(3))
                if a == j:
                    d += sum(lam[i][f] * phi[f][b] for f in range(3))
            else:
                d = lam[i][a] * lam[j][b] + lam[i][b] * lam[j][a]
            row.append(d)
        D.append(row)
    Wn = inverse(acov(pairs, rho, lambda i, j, k, l: rho[i][j] * rho[k][l] + rho[i][k] * rho[j][l]
                      + rho[i][l] * rho[j][k]))
    K = len(params)
    WD = [[sum(Wn[x][y] * D[y][c] for y in range(q)) for c in range(K)] for x in range(q)]
    Info = [[sum(D[x][b] * WD[x][c] for x in range(q)) for c in range(K)] for b in range(K)]
    GWD = [[sum(G[x][y] * WD[y][c] for y in range(q)) for c in range(K)] for x in range(q)]
    Hm = [[sum(WD[x][b] * GWD[x][c] for x in range(q)) for c in range(K)] for b in range(K)]
    F = list(range(12))
    Fi = inverse([[Info[a][b] for b in F] for a in F])
    cand = list(range(12, K))
    # L = [I, -I_cF I_FF^-1] over the candidates.
    C = {c: [sum(Info[c][F[a]] * Fi[a][b] for a in range(12)) for b in range(12)] for c in cand}

    def cond(Mat, c, d):
        v = Mat[c][d]
        v -= sum(C[c][b] * Mat[F[b]][d] for b in range(12))
        v -= sum(C[d][b] * Mat[c][F[b]] for b in range(12))
        v += sum(C[c][a] * Mat[F[a]][F[b]] * C[d][b] for a in range(12) for b in range(12))
        return v

    lamb, names = {}, {}
    for c in cand:
        _, i, f = params[c]
        names[c] = 'V%d,F%d' % (i + 1, f + 1)
        li = cond(Info, c, c)
        lamb[c] = sepc[(i, f)] * li
        n = mi[(i, f)] / (lamb[c] ** 2 / li)
        lh = cond(Hm, c, c)
        print('%-6s n %.6f mi %.6f robust %.6f change %.6f' % (names[c], n, mi[(i, f)], n * lamb[c] ** 2 / lh,
                                                              lamb[c] / lh))
    n = N - 1
    carried = [c for c in cand if mi[params[c][1:]] > 3.841459]
    chosen = []
    while len(chosen) < len(carried):
        best = None
        for c in carried:
            if c in chosen:
                continue
            A = chosen + [c]
            V = inverse([[cond(Hm, x, y) for y in A] for x in A])
            t = n * sum(lamb[x] * V[a][b] * lamb[y] for a, x in enumerate(A) for b, y in enumerate(A))
            if best is None or t > best[0]:
                best = (t, c)
        chosen.append(best[1])
        print('step %d %-6s %.6f' % (len(chosen), names[best[1]], best[0]))


if __name__ == '__main__':
    main()
