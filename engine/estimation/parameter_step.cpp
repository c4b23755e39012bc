// The scoring step under bounds and linear equality constraints (STEP), the
// start-value preparation that moves the start values onto the constraints
// (PRESTP) and the cross-product C C' of the constraint matrix (SYMPRO).
//
// STEP sweeps the bordered matrix
//     [ H + r C'C   C' | g ]
//     [ C           0  | c - C x ]
//     [ g'     (c-Cx)' | corner ]
// one row at a time, as a stepwise regression: the row with the largest
// gain g_i^2 / a_ii enters first (Jennrich and Sampson 1968; Lee 1977 for
// the constrained form), a row nearly dependent on the rows already in is
// refused by the tolerance test, a parameter on a bound enters only when
// the step moves it inward, and a parameter that would cross a bound is
// stopped there and swept out again. A constraint row that would stop (or
// turn back) a parameter that entered from its bound is not refused: the
// parameter leaves again, held on its bound, so that the step keeps the
// constraint (a zero variance held by (E1,E1)=0 on its bound 0). The
// ridge r = tr(H) / (|C|^2 (q + 1)) keeps the matrix regular where H is
// singular in the constrained directions; it does not change the
// constrained inverse. On the pivoted rows the result holds minus the
// inverse of the bordered matrix.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "numerics/elementwise.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/symmetric_print.h"

namespace zav {

namespace {

constexpr double kBig = 1.0e20;
constexpr double kZero = 1.0e-20;
constexpr double kConTol = 1.0e-12;
const double kLogMax = static_cast<double>(174.6499939f);

}  // namespace

void SYMPRO(double* A, const float* C, int N, int M) {
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = 0.0;
      for (int k = 1; k <= M; ++k)
        s += static_cast<double>(C[(k - 1) * N + (i - 1)]) * static_cast<double>(C[(k - 1) * N + (j - 1)]);
      A[i * (i - 1) / 2 + j - 1] = s;
    }
}

void STEP(Run& run, StepArguments& a) {
  const int NPAR = a.NPAR, NCON = a.NCON, NPC = a.NPC, NSTEP = a.NSTEP;
  const int* KD = a.KD;
  auto A = [&](int i, int j) -> double& { return i >= j ? a.A[KD[i - 1] + j - 1] : a.A[KD[j - 1] + i - 1]; };
  auto ST = [&](int i) -> std::int32_t& { return a.STATUS[i - 1]; };
  auto DELTA = [&](int i) -> double& { return a.DELTA[i - 1]; };
  auto DIAG = [&](int i) -> double& { return a.DIAG[i - 1]; };
  auto TOLER = [&](int i) -> double& { return a.TOLER[i - 1]; };
  auto ROW = [&](int i) -> double& { return a.ROW[i - 1]; };
  auto Cm = [&](int j, int k) { return static_cast<double>(a.C[(k - 1) * a.LDC + (j - 1)]); };
  const double HUGE_ELEMENT = std::exp(kLogMax);
  const double NEAR = std::exp(kLogMax - 1.0);

  const int T = a.MODE / 10;
  a.MODE -= 10 * T;
  const int MODEV = a.MODE;
  const bool final_mode = MODEV == -1;
  const double widen = final_mode ? static_cast<double>(1.0e10f) : 0.0;
  const double tol = final_mode ? 1.0e-15 : static_cast<double>(a.TOL);
  const bool backward = a.BACKWARD == -1;
  const int N1 = NPAR + 1;

  // 1. Set-up of the parameter rows.
  double SD = 0.0;
  for (int i = 1; i <= NPAR; ++i) {
    DELTA(i) = DIAG(i) = TOLER(i) = 0.0;
    A(NSTEP, i) = 0.0;
    if (ST(i) == 50) continue;
    ST(i) = std::abs(ST(i));
    if (backward && A(i, i) <= tol) {
      ST(i) = 50;
      continue;
    }
    DIAG(i) = TOLER(i) = A(i, i);
    A(NSTEP, i) = a.G[i - 1];
    if (ST(i) < 40) {
      SD += A(i, i);
      if (a.X[i - 1] >= static_cast<double>(a.PMAX[i - 1]) + widen)
        ST(i) = 22;
      else if (a.X[i - 1] <= static_cast<double>(a.PMIN[i - 1]) - widen)
        ST(i) = 21;
    }
    if (std::fabs(A(i, i)) > kZero) {
      for (int j = 1; j <= NPAR; ++j)
        if (ST(j) != 50 && std::fabs(A(i, j)) <= kZero) A(i, j) = 0.0;
    } else {
      for (int j = 1; j <= NPAR; ++j) A(i, j) = 0.0;
    }
  }
  // 2. Constraint rows and the right-hand side.
  for (int i = N1; i <= NSTEP; ++i) {
    if (i < NSTEP) DELTA(i) = 0.0;
    ST(i) = std::abs(ST(i));
    DIAG(i) = 0.0;
  }
  A(NSTEP, NSTEP) = a.CORNER;
  // 3. Constraints, with the ridge. SS and RIDGE start at 0: with every
  // constrained parameter excluded the ridge is not formed.
  double SS = 0.0, RIDGE = 0.0;
  if (NCON != 0) {
    for (int k = 1; k <= NCON; ++k) {
      const int r = NPAR + k;
      double res = static_cast<double>(a.CC[k - 1]);
      for (int j = 1; j <= NPAR; ++j) {
        A(r, j) = Cm(j, k);
        res -= Cm(j, k) * a.X[j - 1];
        if (ST(j) < 40) SS += Cm(j, k) * Cm(j, k);
      }
      for (int m = 1; m <= k; ++m) A(r, NPAR + m) = 0.0;
      A(NSTEP, r) = res;
    }
    if (SS > 0.0) {
      RIDGE = SD / (SS * (NCON + 1));
      for (int i = 1; i <= NPAR; ++i) {
        if (ST(i) >= 40) continue;
        for (int j = 1; j <= i; ++j) {
          if (ST(j) >= 40) continue;
          double s = 0.0;
          for (int k = 1; k <= NCON; ++k) s += Cm(i, k) * Cm(j, k);
          A(i, j) += RIDGE * s;
        }
        DIAG(i) = A(i, i);
      }
    }
  }

  // 4. Counters.
  int PHASE = 2, NIN = 0, NOUT = 0, NET = 0, KPIV = 0, KPREV = 0, POS = 0;
  bool RESTORE = false;
  double PM = -1.0, BEST = 0.0;
  bool to_step_stage = false;

  // Sweep of row K with PM; false when an element of the pivot column is
  // too large (the pivot is then abandoned and nothing is changed).
  auto pivot = [&](int K) -> bool {
    for (int i = 1; i <= NSTEP; ++i)
      if (ST(i) != 50 && std::fabs(A(i, K)) > HUGE_ELEMENT) return false;
    if (PHASE == 3) {
      ++NOUT;
      --NET;
    } else {
      ++NIN;
      ++NET;
    }
    ST(K) = -ST(K);
    for (int i = 1; i <= NSTEP; ++i) {
      if (ST(i) == 50) continue;
      ROW(i) = A(i, K);
      A(i, K) = 0.0;
      if (std::fabs(ROW(i)) <= kZero) ROW(i) = 0.0;
    }
    const double PV = ROW(K);
    ROW(K) = PM;
    if (PV != 0.0) {
      // Without excluded rows each packed row is updated as one contiguous
      // run.
      bool all_in = true;
      for (int i = 1; i <= NSTEP && all_in; ++i) all_in = ST(i) != 50;
      const double* __restrict row = a.ROW;
      for (int i = 1; i <= NSTEP; ++i) {
        if (ST(i) == 50) continue;
        const double F = ROW(i) / PV;
        if (F == 0.0) continue;
        double* __restrict Ai = a.A + KD[i - 1];
        if (all_in) {
          // Ai + row (-F) is Ai - row F to the bit.
          add_multiple(Ai, row, -F, i);
        } else {
          for (int j = 1; j <= i; ++j)
            if (ST(j) != 50) Ai[j - 1] -= ROW(j) * F;
        }
      }
    }
    for (int i = 1; i <= NSTEP; ++i) {
      if (ST(i) == 50) continue;
      if (i > NPAR) {
        DIAG(i) = std::max(DIAG(i), -A(i, i));
      } else {
        double V = kBig;
        if (ST(i) < 0 && A(i, i) < -kZero)
          V = -1.0 / A(i, i);
        else if (ST(i) >= 0 && A(i, i) > 0.0)
          V = A(i, i);
        TOLER(i) = std::min(TOLER(i), V);
      }
    }
    return true;
  };

  struct InRow {
    int j;
    std::int32_t status;
    double tdiag, ajj, g;  // TJ DIAG(j), A(j, j), A(NSTEP, j)
  };
  std::vector<InRow> in_rows;
  // A constraint row refused because it would stop a parameter that entered
  // from its bound, and that parameter (estimation mode only).
  int held_row = 0, held_parameter = 0;
  // The selection of the next pivot (step 5); returns false when mode 3 has
  // run out of its list.
  auto select = [&]() -> bool {
    KPREV = KPIV;
    KPIV = 0;
    BEST = MODEV == 4 ? 0.0 : (backward ? kBig : -kBig);
    if (MODEV == 3) {
      ++POS;
      while (POS <= a.NLIST && a.LIST[POS - 1] == -9) ++POS;
      if (POS > a.NLIST) return false;
      KPIV = a.LIST[POS - 1];
      BEST = A(NSTEP, KPIV) * A(NSTEP, KPIV) / A(KPIV, KPIV);
      return true;
    }
    // The rows already in (their codes negative), with what the test of a
    // candidate reads of them; a candidate's own row is never among them.
    in_rows.clear();
    for (int j = 1; j <= NPC; ++j) {
      if (ST(j) > 0) continue;
      const double TJ = final_mode ? 1.0e-15 : (j <= NPAR ? static_cast<double>(a.TOL) : kConTol);
      in_rows.push_back({j, ST(j), TJ * DIAG(j), A(j, j), A(NSTEP, j)});
    }
    for (int i = 1; i <= NPC; ++i) {
      const std::int32_t s = ST(i);
      if (s >= 40 || s == 23 || s == 24 || s / 10 != PHASE) continue;
      const double TI = final_mode ? 1.0e-15 : (i <= NPAR ? static_cast<double>(a.TOL) : kConTol);
      const double aii = A(i, i);
      if (std::fabs(aii) <= kZero) {
        A(i, i) = 0.0;
        continue;
      }
      if (!(std::fabs(aii) > TI * DIAG(i))) continue;
      const double g = A(NSTEP, i);
      // The logarithms are taken only where g^2 / |aii| comes within a
      // factor of e of exp(kLogMax) (or cannot be formed), so the tests
      // decide as they would with the logarithms throughout.
      if (g != 0.0 && !(g * g / std::fabs(aii) < NEAR) &&
          2.0 * std::log(std::fabs(g)) - std::log(std::fabs(aii)) > kLogMax)
        continue;
      const double RATIO = g / aii;
      const double GAIN = g * RATIO;
      if (backward ? !(GAIN <= BEST) : !(GAIN >= BEST)) continue;
      if (s == 21 && !(RATIO > 0.0)) continue;
      if (s == 22 && !(RATIO < 0.0)) continue;
      bool pass = true;
      int held = 0;  // a row from a bound that this constraint would stop
      const double ratio = std::fabs(g) / std::fabs(aii);
      for (const InRow& r : in_rows) {
        if (r.j == i) continue;
        const double aij = A(i, r.j);
        if (g != 0.0 && aij != 0.0 && !(ratio * std::fabs(aij) < NEAR) &&
            std::log(std::fabs(g)) - std::log(std::fabs(aii)) + std::log(std::fabs(aij)) > kLogMax) {
          pass = false;
          break;
        }
        // What remains of the bound row's step. A constraint that holds the
        // parameter on its bound leaves it 0 but for rounding (a unit in the
        // last place of the step either way): within CONTOL of the terms
        // it is the difference of, it counts as 0, so that the parameter is
        // held whatever the rounding's sign.
        const double rest = r.g - aij * RATIO;
        const double noise = i > NPAR ? kConTol * std::max(std::fabs(r.g), std::fabs(aij * RATIO)) : 0.0;
        const bool turned = (r.status == -21 && !(rest > noise)) || (r.status == -22 && !(rest < -noise));
        if (turned) {
          if (MODEV == 0 && i > NPAR) {
            if (held == 0) held = r.j;
          } else {
            pass = false;
          }
        }
        if (!(std::fabs(aii) > r.tdiag * std::fabs(aii * r.ajj - aij * aij))) pass = false;
        if (!pass) break;
      }
      if (pass && held != 0) {
        // The constraint would stop (or turn back) a parameter that left
        // its bound: the parameter stays on its bound, so that the
        // constraint can hold; refusing the constraint would step off it.
        // A record whose constraint has entered since gives way to this
        // one.
        if (held_row == 0 || ST(held_row) <= 0) {
          held_row = i;
          held_parameter = held;
        }
        pass = false;
      }
      if (!pass) continue;
      BEST = GAIN;
      KPIV = i;
    }
    return true;
  };

  // Phase switch (step 8): true when the step stage follows.
  auto phase_switch = [&]() -> bool {
    PHASE = NOUT == NCON ? 2 : 5 - PHASE;
    if (KPIV == 0 && KPREV == 0) return true;
    if (RESTORE) return NET >= 2;
    if (MODEV >= 1 && MODEV <= 4 && a.MODE == 9) return true;
    if (NIN + NOUT == NPC) return true;
    return false;
  };

  const bool test_mode = MODEV >= 1 && MODEV <= 4;
  // The state before a test step, for a step that the line writer rejects.
  std::vector<double> saved_A, saved_diag, saved_toler;
  std::vector<std::int32_t> saved_status;
  int saved_nin = 0, saved_nout = 0, saved_net = 0;
  auto snapshot = [&]() {
    saved_A.assign(a.A, a.A + a.NCORNER);
    saved_status.assign(a.STATUS, a.STATUS + NSTEP);
    saved_diag.assign(a.DIAG, a.DIAG + NSTEP);
    saved_toler.assign(a.TOLER, a.TOLER + NPAR);
    saved_nin = NIN;
    saved_nout = NOUT;
    saved_net = NET;
  };
  auto restore = [&]() {
    std::copy(saved_A.begin(), saved_A.end(), a.A);
    std::copy(saved_status.begin(), saved_status.end(), a.STATUS);
    std::copy(saved_diag.begin(), saved_diag.end(), a.DIAG);
    std::copy(saved_toler.begin(), saved_toler.end(), a.TOLER);
    NIN = saved_nin;
    NOUT = saved_nout;
    NET = saved_net;
  };
  for (;;) {
    // Selection and decision until the step stage.
    while (!to_step_stage) {
      if (!select()) {
        to_step_stage = true;
        break;
      }
      PM = -1.0;
      if (!test_mode) {
        if (KPIV != 0) {
          if (!pivot(KPIV)) {
            KPIV = 0;
            to_step_stage = true;
            break;
          }
        }
        if (phase_switch()) to_step_stage = true;
        continue;
      }
      if (KPIV == 0) {
        if (NIN == 0) a.MODE = 9;
        to_step_stage = true;
        break;
      }
      const double gain = BEST * a.FAC;
      bool fails = false;
      if (MODEV == 1) {
        if (T == 0 || backward) {
          double P = 1.0;
          if (gain > 0.0) SA01AD(gain, 1, P);
          fails = backward ? P < a.CRIT : P > a.CRIT;
        } else {
          fails = gain < a.CRIT;
        }
      }
      if (fails) {
        if (NIN == 0) a.MODE = 9;
        to_step_stage = true;
        break;
      }
      if (a.LINE != nullptr) snapshot();
      if (!pivot(KPIV)) {
        if (NIN == 0) a.MODE = 9;
        KPIV = 0;
        to_step_stage = true;
        break;
      }
      if (a.LINE != nullptr) {
        double P = 1.0;
        if (gain > 0.0) SA01AD(gain, 1, P);
        int group = 0;
        if (a.GROUPS) {
          // A forward step's row is a compacted candidate: LIST, behind
          // its NLIST entries, holds the parameter's own number.
          int kloc = 0;
          const int item = backward || a.LIST == nullptr ? KPIV : a.LIST[a.NLIST + KPIV - 1];
          SMPLNO(run, item, backward ? -1 : 0, group, kloc);
        }
        int code = 0;
        a.LINE(run,
               StepLine{.A = a.A,
                        .corner = static_cast<long>(a.NCORNER),
                        .step = NIN,
                        .item = KPIV,
                        .label = a.LABELS + 8L * (KPIV - 1),
                        .group = group,
                        .increment = gain,
                        .increment_prob = P,
                        .test_mode = backward ? -1 : 0,
                        .level = a.CRIT,
                        .noprob = T},
               code, a.MODE);
        if (code == 8) {
          // The rejected step is taken back: matrix, codes and counters.
          restore();
          to_step_stage = true;
          break;
        }
        if (code == 9 && MODEV == 1) {
          to_step_stage = true;
          break;
        }
        if (a.MODE == 9) {
          to_step_stage = true;
          break;
        }
      }
      if (phase_switch()) to_step_stage = true;
    }

    // 9. Step stage.
    double P = 1.0;
    int KB = 0;
    bool lower_side = false;
    if (MODEV == 0) {
      for (int i = 1; i <= NPAR; ++i) {
        if (ST(i) >= 0) continue;
        if (a.EXEMPT && a.EXFLAG && a.EXFLAG[i - 1] != 0) continue;
        const double s = A(NSTEP, i);
        if (s == 0.0) continue;
        double UP = s > 0.0 ? 1.0 : -1.0;
        double LO = -UP;
        if (a.PMIN[i - 1] > -1.0e20f) LO = (static_cast<double>(a.PMIN[i - 1]) - DELTA(i) - a.X[i - 1]) / s;
        if (a.PMAX[i - 1] < 1.0e20f) UP = (static_cast<double>(a.PMAX[i - 1]) - DELTA(i) - a.X[i - 1]) / s;
        const bool lower = LO > UP;
        const double frac = lower ? LO : UP;
        if (frac < P) {
          P = frac;
          KB = i;
          lower_side = lower;
        }
      }
    }
    bool hold = false;
    if (held_row != 0 && ST(held_row) > 0 && (ST(held_parameter) == -21 || ST(held_parameter) == -22)) {
      // The parameter a refused constraint would stop leaves at once, held
      // on its bound, and the step is solved again without it.
      P = 0.0;
      KB = held_parameter;
      lower_side = ST(held_parameter) == -21;
      hold = true;
    }
    held_row = held_parameter = 0;
    const bool finished = NIN + NOUT > 5 * NPC || KB == 0;
    for (int i = 1; i <= NPC; ++i) {
      const std::int32_t s = ST(i);
      if (s == 50 || !(s <= 0 || s >= 40)) continue;
      DELTA(i) += P * A(NSTEP, i);
      if (s <= 0) {
        A(NSTEP, i) -= P * A(NSTEP, i);
        // A hold takes no step: the other parameters that entered from
        // their bounds are still on them, so a constraint that would stop
        // one of them holds it in turn (two at once, each under its own
        // constraint, in a model of several groups).
        const bool still_on_bound = hold && !finished && (s == -21 || s == -22);
        if (i <= NPAR && !still_on_bound) ST(i) = -20;
      }
    }
    if (finished) break;
    // The bound parameter leaves; the rest of the step is solved without it.
    RESTORE = true;
    ST(KB) = lower_side ? -23 : -24;
    PM = 1.0;
    PHASE = 2;
    NET = 0;
    KPIV = KB;
    if (!pivot(KB)) break;
    to_step_stage = phase_switch();
  }

  // 10. Finish.
  for (int i = 1; i <= NPAR; ++i) {
    if (ST(i) == 23) ST(i) = 21;
    if (ST(i) == 24) ST(i) = 22;
    if (ST(i) == 50) continue;
    if (DIAG(i) <= kZero || A(i, i) > 0.0)
      TOLER(i) = 0.0;
    else
      TOLER(i) = TOLER(i) / DIAG(i);
  }
  a.OK = true;
  a.CORNER = A(NSTEP, NSTEP);
  if (NCON != 0)
    for (int i = N1; i <= NPC; ++i) {
      A(i, i) -= RIDGE;
      if (ST(i) > 0) {
        double big = 0.0;
        for (int j = 1; j <= NPAR; ++j) big = std::max(big, std::fabs(A(i, j)));
        if (std::fabs(A(NSTEP, i)) > kConTol * big) a.OK = false;
      }
    }
}

void PRESTP(Run& run, const StartValues& start, const StartStepWork& work, int& NPC, int& NSTEP, int& NCORNER,
            bool& OK, float& TOL) {
  double *X = start.X, *A = work.A, *DELTA = work.DELTA, *s1 = work.DIAG, *s2 = work.TOLER, *s3 = work.ROW;
  const float *C = start.C, *CC = start.CC, *PMIN = start.PMIN, *PMAX = start.PMAX;
  std::int32_t* STATUS = work.STATUS;
  const int* KD = work.KD;
  const int NPAR = start.NPAR, NCON = start.NCON;
  if (TOL == 0.0f) TOL = 0.001f;
  NPC = NCON + NPAR;
  NSTEP = NPC + 1;
  NCORNER = NSTEP * (NSTEP + 1) / 2;
  for (int i = 0; i < NPAR; ++i) {
    STATUS[i] = 20;
    if (X[i] < PMIN[i])
      X[i] = PMIN[i];
    else if (X[i] > PMAX[i])
      X[i] = PMAX[i];
  }
  for (int i = NPAR; i < NSTEP; ++i) STATUS[i] = 30;
  OK = true;
  // SS starts at 0: without constraints there is nothing to impose.
  double SS = 0.0;
  if (NCON != 0) {
    std::vector<double> f(NCON);
    for (int k = 1; k <= NCON; ++k) {
      double r = CC[k - 1];
      for (int j = 1; j <= NPAR; ++j) r -= static_cast<double>(C[(k - 1) * NPAR + (j - 1)]) * X[j - 1];
      f[k - 1] = r;
      SS += r * r;
      if (std::fabs(r) > 0.001) OK = false;
    }
    if (OK) return;
    std::vector<double> G(NPAR, 0.0);
    for (int j = 1; j <= NPAR; ++j)
      for (int k = 1; k <= NCON; ++k) G[j - 1] += static_cast<double>(C[(k - 1) * NPAR + (j - 1)]) * f[k - 1];
    SYMPRO(A, C, NPAR, NCON);
    StepArguments s;
    s.A = A;
    s.X = X;
    s.G = G.data();
    s.PMIN = PMIN;
    s.PMAX = PMAX;
    s.STATUS = STATUS;
    s.DELTA = DELTA;
    s.DIAG = s1;
    s.TOLER = s2;
    s.ROW = s3;
    s.KD = KD;
    s.NPAR = NPAR;
    s.NCON = 0;
    s.NPC = NPAR;
    s.NSTEP = NPAR + 1;
    s.NCORNER = (NPAR + 1) * (NPAR + 2) / 2;
    s.CORNER = SS;
    s.TOL = TOL;
    s.LDC = NPAR;
    s.MODE = 0;
    STEP(run, s);
    for (int j = 0; j < NPAR; ++j) X[j] += DELTA[j];
    SS = s.CORNER;
    // The step leaves the parameter rows pivoted; the estimation resets
    // them, and the constraint rows keep their code.
    for (int i = 0; i < NPAR; ++i) STATUS[i] = 20;
    STATUS[NPAR] = 30;
  }
  if (std::fabs(SS) > TOL) {
    run.NERR += 1;
    if (SHOWMSG(run, 1, 3)) {
      report(run, "*** ERROR *** ZAV CANNOT IMPOSE CONSTRAINTS FOR THE FOLLOWING PARAMETERS:");
      const int ns = NPAR + 1;
      for (int j = 1; j <= NPAR; ++j) {
        const double v = A[KD[ns - 1] + j - 1];
        if (std::fabs(v) <= 1.0e-5) continue;
        report(run, "     P(" + edit_I(j, 2) + " )     P(" + edit_I(j, 2) + " ) =" + edit_E(X[j - 1], 12, 5) +
                        "     PMIN =" + edit_E(PMIN[j - 1], 12, 5) +
                        "     PMAX =" + edit_E(PMAX[j - 1], 12, 5));
      }
      report(run, "-MATRIX C'C HAS THE FOLLOWING RESULT:");
      PNTSYM(run, A, ns);
    }
  }
}

}  // namespace zav
