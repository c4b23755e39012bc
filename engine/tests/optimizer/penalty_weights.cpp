// O8SCE and the scaling rules of the exact penalty function
// PHI = SCF f + sum SCALRES(i) v_i (v_i the violation of constraint i):
// the weights follow the multipliers (raised at once, lowered only as a
// whole and only after a sufficient decrease), the objective scale SCF
// follows the ratio of the constraint to the objective gradients, and the
// first weight-increase term ETA comes from the first recorded optimality
// measures.
#include <algorithm>
#include <cmath>

#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The violation of constraint i with the value r.
double violation(const OptimizerState& o, int i, double r) {
  return i <= o.NH ? std::fabs(r) : std::max(0.0, -r);
}

double weighted(const OptimizerState& o, const O8Vector& w, const O8Vector& res) {
  double s = 0.0;
  for (int i = 1; i <= o.NHNG; ++i) s += w[at(i)] * violation(o, i, res[at(i)]);
  return s;
}

}  // namespace

void O8SCE(OptimizerState& o) {
  bool lowering = false;
  for (int i = 1; i <= o.NHNG; ++i) {
    const double t = o.ETAFAC * std::fabs(o.U[at(i)]) + o.TAU;
    const double w = o.SCALRES[at(i)];
    if (t > w) {
      o.SCALNEW[at(i)] = t + o.TAU;
    } else {
      o.SCALNEW[at(i)] = w;
      if (t < 0.5 * w && o.BINDS[at(i)] == 1) o.SCALNEW[at(i)] = 0.5 * (t + w);
    }
    if (o.SCALNEW[at(i)] < w) lowering = true;
  }
  const double s1 = weighted(o, o.SCALNEW, o.RESBEG);
  const double s2 = weighted(o, o.SCALNEW, o.RES);
  const double delta = (o.FXST - o.FX) * o.SCF + (s1 - s2);
  if (lowering && delta >= o.ETA * o.CLOW && o.NSTEP - o.LASTW > std::max(5, std::min(20, o.N / 10))) {
    if (o.CLOW > o.NSTEP / 10) {
      o.ETA *= 1.3;
      if (!o.SILENT) O8INFO(o, 11);
    }
    o.LASTU = o.LASTW = o.NSTEP;
    o.DECLEV = delta / o.ITERMA;
    o.PSIST = s1;
    o.PSI = s2;
    for (int i = 1; i <= o.NHNG; ++i) o.SCALRES[at(i)] = o.SCALNEW[at(i)];
    ++o.CLOW;
  } else {
    for (int i = 1; i <= o.NHNG; ++i) {
      if (o.SCALNEW[at(i)] > o.SCALRES[at(i)]) o.LASTD = o.LASTU = o.NSTEP;
      o.SCALRES[at(i)] = std::max(o.SCALRES[at(i)], o.SCALNEW[at(i)]);
    }
    o.PSIST = weighted(o, o.SCALRES, o.RESBEG);
    o.PSI = weighted(o, o.SCALRES, o.RES);
  }
  double wmax = 0.0;
  for (int i = 1; i <= o.NHNG; ++i) wmax = std::max(wmax, o.SCALRES[at(i)]);
  o.STEPINF(o.NSTEP, 20) = wmax;
  o.STEPINF(o.NSTEP, 19) = o.CLOW;
  if (!o.SILENT) O8INFO(o, 12);
}

void o8_rescale_objective(OptimizerState& o, bool full_sqp) {
  double s = 0.0;
  if (!full_sqp) {
    double m = 0.0;
    for (int i = 1; i <= o.NHNG; ++i)
      if (o.glin(1, i) != 1) m = std::max(m, o.GRESN[at(i)]);
    s = m / std::max(1.0 / o.SCFM, o.GFN);
  } else {
    s = 2.0 * (o.TAU0 - o.UPSI) / o.TAU0 * o.UPSI * o.TAU / std::max(1.0, o.GFN);
  }
  s = std::min(o.SCFM, std::max(1.0 / o.SCFM, s));
  const double q = s / o.SCF;
  if (!((o.FXST - o.FX) * s + q * (o.PSIST - o.PSI) >= q * o.ETA * o.CLOW && o.NSTEP - 4 >= o.LASTU &&
        (s < 0.1 * o.SCF || s > 10.0 * o.SCF)))
    return;
  ++o.CLOW;
  o.PSI *= q;
  o.PSIST *= q;
  for (int i = 1; i <= o.NHNG; ++i) o.U[at(i)] *= q;
  o.SCF = s;
  o.LASTU = o.NSTEP;
  const double r = std::sqrt(q);
  for (int j = 1; j <= o.N; ++j)
    for (int i = 1; i <= o.N; ++i) o.A(i, j) *= r;
  o.MATSC *= r;
  if (!o.SILENT) O8MSG(o, 2);
  if (full_sqp) {
    o.SCF0 = q;
    o.STEPINF(o.NSTEP, 15) = s;
  }
}

void o8_first_eta(OptimizerState& o) {
  if (o.NSTEP > 1 && o.STEPINF(o.NSTEP - 1, 8) >= 0.0 && !o.ETAINI && o.STEPINF(o.NSTEP - 1, 18) >= 0.0) {
    o.ETAINI = true;
    o.ETA = (o.STEPINF(o.NSTEP - 1, 8) / std::max(1.0, o.GFN) + o.UPSIREL + std::min(1.0, o.COMPVIO) +
             std::min(1.0, std::fabs(o.UMIREL))) /
            std::min(30.0 * o.N, static_cast<double>(o.ITERMA));
    o.DECLEV = o.ETA;
  }
}

}  // namespace zav
