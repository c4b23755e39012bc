// The binary and trinary regression method (TRINBIN, BINRYW, TRINRYW,
// STARTP, STARTW, STARTZ, TRIZRO): the weight vector w with entries -1, +1
// (binary) or -1, 0, +1 (trinary) that maximises the squared correlation
// of the dependent variable with the composite w'x,
//   F(w) = (w'r)^2 / (w'Rw),
// R the predictors' correlation matrix and r their correlations with the
// dependent variable; the best scale of a given w is f = w'r / w'Rw, and
// F = f w'r. Small problems enumerate every pattern (2^(k-1) binary ones,
// the last weight +1 since F(-w) = F(w), or the 3^k - 1 trinary ones but
// the zero pattern); larger ones start from the signs of the free
// regression weights, of r, from all +1 and from random signs, each
// improved coordinate-wise, and a trinary run drops the predictors left at
// 0 and searches again over the others.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "numerics/numerics.h"
#include "reader/reader.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr int kRandomTrials = 500;
constexpr int kImprovements = 100;

// +1 or -1 by the sign of x, a zero counting as +1.
double sign_of(double x) { return x < 0.0 ? -1.0 : 1.0; }

// The predictors' matrices: R (packed k, unit diagonal), A = R - I and r.
struct Predictors {
  int k = 0;
  std::vector<double> R, A, r;
};

// F and f of the trial vector v.
struct Value {
  double F = 0.0, f = 0.0;
};

Value evaluate(const Predictors& p, const std::vector<double>& v) {
  double num = 0.0;
  for (int i = 0; i < p.k; ++i) num += v[i] * p.r[i];
  const double den = QFORM(v.data(), p.R.data(), p.k);
  Value out;
  out.f = den != 0.0 ? num / den : 0.0;
  out.F = out.f * num;
  return out;
}

// The digits of n in `base`, least significant first, mapped 0 -> +1,
// 1 -> -1, 2 -> 0, into the places `use` selects.
void digits(int n, int base, std::vector<double>& v, const std::vector<bool>& use) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!use[i]) {
      v[i] = 0.0;
      continue;
    }
    const int d = n % base;
    n /= base;
    v[i] = d == 0 ? 1.0 : d == 1 ? -1.0 : 0.0;
  }
}

// STARTP: the free regression weights V = R^-1 r; returns the first trial
// number, 0 when R could be inverted (trial 0 is then the signs of V), else
// 1.
int STARTP(Run& run, const Predictors& p, std::vector<double>& V) {
  std::vector<double> inv(p.R);
  std::vector<int> ipv(p.k);
  std::vector<double> w1(p.k), w2(p.k);
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, p.k, inv.data(), {ipv.data(), w1.data(), w2.data()}, 1.0e-12f, -1, "CORR_MAT", logdet, det,
         code);
  V.assign(p.k, 0.0);
  MLPSVC(p.k, inv.data(), p.r.data(), V.data());
  return std::min(code, 1);
}

// STARTW: trial vector `trial` into V: binary digits (binary with k <= 10,
// and trial 1 always), base-3 digits (trinary with k <= 6), else the signs
// of r (trial 2), of uniform deviates less 0.5 (trial 3 on) or of V as it
// is (trial 0).
void STARTW(Run& run, int k, int trial, std::vector<double>& V, const std::vector<double>& r) {
  const std::vector<bool> all(static_cast<std::size_t>(k), true);
  const bool binary = run.IBINTR == 2;
  if ((binary && k <= 10) || trial == 1) {
    digits(trial - 1, 2, V, all);
    return;
  }
  if (!binary && k <= 6) {
    digits(trial - 1, 3, V, all);
    return;
  }
  if (trial == 2) {
    V = r;
  } else if (trial >= 3) {
    RANDU(run, k, V.data());
    for (double& x : V) x -= 0.5;
  }
  for (double& x : V) x = sign_of(x);
}

// STARTZ: trial `trial` over the predictors not removed, base-3 digits.
void STARTZ(int trial, std::vector<double>& S, const std::vector<bool>& removed) {
  std::vector<bool> use(removed.size());
  for (std::size_t i = 0; i < removed.size(); ++i) use[i] = !removed[i];
  digits(trial - 1, 3, S, use);
}

// The kept best vector and its F and scale.
struct Best {
  double F = -1.0, f = 0.0;
  std::vector<double> w;
  void offer(const Value& v, const std::vector<double>& x) {
    if (v.F > F) {
      F = v.F;
      f = v.f;
      w = x;
    }
  }
};

// BINRYW: the binary search; W1 the best weights, W1[k] their scale.
void BINRYW(Run& run, const Predictors& p, std::vector<double>& W1) {
  const int k = p.k;
  std::vector<double> W2(k, 0.0), W3(k);
  int first = 1, trials = 1 << std::min(k - 1, 30);
  if (k > 10) {
    first = STARTP(run, p, W2);
    trials = kRandomTrials;
  }
  Best best;
  for (int trial = first; trial < first + trials; ++trial) {
    STARTW(run, k, trial, W2, p.r);
    Value cur = evaluate(p, W2);
    best.offer(cur, W2);
    if (k <= 10) continue;
    for (int it = 0; it < kImprovements; ++it) {
      MLPSVC(k, p.A.data(), W2.data(), W3.data());
      for (int i = 0; i < k; ++i) W3[i] = sign_of(cur.f * W3[i] - p.r[i]);
      const Value next = evaluate(p, W3);
      if (next.F <= cur.F) break;
      W2 = W3;
      cur = next;
    }
    best.offer(cur, W2);
  }
  W1 = best.w;
  W1.resize(k + 1);
  W1[k] = best.f;
}

// TRINRYW: the trinary search with the removal of predictors left at 0.
void TRINRYW(Run& run, const Predictors& p, std::vector<double>& W1) {
  const int k = p.k;
  int active = k;
  std::vector<bool> removed(k, false);
  std::vector<double> B(k, 0.0), C(k, 0.0), P3(k), P4(k), S(k);
  int first = 1, trials = 1;
  if (k > 6) {
    first = STARTP(run, p, B);
    trials = kRandomTrials;
  } else {
    for (int i = 0; i < k; ++i) trials *= 3;
    trials -= 1;
  }
  auto zero = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; });
  };
  for (;;) {
    Best best;
    for (int trial = first; trial < first + trials; ++trial) {
      if (k <= 6) {
        STARTW(run, k, trial, S, p.r);
      } else if (active > 6) {
        STARTW(run, k, trial, B, p.r);
        if (trial <= 2)
          C = B;
        else
          STARTW(run, k, trial, C, p.r);
        for (int i = 0; i < k; ++i) S[i] = removed[i] ? 0.0 : (B[i] + C[i]) / 2;
        if (zero(S)) continue;
      } else {
        STARTZ(trial, S, removed);
      }
      Value cur = evaluate(p, S);
      best.offer(cur, S);
      if (active <= 6) continue;
      bool abandoned = false;
      for (int it = 0; it < kImprovements; ++it) {
        MLPSVC(k, p.A.data(), S.data(), P4.data());
        for (int i = 0; i < k; ++i) {
          const double g = cur.f * P4[i] - p.r[i];
          P3[i] = sign_of(g + 0.5 * cur.f * C[i]);
          P4[i] = sign_of(g + 0.5 * cur.f * B[i]);
          S[i] = removed[i] ? 0.0 : (P3[i] + P4[i]) / 2;
        }
        if (zero(S)) {
          abandoned = true;
          break;
        }
        const Value next = evaluate(p, S);
        if (next.F <= cur.F) break;
        B = P3;
        C = P4;
        cur = next;
      }
      if (!abandoned && cur.F > best.F) {
        std::vector<double> w(k);
        for (int i = 0; i < k; ++i) w[i] = removed[i] ? 0.0 : (B[i] + C[i]) / 2;
        best.offer(cur, w);
      }
    }
    W1 = best.w;
    W1.resize(k + 1);
    W1[k] = best.f;
    if (active <= 6) return;
    bool newly = false;
    active = 0;
    for (int i = 0; i < k; ++i) {
      if (W1[i] != 0.0) {
        ++active;
      } else if (!removed[i]) {
        removed[i] = true;
        newly = true;
      }
    }
    if (!newly) return;
    if (active > 6) {
      first = 3;
      trials = kRandomTrials;
    } else {
      first = 1;
      trials = 1;
      for (int i = 0; i < active; ++i) trials *= 3;
      trials -= 1;
    }
  }
}

// TRIZRO: the independent V's whose trinary weight is 0, listed; NERR + 1
// for each.
void TRIZRO(Run& run, const std::vector<double>& W1) {
  const BWVarsRecord& b = run.BWVARS;
  std::string line(75, ' ');
  int pos = 0, found = 0;
  const int n = std::min<int>(static_cast<int>(W1.size()) - 1, b.NIV);
  for (int i = 0; i < n; ++i) {
    if (W1[i] != 0.0) continue;
    if (found++ == 0) {
      report_blank(run);
      report(run, " THE TRINARY METHOD SET REGRESSION COEFFICIENT(S) ZERO.");
      report(run, " THESE VARIABLE(S) SHOULD BE REMOVED FROM THE MODEL:");
    }
    run.NERR += 1;
    char text[16] = {};
    int at = 0;
    PUTLAB(b.IVLIST[i], text, at);
    line.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(at), text,
                 static_cast<std::size_t>(at));
    pos += 5;
    if (pos > 74) {
      report(run, " " + line);
      line.assign(75, ' ');
      pos = 0;
    }
  }
  if (pos > 0) report(run, " " + line);
}

}  // namespace

void TRINBIN(Run& run, int p, const double* moments, double* work, double* values) {
  (void)values;
  const int k = p - 1;
  if (k < 1) return;
  // 1-3. The correlations: R of the predictors, r with the dependent one.
  std::vector<double> full(moments, moments + static_cast<std::size_t>(p) * (p + 1) / 2);
  std::vector<int> kd(p);
  STAND(full.data(), p, kd.data(), full.data());
  Predictors pr;
  pr.k = k;
  pr.r.resize(k);
  pr.R.resize(static_cast<std::size_t>(k) * (k + 1) / 2);
  for (int i = 1; i <= k; ++i) {
    pr.r[i - 1] = full[static_cast<std::size_t>(IDSYMM(i + 1, 1) - 1)];
    for (int j = 1; j <= i; ++j)
      pr.R[static_cast<std::size_t>(IDSYMM(i, j) - 1)] =
          i == j ? 1.0 : full[static_cast<std::size_t>(IDSYMM(i + 1, j + 1) - 1)];
  }
  pr.A = pr.R;
  for (int i = 1; i <= k; ++i) pr.A[static_cast<std::size_t>(IDSYMM(i, i) - 1)] = 0.0;
  // 4.
  std::vector<double> W1;
  if (run.IBINTR == 2) {
    BINRYW(run, pr, W1);
  } else {
    TRINRYW(run, pr, W1);
    TRIZRO(run, W1);
  }
  std::copy(W1.begin(), W1.end(), work);
}

}  // namespace zav
