// The confirmatory factor model built from the rotated loadings: every
// variable loads on the factors whose loading was kept (the loading its
// start value), factor variances are fixed at 1, the factors correlate
// when FC=YES, and every variable has its own error. FACFINL writes it into
// the current group's model structure; FACSHOW prints it in the model
// language.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/exploratory.h"
#include "factor/factor.h"

namespace zav {

namespace {

// Row-wise lower triangle, so the order N never enters the index: pk(2, 1) = 2*3/2 + 1 = 4.
inline std::size_t pk(int i, int j) {  // 0-based packed position, i >= j
  return static_cast<std::size_t>(i) * (i + 1) / 2 + j;
}

// "E4-E9" for a run of consecutive numbers, else the names listed.
std::string name_range(char kind, const std::vector<std::int32_t>& numbers) {
  bool consecutive = true;
  for (std::size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] != numbers[i - 1] + 1) consecutive = false;
  if (consecutive)
    return std::string(1, kind) + std::to_string(numbers.front()) + "-" + kind +
           std::to_string(numbers.back());
  std::string s;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    s += (i ? "," : "") + std::string(1, kind) + std::to_string(numbers[i]);
  return s;
}

}  // namespace

// In the three code arrays 0 means no parameter, -1 a fixed entry, and a positive number a free
// parameter. ISP numbers its parameters from 1 and ISG starts again from 1, so gamma parameter g
// has its start value at values[free_phi + g - 1]. A is p x k by columns. With p = 3, k = 2 and
// correlated factors, ISP has 15 entries: the covariance is parameter 1 and the error variances
// are 2 to 4.
ConfirmatoryModel build_confirmatory_model(int p, int k, const double* A, bool correlated) {
  ConfirmatoryModel m;
  const int N = k + p;
  m.ISP.assign(static_cast<std::size_t>(N) * (N + 1) / 2, 0);
  // Factors take rows 0 to k-1 and errors rows k to N-1; errors get a diagonal entry only, so they
  // stay uncorrelated.
  for (int i = 0; i < N; ++i) {
    if (i < k) {
      for (int j = 0; j < i; ++j)
        if (correlated) m.ISP[pk(i, j)] = ++m.free_phi;
      m.ISP[pk(i, i)] = -1;
    } else {
      m.ISP[pk(i, i)] = ++m.free_phi;
    }
  }
  // free_phi has to be final here, because the loadings are appended behind these entries.
  m.values.assign(static_cast<std::size_t>(m.free_phi), 9999.0);
  m.ISG.assign(static_cast<std::size_t>(p) * N, 0);
  for (int i = 0; i < p; ++i) {
    for (int j = 0; j < k; ++j) {
      const double a = A[static_cast<std::size_t>(j) * p + i];
      // An exact zero marks a dropped loading, so it gets neither a number nor a start value.
      if (a == 0.0) continue;
      // Numbers run variable by variable although ISG is stored by columns; the push below keeps
      // values in the same order.
      m.ISG[static_cast<std::size_t>(j) * p + i] = ++m.free_gamma;
      m.values.push_back(a);
    }
    m.ISG[static_cast<std::size_t>(k + i) * p + i] = -1;
  }
  m.ISB.assign(static_cast<std::size_t>(p) * p, 0);
  for (int i = 0; i < p; ++i) m.ISB[static_cast<std::size_t>(i) * p + i] = -1;
  return m;
}

std::vector<std::string> FACSHOW(const std::vector<std::int32_t>& vars, int k, const double* A,
                                 bool correlated) {
  const int p = static_cast<int>(vars.size());
  std::vector<std::string> out;
  out.push_back("");
  out.push_back(" CFA MODEL BASED ON ROTATED FACTORS:");
  out.push_back("");
  out.push_back(" /EQUATIONS");
  for (int i = 0; i < p; ++i) {
    std::string line = "V" + std::to_string(vars[i]) + " = ";
    for (int j = 0; j < k; ++j)
      if (A[static_cast<std::size_t>(j) * p + i] != 0.0) line += "*F" + std::to_string(j + 1) + " +";
    line += "E" + std::to_string(vars[i]) + ";";
    // Long equations are cut every 79 characters, which with the leading blank keeps a line within
    // 80; a cut may fall inside a name.
    for (std::size_t at = 0; at < line.size(); at += 79) out.push_back(" " + line.substr(at, 79));
  }
  out.push_back(" /VARIANCES");
  out.push_back(" " + name_range('E', vars) + " = *;");
  out.push_back(" F1-F" + std::to_string(k) + " = 1;");
  if (correlated && k > 1) {
    out.push_back(" /COVARIANCES");
    out.push_back(" F1-F" + std::to_string(k) + " = *;");
  }
  return out;
}

void FACFINL(Run& run, const double* work, std::int32_t* lists, std::int32_t* codes, double* values,
             bool print) {
  BWVarsRecord& b = run.BWVARS;
  const int g = std::max(run.IGROUP, 1);
  const int p = b.NDV, k = run.FACINF.FANFAC;
  const bool correlated = run.FACINF.FACORR == -1;
  std::vector<std::int32_t> vars(b.DVLIST, b.DVLIST + p);
  const ConfirmatoryModel m = build_confirmatory_model(p, k, work, correlated);

  // The lists of all groups lie end to end, so this group's part begins after the summed list
  // lengths of the groups before it.
  long long start = 0;
  for (int h = 1; h < g; ++h)
    for (int item = GC_NDV; item <= GC_ND; ++item) start += run.count(h, item);
  std::int32_t* l = lists + start;
  for (int i = 0; i < p; ++i) *l++ = vars[i];
  for (int j = 0; j < k; ++j) *l++ = j + 1;
  for (int i = 0; i < p; ++i) *l++ = vars[i];

  // Unlike lists, codes and values are filled from their start: ISP, ISG, then ISB, 15 + 15 + 9 =
  // 39 codes for p = 3, k = 2.
  std::copy(m.ISP.begin(), m.ISP.end(), codes);
  std::copy(m.ISG.begin(), m.ISG.end(), codes + m.ISP.size());
  std::copy(m.ISB.begin(), m.ISB.end(), codes + m.ISP.size() + m.ISG.size());
  std::copy(m.values.begin(), m.values.end(), values);
  if (print)
    for (const std::string& line : FACSHOW(vars, k, work, correlated)) report(run, line);

  b.NDF = 0;
  b.NIV = 0;
  b.NIF = k;
  b.NE = p;
  b.ND = 0;
  b.NFPHI = m.free_phi;
  b.NFGAM = m.free_gamma;
  b.NFBET = 0;
  b.NXPHI = b.NXGAM = b.NXBET = 0;
  b.NFREE = m.free_phi + m.free_gamma;
  b.NFIXED = 0;
  // The order must match the consecutive count items from GC_NDV on, as the loop stores by offset.
  const std::int32_t fields[12] = {b.NDV,   b.NDF,   b.NIV,   b.NIF,   b.NE,    b.ND,
                                   b.NFPHI, b.NFGAM, b.NFBET, b.NXPHI, b.NXGAM, b.NXBET};
  for (int i = 0; i < 12; ++i) run.count(g, GC_NDV + i) = fields[i];
  run.count(g, GC_NFREE) = b.NFREE;
  run.count(g, GC_NFIXED) = 0;
  RECVAR(run, g, lists, 1);
}

}  // namespace zav
