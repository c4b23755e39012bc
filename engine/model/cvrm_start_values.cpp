// Default start values of the models that the CV and RM statements
// generate: the parameters the analysed matrix determines directly, then
// the rest from the generated equality constraints, one constraint at a
// time in the order they were generated.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/cvrm_common.h"
#include "model/model.h"

namespace zav {

namespace {

constexpr double kUnset = 9999.0;

bool unset(double v) { return std::fabs(v) == kUnset; }

// The group's start values addressed by run row h of the constraint
// matrix (group offset plus the parameter's number in the group), the
// one convention of the setters and of the constraint solving.
class StartValues {
 public:
  StartValues(Run& run, double* values)
      : values_(values), offset_(cvrm::free_offset(run, run.IGROUP)), nfree_(run.BWVARS.NFREE) {}
  bool in_group(int h) const { return h > offset_ && h <= offset_ + nfree_; }
  double& at(int h) { return values_[h - offset_ - 1]; }
  // Sets the parameter with number `k` within the group.
  void set_own(int k, double v) {
    if (k >= 1 && k <= nfree_) values_[k - 1] = v;
  }
  void clear() { std::fill(values_, values_ + std::max(nfree_, 0), kUnset); }

 private:
  double* values_;
  int offset_;
  int nfree_;
};

// Each constraint row in turn: the last unset parameter of the row is
// solved for from the set ones.
void solve(Run& run, StartValues& x, const float* constraints) {
  const int jl = run.RunTotals.JLPGB;
  for (int r = 0; r < run.BWVARS.NCONST; ++r) {
    const float* row = constraints + static_cast<long>(r) * jl;
    double sum = 0.0;
    int u = 0;
    for (int h = 1; h <= jl; ++h) {
      const double a = row[h - 1];
      if (a == 0.0 || !x.in_group(h)) continue;
      if (unset(x.at(h)))
        u = h;
      else
        sum += a * x.at(h);
    }
    if (u > 0) x.at(u) = sum / -static_cast<double>(row[u - 1]);
  }
}

}  // namespace

void DEFLCV(Run& run, double* values, const double* moments, const float* constraints) {
  StartValues x(run, values);
  x.clear();
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const bool form1 = cv.CvForm == 1 || cv.RmForm == 1;
  for (int b = 1; b <= run.BWVARS.NDV; ++b) {
    const int bb = b * (b + 1) / 2;
    x.set_own(form1 ? bb : b, moments[bb - 1]);
  }
  solve(run, x, constraints);
}

void DEFLCV4(Run& run, double* values, const double* moments, const float* constraints, double* work) {
  StartValues x(run, values);
  x.clear();
  const BWVarsRecord& b = run.BWVARS;
  const std::vector<std::int32_t>& order = run.CvRmSettings.FittingOrder;
  auto at = [&](int k) {
    return k <= static_cast<int>(order.size()) ? order[static_cast<std::size_t>(k - 1)] : k;
  };
  // CONSTR4 left the codes of the adjacent error covariances in `work`.
  for (int k = 2; k <= b.NDV; ++k) {
    const int prev = at(k - 1), cur = at(k);
    x.set_own(static_cast<int>(work[k - 1]), moments[cvrm::packed(prev, cur) - 1]);
  }
  solve(run, x, constraints);
}

void DEFLRM(Run& run, double* values, const double* moments, const float* constraints) {
  StartValues x(run, values);
  x.clear();
  const BWVarsRecord& b = run.BWVARS;
  const std::vector<std::int32_t>& order = run.CvRmSettings.FittingOrder;
  auto at = [&](int k) {
    return k <= static_cast<int>(order.size()) ? order[static_cast<std::size_t>(k - 1)] : k;
  };
  const long pstar = static_cast<long>(b.NDV) * (b.NDV + 1) / 2;
  double previous = 0.0;
  for (int k = 1; k <= b.NDV; ++k) {
    const int v = at(k);
    const double mean = moments[pstar + v - 1];
    x.set_own(b.NFPHI + v, run.CvRmSettings.RmForm == 3 ? std::max(mean - previous, 0.0) : mean);
    previous = mean;
  }
  solve(run, x, constraints);
}

void cvrm_component_start_values(Run& run, double* values, const double* moments, const float* constraints) {
  CvRmSettingsRecord& cv = run.CvRmSettings;
  const std::vector<std::int32_t> kept = cv.FittingOrder;
  const std::size_t g = static_cast<std::size_t>(std::max(run.IGROUP, 1));
  if (cv.GroupFittingOrders.size() >= g) cv.FittingOrder = cv.GroupFittingOrders[g - 1];
  double* own = values + cvrm::free_offset(run, run.IGROUP);
  if (run.BWVARS.IANALY == 12)
    DEFLRM(run, own, moments, constraints);
  else
    DEFLCV(run, own, moments, constraints);
  cv.FittingOrder = kept;
}

}  // namespace zav
