# The PLS references of partial_least_squares_test.cpp, computed apart from
# the engine in plain python: hs9's covariance matrix (hs9_cov.zav), Mode A
# weights from all ones under the centroid scheme over every pair of
# factors, stopped when no weight moves by 1e-6; consistent PLS with
# Dijkstra and Henseler's c^2, plain PLS with Wold's composite and
# indicator-composite correlations; loadings times the standard deviations;
# for F3 = F1 + F2 the least-squares coefficients on the PLSc correlations.
# Last, weights that never converge: the same iteration on a correlation
# matrix of six variables in three blocks of two, whose weights end in a
# cycle: the largest change of a weight over 500 and over 20000 cycles stays
# far above the engine's tolerance 1e-4 (the PLS weights' warning).
# And the hs9 halves (hs9_odd.dat, hs9_even.dat) as correlation structures:
# each half's correlations (divisor n - 1) through the same estimation, the
# loadings in the correlations' metric.
# Run: python3 partial_least_squares_reference.py
import math
S_low = """1.3628977450
0.4087292346 1.3863898117
0.5818323201 0.4525674834 1.2791144103
0.5065177795 0.2096197816 0.2088635116 1.3551667229
0.4420842558 0.2117947121 0.1126706118 1.1014119575 1.6653183832
0.4563241577 0.2483697199 0.2449226781 0.8985007618 1.0179057889 1.2003462393
0.0850479859 -0.0970735210 0.0886363108 0.2204750651 0.1434762133 0.1445586505 1.1870832625
0.2647171433 0.1100249169 0.2130303848 0.1260119945 0.1812072259 0.1659824416 0.5370293720 1.0253894241
0.4598663422 0.2448228157 0.3750987462 0.2441739463 0.2962254674 0.2367836059 0.3745415433 0.4588409483 1.0183872162"""
rows=[list(map(float,l.split())) for l in S_low.splitlines()]
p=9
S=[[0.0]*p for _ in range(p)]
for i,r in enumerate(rows):
    for j,v in enumerate(r): S[i][j]=S[j][i]=v
sd=[math.sqrt(S[i][i]) for i in range(p)]
R=[[S[i][j]/(sd[i]*sd[j]) for j in range(p)] for i in range(p)]
blocks=[[0,1,2],[3,4,5],[6,7,8]]
TOL=1e-6
def pls(blocks, mode, R=R):
    nF=len(blocks)
    w={k:[1.0]*len(b) for k,b in enumerate(blocks)}
    def cr(k,l):
        return sum(w[k][a]*R[blocks[k][a]][blocks[l][b]]*w[l][b] for a in range(len(blocks[k])) for b in range(len(blocks[l])))
    for cyc in range(500):
        e=[[0]*nF for _ in range(nF)]
        for k in range(nF):
            for l in range(nF):
                if k!=l:
                    r=cr(k,l); e[k][l]=(r>0)-(r<0)
        new={}
        for k in range(nF):
            new[k]=[sum(e[k][l]*sum(R[u][blocks[l][b]]*w[l][b] for b in range(len(blocks[l]))) for l in range(nF) if l!=k) for u in blocks[k]]
            bk=blocks[k]
            s=math.sqrt(sum(new[k][a]*R[bk[a]][bk[b]]*new[k][b] for a in range(len(bk)) for b in range(len(bk))))
            new[k]=[abs(x/s) for x in new[k]]
        ch=max(abs(new[k][a]-w[k][a]) for k in range(nF) for a in range(len(blocks[k])))
        w=new
        if ch<TOL: break
    C=[[1.0 if k==l else cr(k,l) for l in range(nF)] for k in range(nF)]
    lam={};rho={}
    for k,bk in enumerate(blocks):
        wk=w[k]
        if mode==2:
            num=sum(wk[a]*R[bk[a]][bk[b]]*wk[b] for a in range(len(bk)) for b in range(len(bk)) if a!=b)
            den=sum(wk[a]*wk[a]*wk[b]*wk[b] for a in range(len(bk)) for b in range(len(bk)) if a!=b)
            c=math.sqrt(num/den)
            lam[k]=[c*x for x in wk]; rho[k]=c*c*sum(x*x for x in wk)**2
        else:
            # Wold: composite-indicator correlations, reliability 1
            lam[k]=[sum(R[u][bk[b]]*wk[b] for b in range(len(bk))) for u in bk]; rho[k]=1.0
    P=[[max(-1,min(1,C[k][l]/math.sqrt(rho[k]*rho[l]))) if k!=l else 1.0 for l in range(nF)] for k in range(nF)]
    return w,lam,P,cyc
for mode in (2,1):
    w,lam,P,cyc=pls(blocks,mode)
    print("mode",mode,"cycles",cyc+1)
    print(" loadings", ["%.6f"%(lam[k][a]*sd[blocks[k][a]]) for k in range(3) for a in range(3)])
    print(" P", "%.6f %.6f %.6f"%(P[1][0],P[2][0],P[2][1]))
    if mode==2:
        # F3 = F1 + F2 by OLS on P
        a=[P[2][0],P[2][1]]; H=[[1,P[1][0]],[P[1][0],1]]
        d=1-P[1][0]**2
        b1=(a[0]-P[1][0]*a[1])/d; b2=(a[1]-P[1][0]*a[0])/d
        print(" gammas %.6f %.6f"%(b1,b2))

# Weights that never converge (partial_least_squares_test.cpp's
# WeightsThatDoNotConverge): the iteration above, cycle by cycle.
R6_low = [[1.0], [-0.52, 1.0], [-0.24, 0.12, 1.0], [-0.6, 0.21, -0.19, 1.0], [-0.23, 0.38, -0.02, -0.22, 1.0],
          [-0.02, 0.25, -0.53, 0.57, -0.57, 1.0]]
R6 = [[R6_low[max(i, j)][min(i, j)] for j in range(6)] for i in range(6)]
blocks6 = [[0, 1], [2, 3], [4, 5]]


def last_changes(cycles):
    w = [[1.0, 1.0] for _ in blocks6]
    out = []
    for _ in range(cycles):
        def cr(wk, k, wl, l):
            return sum(wk[a] * R6[blocks6[k][a]][blocks6[l][b]] * wl[b] for a in range(2) for b in range(2))
        e = [[0 if k == l else (cr(w[k], k, w[l], l) > 0) - (cr(w[k], k, w[l], l) < 0) for l in range(3)]
             for k in range(3)]
        new = [[sum(e[k][l] * sum(R6[u][blocks6[l][b]] * w[l][b] for b in range(2)) for l in range(3) if l != k)
                for u in blocks6[k]] for k in range(3)]
        for k in range(3):
            v = math.sqrt(cr(new[k], k, new[k], k))
            new[k] = [abs(x / v) for x in new[k]]
        out.append(max(abs(new[k][a] - w[k][a]) for k in range(3) for a in range(2)))
        w = new
    return out


for cycles in (500, 20000):
    ch = last_changes(cycles)
    print("six variables: %d cycles, smallest change of the last 100 %.6f" % (cycles, min(ch[-100:])))


# The halves' correlation structures (several_groups_zavcalc_test.cpp).
def half_correlations(name):
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    X = [list(map(float, l.split())) for l in open(os.path.join(here, "../../data/reference", name)) if l.strip()]
    n = len(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    C = [[sum((r[a] - m[a]) * (r[b] - m[b]) for r in X) / (n - 1) for b in range(9)] for a in range(9)]
    return [[C[a][b] / math.sqrt(C[a][a] * C[b][b]) for b in range(9)] for a in range(9)]


for half in ("hs9_odd.dat", "hs9_even.dat"):
    Rh = half_correlations(half)
    for mode in (2, 1):
        w, lam, P, cyc = pls(blocks, mode, Rh)
        print(half, "mode", mode, "loadings", " ".join("%.6f" % lam[k][a] for k in range(3) for a in range(3)),
              "P %.6f %.6f %.6f" % (P[1][0], P[2][0], P[2][1]))
