// PRIEQU and GTIRSQ: the model's equations in equation form.
#include <algorithm>
#include <cmath>
#include <string>

#include "model/code_matrices.h"
#include "report/headings.h"
#include "report/labels.h"
#include "report/line_buffer.h"
#include "report/parameter_printers.h"

namespace zav {

namespace {

int position_in(const std::int32_t* list, int n, int value) {
  for (int k = 0; k < n; ++k)
    if (list[k] == value) return k + 1;
  return 0;
}

std::string v_name(int v) {
  std::string s = "V" + std::to_string(v);
  s.resize(4, ' ');
  return s;
}

}  // namespace

// The label list holds the V's in V-list order, then the F's.
std::string dependent_label(Run& run, const ParameterPrintInput& in, int i) {
  const BWVarsRecord& b = run.BWVARS;
  int entry = 0;
  if (i <= b.NDV) {
    entry = position_in(in.vlist, in.nv, b.DVLIST[i - 1]);
  } else {
    const int k = position_in(in.flist, in.nf, b.DFLIST[i - b.NDV - 1]);
    if (k > 0) entry = in.nv + k;
  }
  if (entry <= 0 || in.labels == nullptr) return std::string(8, ' ');
  return std::string(in.labels + static_cast<std::size_t>(entry - 1) * 8, 8);
}

// GTIRSQ: a pair of Beta codes (i, j) and (j, i) both non-zero puts the
// equation on a loop of length two and leaves it without an R-squared.
int GTIRSQ(Run& run, int i, const std::int32_t* isg, const std::int32_t* isb) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  for (int j = 1; j <= M; ++j) {
    if (j == i) continue;
    if (isb[(j - 1) * M + i - 1] != 0 && isb[(i - 1) * M + j - 1] != 0) return -1;
  }
  return GETED(run, i, isg, M, N);
}

// PRIEQU: one line per equation (continued when it holds more than K
// terms), the standard errors, test statistics and robust ones on the
// lines below in modes 0 and 1. Term k of a line has its number field at
// 17 + k*T, T = p + d + 9, sign at the position before it, star after the
// decimals, the predictor's name after the star. Mode 2 scales every
// coefficient by |sd(j) / sd(i)| and sets R-squared = max(0, 1 - c*c) from
// the standardized error coefficient c.
void PRIEQU(Run& run, const ParameterPrintInput& in, int mode) {
  const BWVarsRecord& b = run.BWVARS;
  const bool moderation = run.TECH.MODERA != 0;
  if (mode == 0 && moderation) return;
  const int NDV = b.NDV, M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  const int d = run.PRTINF.JDIGIT;
  const int p = in.p;
  const int Wp = run.PRTINF.JPROUT == 1 ? 79 : 132;
  const int T = p + d + 9;
  const int K = std::max(1, (Wp - (mode == 2 ? 20 : 14)) / T);
  const int per_page = mode == 2 ? 39 : 13;
  const bool mean_structure = constant_in_variables(b.IANALY);
  const bool stats = mode != 2 && !in.no_se;
  const bool robust = in.robust && mode != 2;
  const int gamma_offset = b.NFPHI, beta_offset = b.NFPHI + b.NFGAM;

  int first = 1, last = NDV;
  if (mode == 1) first = NDV + 1, last = M;
  if (mode == 2) first = 1, last = M;
  if (moderation) first = NDV + 1;

  std::string title;
  if (mode == 0)
    title = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS";
  else if (mode == 1 && moderation)
    title = "  MODERATOR EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS ";
  else if (mode == 1)
    title = "  CONSTRUCT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS ";
  else
    title = "  STANDARDIZED SOLUTION:" + std::string(Wp == 79 ? 46 : 99, ' ') + "R-SQUARED";
  std::string continued = title;
  if (mode != 2) {
    while (!continued.empty() && continued.back() == ' ') continued.pop_back();
    continued += " (CONTINUED)";
  }

  GAJO(run, in.method, in.group);
  HTMWRI(run, mode == 0 ? 20 : mode == 1 ? 21 : 22);
  report_blank(run);
  report_blank(run);
  report(run, title);
  if (mode != 2) report(run, "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
  if (robust) PRITTL(run, in.method, in.robust_kind);
  if (first <= last && first < in.first_between) report(run, "  THESE EQUATIONS ARE THE WITHIN-LEVEL MODEL");
  for (int k = 0; k < 3; ++k) report_blank(run);

  LineBuffer eq, se, zs, rs, rzs;
  int blocks = 0, marks = 0;
  bool corrected_due = false, caret = false, between_done = false;

  auto new_page = [&] {
    if (marks != 0) WARNEG(run, marks, '#', '&');
    marks = 0;
    report_blank(run);
    report_blank(run);
    report(run, continued);
    GAJO(run, in.method, in.group);
    if (robust) PRITTL(run, in.method, in.robust_kind);
    report(run, " ");
    blocks = 1;
  };

  // Prints the pending lines of equation i; `length` is the end of the
  // equation line, `star` the star position of its last term.
  auto print_lines = [&](int i, int length, int star) {
    if (!between_done && i == in.first_between && in.first_between > 0) {
      report_blank(run);
      report(run, "  THESE EQUATIONS ARE THE BETWEEN-LEVEL MODEL");
      report_blank(run);
      between_done = true;
    }
    eq.print(run, length);
    eq.clear();
    if (stats) {
      se.print(run, star);
      zs.print(run, star);
      if (robust) {
        rs.print(run, Wp);
        rzs.print(run, Wp);
      }
      report(run, " ");
    }
    se.clear();
    zs.clear();
    rs.clear();
    rzs.clear();
  };

  for (int i = first; i <= last; ++i) {
    if (++blocks >= per_page) new_page();
    int e = -2;
    double r2 = 0.0;
    bool has_r2 = false;
    if (mode == 2) {
      e = GTIRSQ(run, i, in.isg, in.isb);
      if (e == -1) corrected_due = true;
    }
    if (moderation && mode != 0) {
      const int k = i - NDV;
      eq.put(1, '(');
      eq.put(2, v_name(in.moderation[2 * (k - 1)]));
      eq.put(6, ',');
      eq.put(7, v_name(in.moderation[2 * (k - 1) + 1]));
      eq.put(11, ')');
      eq.put(14, '=');
    } else {
      eq.put(1, dependent_label(run, in, i));
      eq.put(9, '=');
      eq.put(10, SNGLAB(run, i, 2, 2));
      eq.put(14, '=');
    }
    const double sdi = mode == 2 ? in.sd_dep[i - 1] : 1.0;

    // Terms: Beta predictors, then Gamma predictors.
    int slot = 0, length = 14, star = 14;
    bool first_term = true;
    auto add_term = [&](bool is_beta, int j) {
      const std::int32_t code = is_beta ? in.isb[(j - 1) * M + i - 1] : in.isg[(j - 1) * M + i - 1];
      double value = is_beta ? coded_value(code, in.betr, in.betr1) : coded_value(code, in.gamr, in.gamr1);
      bool mark_neg = false;
      if (mode == 2) {
        const double sdj = is_beta ? in.sd_dep[j - 1] : in.sd_ind[j - 1];
        if (sdi == 0.0 || (!is_beta && mean_structure && j == b.NIV))
          value = 0.0;
        else
          value *= std::fabs(sdj / sdi);
        mark_neg = sdi < 0.0 || sdj < 0.0;
        if (!is_beta && j == e) {
          if (moderation && i > NDV + 1) {
            r2 = in.rsquared[i - 1];
            value = std::sqrt(std::fabs(1.0 - r2));
          } else if (mark_neg) {
            r2 = 1.0;
          } else {
            r2 = std::max(0.0, 1.0 - value * value);
          }
          has_r2 = true;
        }
      }
      if (slot == K) {
        print_lines(i, length, star);
        ++blocks;
        slot = 0;
      }
      const int c = 17 + slot * T;
      const int s = c + p + d + 1;
      if (first_term) {
        eq.put(c, DP2CHR(value, p, code > 0, true, d));
      } else {
        eq.put(c - 1, value >= 0.0 ? '+' : '-');
        eq.put(c, DP2CHR(std::fabs(value), p, code > 0, true, d));
      }
      first_term = false;
      if (mark_neg) {
        const bool error_term = !is_beta && j == e;
        eq.put(s, error_term ? '&' : '#');
        marks |= error_term ? 2 : 1;
      }
      eq.put(s + 1, SNGLAB(run, j, is_beta ? 2 : 1, 2));
      length = s + 4;
      star = s;
      if (stats && code > 0) {
        const int k = code + (is_beta ? beta_offset : gamma_offset) - 1;
        if (!is_beta && in.se[k] < 0.0) {
          se.put(c + p, '^');
          caret = true;
        } else {
          se.put(c, DP2CHR(in.se[k], p, false, true, d));
          zs.put(c, DP2CHR(in.z[k], p, false, true, d));
          if (significant(in.z[k])) zs.put(s, '@');
          if (robust) {
            rs.put(c - 2, '(');
            rs.put(c, DP2CHR(in.rse[k], p, false, true, d));
            rs.put(s, ')');
            rzs.put(c - 2, '(');
            // One decimal less; with no decimals the "@" takes the point's place.
            rzs.put(c, DP2CHR(in.rz[k], p, false, true, d > 0 ? d - 1 : 0));
            if (significant(in.rz[k])) rzs.put(s - 1, '@');
            rzs.put(s, ')');
          }
        }
      }
      ++slot;
    };
    for (int j = 1; j <= M; ++j)
      if (j != i && in.isb[(j - 1) * M + i - 1] != 0) add_term(true, j);
    for (int j = 1; j <= N; ++j)
      if (in.isg[(j - 1) * M + i - 1] != 0) add_term(false, j);

    if (mode == 2) {
      if (has_r2) {
        if (!moderation && std::fabs(r2 - in.rsquared[i - 1]) > 0.009999999776482582) corrected_due = true;
        eq.put(Wp - 5, DP2CHR(r2, 1, false, true, 3));
        length = Wp;
      }
    }
    print_lines(i, length, star);
  }

  if (mode == 2 && corrected_due) {
    report_blank(run);
    report_blank(run);
    report(run, " ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS:");
    report(run, " SQUARED CORRELATIONS BETWEEN DEPENDENT VARIABLES AND PREDICTORS");
    report_blank(run);
    for (int i = 1; i <= M; ++i)
      report(run, " " + dependent_label(run, in, i) + "=" + SNGLAB(run, i, 2, 2) +
                      edit_F(in.rsquared[i - 1], 6, 3));
  }
  if (caret) caret_note(run);
  if (marks != 0) WARNEG(run, marks, '#', '&');
}

}  // namespace zav
