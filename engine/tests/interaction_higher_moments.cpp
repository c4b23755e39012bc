// The higher moments of an interaction model's data: the automatic choice
// of the third-order moments that identify the F products (INT3FL with
// GETVARS, GETFACS and the one-factor fit MINRES1), the fourth-order
// matrix of the moment vector (INTFRTH) and the printed tables of the
// third-order moments (INT3RD).
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"
#include "tests/interactions.h"

namespace zav {

namespace {

const std::string k15(15, ' ');
constexpr int kExpansions = 11;

// The dependent V's (places 1..NDV) with a non-zero code on any of the
// listed columns: Beta columns of dependent factors, or Gamma columns of
// independent ones.
std::vector<int> GETVARS(const Run& run, const std::vector<int>& list, const std::int32_t* codes) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> found;
  for (int v = 1; v <= b.NDV; ++v)
    for (int c : list)
      if (codes[static_cast<long long>(c - 1) * b.M + (v - 1)] != 0) {
        found.push_back(v);
        break;
      }
  return found;
}

// The dependent F's (dependent places NDV+1..M) with a non-zero code on any
// of the listed columns.
std::vector<int> GETFACS(const Run& run, const std::vector<int>& list, const std::int32_t* codes) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> found;
  for (int f = b.NDV + 1; f <= b.M; ++f)
    for (int c : list)
      if (codes[static_cast<long long>(c - 1) * b.M + (f - 1)] != 0) {
        found.push_back(f);
        break;
      }
  return found;
}

std::string dependent_label(const BWVarsRecord& b, int place) {
  return place <= b.NDV ? "V" + std::to_string(b.DVLIST[place - 1])
                        : "F" + std::to_string(b.DFLIST[place - b.NDV - 1]);
}

std::string independent_label(const BWVarsRecord& b, int k) {
  if (k <= b.NIV) return "V" + std::to_string(b.IVLIST[k - 1]);
  if (k <= b.NIV + b.NIF) return "F" + std::to_string(b.IFLIST[k - b.NIV - 1]);
  if (k <= b.NIV + b.NIF + b.NE) return "E" + std::to_string(b.ELIST[k - b.NIV - b.NIF - 1]);
  return "D" + std::to_string(b.DLIST[k - b.NIV - b.NIF - b.NE - 1]);
}

std::string label4(const std::string& s) {
  std::string out = s.substr(0, 4);
  out.resize(4, ' ');
  return out;
}

}  // namespace

// MINRES1 (Harman and Jones 1966, one factor): the loadings of the
// correlation matrix R (h x h, full) that minimise the off-diagonal
// residuals, by coordinate sweeps. A loading whose other loadings are all
// 0 stays as it is; the largest loading in magnitude is returned, the
// later indicator on a tie.
int MINRES1(const std::vector<double>& R, int h, std::vector<double>& loading) {
  loading.assign(static_cast<std::size_t>(h), 0.0);
  std::vector<double> r = R;
  for (int i = 0; i < h; ++i) {
    double s = 0.0;
    for (int j = 0; j < h; ++j) s += r[static_cast<std::size_t>(i * h + j)];
    loading[i] = s / h;
  }
  for (int i = 0; i < h; ++i) r[static_cast<std::size_t>(i * h + i)] = 0.0;
  for (int sweep = 0; sweep < 500; ++sweep) {
    double largest = 0.0;
    for (int i = 0; i < h; ++i) {
      double num = 0.0, den = 0.0;
      for (int j = 0; j < h; ++j) {
        num += r[static_cast<std::size_t>(i * h + j)] * loading[j];
        if (j != i) den += loading[j] * loading[j];
      }
      if (den == 0.0) continue;
      const double v = std::clamp(num / den, -1.0, 1.0);
      largest = std::max(largest, std::fabs(v - loading[i]));
      loading[i] = v;
    }
    if (largest < 1.0E-4) break;
  }
  int best = 0;
  for (int i = 1; i < h; ++i)
    if (std::fabs(loading[i]) >= std::fabs(loading[best])) best = i;
  return best + 1;
}

// INT3FL. `covariance` returns the sample covariance of two dependent V's
// (places among the dependent V's).
int INT3FL(Run& run, const std::int32_t* frecords, std::int32_t* third, const std::int32_t* isg,
           const std::int32_t* isb, const std::function<double(int, int)>& covariance) {
  const BWVarsRecord& b = run.BWVARS;
  if (run.INTCOM.ThirdOrderCount != run.INTCOM.FProductCount || run.INTCOM.FProductCount < 1 || third[0] >= 1)
    return 0;
  report_blank(run);
  report_blank(run);
  report(run, "ZAV CHOSE THESE 3RD-ORDER MOMENTS FOR F-INTERACTIONS:");
  report(run, " FACTOR   VARIABLES");
  for (int k = 0; k < run.INTCOM.FProductCount; ++k) {
    const std::int32_t* f = frecords + 4 * k;
    int chosen[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r) {
      // The product factor is searched from the dependent side, its two
      // factors from the independent side.
      std::vector<int> list = {f[r]};
      std::vector<int> found = GETVARS(run, list, r == 0 ? isb : isg);
      for (int e = 1; found.empty() && e <= kExpansions; ++e) {
        list = GETFACS(run, list, e == 1 && r > 0 ? isg : isb);
        if (list.empty()) break;
        found = GETVARS(run, list, isb);
      }
      if (found.empty()) {
        if (SHOWMSG(run, 1, 46)) {
          report_blank(run);
          report(run, "*** ERROR *** NO 3RD-ORDER MOMENT COULD BE FOUND FOR " +
                          label4(r == 0 ? dependent_label(b, f[0]) : independent_label(b, f[r])));
          report(run, k15 + "SO YOU MUST SPECIFY 3RD-ORDER MOMENTS.");
        }
        return r == 0 ? f[0] : f[r];
      }
      if (found.size() == 1) {
        chosen[r] = found[0];
        continue;
      }
      const int h = static_cast<int>(found.size());
      std::vector<double> R(static_cast<std::size_t>(h) * h);
      for (int i = 0; i < h; ++i)
        for (int j = 0; j < h; ++j) {
          const double sij = covariance(found[i], found[j]);
          const double sii = covariance(found[i], found[i]), sjj = covariance(found[j], found[j]);
          R[static_cast<std::size_t>(i * h + j)] = sii > 0 && sjj > 0 ? sij / std::sqrt(sii * sjj) : 0.0;
        }
      std::vector<double> loading;
      chosen[r] = found[static_cast<std::size_t>(MINRES1(R, h, loading) - 1)];
    }
    std::sort(chosen, chosen + 3);
    std::int32_t* t = third + 4 * k;
    t[0] = chosen[0];
    t[1] = chosen[1];
    t[2] = chosen[2];
    t[3] = kThirdOrder;
    std::string line = " " + label4(dependent_label(b, f[0])) + "    ";
    for (int v : chosen) line += " " + label4(dependent_label(b, v));
    report(run, line);
  }
  return 0;
}

void INTFRTH(Run& run, int n, int p, const double* cases, int ld, const double* means, bool with_means,
             const std::int32_t* third, const double* S, double* fourth) {
  const int nthird = run.INTCOM.ThirdOrderCount;
  const int q = p * (p + 1) / 2 + (with_means ? p + 1 : 0);
  const int m = q + nthird;
  std::fill(fourth, fourth + static_cast<long long>(m) * (m + 1) / 2, 0.0);
  std::vector<double> mean(static_cast<std::size_t>(m), 0.0), x(static_cast<std::size_t>(m)),
      diff(static_cast<std::size_t>(m)), d(static_cast<std::size_t>(p));
  auto s = [&](int i, int j) {
    const int hi = std::max(i, j), lo = std::min(i, j);
    return S[static_cast<long long>(hi) * (hi - 1) / 2 + lo - 1];
  };
  for (int c = 1; c <= n; ++c) {
    for (int i = 0; i < p; ++i) d[i] = cases[static_cast<long long>(i) * ld + (c - 1)] - means[i];
    int k = 0;
    for (int i = 0; i < p; ++i)
      for (int j = 0; j <= i; ++j) x[k++] = d[i] * d[j];
    if (with_means) {
      for (int i = 0; i < p; ++i) x[k++] = cases[static_cast<long long>(i) * ld + (c - 1)];
      x[k++] = 1.0;
    }
    for (int r = 0; r < nthird; ++r) {
      const int a = third[4 * r], b = third[4 * r + 1], e = third[4 * r + 2];
      x[k++] =
          d[a - 1] * d[b - 1] * d[e - 1] - (d[a - 1] * s(b, e) + d[b - 1] * s(a, e) + d[e - 1] * s(a, b));
    }
    for (int i = 0; i < m; ++i) {
      diff[i] = x[i] - mean[i];
      mean[i] += diff[i] / c;
    }
    for (int i = 0; i < m; ++i)
      for (int j = 0; j <= i; ++j)
        fourth[static_cast<long long>(i + 1) * i / 2 + j] += diff[i] * (x[j] - mean[j]);
  }
  if (n > 1)
    for (long long i = 0; i < static_cast<long long>(m) * (m + 1) / 2; ++i) fourth[i] /= (n - 1);
  if (with_means) fourth[static_cast<long long>(q) * (q - 1) / 2 + q - 1] = 1.0;
}

void INT3RD(Run& run, int kind, const std::int32_t* third, const double* values) {
  static const char* const titles[3] = {"3RD-ORDER SAMPLE MOMENTS", "3RD-ORDER MODEL MOMENTS",
                                        "3RD-ORDER RESIDUALS"};
  const BWVarsRecord& b = run.BWVARS;
  report_blank(run);
  report_blank(run);
  report(run, std::string(" ") + titles[std::clamp(kind, 1, 3) - 1]);
  report_blank(run);
  report_blank(run);
  report(run, "   VARIABLES       MOMENT");
  const int decimals = run.PRTINF.JDIGIT > 0 ? run.PRTINF.JDIGIT : 3;
  for (int r = 0; r < run.INTCOM.ThirdOrderCount; ++r) {
    std::string line;
    for (int w = 0; w < 3; ++w) line += " " + label4(dependent_label(b, third[4 * r + w]));
    const double sample = values[2 * r], model = values[2 * r + 1];
    const double v = kind == 1 ? sample : (kind == 2 ? model : sample - model);
    report(run, line + edit_F(v, 10, decimals));
  }
}

}  // namespace zav
