"""The normal-theory LM tests of the fixed loadings of the model CV1 and RM1
generate with the products of CV,2 and RA,2 (hs9's first three tests) under
the observed information: the Hessian of the fit function 1/2 e'W e of the
widened model, Sigma_ij = l_i l_j Phi_ij at l = 1, its second derivatives
in closed form (d2 Sigma_ij / dl_k dPhi_ij = [k = i] + [k = j],
d2 Sigma_ij / dl_k dl_l = Phi_ij ([k = i][l = j] + [k = j][l = i])), so that
H = (n - 1) (D'W D - sum_a (W e)_a d2 Sigma_a). The free values enter
linearly, so the constraints' tests are those of the expected information.
"""
import products_lm_reference as r
from products_lm_reference import p, q, pairs, N, inverse


def observed(kind, method):
    g = r.group(kind, method)
    I, sc = g["I"], g["s"]
    n1 = N - 1
    # W e from the score: sc = n1 D'W e, and D's first q columns are the identity.
    we = [sc[a] / n1 for a in range(q)]
    # The model's values from the information: its free block is n1 W and
    # the loadings' columns n1 W D, D_a = Phi_ij ([k = i] + [k = j]).
    Wi = inverse([row[:q] for row in I[:q]])
    sig = [0.0] * q
    for a, (i, j) in enumerate(pairs):
        sig[a] = sum(Wi[a][b] * I[b][q + i] for b in range(q)) / (1.0 + (i == j))
    H = [row[:] for row in I]
    for a, (i, j) in enumerate(pairs):
        for k in range(p):
            d = float((k == i) + (k == j))
            H[a][q + k] -= n1 * we[a] * d
            H[q + k][a] -= n1 * we[a] * d
            for l in range(p):
                H[q + k][q + l] -= n1 * we[a] * sig[a] * ((k == i and l == j) + (k == j and l == i))
    return g, H


def run(kind, method):
    g, H = observed(kind, method)
    sc = g["s"]
    free = list(range(q))
    rows = g["rows"]
    nr = len(rows)
    I = H
    Bi = inverse([[I[x][y] for y in free] + [cr[k] for cr in rows] for k, x in enumerate(free)] +
                 [cr + [0.0] * nr for cr in rows])
    print("%s,2 %s observed" % (kind, method))
    for k in range(p):
        a = q + k
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in free for j in free)
        s = sc[a] - sum(I[a][i] * Bi[i][j] * sc[j] for i in free for j in free)
        print("  V%d,F%d v %.6f  LM %.6f  change %.6f" % (k + 1, k + 1, v, s * s / v if v > 0 else 0.0, s / v))


if __name__ == "__main__":
    for kind in ("CV", "RA"):
        for method in ("LS", "GLS"):
            run(kind, method)
