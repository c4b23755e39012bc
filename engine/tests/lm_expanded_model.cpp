// The expanded model of the Lagrange multiplier test: MODPAT walks the 22
// parameter sets of the LMTEST settings over the current group's code
// matrices (GENPHI and GENBET of the model, GENGAM here), NOFAPR applies
// the NOFREE and a priori lists, and number_expanded_model numbers the
// parameters (MODLEN), gives them their start values (GETSTA) and bounds
// (MODIND).
//
// A NOFREE entry on an element that is fixed non-zero in the model keeps
// the model's code: its matrix count drops by 1 and the numbering gives no
// negative code a number, so it has no FIXFRM entry, bounds or constraint
// row, and the model moments see its fixed value.
#include <algorithm>
#include <vector>

#include "model/code_matrices.h"
#include "model/lm_code_marking.h"
#include "tests/lm_model.h"

namespace zav {

namespace {

struct Kinds {
  int first[5] = {};  // 1-based first index of kinds 1..4
  int count[5] = {};
};

Kinds independent_kinds(const BWVarsRecord& b) {
  Kinds k;
  const int n[4] = {b.NIV, b.NIF, b.NE, b.ND};
  int at = 1;
  for (int i = 0; i < 4; ++i) {
    k.first[i + 1] = at;
    k.count[i + 1] = n[i];
    at += n[i];
  }
  return k;
}

Kinds dependent_kinds(const BWVarsRecord& b) {
  Kinds k;
  k.first[1] = 1;
  k.count[1] = b.NDV;
  k.first[2] = b.NDV + 1;
  k.count[2] = b.NDF;
  return k;
}

long phi_at(int i, int j) { return i >= j ? static_cast<long>(i) * (i - 1) / 2 + j - 1 : phi_at(j, i); }

}  // namespace

void GENGAM(Run& run, int ICODE, int& COUNT, const std::int32_t* ISG, std::int32_t* ISGM,
            const BlockRange& range, const std::int32_t* VLIST, int set) {
  const int I1 = range.I1, I2 = range.I2, J1 = range.J1, J2 = range.J2;
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  const bool blocks = run.NOYESV != 0 && VLIST != nullptr;
  for (int i = I1; i <= I2; ++i) {
    const int R = set == LM_GVE || set == LM_GFD ? GETED(run, i, ISG, M, N) : -1;
    const int bi = blocks ? lm_block_of(run, VLIST, [&](std::int32_t v) { return v == i; }) : 0;
    for (int j = J1; j <= J2; ++j) {
      const long at = static_cast<long>(j - 1) * M + (i - 1);
      const std::int32_t g = ISG[at];
      bool test = ICODE != 0;
      if (test && blocks) {
        const int bj = lm_block_of(
            run, VLIST, [&](std::int32_t v) { return v < 0 ? -v == j : GETED(run, v, ISG, M, N) == j; });
        test = bj <= bi && lm_lag_allowed(run, bi - bj);
      }
      std::int32_t out = 0;
      if (test) {
        ++COUNT;
        out = g > 0 ? 50 : g < 0 ? 2000 : ICODE;
      } else if (g != 0) {
        ++COUNT;
        out = g > 0 ? 50 : 2000;
      }
      // The fixed error or disturbance path of an equation is never a
      // candidate.
      if (j == R && g <= 0 && out != 0) {
        --COUNT;
        out = g;
      }
      ISGM[at] = out;
    }
  }
}

void MODPAT(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            LmGroupModel& m, const std::int32_t* VLIST) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  const auto& LMIDX = run.LMTINF.LMIDX;
  m.ISPM.assign(static_cast<std::size_t>(N) * (N + 1) / 2, 0);
  m.ISGM.assign(static_cast<std::size_t>(M) * N, 0);
  m.ISBM.assign(static_cast<std::size_t>(M) * M, 0);
  const Kinds ind = independent_kinds(b), dep = dependent_kinds(b);
  int count = 0;
  for (int a = 1; a <= 4; ++a)
    for (int c = 1; c <= a; ++c) {
      if (ind.count[a] == 0 || ind.count[c] == 0) continue;
      const int j = a * (a - 1) / 2 + c;
      GENPHI(run, LMIDX[j - 1], count, ISP, m.ISPM.data(), ISG,
             BlockRange{ind.first[a], ind.first[a] + ind.count[a] - 1, ind.first[c],
                        ind.first[c] + ind.count[c] - 1},
             VLIST);
    }
  m.NFRPM = count;
  count = 0;
  for (int a = 1; a <= 2; ++a)
    for (int c = 1; c <= 4; ++c) {
      if (dep.count[a] == 0 || ind.count[c] == 0) continue;
      const int j = 10 + 4 * (a - 1) + c;
      GENGAM(run, LMIDX[j - 1], count, ISG, m.ISGM.data(),
             BlockRange{dep.first[a], dep.first[a] + dep.count[a] - 1, ind.first[c],
                        ind.first[c] + ind.count[c] - 1},
             VLIST, j);
    }
  m.NFRGM = count;
  count = 0;
  for (int a = 1; a <= 2; ++a)
    for (int c = 1; c <= 2; ++c) {
      if (dep.count[a] == 0 || dep.count[c] == 0) continue;
      const int j = 18 + 2 * (a - 1) + c;
      GENBET(run, LMIDX[j - 1], M, count, ISB, m.ISBM.data(),
             BlockRange{dep.first[a], dep.first[a] + dep.count[a] - 1, dep.first[c],
                        dep.first[c] + dep.count[c] - 1},
             VLIST);
    }
  m.NFRBM = count;
  m.LPGBM = m.NFRPM + m.NFRGM + m.NFRBM;
}

void NOFAPR(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            LmGroupModel& m, const std::int32_t* LMLIST, int groups, int group) {
  const LmTestSettings& lm = run.LMTINF;
  const int M = run.BWVARS.M;
  // The element of a coded entry: its expanded code, its model code and
  // the count of its matrix; false for an entry of another group.
  struct Element {
    std::int32_t* expanded = nullptr;
    std::int32_t model = 0;
    int* count = nullptr;
    bool beta_diagonal = false;
  };
  auto element = [&](std::int32_t e, Element& el) {
    if (groups > 1) {
      if (e / 10000000 + 1 != group) return false;
      e %= 10000000;
    }
    const int mat = e / 1000000, r = (e / 1000) % 1000, c = e % 1000;
    if (r < 1 || c < 1) return false;
    if (mat <= 1) {
      const long at = phi_at(r, c);
      if (at >= static_cast<long>(m.ISPM.size())) return false;
      el = {&m.ISPM[at], ISP[at], &m.NFRPM, false};
    } else {
      const long at = static_cast<long>(c - 1) * M + (r - 1);
      if (mat == 2) {
        if (at >= static_cast<long>(m.ISGM.size())) return false;
        el = {&m.ISGM[at], ISG[at], &m.NFRGM, false};
      } else {
        if (at >= static_cast<long>(m.ISBM.size())) return false;
        el = {&m.ISBM[at], ISB[at], &m.NFRBM, r == c};
      }
    }
    return true;
  };
  if (lm.JLMFRE != 0)
    for (int k = 0; k < lm.NLMFRE; ++k) {
      Element el;
      if (!element(LMLIST[k], el) || *el.expanded <= 0 || el.model > 0) continue;
      *el.expanded = el.model < 0 ? el.model : 0;
      --*el.count;
    }
  if (lm.JLMAPR > 0)
    for (int k = 1; k <= lm.NLMAPR; ++k) {
      Element el;
      if (!element(LMLIST[lm.NLMFRE + k - 1], el) || el.beta_diagonal) continue;
      if (*el.expanded < 1) ++*el.count;
      *el.expanded = 1000 + k;
    }
  m.LPGBM = m.NFRPM + m.NFRGM + m.NFRBM;
}

void number_expanded_model(Run& run, const std::int32_t* ISP, const std::int32_t* ISG,
                           const std::int32_t* ISB, LmGroupModel& m, const double* CE, const double* FIXED,
                           const float* PMIN, const float* PMAX) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  m.FIXFRM.assign(static_cast<std::size_t>(m.LPGBM), 0);
  m.CEM.assign(static_cast<std::size_t>(m.LPGBM), 0.0);
  // MODLEN: every positive code becomes the next number of its matrix;
  // FIXFRM keeps its test code (0 for a free parameter of the model).
  // GETSTA: the start value from the model's code.
  int k = 0, nonzero = 0;
  // The place of each parameter that is free in the model in the model's
  // free vector (its bounds); -1 for a candidate.
  std::vector<int> free_place(static_cast<std::size_t>(m.LPGBM), -1);
  auto number = [&](std::int32_t& e, std::int32_t model, int kind) {
    if (e == 0) return;
    ++nonzero;
    if (e < 0) return;
    ++k;
    const int offset = kind == 1 ? 0 : kind == 2 ? m.NFRPM : m.NFRPM + m.NFRGM;
    const int at = offset + k - 1;
    if (at >= m.LPGBM) return;
    m.FIXFRM[at] = model >= 1 ? 0 : e;
    double v = 0.0;
    const int fixed_offset = kind == 1 ? 0 : kind == 2 ? b.NXPHI : b.NXPHI + b.NXGAM;
    const int free_offset = kind == 1 ? 0 : kind == 2 ? b.NFPHI : b.NFPHI + b.NFGAM;
    // The report has turned the Beta values to the printed sign; the
    // expanded model works in the I - B sign.
    const double beta_sign = kind == 3 && run.BetaPrintedSign ? -1.0 : 1.0;
    if (model == -1)
      v = kind == 3 ? -1.0 : 1.0;  // Beta in the I - B form
    else if (model < -1)
      v = beta_sign * FIXED[fixed_offset + (-model - 1) - 1];
    else if (model > 0) {
      v = beta_sign * CE[free_offset + model - 1];
      free_place[at] = free_offset + model - 1;
    }
    m.CEM[at] = v;
    e = k;
  };
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j) number(m.ISPM[phi_at(i, j)], ISP[phi_at(i, j)], 1);
  m.NFRPM = k;
  k = 0;
  nonzero = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const long at = static_cast<long>(j - 1) * M + (i - 1);
      number(m.ISGM[at], ISG[at], 2);
    }
  m.NFRGM = k;
  m.LGAMM = nonzero;
  k = 0;
  nonzero = 0;
  if (m.NFRBM > 0) {
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j) {
        const long at = static_cast<long>(j - 1) * M + (i - 1);
        number(m.ISBM[at], ISB[at], 3);
      }
    m.NFRBM = k;
    m.LBETM = nonzero;
  } else {
    m.LBETM = M;
  }
  m.LPGBM = m.NFRPM + m.NFRGM + m.NFRBM;
  m.FIXFRM.resize(static_cast<std::size_t>(m.LPGBM));
  free_place.resize(static_cast<std::size_t>(m.LPGBM));
  m.ModelPlace = free_place;
  m.CEM.resize(static_cast<std::size_t>(m.LPGBM));
  // The non-zero elements of the full symmetric Phi.
  m.MPHAIM = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (m.ISPM[phi_at(i, j)] != 0) ++m.MPHAIM;
  // MODIND: bounds, variances at least 0, the model's own bounds for its
  // free parameters in their order, and the Beta sign of FIXFRM.
  m.PMINM.assign(static_cast<std::size_t>(m.LPGBM), -1.0e30f);
  m.PMAXM.assign(static_cast<std::size_t>(m.LPGBM), 1.0e30f);
  for (int i = 1; i <= N; ++i) {
    const std::int32_t e = m.ISPM[phi_at(i, i)];
    if (e > 0) m.PMINM[e - 1] = 0.0f;
  }
  for (int i = 0; i < m.LPGBM; ++i)
    if (free_place[i] >= 0) {
      m.PMINM[i] = PMIN[free_place[i]];
      m.PMAXM[i] = PMAX[free_place[i]];
    }
  for (int i = m.NFRPM + m.NFRGM; i < m.LPGBM; ++i) m.FIXFRM[i] = -m.FIXFRM[i];
}

}  // namespace zav
