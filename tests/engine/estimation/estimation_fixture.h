// Test support: one group's model, its sample moments and every array of
// an estimation pass, filled directly (as the set-up phases leave them) so
// that the estimation phase and its kernel can be run in-process. The
// model is built element by element with the model tests' builder; S is
// read from the reference data (raw cases or a /MATRIX section).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"

namespace zav::test {

// A variable or parameter name such as "E7" (appended, not concatenated:
// the compiler's overlap check misfires on the + form).
inline std::string var_name(const char* letter, long number) {
  std::string s(letter);
  s += std::to_string(number);
  return s;
}

inline std::string reference_path(const std::string& name) {
  return std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name;
}

// Packed covariance matrix (divisor n - 1) of the raw cases of `file`,
// variables `order` (1-based columns) in that order.
inline std::vector<double> raw_covariance(const std::string& file, const std::vector<int>& order, int& n,
                                          int max_cases = -1) {
  std::ifstream in(reference_path(file));
  std::vector<std::vector<double>> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::vector<double> v;
    for (double x; ls >> x;) v.push_back(x);
    if (!v.empty()) cases.push_back(v);
    if (max_cases > 0 && static_cast<int>(cases.size()) == max_cases) break;
  }
  n = static_cast<int>(cases.size());
  const int p = static_cast<int>(order.size());
  std::vector<double> mean(p, 0.0), S(p * (p + 1) / 2, 0.0);
  for (auto& c : cases)
    for (int i = 0; i < p; ++i) mean[i] += c[order[i] - 1] / n;
  for (auto& c : cases)
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j)
        S[i * (i - 1) / 2 + j - 1] +=
            (c[order[i - 1] - 1] - mean[i - 1]) * (c[order[j - 1] - 1] - mean[j - 1]) / (n - 1);
  return S;
}

// The lower triangle of the /MATRIX section of a command file.
inline std::vector<double> matrix_section(const std::string& file) {
  std::ifstream in(reference_path(file));
  std::vector<double> S;
  bool on = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("/END", 0) == 0) break;
    if (line.rfind("/MATRIX", 0) == 0) {
      on = true;
      continue;
    }
    if (!on) continue;
    std::istringstream ls(line);
    for (double x; ls >> x;) S.push_back(x);
  }
  return S;
}

struct ReferenceValue {
  std::string kind, first, second;
  double estimate = 0.0, se = 0.0;
};
inline std::vector<ReferenceValue> reference_estimates(const std::string& file) {
  std::ifstream in(reference_path(file));
  std::vector<ReferenceValue> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string c; std::getline(ls, c, ',');) f.push_back(c);
    if (f.size() < 6) continue;
    out.push_back({f[1], f[2], f[3], std::stod(f[4]), std::stod(f[5])});
  }
  return out;
}
inline double reference_fit(const std::string& file, const std::string& measure) {
  std::ifstream in(reference_path(file));
  for (std::string line; std::getline(in, line);) {
    const auto c = line.find(',');
    if (c != std::string::npos && line.substr(0, c) == measure) return std::stod(line.substr(c + 1));
  }
  return -1.0;
}

// One pass's arrays around a model; `name(k)` is the reference name of
// free parameter k ("path V1 F1", "variance E1 E1", "covariance F1 F2").
struct PhaseFixture {
  ListingRun lr;
  Run& run = lr.run;
  GroupModel model;
  std::vector<std::string> names;  // per free parameter, in parameter order
  std::unique_ptr<CurrentGroup> current;
  std::vector<double> ce, startce, S, W, sigma, sigma2, gst, delta, x0, H, lsse, work, cnu, binv, means;
  std::vector<float> pmin, pmax, hist, C, CC;
  std::vector<std::int32_t> inn, flags, iwork;
  std::vector<int> kd;
  std::vector<char> pnames;
  EstimationArrays a;
  zav::GroupModel view;
  std::ostringstream console_out;
  std::istringstream console_in;

  PhaseFixture(GroupModel m, std::vector<std::string> n) : model(std::move(m)), names(std::move(n)) {}

  int np() const { return static_cast<int>(model.phir.size() + model.gamr.size() + model.betr.size()); }

  // Makes the group current and lays out every array; S in model order.
  void prepare(const std::vector<double>& s, int ncases, int ncon = 0) {
    run.console = Console(console_out, console_in);
    run.NGRDEF = 1;
    model.ncons = ncon;
    run.GroupCounts[0][GC_NCASES - 1] = ncases;
    current = std::make_unique<CurrentGroup>(run, model);
    run.GroupCounts[0][GC_NCASES - 1] = ncases;
    RECVAR(run, 1, nullptr, 0);
    const BWVarsRecord& b = run.BWVARS;
    run.RunTotals.JLPGB = np();
    run.RunTotals.JNCON = ncon;
    run.GroupDivisor = static_cast<float>(ncases - 1);
    run.TECH.CONVCR = 1.0e-6f;
    const int NP = np(), NB = NP + ncon + 1, NV2 = b.NV2;
    ce.clear();
    ce.insert(ce.end(), model.phir.begin(), model.phir.end());
    ce.insert(ce.end(), model.gamr.begin(), model.gamr.end());
    ce.insert(ce.end(), model.betr.begin(), model.betr.end());
    const std::vector<double> fixed = model.fixed();
    ce.insert(ce.end(), fixed.begin(), fixed.end());
    S = s;
    W.assign(NV2, 0.0);
    sigma.assign(NV2, 0.0);
    sigma2.assign(NV2, 0.0);
    gst.assign(NB + 1, 0.0);
    delta.assign(NB + 1, 0.0);
    x0.assign(NP + 1, 0.0);
    H.assign(static_cast<std::size_t>(NB) * (NB + 1) / 2 + 1, 0.0);
    lsse.assign(NP + 1, 0.0);
    const int limit = 1000;
    hist.assign(4 * (limit + 2), 0.0f);
    work.assign(200000 + 20 * static_cast<std::size_t>(NB) * NB + 20 * NV2 * NP, 0.0);
    cnu.assign(b.N * b.M + 1, 0.0);
    binv.assign(b.M * b.M + 1, 0.0);
    means.assign(b.NV, 0.0);
    pmin.assign(NP, -1.0e35f);
    pmax.assign(NP, 1.0e35f);
    // Variances cannot be negative.
    for (int i = 1; i <= b.N; ++i) {
      const std::int32_t k = model.isp[i * (i + 1) / 2 - 1];
      if (k > 0) pmin[k - 1] = 0.0f;
    }
    C.assign(static_cast<std::size_t>(NP) * (ncon > 0 ? ncon : 1), 0.0f);
    CC.assign(ncon > 0 ? ncon : 1, 0.0f);
    inn.assign(2 * NB + 2, 0);
    flags.assign(NP + 1, 0);
    iwork.assign(4 * (b.M + b.N + b.NV) + 8, 0);
    kd.assign(NB + b.NV + 2, 0);
    for (std::size_t i = 0; i < kd.size(); ++i) kd[i] = static_cast<int>(i * (i + 1) / 2);
    pnames.assign(8 * static_cast<std::size_t>(NP) + 8, ' ');
    a = EstimationArrays{};
    a.ISP = model.isp.data();
    a.ISG = model.isg.data();
    a.ISB = model.isb.data();
    a.NPRH = current->nprh.data();
    a.IPP = current->ipp.data();
    a.NGC = current->ngc.data();
    a.LPGC = current->lpgc.data();
    a.CE = ce.data();
    a.StartCE = startce.data();
    a.PMIN = pmin.data();
    a.PMAX = pmax.data();
    a.C = C.data();
    a.CC = CC.data();
    a.S = S.data();
    a.W = W.data();
    a.Means = means.data();
    a.ParameterNames = pnames.data();
    a.INN = inn.data();
    a.Flags = flags.data();
    a.GST = gst.data();
    a.DELTA = delta.data();
    a.X0 = x0.data();
    a.H = H.data();
    a.Sigma = sigma.data();
    a.Sigma2 = sigma2.data();
    a.LsStandardErrors = lsse.data();
    a.IterationHistory = hist.data();
    a.HistoryLimit = limit;
    a.KD = kd.data();
    a.Work = work.data();
    a.WorkLength = static_cast<long long>(work.size());
    a.IntWork = iwork.data();
    a.CNU = cnu.data();
    a.BINV = binv.data();
    a.FreeWords = 1;
    view = zav::GroupModel{};
    view.ISP = a.ISP;
    view.ISG = a.ISG;
    view.ISB = a.ISB;
    view.CE = ce.data();
    view.FIXED = ce.data() + NP;
    view.NPRH = a.NPRH;
    view.IPP = a.IPP;
    view.NGC = a.NGC;
    view.LPGC = a.LPGC;
    view.CNU = cnu.data();
    view.BINV = binv.data();
    view.WN = work.data() + work.size() - (b.N + 2);
    view.IWORK = iwork.data() + 3 * (b.M + b.N + b.NV);
  }

  // Default start values, then the start copy the driver keeps.
  void start_values() {
    DEFLCE(run, view, S.data());
    startce = ce;
    a.StartCE = startce.data();
  }

  void run_methods(int first, int last, int step) {
    run.SPECIFICATIONS.ITI = first;
    run.SPECIFICATIONS.ITF = last;
    run.SPECIFICATIONS.ITM = step;
    // RECVAR takes the group's last method from its counts.
    run.GroupCounts[0][GC_ITF - 1] = last;
    if (run.units.is_open(run.IOUNIT.job_scratch) == false)
      run.units.open(run.IOUNIT.job_scratch, "", UnitStatus::Scratch, UnitForm::Unformatted);
    SAVE3S(run, a);
  }

  // Estimate of parameter k in the model's sign: Beta values are held
  // negated unless the report has turned them (run.BetaPrintedSign).
  double estimate(int k) const {
    const int nb0 = static_cast<int>(model.phir.size() + model.gamr.size());
    return k > nb0 && !run.BetaPrintedSign ? -ce[k - 1] : ce[k - 1];
  }
  std::vector<double> standard_errors() {
    std::vector<double> se(np(), 0.0);
    std::vector<double> cov(H.begin(), H.begin() + np() * (np() + 1) / 2);
    CSE(run, run.IOUNIT.report, run.GroupDivisor, se.data(), np(), cov.data(), pnames.data(), 0);
    return se;
  }
  int find(const std::string& kind, const std::string& first, const std::string& second) const {
    for (int k = 0; k < np(); ++k)
      if (names[k] == kind + " " + first + " " + second) return k + 1;
    return 0;
  }
  std::vector<std::string> progress() const {
    std::vector<std::string> out;
    std::istringstream in(console_out.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

// The hs9 model: nine V's on three correlated factors with unit variances.
// Independent positions: F1-F3 (1-3), E1-E9 (4-12).
struct ModelSpec {
  GroupModel m;
  std::vector<std::string> names;
};

inline ModelSpec hs9_model() {
  GroupModel m(9, 0, 0, 3, 9, 0);
  std::vector<std::string> names;
  std::vector<std::string> phi_names, gam_names;
  // Phi in packed order by rows: F1; F2,F1 F2; F3,F1 F3,F2 F3; then E's.
  m.phi(1, 1, 1.0, false);
  m.phi(2, 1, 9999.0);
  phi_names.push_back("covariance F1 F2");
  m.phi(2, 2, 1.0, false);
  m.phi(3, 1, 9999.0);
  phi_names.push_back("covariance F1 F3");
  m.phi(3, 2, 9999.0);
  phi_names.push_back("covariance F2 F3");
  m.phi(3, 3, 1.0, false);
  for (int e = 1; e <= 9; ++e) {
    m.phi(3 + e, 3 + e, 9999.0);
    phi_names.push_back(var_name("variance E", e) + var_name(" E", e));
  }
  // Gamma by rows: V_i on its factor and on E_i.
  for (int v = 1; v <= 9; ++v) {
    const int f = (v - 1) / 3 + 1;
    m.gamma(v, f, 9999.0);
    gam_names.push_back(var_name("path V", v) + var_name(" F", f));
    m.gamma(v, 3 + v, 1.0, false);
  }
  names = phi_names;
  names.insert(names.end(), gam_names.begin(), gam_names.end());
  return {m, names};
}

// The poldem model. Dependent: V1-V11 (1-11), F2 (12), F3 (13).
// Independent: F1 (1), E1-E11 (2-12), D2 (13), D3 (14).
inline ModelSpec poldem_model(double v5_loading = 1.0) {
  GroupModel m(11, 2, 0, 1, 11, 2);
  std::vector<std::string> phi, gam, bet;
  // Phi by rows.
  m.phi(1, 1, 9999.0);
  phi.push_back("variance F1 F1");
  const int cov_pairs[6][2] = {{5, 1}, {4, 2}, {6, 2}, {7, 3}, {8, 4}, {8, 6}};
  for (int e = 1; e <= 11; ++e) {
    // covariances of E_e with earlier E's (row e, columns before it)
    for (auto& c : cov_pairs)
      if (c[0] == e) {
        m.phi(1 + e, 1 + c[1], 9999.0);
        phi.push_back(var_name("covariance E", c[1]) + var_name(" E", e));
      }
    m.phi(1 + e, 1 + e, 9999.0);
    phi.push_back(var_name("variance E", e) + var_name(" E", e));
  }
  m.phi(13, 13, 9999.0);
  phi.push_back("variance D2 D2");
  m.phi(14, 14, 9999.0);
  phi.push_back("variance D3 D3");
  // Gamma by rows: E's and D's fixed at 1, V9 = F1 fixed, V10, V11 on F1,
  // F2 and F3 on F1.
  for (int v = 1; v <= 11; ++v) {
    if (v == 9) m.gamma(9, 1, 1.0, false);
    if (v == 10 || v == 11) {
      m.gamma(v, 1, 9999.0);
      gam.push_back(var_name("path V", v) + " F1");
    }
    m.gamma(v, 1 + v, 1.0, false);
  }
  m.gamma(12, 1, 9999.0);
  gam.push_back("path F2 F1");
  m.gamma(12, 13, 1.0, false);
  m.gamma(13, 1, 9999.0);
  gam.push_back("path F3 F1");
  m.gamma(13, 14, 1.0, false);
  // Beta by rows: V1-V4 on F2, V5-V8 on F3, F3 on F2.
  for (int v = 1; v <= 8; ++v) {
    const int f = v <= 4 ? 12 : 13;
    if (v == 1) {
      m.beta(v, f, 1.0, false);
    } else if (v == 5) {
      m.beta(v, f, v5_loading, false);
    } else {
      m.beta(v, f, 9999.0);
      bet.push_back(var_name("path V", v) + (f == 12 ? " F2" : " F3"));
    }
  }
  m.beta(13, 12, 9999.0);
  bet.push_back("path F3 F2");
  std::vector<std::string> names = phi;
  names.insert(names.end(), gam.begin(), gam.end());
  names.insert(names.end(), bet.begin(), bet.end());
  return {m, names};
}

}  // namespace zav::test
