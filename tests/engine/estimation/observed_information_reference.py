# The reference of observed_information_zavcalc_test.cpp in plain python
# (no numpy): the Hessian H of F = log|Sigma| + tr(S Sigma^-1) - log|S| - p
# for V2 = b2 V1 + E2, V3 = b3 V1 + E3 (one df) by central differences of F
# at the closed-form ML estimates, and the standard errors
# sqrt(diag((H/2)^-1) / (N - 1)); beside them the expected information's
# and those of F with S rescaled to divisor N (not minimised there: see
# its gradient). Run: python3 observed_information_reference.py
import math
rows = [(1,2,3),(2,1,5),(3,4,2),(4,3,6),(5,6,4),(6,5,8),(7,8,7),(8,9,5)]
N = len(rows); p = 3
m = [sum(r[i] for r in rows)/N for i in range(p)]
S = [[sum((r[i]-m[i])*(r[j]-m[j]) for r in rows)/(N-1) for j in range(p)] for i in range(p)]
def gauss_jordan(A):
    # The inverse and the determinant of A by elimination with row pivots.
    n = len(A)
    M = [list(A[i]) + [1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    d = 1.0
    for k in range(n):
        piv = max(range(k, n), key=lambda i: abs(M[i][k]))
        if piv != k:
            M[k], M[piv] = M[piv], M[k]
            d = -d
        pk = M[k][k]
        d *= pk
        M[k] = [x / pk for x in M[k]]
        for i in (i for i in range(n) if i != k):
            M[i] = [a - M[i][k] * b for a, b in zip(M[i], M[k])]
    return [row[n:] for row in M], d
def inv(A): return gauss_jordan(A)[0]
def det(A): return gauss_jordan(A)[1]
def sigma(t):
    phi,b2,b3,p2,p3=t
    return [[phi,b2*phi,b3*phi],[b2*phi,b2*b2*phi+p2,b2*b3*phi],[b3*phi,b2*b3*phi,b3*b3*phi+p3]]
def F(t,D):
    Sg=sigma(t); W=inv(Sg)
    tr=sum(D[i][j]*W[j][i] for i in range(p) for j in range(p))
    return math.log(det(Sg))+tr-math.log(det(D))-p
# closed-form ML: equation-wise regressions on V1
phi=S[0][0]; b2=S[1][0]/phi; b3=S[2][0]/phi
th=[phi,b2,b3,S[1][1]-b2*b2*phi,S[2][2]-b3*b3*phi]
names=["var V1","V2,V1","V3,V1","var E2","var E3"]
def hessian(D,h=1e-4):
    n=len(th); H=[[0.0]*n for _ in range(n)]
    for a in range(n):
        for b in range(n):
            def f(da,db):
                t=th[:]; t[a]+=da; t[b]+=db; return F(t,D)
            ha=h*max(1,abs(th[a])); hb=h*max(1,abs(th[b]))
            H[a][b]=(f(ha,hb)-f(ha,-hb)-f(-ha,hb)+f(-ha,-hb))/(4*ha*hb)
    return H
def grad(D,h=1e-5):
    g=[]
    for a in range(len(th)):
        t1=th[:];t2=th[:];ha=h*max(1,abs(th[a])); t1[a]+=ha; t2[a]-=ha
        g.append((F(t1,D)-F(t2,D))/(2*ha))
    return g
def ses(H):
    I=[[0.5*x for x in row] for row in H]; C=inv(I)
    return [math.sqrt(C[k][k]/(N-1)) for k in range(len(th))]
SN=[[x*(N-1)/N for x in row] for row in S]
print("S", S); print("theta", dict(zip(names,th)))
print("F(S) at theta", F(th,S), "chisq (N-1)F", (N-1)*F(th,S))
print("grad F(S) at theta", grad(S))
print("grad F(S_N) at theta", grad(SN))
# expected information 0.5 tr(W Sa W Sb) at theta
Sg=sigma(th); W=inv(Sg)
def dS(a,h=1e-6):
    t1=th[:];t2=th[:]; t1[a]+=h; t2[a]-=h; A=sigma(t1); B=sigma(t2)
    return [[(A[i][j]-B[i][j])/(2*h) for j in range(p)] for i in range(p)]
def mm(A,B): return [[sum(A[i][k]*B[k][j] for k in range(p)) for j in range(p)] for i in range(p)]
E=[[sum(mm(mm(W,dS(a)),mm(W,dS(b)))[i][i] for i in range(p)) for b in range(5)] for a in range(5)]
print("SE expected ", ["%.7f"%x for x in ses(E)])
print("SE observed F(S)   ", ["%.7f"%x for x in ses(hessian(S))])
print("SE observed F(S_N) ", ["%.7f"%x for x in ses(hessian(SN))])
