// DONLP2 and O8ST: the entry of the optimizer, its default chain and the
// start (dimension checks, file stem, bounds from constraints linear in one
// variable, start-point corrections). The records are made at the first run
// and grown when a later run needs more room; every run re-initialises them
// through the defaults and O8ST.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/run_time_stop.h"
#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// Only ever lengthens a vector. New slots come out zero, and what is already stored stays, so a
// later, smaller problem leaves the room as it is.
template <class V>
void grow(V& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// Room never shrinks: each limit is the larger of the old one and the new request, and at least 1.
// Vectors get one slot more because indices run from 1. Slot 0 is spare or has a use of its own,
// as in GVALID[0] for the objective or HITLST[0] for a length.
void allocate(OptimizerState& o, int n, int m) {
  const int nv = std::max(o.nv, std::max(n, 1));
  const int nc = std::max(o.nc, std::max(m, 1));
  const bool more = nv > o.nv || nc > o.nc;
  o.nv = nv;
  o.nc = nc;
  const std::size_t v1 = static_cast<std::size_t>(nv) + 1, c1 = static_cast<std::size_t>(nc) + 1;
  for (O8Vector* v : {&o.X, &o.XSTART, &o.XSC, &o.XUNSC, &o.XLOW, &o.XUPP, &o.X0, &o.DX, &o.D, &o.D0, &o.DD,
                      &o.XTRY, &o.XBEST, &o.GRADF, &o.GLAG0, &o.GLAG1})
    grow(*v, v1);
  grow(o.HASLOW, v1);
  grow(o.HASUPP, v1);
  grow(o.PERM, v1);
  grow(o.PERM1, v1);
  // Three entries for each function, the objective at index 0 included: a mark, the variable's
  // index and its coefficient, read through glin(1..3, i).
  grow(o.GLIN, 3 * c1);
  grow(o.GFIXED, c1);
  grow(o.GVALID, c1);
  grow(o.EVALERR, c1);
  for (O8Vector* v : {&o.GRESN, &o.RES, &o.RESBEG, &o.RESPREV, &o.RESTRY, &o.RESBEST, &o.DELFAC, &o.U, &o.U0,
                      &o.SCALRES, &o.SCALNEW, &o.FUVAL, &o.DIAG, &o.QRW1, &o.QRW2, &o.QRW3, &o.QPVEC})
    grow(*v, c1);
  for (O8Ints* v :
       {&o.BINDS, &o.BINDS0, &o.ACTLST, &o.HITLST, &o.RESORD, &o.NEVRES, &o.NEVGRS, &o.DELLST, &o.BINDSV})
    grow(*v, c1);
  // The dual QP's working set holds up to one slack bound or constraint
  // per slack and per step component, N + NH+NG labels, as J and Rq do.
  grow(o.QPWSET, v1 + c1);
  grow(o.QRW4, 2 * c1);
  grow(o.SOLVEC, std::max(v1, c1));
  if (more) {
    o.GRES.resize(nv, nc);
    o.R.resize(nv, nc);
    o.A.resize(nv, nv);
  }
}

}  // namespace

// The records belong to the run and outlive a single DONLP2 call. The back pointer is set at each
// call because the stop and output routines reach the console and units through it.
OptimizerState& optimizer_records(Run& run, int n, int m) {
  if (!run.Optimizer) run.Optimizer = std::make_shared<OptimizerState>();
  OptimizerState& o = *run.Optimizer;
  o.run = &run;
  allocate(o, n, m);
  return o;
}

// Callers count on control not coming back: the divisions by c and XSC that follow the zero tests
// have no other guard.
void o8_stop(OptimizerState& o, const std::string& text) { rt_stop(o.run->console, o.run->units, text); }

// Takes the first blank-delimited word within 40 columns, at most 8 characters, turns anything but
// letters and digits into X and fills up with X. "HS-71" gives "HSX71XXX", "TESTPROBLEM" gives
// "TESTPROB".
std::string optimizer_file_stem(const std::string& name) {
  std::string padded = name;
  padded.resize(40, ' ');
  int p = 0;
  while (p < 40 && padded[static_cast<std::size_t>(p)] == ' ') ++p;
  if (p == 40) return "XXXXXXXX";
  int q = p;
  while (q < 40 && padded[static_cast<std::size_t>(q)] != ' ') ++q;
  if (q == 40) q = p;  // no blank after the first character
  // q is the blank after the word, or the eighth character if that comes first. The loop below
  // includes q, so a blank taken in becomes the first X of the filling.
  q = std::min(q, std::min(p + 7, 39));
  std::string stem;
  for (int k = p; k <= q; ++k) {
    const char c = padded[static_cast<std::size_t>(k)];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    stem += alnum ? c : 'X';
  }
  stem.resize(8, 'X');
  return stem;
}

// Needs the defaults and SETUP0 behind it, since it reads dimensions, NAME, GLIN, X and XSC. X and
// the bounds are still unscaled here; DONLP2 divides them by XSC afterwards.
void O8ST(OptimizerState& o) {
  // 1.
  if (o.N > NVMAX) o8_stop(o, "DONLP2: N TOO LARGE/RECOMPILE");
  if (o.NH + o.NG > NCMAX) o8_stop(o, "DONLP2:NH OR NG TOO LARGE/RECOMPILE");
  // 2.
  if (o.TAU0 == 0.0) o.TAU0 = 1.0;
  if (o.DEL0 == 0.0) o.DEL0 = 0.5 * o.TAU0;
  if (o.NRESET > o.N) o.NRESET = o.N;
  if (o.NRESET <= 4) o.NRESET = 4;
  o.LASTU = o.LASTW = o.LASTD = 0;
  o.DECLEV = 1.0;
  o.TAU = 0.1;
  // This and the parameters around it overwrite what SETUP0 may have put there. A different value
  // has to come from SETUP, which runs after O8ST.
  o.ITERMA = MAXIT;
  o.EPSX = 1e-5;
  o.SIGSM = std::sqrt(2.3e-16);
  o.SD = 0.1;
  o.SW = std::exp(std::log(2.3e-16) * 2.0 / 3.0);
  o.RHO = 1e-6;
  o.RHO1 = 1e-10;
  o.DEL1 = o.DEL0 / 10.0;
  // With TAU0 = 1 and DEL0 = 0.5, DEL1 is 0.05 and DELMIN is min(0.05, max(5e-7, about 3.8e-11)) =
  // 5e-7. Without analytic gradients DELMIN is also kept from falling below EPSDIF, unless DEL1 is
  // smaller.
  o.DELMIN = std::min(o.DEL1, std::max(1e-6 * o.DEL0, o.SW));
  if (!o.ANALYT) o.DELMIN = std::min(o.DEL1, std::max(o.EPSDIF, o.DELMIN));
  o.C1D = 0.01;
  o.SCFM = 1e4;
  o.SCFFAC = 10.0;
  o.SCFM2 = o.SCFM * o.SCFM;
  // 3-4. The protocol and message files.
  o.stem = optimizer_file_stem(o.NAME);
  if (!o.SILENT) {
    Run& run = *o.run;
    o.pro_unit = o.UNITPRO;
    o.mes_unit = o.UNITMES;
    run.units.open(o.mes_unit, o.stem + ".MES", UnitStatus::Unknown);
    run.units.open(o.pro_unit, o.stem + ".PRO", UnitStatus::Unknown);
  }
  // 5-7.
  o.BIG = 1e292;
  o.FX = 0.0;
  o.B2N = o.B2N0 = 0.0;
  o.NHNG = o.NH + o.NG;
  // Only a cold start sets A to the identity; otherwise A, MATSC and, further down, SCALRES keep
  // their values from before.
  if (o.COLD) {
    std::fill(o.A.v.begin(), o.A.v.end(), 0.0);
    for (int i = 1; i <= o.nv; ++i) o.A(i, i) = 1.0;
    o.MATSC = 1.0;
  }
  std::fill(o.DIAG.begin(), o.DIAG.end(), 0.0);
  std::fill(o.R.v.begin(), o.R.v.end(), 0.0);
  std::fill(o.GRES.v.begin() + o.GRES.ld, o.GRES.v.end(), 0.0);
  // y stays the zero vector. A function c*x + t evaluated there yields its constant t, from which
  // the bound or fixed value -t/c follows.
  O8Vector y(static_cast<std::size_t>(o.nv) + 1, 0.0);
  for (int i = 1; i <= o.nv; ++i) {
    o.XLOW[static_cast<std::size_t>(i)] = -o.BIG;
    o.XUPP[static_cast<std::size_t>(i)] = o.BIG;
    o.HASLOW[static_cast<std::size_t>(i)] = 0;
    o.HASUPP[static_cast<std::size_t>(i)] = 0;
  }
  for (int i = 1; i <= o.NH; ++i) o.DELFAC[static_cast<std::size_t>(i)] = 1.0;
  // 8.
  if (o.BLOC && o.problem->USER_EVAL) o.problem->USER_EVAL(y.data() + 1, 0);
  // 9-11. Bounds from inequalities linear in one variable.
  for (int i = o.NH + 1; i <= o.NHNG; ++i) {
    o.DELFAC[static_cast<std::size_t>(i)] = 1.0;
    if (o.glin(1, i) != 1) continue;
    const int j = o.glin(2, i);
    const double c = o.glin(3, i);
    const double t = ESG(o, i - o.NH, y);
    // The sign of c decides the side. For 2x - 6 >= 0, t is -6 and x gets the lower bound 3; for
    // -2x + 10 >= 0, t is 10 and x gets the upper bound 5.
    if (c <= 0.0) {
      o.XUPP[static_cast<std::size_t>(j)] = -t / c;
      o.HASUPP[static_cast<std::size_t>(j)] = 1;
    } else {
      o.XLOW[static_cast<std::size_t>(j)] = -t / c;
      o.HASLOW[static_cast<std::size_t>(j)] = 1;
    }
  }
  // A separate pass, as both bounds of a variable must be known. DEL0 is cut to a tenth of the
  // interval times |c|: bounds 0 and 1 with c = 2 allow at most 0.2.
  for (int i = o.NH + 1; i <= o.NHNG; ++i) {
    if (o.glin(1, i) != 1) continue;
    const int j = o.glin(2, i);
    const double c = o.glin(3, i);
    const std::size_t uj = static_cast<std::size_t>(j);
    if (o.XUPP[uj] < o.BIG && o.XLOW[uj] > -o.BIG)
      o.DEL0 = std::min(o.DEL0, 0.1 * (o.XUPP[uj] - o.XLOW[uj]) * std::fabs(c));
  }
  // A third pass, because it divides by DEL0 and needs its final minimum. With bounds 990 and 1000
  // and DEL0 = 0.5, the upper bound first gives a factor of 100, then the width limits it to 10 /
  // 5 = 2.
  for (int i = o.NH + 1; i <= o.NHNG; ++i) {
    if (o.glin(1, i) != 1) continue;
    const std::size_t uj = static_cast<std::size_t>(o.glin(2, i));
    const double c = o.glin(3, i);
    double& f = o.DELFAC[static_cast<std::size_t>(i)];
    if (c <= 0.0) {
      f = std::max(f, 0.1 * std::fabs(o.XUPP[uj]));
      if (o.XLOW[uj] > -o.BIG) f = std::min(f, (o.XUPP[uj] - o.XLOW[uj]) / (10.0 * o.DEL0));
    } else {
      f = std::max(f, 0.1 * std::fabs(o.XLOW[uj]));
      if (o.XUPP[uj] < o.BIG) f = std::min(f, (o.XUPP[uj] - o.XLOW[uj]) / (10.0 * o.DEL0));
    }
  }
  // 12. The objective.
  for (int j = 1; j <= o.nv; ++j) o.GRADF[static_cast<std::size_t>(j)] = 0.0;
  if (o.glin(1, 0) == 1) {
    o.GFIXED[0] = 1;
    o.GVALID[0] = 1;
    const int j = o.glin(2, 0);
    const double c = o.glin(3, 0);
    // The optimizer works in x / XSC, so the derivative picks up the factor XSC. The same holds
    // for the constraint gradients below.
    o.GRADF[static_cast<std::size_t>(j)] = c * o.XSC[static_cast<std::size_t>(j)];
    o.GFN = std::fabs(c);
  } else {
    o.GVALID[0] = 0;
  }
  // 13. Equalities linear in one variable fix it.
  bool corrected = false;
  for (int i = 1; i <= o.NH; ++i) {
    if (o.glin(1, i) != 1) continue;
    const int j = o.glin(2, i);
    const double c = o.glin(3, i);
    const std::size_t uj = static_cast<std::size_t>(j);
    o.GVALID[static_cast<std::size_t>(i)] = o.GFIXED[static_cast<std::size_t>(i)] = 1;
    o.GRES(j, i) = c * o.XSC[uj];
    o.GRESN[static_cast<std::size_t>(i)] = std::fabs(c) * o.XSC[uj];
    // A zero here means c or XSC is zero; stopping now keeps the division by c below from being
    // reached.
    if (o.GRESN[static_cast<std::size_t>(i)] == 0.0) {
      if (!o.SILENT) o.run->units.write_line(o.mes_unit, o8_list(j) + " FIXED VARIABLE/ZERO GRADIENT");
      o8_stop(o, "");
    }
    const double t = ESH(o, i, y);
    // For 4x - 8 = 0, t is -8 and x becomes 2. The correction is reported only if the start point
    // really differed.
    if (-t / c != o.X[uj]) corrected = true;
    o.X[uj] = -t / c;
  }
  // 14-15.
  if (o.BLOC && o.problem->USER_EVAL) o.problem->USER_EVAL(o.X.data() + 1, 0);
  for (int i = o.NH + 1; i <= o.NHNG; ++i) {
    if (o.glin(1, i) != 1) continue;
    const int j = o.glin(2, i);
    const double c = o.glin(3, i);
    const std::size_t uj = static_cast<std::size_t>(j);
    if (c == 0.0) {
      if (!o.SILENT) o.run->units.write_line(o.mes_unit, o8_list(j) + " BOUNDED VARIABLE, ZERO GRADIENT");
      o8_stop(o, "");
    }
    const double t = ESG(o, i - o.NH, o.X);
    // Moves x until the constraint's value is 2*DELMIN, slightly inside the bound. For 2x - 6 at x
    // = 3 and DELMIN = 5e-7, s is 1e-6 and x grows by 5e-7. A negative c moves x down.
    const double s = 2.0 * o.DELMIN - t;
    if (s > 0.0) {
      corrected = true;
      o.X[uj] += s / c;
    }
    o.GRES(j, i) = c * o.XSC[uj];
    o.GRESN[static_cast<std::size_t>(i)] = std::fabs(c) * o.XSC[uj];
    o.GVALID[static_cast<std::size_t>(i)] = o.GFIXED[static_cast<std::size_t>(i)] = 1;
  }
  // 16-17.
  if (corrected && !o.SILENT) O8MSG(o, 13);
  if (o.BLOC && o.problem->USER_EVAL) o.problem->USER_EVAL(o.X.data() + 1, 1);
  // 18-19.
  for (int i = 1; i <= o.NHNG; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    o.BINDS[ui] = o.BINDS0[ui] = 0;
    o.U[ui] = o.U0[ui] = 0.0;
    o.NEVRES[ui] = o.NEVGRS[ui] = 0;
    if (o.COLD) o.SCALRES[ui] = 1.0;
    o.RESORD[ui] = i;
  }
  o.CLOW = 1;
  o.ETAFAC = 2.0;
  o.SCF = o.SCF0 = 1.0;
  o.SIGLA = 2048.0;
  o.STPB = 4.0;
  o.STPE = 0.9;
  o.STPD = 0.001;
  o.STPC = 0.9;
  o.NEVF = o.NEVGF = 0;
  // 20.
  if (!o.SILENT) {
    Run& run = *o.run;
    const std::string id = " DONLP2, SEQUENTIAL QUADRATIC PROGRAMMING (ZAV)";
    run.units.write_line(o.pro_unit, id);
    if (o.problem->O8TIDA) o.problem->O8TIDA(o.mes_unit);
    run.units.write_line(o.pro_unit, " " + o.NAME);
    run.units.write_line(o.mes_unit, id);
    if (o.problem->O8TIDA) o.problem->O8TIDA(o.pro_unit);
    run.units.write_line(o.mes_unit, " " + o.NAME);
  }
}

// 1. The entry's initial values.
void o8_entry_values(OptimizerState& o) {
  o.BLOC = false;
  o.ANALYT = true;
  o.VALID = false;
  o.EPSFCN = 1e-16;
  o.DIFFTYPE = 3;
  o.TAUBND = 1.0;
  std::fill(o.XSC.begin(), o.XSC.end(), 1.0);
  std::fill(o.XUNSC.begin(), o.XUNSC.end(), 0.0);
  o.EPSDIF = 1e-8;
  std::fill(o.GVALID.begin(), o.GVALID.end(), 0);
  std::fill(o.GFIXED.begin(), o.GFIXED.end(), 0);
  std::fill(o.GRESN.begin(), o.GRESN.end(), 1.0);
  std::fill(o.EVALERR.begin(), o.EVALERR.end(), 0);
  o.SILENT = o.TOSTD = o.SHORTLOG = o.HISTLOG = o.INFOLOG = o.MATLOG = false;
  o.COLD = true;
  o.UNITPRO = 10;
  o.UNITMES = 20;
}

// Call it before other settings are made: when the records grow, the entry values are written
// again and earlier choices are lost. N, NH and NG keep the true sizes so that O8ST can see an
// excess; only the room is capped.
void o8_dimensions(OptimizerState& o, int n, int nh, int ng) {
  o.N = n;
  o.NH = nh;
  o.NG = ng;
  // Beyond the limits O8ST stops; one more than the limit is room enough.
  const int nv = std::min(n, NVMAX + 1), nc = std::min(nh + ng, NCMAX + 1);
  if (nv <= o.nv && nc <= o.nc) return;
  optimizer_records(*o.run, nv, nc);
  o8_entry_values(o);
}

// The order is fixed: defaults, SETUP0, O8ST, scaling, SETUP, constant gradients, then O8OPTI and
// O8FIN. Each step reads what the earlier ones left in the shared records.
void DONLP2(Run& run, OptimizerProblem& problem) {
  OptimizerState& o = optimizer_records(run, 1, 1);
  o.problem = &problem;
  o8_entry_values(o);
  // 2.
  problem.SETUP0(o);
  // Only block mode uses room for all gradients, and SETUP0 has to run first because it chooses
  // BLOC and the dimensions.
  if (o.BLOC && o.FUGRAD.ld < o.nv) o.FUGRAD.resize(o.nv, o.nc);
  // 3-4.
  O8ST(o);
  o.NUPMAX = std::max(o.N, 10);
  // 5.
  O8Vector kept(static_cast<std::size_t>(o.N) + 1, 0.0);
  for (int i = 1; i <= o.N; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    o.XSTART[ui] = o.X[ui];
    if (o.XSC[ui] == 0.0) {
      run.console.write_line(" SCALING VARIABLE " + o8_list(i) + " IS ZERO");
      o8_stop(o, "");
    }
    o.X[ui] /= o.XSC[ui];
    // X is already divided by XSC here, and the bounds follow. The copy lets the check after SETUP
    // catch a changed scaling, which would no longer match them.
    kept[ui] = o.XSC[ui];
  }
  // 6-8.
  o.NRESET = o.N;
  o.EPSFX = 2.3e-13;
  for (int i = 1; i <= o.N; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    // Only bounds that exist are scaled; the -BIG and BIG marks of a free side stay as they are.
    if (o.HASLOW[ui]) o.XLOW[ui] /= o.XSC[ui];
    if (o.HASUPP[ui]) o.XUPP[ui] /= o.XSC[ui];
  }
  o.NHNGQ = o.NH + o.NG;
  // 9-12.
  if (problem.SETUP) problem.SETUP(o);
  if (o.TAUBND == 0.0) o8_stop(o, "TAUBND MAY NOT BE ZERO");
  if (o.ITERMA > MAXIT) {
    o.ITERMA = MAXIT;
    if (!o.SILENT)
      run.units.write_line(
          o.mes_unit, " ITERMA RESET TO MAXIT=" + o8_list(MAXIT) + " OTHERWISE INCREASE MAXIT AND RECOMPILE");
  }
  for (int i = 1; i <= o.N; ++i)
    if (o.XSC[static_cast<std::size_t>(i)] != kept[static_cast<std::size_t>(i)])
      o8_stop(o, "CHANGE OF XSC IN SETUP NOT ALLOWED");
  // 13. Constant gradients, evaluated once.
  O8Vector y(static_cast<std::size_t>(o.N) + 1, 0.0);
  for (int i = 0; i <= o.NHNG; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    // Gradients of functions linear in one variable were stored by O8ST. What remains is marked
    // constant through GFIXED; index 0 is the objective, then come equalities and inequalities.
    if (o.glin(1, i) == 1 || !o.GFIXED[ui]) continue;
    o.GVALID[ui] = 1;
    if (i == 0) {
      ESGRADF(o, o.X, o.GRADF.data() + 1);
      continue;
    }
    if (i <= o.NH)
      ESGRADH(o, i, o.X, y.data() + 1);
    else
      ESGRADG(o, i - o.NH, o.X, y.data() + 1);
    double s = 0.0;
    for (int j = 1; j <= o.N; ++j) {
      o.GRES(j, i) = y[static_cast<std::size_t>(j)];
      s += y[static_cast<std::size_t>(j)] * y[static_cast<std::size_t>(j)];
    }
    // The stored norm is never below 1: a gradient (3, 4) gives 5, while (0.1, 0.2) gives 1
    // instead of about 0.22.
    o.GRESN[ui] = std::max(1.0, std::sqrt(s));
  }
  // 14-15.
  if (run.DONLC1.NLMODE == 2) return;
  // RUNTIME first holds the clock reading at the start and then the difference. Without O8CPU it
  // ends as 0.
  o.RUNTIME = problem.O8CPU ? problem.O8CPU() : 0.0f;
  O8OPTI(o);
  o.RUNTIME = (problem.O8CPU ? problem.O8CPU() : 0.0f) - o.RUNTIME;
  O8FIN(o);
}

}  // namespace zav
