// NLCALC: the stack machine that evaluates one compiled expression. A
// domain error writes its line to the report (ungated: the optimizer's
// numerical differences may meet it many times) and gives 1.0E30, the
// engine's missing mark; any operand of that size makes every operator and
// function give exactly 1.0E30, so the whole expression does.
#include <cmath>
#include <string>
#include <vector>

#include "platform/edits.h"
#include "tests/nonlinear.h"

namespace zav {

namespace {

constexpr double kBig = 1.0e30;
// 174.65 as the 4-byte constant it is, widened.
constexpr double kExpMax = static_cast<double>(174.65f);
constexpr double kPi = 3.14159265358979323846;

// Carries the run and the constraint's identity so that each check can report and return in one
// expression: both fail overloads write a line and return kBig, which the caller passes straight
// back as its result.
struct Domain {
  Run& run;
  int number;
  int kind;

  std::string head() const {
    // Kind 1 reads " INEQUALITY CONSTRAINT"; any other kind puts two blanks where "IN" stood, so
    // the text keeps its width.
    return std::string(" ") + (kind == 1 ? "IN" : "  ") + "EQUALITY CONSTRAINT" + edit_I(number, 4);
  }
  double fail(const char* text) const {
    report(run, head() + text);
    return kBig;
  }
  double fail(const char* text, double value) const {
    report(run, head() + text + edit_G(value, 13, 5));
    return kBig;
  }
};

// Whole when |a| <= 1.0E9 and truncating its 4-byte form gives a back.
bool whole(double a) {
  // A float holds 24 significant bits, so 16777217.0 narrows to 16777216 and is not whole, though
  // 16777216.0 is.
  return std::fabs(a) <= 1.0e9 && static_cast<double>(std::trunc(static_cast<float>(a))) == a;
}

double power(const Domain& dom, double b, double a) {
  auto failed = [&]() {
    report(dom.run, dom.head() + " HAS ATTEMPTED TO RAISE" + edit_G(b, 13, 5));
    report(dom.run, " TO THE" + edit_G(a, 13, 5) + " POWER.");
    return kBig;
  };
  // Zero is settled before the logarithm below; 0 to the power 0 or to a negative power is a
  // domain error.
  if (b == 0.0) return a > 0.0 ? 0.0 : failed();
  if (a == 0.0) return 1.0;
  const bool integral = whole(a);
  if (b < 0.0 && !integral) return failed();
  // t is the natural log of the result's size, tested before pow is called: 10 to the 76 gives
  // about 175.0 and fails, 10 to the -76 gives 0. The sign of b is left to pow, so -2 cubed is -8.
  const double t = a * std::log(std::fabs(b));
  if (t >= kExpMax) return failed();
  if (t <= -kExpMax) return 0.0;
  return std::pow(b, a);
}

double function(const Domain& dom, int w, double v) {
  switch (w) {
    case 17:
      return v > 0.0 ? std::log(v) : dom.fail(" HAS NON-POSITIVE LOG ARGUMENT:", v);
    case 18:
      return v > 0.0 ? std::log10(v) : dom.fail(" HAS NON-POSITIVE LOG ARGUMENT:", v);
    case 19:
      return v < 0.0 ? dom.fail(" HAS NEGATIVE SQRT ARGUMENT:", v) : std::sqrt(v);
    case 20:
      if (v >= kExpMax) return dom.fail(" HAS TOO LARGE EXP ARGUMENT:", v);
      return v < -kExpMax ? 0.0 : std::exp(v);
    case 21:
      return std::fabs(v);
    case 22:
      if (std::fabs(v) > 1.0e9) return dom.fail(" HAS ARGUMENT OF INT() TOO BIG:", v);
      // Narrowing comes before truncation, so 1.9999999999 rounds to 2.0 and gives 2, while -2.7
      // gives -2.
      return static_cast<double>(std::trunc(static_cast<float>(v)));
    case 23:
      return v == 0.0 ? 0.0 : (v > 0.0 ? 1.0 : -1.0);
    case 24:
      return std::sin(v);
    case 25:
      return std::cos(v);
    case 26: {
      const double c = std::cos(v);
      return c == 0.0 ? dom.fail(" HAS BAD TAN ARGUMENT:", v) : std::sin(v) / c;
    }
    case 27:
      if (std::fabs(v) > 1.0) return dom.fail(" HAS BAD ASIN ARGUMENT:", v);
      // At 1 or -1 the quotient below would divide by zero.
      if (std::fabs(v) == 1.0) return std::copysign(kPi / 2.0, v);
      return std::atan(v / std::sqrt(1.0 - v * v));
    case 28:
      if (std::fabs(v) > 1.0) return dom.fail(" HAS BAD ACOS ARGUMENT:", v);
      if (v == 0.0) return kPi / 2.0;
      // The first argument is not negative, so the angle falls in 0 to pi; -1 gives pi.
      return std::atan2(std::sqrt(1.0 - v * v), v);
    case 29:
      return std::atan(v);
    case 33:
      return -v;
    default:
      return v;
  }
}

}  // namespace

// Operands are pushed and operators replace them by their result: the words -1, -2, 2 push x[0]
// and x[1], then leave x[0] - x[1].
double NLCALC(Run& run, const double* x, int number, int kind, int limit, int first) {
  const Domain dom{run, number, kind};
  const std::vector<std::int32_t>& code = run.DONLC2.NLCODE;
  const std::vector<double>& con = run.DONLC2.NLCON;
  std::vector<double>& stack = run.NLWORK;
  // The workspace belongs to the run and keeps its size between calls. Slot 0 stays unused, so sp
  // is both the depth and the index of the top.
  if (stack.size() < 64) stack.resize(64);
  int sp = 0;
  for (int k = 0; k < limit && first + k <= kNlCodeWords; ++k) {
    const int w = code[static_cast<std::size_t>(first + k)];
    if (w == 39) break;
    if (w < 0) {
      const int m = -w;
      double v = 0.0;
      // Word -3 reads x[2], word -10002 reads con[2]; a constant number beyond the table pushes 0.
      if (m <= 10000) {
        v = x[m - 1];
        if (m <= kNlParameters && run.BETFLG[static_cast<std::size_t>(m)] != 0) v = -v;
      } else if (m - 10000 <= kNlConstants) {
        v = con[static_cast<std::size_t>(m - 10000)];
      }
      if (static_cast<std::size_t>(sp + 1) >= stack.size()) stack.resize(2 * stack.size());
      stack[static_cast<std::size_t>(++sp)] = v;
      continue;
    }
    if (w >= 1 && w <= 6) {
      if (sp < 2) continue;
      const double a = stack[static_cast<std::size_t>(sp)];
      const double b = stack[static_cast<std::size_t>(sp - 1)];
      double r = kBig;
      // With a marked operand r keeps kBig and nothing more is reported, so one domain error gives
      // one message however deep it is nested.
      if (std::fabs(a) < kBig && std::fabs(b) < kBig) {
        switch (w) {
          case 1:
            r = b + a;
            break;
          case 2:
            r = b - a;
            break;
          case 3:
            r = b * a;
            break;
          case 4:
            r = a == 0.0 ? dom.fail(" HAS ATTEMPT TO DIVIDE BY ZERO.") : b / a;
            break;
          case 5:
            r = power(dom, b, a);
            break;
          default:
            // The quotient is truncated toward zero, so the remainder takes the sign of b: -7 mod
            // 3 is -1.
            r = a == 0.0 ? dom.fail(" HAS ATTEMPT TO MOD BY ZERO.") : b - a * std::trunc(b / a);
            break;
        }
      }
      stack[static_cast<std::size_t>(--sp)] = r;
      continue;
    }
    if (((w >= 17 && w <= 29) || w == 33) && sp > 0) {
      double& top = stack[static_cast<std::size_t>(sp)];
      top = std::fabs(top) >= kBig ? kBig : function(dom, w, top);
    }
    // Relations and other words are passed over.
  }
  return sp > 0 ? stack[static_cast<std::size_t>(sp)] : 0.0;
}

}  // namespace zav
