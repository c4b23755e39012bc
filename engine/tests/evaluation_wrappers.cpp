// ESF, ESGRADF, ESH, ESGRADH, ESG, ESGRADG: the optimizer's calls of the
// problem's functions. They hand the point in the user's scale (XUNSC =
// X * XSC), serve the block-evaluation mode and take gradients by finite
// differences when the problem gives none:
//   DIFFTYPE 1 forward, 2 central, 3 the sixth-order extrapolation
//   a1 + 0.4 (a1 - a2) + ((a1 - a2) - (a2 - a3)) / 45 of the central
//   differences a1, a2, a3 with steps h, 2h, 4h (exact for polynomials up
//   to degree 6).
#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// These vectors count from 1, while the problem's functions are handed data() + 1 and so count
// from 0.
void unscale(OptimizerState& o, const O8Vector& x) {
  for (int j = 1; j <= o.N; ++j)
    o.XUNSC[static_cast<std::size_t>(j)] =
        x[static_cast<std::size_t>(j)] * o.XSC[static_cast<std::size_t>(j)];
}

// The gradient of f at XUNSC by the differences of DIFFTYPE; XUNSC is
// restored coordinate by coordinate.
void differences(OptimizerState& o, const std::function<double(const double*)>& f, double* grad) {
  // Works directly in XUNSC, so unscale must have run for the point first. Putting back the saved
  // xj, rather than undoing the step, leaves no rounding behind for the next coordinate.
  double* x = o.XUNSC.data() + 1;
  const int n = o.N;
  if (o.DIFFTYPE == 1) {
    o.DELDIF = std::min(0.1 * std::sqrt(o.EPSFCN), 0.01);
    const double f0 = f(x);
    for (int j = 0; j < n; ++j) {
      const double xj = x[j];
      // The step is DELDIF * (|x| + 1), so x = 0 still gets one, capped at 0.01 and TAUBND. With
      // EPSFCN = 1e-16, DELDIF is 1e-9 and x = 3 moves by 4e-9.
      const double h = std::min({0.01, o.DELDIF * std::fabs(xj) + o.DELDIF, o.TAUBND});
      x[j] = xj < 0.0 ? xj - h : xj + h;
      const double moved = x[j];
      const double f1 = f(x);
      // Divides by the step as it was stored, since xj + h is rounded.
      grad[j] = (f1 - f0) / (moved - xj);
      x[j] = xj;
    }
    return;
  }
  if (o.DIFFTYPE == 2) {
    o.DELDIF = std::min(0.1 * std::pow(o.EPSFCN, 1.0 / 3.0), 0.01);
    for (int j = 0; j < n; ++j) {
      const double xj = x[j];
      const double h = std::min({0.01, o.DELDIF * std::fabs(xj) + o.DELDIF, o.TAUBND});
      x[j] = xj + h;
      const double fp = f(x);
      x[j] = xj - h;
      const double fm = f(x);
      grad[j] = (fp - fm) / (2.0 * h);
      x[j] = xj;
    }
    return;
  }
  o.DELDIF = std::min(0.1 * std::pow(o.EPSFCN, 1.0 / 7.0), 0.01);
  for (int j = 0; j < n; ++j) {
    const double xj = x[j];
    // The farthest points lie 4h away, so a quarter of TAUBND keeps them within it.
    const double h = std::min({0.01, o.DELDIF * std::fabs(xj) + o.DELDIF, 0.25 * o.TAUBND});
    double v[6];
    const double steps[6] = {-h, h, -2.0 * h, 2.0 * h, -4.0 * h, 4.0 * h};
    for (int k = 0; k < 6; ++k) {
      x[j] = xj + steps[k];
      v[k] = f(x);
    }
    x[j] = xj;
    const double a1 = (v[1] - v[0]) / (2.0 * h);
    const double a2 = (v[3] - v[2]) / (4.0 * h);
    const double a3 = (v[5] - v[4]) / (8.0 * h);
    const double b1 = a1 - a2;
    const double b2 = b1 - (a2 - a3);
    // For f = x^3 at 0 the differences are h^2, 4h^2 and 16h^2, so b1 = -3h^2 and b2 = 9h^2, and 1
    // - 1.2 + 0.2 cancels to the true slope 0.
    grad[j] = a1 + 0.4 * b1 + b2 / 45.0;
  }
}

// The callers read FUVAL or FUGRAD straight after their check, so o8_stop must not return.
[[noreturn]] void invalid(OptimizerState& o, const char* text) { o8_stop(o, text); }

// A first glin word of 1 marks a gradient with a single constant entry: the second word is the
// variable, counted from 1, and the third its coefficient. Variable 2 with coefficient 3 and scale
// 0.5 gives 1.5 in grad[1] and zeros elsewhere. The callers try this first, so no evaluation is
// made or counted.
bool unit_gradient(OptimizerState& o, int index, double* grad) {
  if (o.glin(1, index) != 1) return false;
  for (int j = 0; j < o.N; ++j) grad[j] = 0.0;
  const int k = o.glin(2, index);
  grad[k - 1] = o.glin(3, index) * o.XSC[static_cast<std::size_t>(k)];
  return true;
}

void block_gradient(OptimizerState& o, int index, double* grad, const char* text) {
  if (!o.VALID) invalid(o, text);
  for (int j = 1; j <= o.N; ++j) grad[j - 1] = o.XSC[static_cast<std::size_t>(j)] * o.FUGRAD(j, index);
}

// By the chain rule, XUNSC = X * XSC makes a derivative by X equal to XSC times the one by XUNSC.
void scale_gradient(OptimizerState& o, double* grad) {
  for (int j = 1; j <= o.N; ++j) grad[j - 1] *= o.XSC[static_cast<std::size_t>(j)];
}

}  // namespace

// In block mode x is not looked at: FUVAL must already hold the values for this point, with VALID
// set.
double ESF(OptimizerState& o, const O8Vector& x) {
  if (o.BLOC) {
    if (!o.VALID) invalid(o, "DONLP2: BLOC-CALL, FUNCTION INFO INVALID");
    ++o.NEVF;
    return o.FUVAL[0];
  }
  unscale(o, x);
  return o.problem->EF(o.XUNSC.data() + 1);
}

void ESGRADF(OptimizerState& o, const O8Vector& x, double* grad) {
  if (unit_gradient(o, 0, grad)) return;
  if (o.BLOC) {
    block_gradient(o, 0, grad, "DONLP2: BLOC CALL WITH FUNCTION INFO INVALID");
    ++o.NEVGF;
    return;
  }
  unscale(o, x);
  // The objective's own gradient depends on NLMODE, while those of the constraints below go by
  // ANALYT.
  if (o.run->DONLC1.NLMODE == 1 && o.problem->EGRADF)
    o.problem->EGRADF(o.XUNSC.data() + 1, grad);
  else
    differences(
        o, [&o](const double* p) { return o.problem->EF(p); }, grad);
  scale_gradient(o, grad);
}

double ESH(OptimizerState& o, int i, const O8Vector& x) {
  if (o.BLOC) {
    if (!o.VALID) invalid(o, "DONLP2: BLOC-CALL WITH FUNCTONINFORMATION INVALID");
    // Functions marked in glin are left out of the evaluation counts.
    if (o.glin(1, i) != 1) ++o.NEVRES[static_cast<std::size_t>(i)];
    return o.FUVAL[static_cast<std::size_t>(i)];
  }
  unscale(o, x);
  return o.problem->EH(i, o.XUNSC.data() + 1);
}

void ESGRADH(OptimizerState& o, int i, const O8Vector& x, double* grad) {
  if (unit_gradient(o, i, grad)) return;
  if (o.BLOC) {
    block_gradient(o, i, grad, "DONLP2: BLOC CALL WITH FUNCTION INFO INVALID");
    ++o.NEVGRS[static_cast<std::size_t>(i)];
    return;
  }
  unscale(o, x);
  if (o.ANALYT && o.problem->EGRADH)
    o.problem->EGRADH(i, o.XUNSC.data() + 1, grad);
  else
    differences(
        o, [&o, i](const double* p) { return o.problem->EH(i, p); }, grad);
  scale_gradient(o, grad);
}

double ESG(OptimizerState& o, int i, const O8Vector& x) {
  // Slot 0 belongs to the objective, 1 to NH to the equalities, and the inequalities follow: with
  // NH = 2 the third one is slot 5. The problem's EG still takes i.
  const int index = o.NH + i;
  if (o.BLOC) {
    if (!o.VALID) invalid(o, "DONLP2: BLOC CALL WITH FUNCTION INFO INVALID");
    if (o.glin(1, index) != 1) ++o.NEVRES[static_cast<std::size_t>(index)];
    return o.FUVAL[static_cast<std::size_t>(index)];
  }
  unscale(o, x);
  return o.problem->EG(i, o.XUNSC.data() + 1);
}

void ESGRADG(OptimizerState& o, int i, const O8Vector& x, double* grad) {
  const int index = o.NH + i;
  if (unit_gradient(o, index, grad)) return;
  if (o.BLOC) {
    block_gradient(o, index, grad, "DONLP2: BLOC CALL WITH FUNCTION INFO INVALID");
    ++o.NEVGRS[static_cast<std::size_t>(index)];
    return;
  }
  unscale(o, x);
  if (o.ANALYT && o.problem->EGRADG)
    o.problem->EGRADG(i, o.XUNSC.data() + 1, grad);
  else
    differences(
        o, [&o, i](const double* p) { return o.problem->EG(i, p); }, grad);
  // Both branches leave derivatives by XUNSC in grad, so the scale is applied here; unit_gradient
  // and block_gradient apply it themselves.
  scale_gradient(o, grad);
}

}  // namespace zav
