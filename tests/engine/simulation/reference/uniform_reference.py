import math
M=2147483647
class MRG:
    def __init__(s,seed):
        s.x=[0]*102; s.x[0]=seed
        for i in range(1,102): s.x[i]=(16807*s.x[i-1])%M
        s.k=0
    def u(s):
        j=s.k-1 if s.k>0 else 101
        s.x[s.k]=(46329*s.x[s.k]+s.x[j])%M
        v=s.x[s.k]/M+2.328306437622898e-10
        s.k=(s.k+1)%102
        return v
def chidis1(g,df):
    t=0.0;k=1
    while k<=df:
        u1=g.u();u2=g.u();tt=-2*math.log(u1)
        if k==df: t+=tt*math.cos(2*math.pi*u2)**2; break
        t+=tt; k+=2
    return t
if __name__ == "__main__":
    g=MRG(123456789)
    print("%.10f"%chidis1(g,1), "%.10f"%chidis1(g,2))
