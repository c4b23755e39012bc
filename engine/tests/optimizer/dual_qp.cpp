// O8QPDU with O8ZUP, O8RUP, O8ADCD, O8DLCD, O8RINV, O8CUTD and O8DIRD: the
// regularised full SQP step. The subproblem
//   minimise  TAUQP sum(xi) + 1/2 c2 |xi|^2 + SCF GRADF^T d + 1/2 d^T B d
//   subject to  sigma_i xi_i + grad h_i^T d + h_i = 0        (equalities)
//               xi_k + grad g_k^T d + g_k >= 0, xi >= 0        (inequalities)
// over the slacks xi (one per working-set entry) and the step d always has a
// solution. It is solved by the dual active-set method of Goldfarb and
// Idnani (1983): J with G^-1 = J J^T and the triangle Rq of the active
// normals are updated by plane rotations as constraints enter and leave.
// The solution's slacks decide whether it is accepted or the slack price
// TAUQP is raised; accepted multipliers move the penalty weights; the
// direction must descend on the exact penalty function.
//
// After a linearly dependent inequality the solver returns to the state of
// its last restart whole: the active set, its multipliers, the point, the
// factors J and Rq (copied before the first drop after a restart) and the
// constraint values.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/blas.h"
#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// Vectors here are indexed from 1, slacks in entries 1..NR and the step d in NR+1..NR+N. O8QPDU
// runs one solve per value of TAUQP: it builds J and Rq in the Qp working state, brings in the
// equalities, then the violated inequalities one at a time. Each entering constraint passes
// through normal, zup and rup in that order, then a dual or full step, then drop or adcd. The
// result goes back into the shared OptimizerState as D, U and the penalty weights. O8CUTD must
// shorten D before O8DIRD measures its slope, and that slope decides between returning and solving
// again with a larger TAUQP.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double kEps = 2.3e-16;
// Stands for an unlimited step: a ratio test that finds nothing to stop it leaves this value, and
// callers compare against it with >=.
constexpr double kInfe = 1e292;

struct Qp {
  OptimizerState& o;
  int nq = 0, mi = 0, q = 0;
  double tiny = 0, rnorm = 1, rlow = 1, c0 = 0, c1 = 0, cii = 0, f = 0, f0 = 0, psid = 0, sstr = 1;
  int counter = 0;
  // J and Rq refer to the matrices in OptimizerState, so restoring o.QPJ or o.QPRQ also changes
  // what these methods see.
  O8Matrix& J;
  O8Matrix& Rq;
  std::vector<double> xd, g0, np, dv, z, r, s, c0v, u, ud, oldud, oldxd;
  std::vector<int> ai, oldai, excl, ok, fk;
  int oldq = 0;
  double oldrnorm = 1, oldrlow = 1;
  bool saved_factors = false;

  explicit Qp(OptimizerState& st) : o(st), J(st.QPJ), Rq(st.QPRQ) {}

  // Normal and constant of constraint label l.
  double normal(int l, std::vector<double>& n) {
    std::fill(n.begin(), n.end(), 0.0);
    if (l < 0) {
      const int i = -l - o.NR;
      // The slack gets the sign opposite to the residual, so a nonnegative slack can absorb the
      // violation. With h = 2 the row reads -xi + grad h^T d + 2 = 0, which xi = 2 and d = 0
      // satisfy.
      n[at(i)] = o.RES[at(i)] > 0.0 ? -1.0 : 1.0;
      for (int j = 1; j <= o.N; ++j) n[at(o.NR + j)] = o.GRES(j, i);
      return o.RES[at(i)];
    }
    if (l <= o.NR) {
      n[at(l)] = 1.0;
      return 0.0;
    }
    // Inequality labels count on from NR while the working set lists the equalities first, hence
    // the shift by NH. With NR=3 and NH=1, label 4 is position 2, which also numbers its slack.
    const int pos = o.NH + l - o.NR;
    const int c = o.ACTLST[at(pos)];
    n[at(pos)] = 1.0;
    for (int j = 1; j <= o.N; ++j) n[at(o.NR + j)] = o.GRES(j, c);
    return o.RES[at(c)];
  }

  double dotn(const std::vector<double>& a, const std::vector<double>& b) const {
    double t = 0.0;
    for (int i = 1; i <= nq; ++i) t += a[at(i)] * b[at(i)];
    return t;
  }

  // The ratio rnorm/rlow of the largest to the smallest diagonal entry serves as a cheap condition
  // estimate of Rq. An empty active set gives 1 for both, so the ratio stays defined.
  void recompute_norms() {
    if (q == 0) {
      rnorm = rlow = 1.0;
      return;
    }
    rnorm = 0.0;
    rlow = 1e300;
    for (int i = 1; i <= q; ++i) {
      rnorm = std::max(rnorm, std::fabs(Rq(i, i)));
      rlow = std::min(rlow, std::fabs(Rq(i, i)));
    }
  }

  // O8ZUP: dv = J^T np, z = J2 J2^T np.
  void zup() {
    for (int i = 1; i <= nq; ++i) {
      double t = 0.0;
      for (int j = 1; j <= nq; ++j) t += J(j, i) * np[at(j)];
      dv[at(i)] = t;
    }
    for (int i = 1; i <= nq; ++i) {
      double t = 0.0;
      // Only the columns past q enter z, which makes it orthogonal to the active normals: moving
      // along z leaves the active constraints' values alone. With q equal to nq, z is zero and
      // only the multipliers can move.
      for (int j = q + 1; j <= nq; ++j) t += J(i, j) * dv[at(j)];
      z[at(i)] = t;
    }
  }

  // O8RUP: r = Rq^-1 dv(1..q).
  void rup() {
    // Back substitution from the last row up. It reads the dv that zup has just formed, so zup
    // must run first, and it needs nonzero diagonal entries in Rq. The result r is the rate at
    // which the active multipliers fall per unit of dual step.
    for (int i = q; i >= 1; --i) {
      double t = dv[at(i)];
      for (int j = i + 1; j <= q; ++j) t -= Rq(i, j) * r[at(j)];
      r[at(i)] = t / Rq(i, i);
    }
  }

  // Rotation of columns a, b of J by (c, s), the Givens step O8ADCD and O8DLCD share.
  void rotate_J(int a, int b, double c, double sn) {
    // The second column becomes sn*t1 - c*t2, written through nu to reuse the new first column.
    // For c=0.6, sn=0.8, t1=3, t2=4 the first becomes 5 and the second 0.5*(3+5)-4 = 0. Callers
    // flip signs so that c is not negative, which keeps 1+c away from zero.
    const double nu = sn / (1.0 + c);
    for (int k = 1; k <= nq; ++k) {
      const double t1 = J(k, a), t2 = J(k, b);
      J(k, a) = c * t1 + sn * t2;
      J(k, b) = nu * (t1 + J(k, a)) - t2;
    }
  }

  // O8ADCD.
  void adcd() {
    // The sweep runs from the bottom up and folds each dv(j) into dv(j-1), until only dv(1..q+1)
    // is left to become the new column of Rq. It touches just the columns of J past q, so the
    // earlier columns of Rq stay valid. The caller must already have put the label and multiplier
    // in slot q+1.
    for (int j = nq; j >= q + 2; --j) {
      const double h = O8DSQ1(dv[at(j - 1)], dv[at(j)]);
      if (h == 0.0) continue;
      double c = dv[at(j - 1)] / h, sn = dv[at(j)] / h;
      dv[at(j)] = 0.0;
      if (c < 0.0) {
        c = -c;
        sn = -sn;
        dv[at(j - 1)] = -h;
      } else {
        dv[at(j - 1)] = h;
      }
      rotate_J(j - 1, j, c, sn);
    }
    ++q;
    for (int i = 1; i <= q; ++i) Rq(i, q) = dv[at(i)];
    for (int i = q + 1; i <= nq; ++i) Rq(i, q) = 0.0;
    recompute_norms();
  }

  // O8DLCD: deletes the active constraint with label l.
  void dlcd(int l) {
    int m = 0;
    for (int i = 1; i <= q; ++i) {
      if (ai[at(i)] == l) {
        m = i;
        break;
      }
    }
    // A label that is not active leaves everything unchanged.
    if (m == 0) return;
    for (int i = m; i <= q - 1; ++i) {
      ai[at(i)] = ai[at(i + 1)];
      u[at(i)] = u[at(i + 1)];
      for (int k = 1; k <= nq; ++k) Rq(k, i) = Rq(k, i + 1);
    }
    // The entering constraint in slot q+1 moves down with the others, so after --q it is again in
    // slot q+1 and the caller can go on with it.
    ai[at(q)] = ai[at(q + 1)];
    u[at(q)] = u[at(q + 1)];
    ai[at(q + 1)] = 0;
    u[at(q + 1)] = 0.0;
    for (int k = 1; k <= q; ++k) Rq(k, q) = 0.0;
    --q;
    if (q > 0) {
      // Shifting the columns left leaves one entry below the diagonal in each column from m on.
      // Each rotation clears one of them, and J gets the same rotation so that the two factors
      // continue to match.
      for (int j = m; j <= q; ++j) {
        const double h = O8DSQ1(Rq(j, j), Rq(j + 1, j));
        if (h == 0.0) continue;
        double c = Rq(j, j) / h, sn = Rq(j + 1, j) / h;
        Rq(j + 1, j) = 0.0;
        if (c < 0.0) {
          c = -c;
          sn = -sn;
          Rq(j, j) = -h;
        } else {
          Rq(j, j) = h;
        }
        const double nu = sn / (1.0 + c);
        for (int k = j + 1; k <= q; ++k) {
          const double t1 = Rq(j, k), t2 = Rq(j + 1, k);
          Rq(j, k) = c * t1 + sn * t2;
          Rq(j + 1, k) = nu * (t1 + Rq(j, k)) - t2;
        }
        rotate_J(j, j + 1, c, sn);
      }
    }
    recompute_norms();
  }

  // Drop: every active inequality label whose multiplier fell to zero.
  void drop() {
    // The labels are collected first because dlcd shifts ai and u, which would upset a loop over
    // positions. Equalities have negative labels and so are never dropped.
    std::vector<int> labels;
    for (int k = 1; k <= q; ++k)
      if (ai[at(k)] > 0 && u[at(k)] <= tiny) labels.push_back(ai[at(k)]);
    // Between restarts only dropping changes J and Rq, so one copy before the first drop is enough
    // to return to the restart state.
    if (!labels.empty() && !saved_factors) {
      o.QPJSAVE = J;
      o.QPRQSAVE = Rq;
      oldrnorm = rnorm;
      oldrlow = rlow;
      saved_factors = true;
    }
    for (int l : labels) {
      // A nonzero excl entry means that the constraint is not active and may be chosen to enter;
      // zero marks an active one.
      excl[at(l)] = l;
      dlcd(l);
    }
  }

  void dual_step(double t) {
    for (int k = 1; k <= q; ++k) {
      u[at(k)] -= t * r[at(k)];
      // Rounding can carry an inequality multiplier just below zero, so it is held at zero.
      // Equality multipliers may take either sign.
      if (ai[at(k)] > 0 && u[at(k)] < 0.0) u[at(k)] = 0.0;
    }
    u[at(q + 1)] += t;
  }

  // Primal and dual step with the progress test; false when the solver
  // ends with QPTERM -3.
  bool full_step(double t, double ztn) {
    for (int i = 1; i <= nq; ++i) xd[at(i)] += t * z[at(i)];
    dual_step(t);
    f += t * ztn * (0.5 * t + u[at(q + 1)]);
    // The objective should grow with each step. The counter holds the steps in a row without real
    // growth: NHNGQ of them are tolerated, and the next one ends the solve, which stops endless
    // cycling.
    if (f <= f0 * (1.0 + kEps) + kEps) {
      if (++counter > o.NHNGQ) {
        o.QPTERM = -3;
        if (!o.SILENT) O8INFO(o, 21);
        return false;
      }
    } else {
      counter = 0;
    }
    f0 = std::max(f, f0);
    return true;
  }

  double znorm() const {
    double t = 0.0;
    for (int i = 1; i <= nq; ++i) t += z[at(i)] * z[at(i)];
    return std::sqrt(t);
  }

  // Recomputes every inequality's value at xd, with psid the sum of the negative ones: values 0.5,
  // -2 and -0.1 give -2.1. It overwrites np, so the entering normal has to be formed again
  // afterwards.
  void values() {
    psid = 0.0;
    for (int k = 1; k <= mi; ++k) {
      c0v[at(k)] = normal(k, np);
      s[at(k)] = dotn(np, xd) + c0v[at(k)];
      psid += std::min(0.0, s[at(k)]);
    }
  }
};

double largest_weight(const OptimizerState& o) {
  double w = 0.0;
  for (int i = 1; i <= o.NHNG; ++i) w = std::max(w, o.SCALRES[at(i)]);
  return w;
}

double lagrangian_norm(const OptimizerState& o) {
  // U must already hold this solve's multipliers. Constraints outside the active set contribute
  // nothing, because O8QPDU zeroes U before each solve.
  double s = 0.0;
  for (int j = 1; j <= o.N; ++j) {
    double g = o.SCF * o.GRADF[at(j)];
    for (int i = 1; i <= o.NHNG; ++i) g -= o.U[at(i)] * o.GRES(j, i);
    s += g * g;
  }
  return std::sqrt(s);
}

// The weighted violations with the weights w at the values res.
double weighted(const OptimizerState& o, const O8Vector& w, const O8Vector& res) {
  // Equalities count on both sides, inequalities only when negative: with weight 2, h = -3 adds 6
  // while g = 5 adds nothing.
  double p = 0.0;
  for (int i = 1; i <= o.NH; ++i) p += w[at(i)] * std::fabs(res[at(i)]);
  for (int i = o.NH + 1; i <= o.NHNG; ++i) p -= w[at(i)] * std::min(0.0, res[at(i)]);
  return p;
}

// B.4 and E.3: the weights are only raised; `full` false leaves LASTD,
// LASTW untouched (the failure exit).
void raise_weights(OptimizerState& o, double tiny, bool full) {
  // A slack larger than the violation itself sets the weight to the size of the multiplier. An
  // equality weight that the multiplier just exceeds, by at most TAU, goes up by 2 TAU: w=1,
  // TAU=0.1 and a multiplier of 1.05 give 1.2. Inequalities that do not bind keep their weight.
  for (int i = 1; i <= o.NHNG; ++i) {
    const double w = o.SCALRES[at(i)], y = o.QPVEC[at(i)], uabs = std::fabs(o.U[at(i)]);
    double nw = w;
    if (i <= o.NH) {
      if (y > std::fabs(o.RES[at(i)]))
        nw = uabs;
      else if (w <= uabs && uabs <= w + o.TAU)
        nw = w + 2.0 * o.TAU;
      else
        nw = std::max(w, o.ETAFAC * uabs + o.TAU);
    } else if (o.BINDS[at(i)] == 1) {
      if (y > std::max(tiny, -o.RES[at(i)]))
        nw = uabs;
      else if (o.U[at(i)] <= w)
        nw = w + 2.0 * o.TAU;
      else
        nw = std::max(w, o.ETAFAC * uabs + o.TAU);
    }
    o.SCALNEW[at(i)] = nw;
    if (nw != w) o.LASTU = o.NSTEP;
    if (full) {
      if (nw > w) o.LASTD = o.NSTEP;
      if (nw < w) o.LASTW = o.NSTEP;
    }
    o.SCALRES[at(i)] = nw;
  }
  // Both penalty sums are formed again with the new weights, so that a later difference between
  // them compares like with like.
  o.PSIST = weighted(o, o.SCALRES, o.RESBEG);
  o.PSI = weighted(o, o.SCALRES, o.RES);
}

}  // namespace

// Limits D to the length STPB*(|X|+1) and removes components that would run into a bound. COSPHI
// is the cosine of the angle between D and D0, left at 0 when either is zero.
void O8CUTD(OptimizerState& o) {
  auto norm = [&](const O8Vector& v) {
    double t = 0.0;
    for (int j = 1; j <= o.N; ++j) t += v[at(j)] * v[at(j)];
    return std::sqrt(t);
  };
  o.XNORM = norm(o.X);
  const double b = o.STPB * (o.XNORM + 1.0);
  o.DNORM = norm(o.D);
  o.D0NORM = norm(o.D0);
  o.DSCAL = 1.0;
  o.COSPHI = 0.0;
  if (o.DNORM * o.D0NORM != 0.0) {
    double t = 0.0;
    for (int j = 1; j <= o.N; ++j) t += o.D[at(j)] * o.D0[at(j)];
    o.COSPHI = t / (o.D0NORM * o.DNORM);
  }
  // With |X|=3 and STPB=2 the limit is 8, so a D of length 16 is halved, while DD, scaled by the
  // square, is quartered.
  if (o.DNORM > b) {
    const double phi = b / o.DNORM;
    o.DNORM = b;
    o.DSCAL = phi;
    for (int j = 1; j <= o.N; ++j) {
      o.D[at(j)] *= phi;
      o.DD[at(j)] *= phi * phi;
    }
  }
  // A component is zeroed when a step of only SIGSM would already reach its bound. DD may then
  // point only away from that bound: up from a lower one, down from an upper one.
  for (int i = 1; i <= o.N; ++i) {
    if (o.HASLOW[at(i)] && o.X[at(i)] + o.SIGSM * o.D[at(i)] <= o.XLOW[at(i)]) {
      o.D[at(i)] = 0.0;
      o.DD[at(i)] = std::max(0.0, o.DD[at(i)]);
    }
    if (o.HASUPP[at(i)] && o.XUPP[at(i)] <= o.X[at(i)] + o.SIGSM * o.D[at(i)]) {
      o.D[at(i)] = 0.0;
      o.DD[at(i)] = std::min(0.0, o.DD[at(i)]);
    }
  }
  // Taken again because zeroed components shorten D.
  o.DNORM = norm(o.D);
}

// Slope along D of SCF times the objective plus the weighted violations. It reads D and SCALRES,
// so both must be final before the call.
void O8DIRD(OptimizerState& o) {
  o.DIRDER = 0.0;
  if (o.SCF != 0.0)
    for (int j = 1; j <= o.N; ++j) o.DIRDER += o.SCF * o.GRADF[at(j)] * o.D[at(j)];
  for (int i = 1; i <= o.NHNG; ++i) {
    double gd = 0.0;
    for (int j = 1; j <= o.N; ++j) gd += o.GRES(j, i) * o.D[at(j)];
    double t = gd * o.SCALRES[at(i)];
    const double rho = o.RES[at(i)] / o.GRESN[at(i)];
    if (i <= o.NH) {
      // The size of a residual has a kink at zero: within the tolerance either direction raises
      // it, hence the absolute value. Away from zero the sign of the residual decides.
      if (rho < -2.3e-13)
        o.DIRDER -= t;
      else if (rho > 2.3e-13)
        o.DIRDER += t;
      else
        o.DIRDER += std::fabs(t);
    } else if (o.BINDS[at(i)] == 1) {
      // On its boundary an inequality adds to the slope only when D leads out of the feasible
      // side.
      if (std::fabs(rho) <= 2.3e-13) {
        o.DIRDER -= std::min(0.0, t);
      } else if (rho < -2.3e-13) {
        // The gain is capped at the violation there is to remove. With residual -2, weight 3 and
        // gd = 5, t falls from 15 to 6.
        if (t > 0.0) t = std::min(t, -o.RES[at(i)] * o.SCALRES[at(i)]);
        o.DIRDER -= t;
      }
    }
  }
}

// Inverts the upper triangle a of order n into the lower right block of x, each column from its
// diagonal upward. With n=2 and nq=5, entry (1,1) lands at (4,4). Nothing else in x is written, so
// the caller must clear it first, and a zero diagonal entry in a would divide by zero.
void O8RINV(int n, const O8Matrix& a, O8Matrix& x, int nq) {
  const int off = nq - n;
  for (int i = n; i >= 1; --i) {
    x(off + i, off + i) = 1.0 / a(i, i);
    for (int j = i - 1; j >= 1; --j) {
      double t = 0.0;
      for (int k = j + 1; k <= i; ++k) t += a(j, k) * x(off + k, off + i);
      x(off + j, off + i) = -t / a(j, j);
    }
  }
}

// QPTERM ends as 1 for a solution, -1 when TAUQP has reached its limit, -2 when no finite step
// exists and -3 when progress stalls. After -2 or -3 the last point still supplies a direction,
// which is returned if it descends; otherwise the solve is repeated with a higher TAUQP.
void O8QPDU(OptimizerState& o) {
  const int nr = o.NR, n = o.N;
  Qp qp(o);
  qp.nq = nr + n;
  qp.mi = 2 * nr - o.NH;
  const int nq = qp.nq, mi = qp.mi;
  o.QPTERM = 0;
  qp.tiny = o.ANALYT ? 2.0 * nr * kEps * 1000.0 : 2.0 * nr * std::max(o.EPSDIF, 2.3e-13);
  const double tiny = qp.tiny;
  // Two entries more than nq: one for the unused entry 0, one for the entering slot q+1 when all
  // nq places are taken.
  const std::size_t vq = at(nq + 2), vm = at(std::max(mi, 0) + 2);
  qp.xd.assign(vq, 0.0);
  qp.g0.assign(vq, 0.0);
  qp.np.assign(vq, 0.0);
  qp.dv.assign(vq, 0.0);
  qp.z.assign(vq, 0.0);
  qp.r.assign(vq, 0.0);
  qp.u.assign(vq, 0.0);
  qp.ud.assign(vq + at(nr), 0.0);
  qp.ai.assign(vq, 0);
  qp.s.assign(vm, 0.0);
  qp.c0v.assign(vm, 0.0);
  qp.excl.assign(vm, 0);
  qp.ok.assign(vm, 1);
  qp.fk.assign(at(nr + 1), 1);
  // 2. Zero gradients of the working set.
  for (int k = 1; k <= nr; ++k) {
    double t = 0.0;
    const int c = o.ACTLST[at(k)];
    for (int j = 1; j <= n; ++j) t += o.GRES(j, c) * o.GRES(j, c);
    if (t == 0.0) {
      // No step d can change a constraint with a zero gradient, at least to first order, so its
      // slack is left out of the sum that the acceptance test uses.
      qp.fk[at(k)] = 0;
      if (!o.SILENT) O8MSG(o, 8);
    }
  }
  if (o.QPJ.ld < nq || o.QPJ.cols < nq) {
    o.QPJ.resize(nq, nq);
    o.QPRQ.resize(nq, nq);
  }
  for (;;) {  // the TAUQP loop
    // 3-4.
    std::fill(o.QPJ.v.begin(), o.QPJ.v.end(), 0.0);
    std::fill(o.QPRQ.v.begin(), o.QPRQ.v.end(), 0.0);
    std::fill(qp.dv.begin(), qp.dv.end(), 0.0);
    std::fill(qp.u.begin(), qp.u.end(), 0.0);
    std::fill(qp.ai.begin(), qp.ai.end(), 0);
    qp.counter = 0;
    qp.rnorm = qp.rlow = 1.0;
    qp.saved_factors = false;
    // Only active constraints get a multiplier later, so values from an earlier solve must not
    // remain.
    for (int i = 1; i <= o.NHNG; ++i) o.U[at(i)] = 0.0;
    o.STEPINF(o.NSTEP, 19) = o.CLOW;
    o.STEPINF(o.NSTEP, 20) = std::max(0.0, largest_weight(o));
    o.STEPINF(o.NSTEP, 31) = o.TAUQP;
    std::fill(qp.ud.begin(), qp.ud.end(), 0.0);
    // 5. Regularise the factor.
    double amax = 0.0;
    for (int i = 1; i <= n; ++i) amax = std::max(amax, std::fabs(o.A(i, i)));
    // Small diagonal entries are lifted to a fraction of the largest, since O8RINV divides by
    // them: RHO1=1e-12 and a largest entry of 2 give 2e-5. The change is made in o.A itself and so
    // outlasts this solve.
    const double floor = std::sqrt(o.RHO1) * 10.0 * amax;
    for (int i = 1; i <= n; ++i)
      if (std::fabs(o.A(i, i)) < floor) o.A(i, i) = floor;
    // 6.
    O8RINV(n, o.A, qp.J, nq);
    qp.c0 = 0.0;
    qp.c1 = 0.0;
    // c2 becomes the mean diagonal entry of A^T A, which gives the slacks a curvature on the scale
    // of the step's. For a diagonal A of 1 and 7, c2 = (1+49)/2 = 25 and cii = 0.2.
    double c2 = 0.0;
    for (int i = 1; i <= n; ++i) {
      qp.c0 = std::max(qp.c0, std::fabs(o.A(i, i)));
      qp.c1 = std::max(qp.c1, std::fabs(qp.J(nr + i, nr + i)));
      for (int j = i; j <= n; ++j) c2 += o.A(i, j) * o.A(i, j);
    }
    c2 /= n;
    qp.cii = 1.0 / std::sqrt(c2);
    for (int k = 1; k <= nr; ++k) qp.J(k, k) = qp.cii;
    // 7. The unconstrained minimum.
    for (int k = 1; k <= nr; ++k) qp.g0[at(k)] = o.TAUQP;
    std::vector<double> yy(at(n + 1), 0.0), ww(at(n + 1), 0.0), gg(at(n + 1), 0.0);
    for (int j = 1; j <= n; ++j) {
      qp.g0[at(nr + j)] = o.SCF * o.GRADF[at(j)];
      gg[at(j)] = qp.g0[at(nr + j)];
    }
    double sdummy = 0.0;
    O8LEFT(o.A, gg.data(), yy.data(), sdummy, n);
    O8RGHT(o.A, yy.data(), ww.data(), sdummy, n);
    // The slacks start at zero, not at their own free minimum, because their bounds are all taken
    // as active next.
    std::fill(qp.xd.begin(), qp.xd.end(), 0.0);
    for (int j = 1; j <= n; ++j) qp.xd[at(nr + j)] = -ww[at(j)];
    qp.f = 0.5 * qp.dotn(qp.g0, qp.xd);
    qp.f0 = qp.f;
    // 8. All slack bounds active. Their triangle entries are J^T e_k = cii,
    // so that the multipliers of the slack bounds move by the
    // representation of each entering normal (with 1 there they would move
    // cii times too far whenever the slack metric is not the identity).
    qp.q = nr;
    for (int k = 1; k <= nr; ++k) {
      qp.ai[at(k)] = k;
      qp.Rq(k, k) = qp.cii;
      // With the slack at zero its gradient is just TAUQP, which the multiplier of its bound must
      // balance.
      qp.ud[at(k)] = o.TAUQP;
    }
    qp.recompute_norms();
    qp.rnorm = qp.rlow = 1.0;

    bool failed = false;
    // Equality phase.
    for (int i = 1; i <= o.NH && !failed; ++i) {
      for (int k = 1; k <= qp.q; ++k) qp.u[at(k)] = qp.ud[at(k)];
      // The entering equality's multiplier starts from zero once: after a
      // partial step it keeps what the step gave it, so that the point
      // stays the minimum for the multipliers held.
      qp.u[at(qp.q + 1)] = 0.0;
      // Equalities enter whether or not they are violated, and the signed step t may be negative.
      qp.ai[at(qp.q + 1)] = -(nr + i);
      for (;;) {
        qp.normal(-(nr + i), qp.np);
        qp.zup();
        if (qp.q > 0) qp.rup();
        // v is the negated value of the equality at xd, so v/ztn is the step that makes it hold
        // exactly. If z vanishes, the step is infinite with the sign of v.
        const double v = -qp.dotn(qp.np, qp.xd) - o.RES[at(i)];
        const double ztn = qp.dotn(qp.z, qp.np);
        double t2 = 0.0;
        if (qp.znorm() >= tiny * qp.rnorm && ztn > 0.0)
          t2 = v / ztn;
        else
          t2 = v >= 0.0 ? kInfe : -kInfe;
        double t1 = kInfe, t = 0.0;
        // t1 is the step at which the first inequality multiplier reaches zero: u=4 and r=2 give
        // 2, which cuts a t2 of 3 to a partial step. For negative t the same test runs mirrored
        // over the negative r.
        if (t2 > 0.0) {
          for (int k = 1; k <= qp.q; ++k)
            if (qp.ai[at(k)] > 0 && qp.r[at(k)] > 0.0) t1 = std::min(t1, qp.u[at(k)] / qp.r[at(k)]);
          t = std::min(t1, t2);
        } else {
          double m = kInfe;
          for (int k = 1; k <= qp.q; ++k)
            if (qp.ai[at(k)] > 0 && qp.r[at(k)] < 0.0) m = std::min(m, qp.u[at(k)] / std::fabs(qp.r[at(k)]));
          t1 = -m;
          t = std::max(t1, t2);
        }
        if (std::fabs(t) >= kInfe) {
          if (!o.SILENT) O8MSG(o, 20);
          o.QPTERM = -2;
          failed = true;
          break;
        }
        // Along a vanishing z the point cannot move. Only the multipliers change, the blocking
        // constraint leaves, and the direction is formed again with the smaller active set.
        if (std::fabs(t2) >= kInfe) {
          qp.dual_step(t);
          qp.drop();
          continue;
        }
        if (!qp.full_step(t, ztn)) {
          failed = true;
          break;
        }
        bool add = false;
        if (std::fabs(t2 - t1) > tiny) {
          if (t == t2)
            add = true;
          else
            qp.drop();
        } else {
          qp.drop();
          add = true;
        }
        if (!add) continue;
        qp.ai[at(qp.q + 1)] = -(nr + i);
        qp.adcd();
        // Commits the multipliers: the next entering constraint starts from ud.
        for (int k = 1; k <= qp.q; ++k) qp.ud[at(k)] = qp.u[at(k)];
        break;
      }
    }
    // Inequality phase.
    if (!failed) {
      for (int k = 1; k <= mi; ++k) qp.excl[at(k)] = k;
      bool restart = true;
      for (;;) {
        // Runs on entry and after each added constraint. It records the state to fall back on and
        // lets constraints set aside as dependent compete again, since the active set has changed.
        if (restart) {
          // 19.
          for (int k = 1; k <= qp.q; ++k)
            if (qp.ai[at(k)] > 0) qp.excl[at(qp.ai[at(k)])] = 0;
          for (int k = 1; k <= mi; ++k) qp.ok[at(k)] = 1;
          qp.values();
          qp.oldq = qp.q;
          qp.oldai = qp.ai;
          qp.oldud = qp.ud;
          qp.oldxd = qp.xd;
          qp.saved_factors = false;
          restart = false;
        }
        // 20.
        int p = 0;
        double smin = 0.0;
        // Picks the most violated candidate; p stays 0 when none is negative, which ends the
        // phase.
        for (int k = 1; k <= mi; ++k) {
          if (qp.excl[at(k)] != 0 && qp.ok[at(k)] != 0 && qp.s[at(k)] < smin) {
            smin = qp.s[at(k)];
            p = k;
          }
        }
        // The condition estimate also loosens the tolerance for the remaining violation, as a
        // badly conditioned Rq limits what can be reached.
        qp.sstr = qp.q < 2 ? 1.0 : qp.rnorm / qp.rlow;
        // 21.
        if (std::fabs(qp.psid) <= tiny * (qp.c0 * qp.c1 + qp.sstr) || p == 0) break;
        // 22.
        const double c0p = qp.normal(p, qp.np);
        for (int k = 1; k <= qp.q; ++k) qp.u[at(k)] = qp.ud[at(k)];
        qp.u[at(qp.q + 1)] = 0.0;
        qp.ai[at(qp.q + 1)] = p;
        bool add_now = false;
        for (;;) {
          // 23.
          qp.normal(p, qp.np);
          qp.zup();
          if (qp.q > 0) qp.rup();
          double t1 = kInfe;
          for (int k = 1; k <= qp.q; ++k)
            if (qp.ai[at(k)] > 0 && qp.r[at(k)] > 0.0) t1 = std::min(t1, qp.u[at(k)] / qp.r[at(k)]);
          const double ztn = qp.dotn(qp.z, qp.np);
          // The step that brings constraint p to zero: s = -3 and ztn = 1.5 give 2. It is
          // unlimited when the normal has no usable part outside the active ones.
          const double t2 = (qp.znorm() >= tiny * qp.rnorm && ztn > 0.0) ? -qp.s[at(p)] / ztn : kInfe;
          const double t = std::min(t1, t2);
          if (t >= kInfe) {
            if (!o.SILENT) O8MSG(o, 20);
            o.QPTERM = -2;
            failed = true;
            break;
          }
          if (t2 >= kInfe) {
            qp.dual_step(t);
            qp.drop();
            continue;
          }
          if (!qp.full_step(t, ztn)) {
            failed = true;
            break;
          }
          // The constraint is met before any multiplier runs out, so it can join the active set.
          if (t2 <= t1 - tiny) {
            add_now = true;
            break;
          }
          // A partial step has moved the point, so the value must be refreshed for the next t2.
          // For a slack bound it is the slack itself.
          qp.s[at(p)] = p > nr ? qp.dotn(qp.np, qp.xd) + c0p : qp.xd[at(p)];
          qp.drop();
          if (t2 <= t1 + tiny) {
            add_now = true;
            break;
          }
        }
        if (failed) break;
        if (!add_now) continue;
        // 27. Dependence test.
        double rho = 0.0;
        for (int i = qp.q + 1; i <= nq; ++i) rho += qp.dv[at(i)] * qp.dv[at(i)];
        rho = std::sqrt(rho);
        // rho is the length of the part of the normal that is independent of the active ones. It
        // would become the new diagonal entry of Rq, by which rup divides, so a negligible rho
        // must not be added.
        if (rho >= kEps * qp.rnorm) {
          qp.adcd();
          qp.excl[at(p)] = 0;
          for (int k = 1; k <= qp.q; ++k) qp.ud[at(k)] = qp.u[at(k)];
          restart = true;
          continue;
        }
        // 28. Linearly dependent: back to the restart state.
        o.QPADD = p;
        o.QPWSET[0] = qp.q;
        for (int k = 1; k <= qp.q; ++k) o.QPWSET[at(k)] = qp.ai[at(k)];
        o.QPPFV = smin;
        o.RII = rho;
        if (!o.SILENT) O8MSG(o, 19);
        // Keeps p from being picked again at once, which would repeat the same failure; the next
        // restart lifts the ban.
        qp.ok[at(p)] = 0;
        for (int k = 1; k <= mi; ++k) qp.excl[at(k)] = k;
        qp.q = qp.oldq;
        for (std::size_t k = 0; k < qp.ai.size(); ++k) {
          qp.ai[k] = qp.oldai[k];
          qp.ud[k] = qp.oldud[k];
          qp.u[k] = qp.oldud[k];
        }
        for (int k = 1; k <= qp.q; ++k)
          if (qp.ai[at(k)] > 0) qp.excl[at(qp.ai[at(k)])] = 0;
        qp.xd = qp.oldxd;
        // Without a drop since the restart the factors were only read, so there is nothing to
        // restore.
        if (qp.saved_factors) {
          o.QPJ = o.QPJSAVE;
          o.QPRQ = o.QPRQSAVE;
          qp.rnorm = qp.oldrnorm;
          qp.rlow = qp.oldrlow;
          qp.saved_factors = false;
        }
        std::vector<int> ok = qp.ok;
        // The values and their negative sum belong to the abandoned point and must follow xd back.
        qp.values();
        qp.ok = ok;
      }
    }
    std::vector<double>& xd = qp.xd;
    auto direction_from_xd = [&]() {
      double dn = 0.0, up = 0.0;
      for (int j = 1; j <= n; ++j) {
        o.D[at(j)] = xd[at(nr + j)];
        dn += o.D[at(j)] * o.D[at(j)];
      }
      for (int k = 1; k <= nr; ++k) up += std::fabs(xd[at(k)]);
      o.DNORM = std::sqrt(dn);
      o.UPSIQP = up;
    };
    // Slack bound multipliers are passed over, as they belong to no constraint of the problem.
    // With NR=3 and NH=1, label -4 goes to U[1] and label 5 to the constraint in ACTLST[3].
    auto multipliers = [&]() {
      for (int k = 1; k <= qp.q; ++k) {
        const int l = qp.ai[at(k)];
        if (l < 0)
          o.U[at(-l - nr)] = qp.ud[at(k)];
        else if (l > nr)
          o.U[at(o.ACTLST[at(o.NH + l - nr)])] = qp.ud[at(k)];
      }
    };
    if (failed) {
      // E. Failure exit.
      o.STEPINF(o.NSTEP, 30) = -2.0;
      o.STEPINF(o.NSTEP, 13) = qp.sstr;
      o.STEPINF(o.NSTEP, 14) = qp.c0 * qp.c1;
      direction_from_xd();
      o.STEPINF(o.NSTEP, 32) = o.UPSIQP;
      multipliers();
      const double gnorm = lagrangian_norm(o);
      raise_weights(o, tiny, false);
      o.B2N = o.SCF != 0.0 ? gnorm / o.SCF : -1.0;
      if (!o.SILENT) O8INFO(o, 12);
      o.STEPINF(o.NSTEP, 19) = o.CLOW;
      o.STEPINF(o.NSTEP, 20) = largest_weight(o);
      o.STEPINF(o.NSTEP, 31) = o.TAUQP;
    } else {
      // A. Solution.
      if (std::fabs(qp.psid) > tiny * (qp.c0 * qp.c1 + qp.sstr) && !o.SILENT) O8MSG(o, 10);
      o.QPTERM = 1;
      o.STEPINF(o.NSTEP, 30) = 1.0;
      o.STEPINF(o.NSTEP, 13) = qp.sstr;
      o.STEPINF(o.NSTEP, 14) = qp.c0 * qp.c1;
      direction_from_xd();
      o.STEPINF(o.NSTEP, 31) = o.TAUQP;
      o.STEPINF(o.NSTEP, 32) = o.UPSIQP;
      multipliers();
      const double gnorm = lagrangian_norm(o);
      o.B2N = o.SCF != 0.0 ? gnorm / o.SCF : gnorm;
      double sigma = 0.0;
      for (int k = 1; k <= nr; ++k) sigma += std::fabs(xd[at(k)]) * qp.fk[at(k)];
      // Violation, slacks and Lagrangian gradient are all within tolerance, so the current point
      // is taken as the solution: the step is zero and the weights stay as they are.
      if (o.UPSI <= o.DELMIN * o.NHNG && o.B2N <= (o.GFN + 1.0) * o.EPSX * 100.0 && o.PHASE >= 0 &&
          o.UPSIQP <= o.DELMIN * o.NHNG) {
        for (int j = 1; j <= n; ++j) o.D[at(j)] = 0.0;
        o.DNORM = 0.0;
        o.QPTERM = 1;
        o.DIRDER = 0.0;
        o.OPTITE = 3.0f;
        return;
      }
      // The slacks must undercut the present violation by the share STPE/TAUQP: with UPSI=2,
      // STPE=1 and TAUQP=4 their sum may be at most 1.5. Alternatively, a step long against the
      // slacks is accepted when the violation is at most half of TAU0.
      const bool accepted = sigma <= (1.0 - o.STPE / o.TAUQP) * o.UPSI ||
                            (o.DNORM > 10.0 * std::min(sigma, sigma * sigma) && o.UPSI <= 0.5 * o.TAU0);
      if (!accepted) {
        for (int i = 1; i <= o.NHNG; ++i) o.U[at(i)] = o.QPVEC[at(i)] = 0.0;
        if (!o.SILENT) O8MSG(o, 17);
        // C, reject variant.
        if (o.TAUQP * o.SCFFAC > o.SCFM2) {
          if (!o.SILENT) O8MSG(o, 5);
          o.QPTERM = -1;
          o.STEPINF(o.NSTEP, 30) = -1.0;
          o.STEPINF(o.NSTEP, 31) = o.TAUQP;
          o.STEPINF(o.NSTEP, 32) = o.UPSIQP;
          for (int j = 1; j <= n; ++j) o.D[at(j)] = 0.0;
          o.DNORM = 0.0;
          return;
        }
        // A dearer slack pushes the next solve towards meeting the linearised constraints;
        // everything is rebuilt from the top of the loop.
        o.TAUQP *= o.SCFFAC;
        continue;
      }
      // B. Penalty weights.
      for (int i = 1; i <= o.NHNG; ++i) o.QPVEC[at(i)] = 0.0;
      // Slacks are numbered by working-set position, the weights by constraint, so the values are
      // mapped through ACTLST.
      for (int k = 1; k <= nr; ++k) o.QPVEC[at(o.ACTLST[at(k)])] = xd[at(k)];
      bool lowering = false;
      // These are trial weights, which may fall: a constraint that does not bind decays from 1 to
      // 0.8, but not below TAU. They take effect only if the test below allows lowering.
      for (int i = 1; i <= o.NHNG; ++i) {
        const double w = o.SCALRES[at(i)], y = o.QPVEC[at(i)], uabs = std::fabs(o.U[at(i)]);
        double nw = 0.0;
        if (i <= o.NH)
          nw = std::fabs(y) <= std::fabs(o.RES[at(i)]) + tiny ? o.ETAFAC * uabs + o.TAU : uabs;
        else if (o.BINDS[at(i)] == 0)
          nw = std::max(0.8 * w, o.TAU);
        else if (o.RES[at(i)] >= 0.0)
          nw = y <= tiny ? std::max(o.ETAFAC * uabs + o.TAU, 0.5 * (uabs + w)) : uabs;
        else
          nw = y <= -o.RES[at(i)] + tiny ? std::max(o.ETAFAC * uabs + o.TAU, 0.5 * (uabs + w)) : uabs;
        o.SCALNEW[at(i)] = nw;
        if (nw < w) lowering = true;
      }
      bool lowered = false;
      if (lowering) {
        const double pst = weighted(o, o.SCALNEW, o.RESBEG), pp = weighted(o, o.SCALNEW, o.RES);
        // The drop in the penalty function from the start values, measured with the trial weights
        // at both ends.
        const double delta = (o.FXST - o.FX) * o.SCF + (pst - pp);
        // The minimum number of steps between lowerings: n=40 gives 5, n=80 gives 8 and n=300
        // gives 20.
        int k = std::min(n / 10, 20);
        if (k < 6) k = 5;
        // The required drop grows with CLOW, the number of lowerings so far, so each one makes the
        // next harder and the weights cannot swing freely.
        if (delta >= o.ETA * o.CLOW && o.NSTEP - o.LASTW >= k) {
          o.LASTW = o.LASTU = o.NSTEP;
          o.DECLEV = delta / o.ITERMA;
          o.PSIST = pst;
          o.PSI = pp;
          for (int i = 1; i <= o.NHNG; ++i) o.SCALRES[at(i)] = o.SCALNEW[at(i)];
          ++o.CLOW;
          // When more than one step in ten has lowered the weights, ETA rises as well and tightens
          // the test further.
          if (o.CLOW > o.NSTEP / 10) {
            o.ETA *= 1.3;
            if (!o.SILENT) O8INFO(o, 11);
          }
          if (!o.SILENT) O8INFO(o, 12);
          lowered = true;
        }
      }
      // The trial weights are discarded and SCALRES is updated from its old values instead.
      if (!lowered) {
        raise_weights(o, tiny, true);
        if (!o.SILENT) O8INFO(o, 12);
        o.STEPINF(o.NSTEP, 20) = largest_weight(o);
        o.STEPINF(o.NSTEP, 19) = o.CLOW;
      }
    }
    // D. Direction check.
    O8CUTD(o);
    // Uses the shortened D and the weights just set, so it has to come last.
    O8DIRD(o);
    if (o.DIRDER < 0.0 && (-o.DIRDER > 2.3e-14 * (o.SCF * std::fabs(o.FX) + o.PSI + 1.0) ||
                           o.UPSIQP <= std::max(o.UPSI, o.NHNG * o.DELMIN)))
      return;
    if (!o.SILENT) O8MSG(o, 18);
    // One more increase would pass SCFM2, so the search gives up with a zero step.
    if (o.TAUQP > o.SCFM2 / o.SCFFAC) {
      if (!o.SILENT) O8MSG(o, 5);
      o.QPTERM = -1;
      o.STEPINF(o.NSTEP, 30) = -1.0;
      o.STEPINF(o.NSTEP, 31) = o.TAUQP;
      o.STEPINF(o.NSTEP, 32) = o.UPSIQP;
      for (int j = 1; j <= n; ++j) o.D[at(j)] = 0.0;
      o.DNORM = 0.0;
      o.DIRDER = 0.0;
      return;
    }
    o.TAUQP *= o.SCFFAC;
  }
}

}  // namespace zav
