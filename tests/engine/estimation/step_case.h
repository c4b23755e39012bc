// Test support: a bounded, constrained step of n parameters and ncon
// constraints from a full n x n H and a gradient g, the bounds wide, the
// estimates 0, the constraint rows and constants 0 until a test sets them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "estimation/estimation_kernel.h"

namespace zav {

struct StepCase {
  int n, ncon;
  std::vector<double> H;  // full n x n
  std::vector<double> g, x;
  std::vector<float> lo, hi, C, CC;
  std::vector<std::int32_t> status;
  std::vector<double> A, delta, diag, toler, row;
  std::vector<int> kd;
  StepArguments s;

  StepCase(int n_, int ncon_, std::vector<double> Hfull, std::vector<double> g_)
      : n(n_), ncon(ncon_), H(std::move(Hfull)), g(std::move(g_)) {
    x.assign(n, 0.0);
    lo.assign(n, -1.0e30f);
    hi.assign(n, 1.0e30f);
    C.assign(n * (ncon > 0 ? ncon : 1), 0.0f);
    CC.assign(ncon > 0 ? ncon : 1, 0.0f);
    status.assign(n + ncon + 1, 30);
    for (int i = 0; i < n; ++i) status[i] = 20;
  }
  float crit = 0.05f;
  // The bordered matrix and the step arguments for `mode`, the corner 0.
  void prepare(int mode = 0) {
    const int nb = n + ncon + 1;
    A.assign(nb * (nb + 1) / 2, 0.0);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) A[i * (i - 1) / 2 + j - 1] = H[(j - 1) * n + (i - 1)];
    delta.assign(nb, 0.0);
    diag.assign(nb, 0.0);
    toler.assign(nb, 0.0);
    row.assign(nb, 0.0);
    kd.assign(nb + 1, 0);
    for (int i = 0; i <= nb; ++i) kd[i] = i * (i + 1) / 2;
    s = StepArguments{};
    s.A = A.data();
    s.C = C.data();
    s.CC = CC.data();
    s.X = x.data();
    s.G = g.data();
    s.PMIN = lo.data();
    s.PMAX = hi.data();
    s.STATUS = status.data();
    s.DELTA = delta.data();
    s.DIAG = diag.data();
    s.TOLER = toler.data();
    s.ROW = row.data();
    s.KD = kd.data();
    s.NPAR = n;
    s.NCON = ncon;
    s.NPC = n + ncon;
    s.NSTEP = nb;
    s.NCORNER = nb * (nb + 1) / 2;
    s.TOL = 1.0e-6f;
    s.LDC = n;
    s.MODE = mode;
    s.CRIT = crit;
    s.FAC = 1.0f;
  }
  void run(zav::Run& r, int mode = 0) {
    prepare(mode);
    STEP(r, s);
  }
  double a(int i, int j) const { return i >= j ? A[i * (i - 1) / 2 + j - 1] : A[j * (j - 1) / 2 + i - 1]; }
};

}  // namespace zav
