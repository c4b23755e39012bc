// DEISGB turns the /EQUATIONS statements of one group into the code matrices
// ISG (Gamma, M x N) and ISB (Beta, M x M), both column-major (element (i,
// j) at (j - 1) M + i), and the coefficient values; ARISGB renumbers the
// codes and packs the values as free Gamma, fixed Gamma, free Beta, fixed
// Beta.
//
// Interim codes: +j free, -j fixed, j the running number of the value
// written (one numbering for Gamma and Beta, value j at values[j-1]). The
// Beta diagonal -1 is the unit diagonal and is never renumbered.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "tests/tests.h"

namespace zav {

bool mean_structure_analysis(const Run& run) { return constant_in_variables(run.SPECIFICATIONS.IANALY); }

int dependent_place(const Run& run, int kind, int number) {
  const BWVarsRecord& b = run.BWVARS;
  const std::int32_t* list = kind == 1 ? b.DVLIST : b.DFLIST;
  const int n = kind == 1 ? b.NDV : b.NDF;
  const std::int32_t* at = std::find(list, list + n, number);
  return at == list + n ? 0 : static_cast<int>(at - list) + 1;
}

namespace {

// The moderator pass of one statement: MODRVS rewrites a left side (Va,Vb)
// as a factor name of the same width; the pair goes to the place of the
// equation's disturbance among the independent D's, whose dependent F
// (MODRTRF) then names the equation, its last digit on the left side's
// last character. A moderator equation without a D stores nothing. False
// after an error.
bool moderator_pass(Run& run, const char* labels, int nlab, char* text, int len, std::int32_t* modpairs) {
  const BWVarsRecord& b = run.BWVARS;
  int first = 0, second = 0;
  MODRVS(run, labels, nlab, text, len, 1, first, second);
  if (run.NERR > 0) return false;
  if (first == 0) return true;
  int left_end = 1;
  while (left_end < len && text[left_end] != '=') ++left_end;
  int pos = left_end + 2, term = 0, kind = 0, num = 0;
  while (pos <= len) {
    std::int32_t ival = 0;
    double rval = 0.0;
    GETVAL(run, pos, len, ival, rval, text, term, ValueStops{'*', '=', ';'}, 1000);
    if (run.NERR > 0) return false;
    if (term == 0) ++pos;
    GETLAB(run, labels, nlab, text, len, 8, pos, kind, num, term);
    if (run.NERR > 0) return false;
    if (kind == 0) return true;
    if (kind == 4) {
      const std::int32_t* at = std::find(b.DLIST, b.DLIST + b.ND, num);
      const int k = static_cast<int>(at - b.DLIST) + 1;
      if (k > b.ND || k > b.NDF) return true;
      if (modpairs != nullptr) {
        modpairs[2 * (k - 1)] = first;
        modpairs[2 * (k - 1) + 1] = second;
      }
      const int number = b.DFLIST[k - 1];
      int digits = 1;
      for (int v = number; v >= 10; v /= 10) ++digits;
      int put = left_end - digits;
      if (put >= 1) PUTNUM(number, text, put);
      return true;
    }
    if (term == 1) return true;
  }
  return true;
}

}  // namespace

bool DEISGB(Run& run, std::int32_t* isg, std::int32_t* isb, const ValueArea& area, const SectionStatements& s,
            const LabelTableView& table, const InteractionTerms& terms, std::int32_t* indicators,
            const double* stage1, std::int32_t* modpairs) {
  double* values = area.values;
  const int value_room = area.room;
  const char* labels = table.labels;
  const int nlab = table.count;
  const std::int32_t* interactions = terms.records;
  const int ninteract = terms.count;
  BWVarsRecord& b = run.BWVARS;
  const int m = b.M, n = b.N;
  std::fill(isg, isg + static_cast<std::size_t>(m) * n, 0);
  std::fill(isb, isb + static_cast<std::size_t>(m) * m, 0);
  for (int i = 0; i < m; ++i) isb[static_cast<std::size_t>(i) * m + i] = -1;
  if (s.count <= 0) {
    // A model without equations still gives each auxiliary V its own
    // (AUXDEP made them dependent V's): without it the V would stay out
    // of the model while its error term's covariances were counted.
    if (b.NAUX <= 0 || run.SPECIFICATIONS.MissingMode == kMissingTS) return true;
    int j = 0;
    b.NFGAM = b.NXGAM = b.NFBET = b.NXBET = 0;
    if (!AUXISG(run, isg, values, j, value_room)) return false;
    ARISGB(run, isg, isb, values, j);
    return true;
  }
  if (ninteract > 0) std::fill(indicators, indicators + b.NIF, 0);
  int j = 0;
  b.NFGAM = b.NXGAM = b.NFBET = b.NXBET = 0;
  const bool second_stage = run.RELINF.TWOSTAGE == 2;

  const char* text = s.text;
  for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
    const int len = s.lengths[k];
    // A moderator equation, (Va,Vb) = ..., is rewritten in place into the
    // equation of the dependent F of its disturbance, so that this and
    // every later reading takes it as an ordinary equation.
    if (run.TECH.MODERA != 0 && len > 0 && text[0] == '(') {
      // The statement lives in the run's command text, which is writable.
      if (!moderator_pass(run, labels, nlab, const_cast<char*>(text), len, modpairs)) return true;
    }
    int pos = 1, kind = 0, num = 0, term = 0;
    GETLAB(run, labels, nlab, text, len, 9, pos, kind, num, term);
    if (run.NERR > 0) return true;
    if (kind == 0) continue;
    int row = 0;
    if (kind == 1)
      row = dependent_place(run, 1, num);
    else if (kind == 2 && dependent_place(run, 2, num) > 0)
      row = b.NDV + dependent_place(run, 2, num);
    if (row == 0) continue;
    while (pos <= len && text[pos - 1] != '=') ++pos;
    ++pos;
    for (;;) {
      // The coefficient: [number][*] before the variable.
      std::int32_t ival = 0;
      double rval = 0.0;
      const int number_start = pos;
      GETVAL(run, pos, len, ival, rval, text, term, ValueStops{'*', '=', ';'}, 1000);
      if (run.NERR > 0) return true;
      bool digits = false;
      for (int p = number_start; p < pos; ++p)
        if (text[p - 1] >= '0' && text[p - 1] <= '9') digits = true;
      bool negative = false;
      for (int p = number_start; p < pos; ++p)
        if (text[p - 1] == '-') negative = true;
      double value = ival + rval;
      bool free = term == 0;
      if (free) ++pos;
      if (!digits) value = negative ? -9999.0 : 9999.0;
      if (free && second_stage && row <= b.NDV && stage1 != nullptr) {
        free = false;
        value = stage1[row - 1];
      }
      if (!free && (value == 9999.0 || value == -9999.0)) value /= 9999.0;
      const int var_start = pos;
      GETLAB(run, labels, nlab, text, len, 8, pos, kind, num, term);
      if (run.NERR > 0) return true;
      if (kind == 0) break;
      int gamma = 0, beta = 0;
      switch (kind) {
        case 1: {
          const int d = dependent_place(run, 1, num);
          if (d > 0)
            beta = d;
          else
            gamma = independent_index(run, 1, num);
          break;
        }
        case 2: {
          const int d = dependent_place(run, 2, num);
          if (d > 0) {
            beta = b.NDV + d;
          } else {
            gamma = independent_index(run, 2, num);
            if (gamma > 0 && row <= b.NDV && ninteract > 0) {
              indicators[gamma - b.NIV - 1] += 1;
              // The loadings of a factor that enters a product are fixed,
              // each keeping a fixed-value slot of its own.
              for (int r = 0; r < ninteract && interactions[4 * r + 3] < 0; ++r)
                if (interactions[4 * r + 1] == gamma || interactions[4 * r + 2] == gamma) {
                  free = false;
                  if (value == 0.0)
                    value = 0.000001;
                  else if (value == 1.0)
                    value = 1.000001;
                  break;
                }
            }
          }
          break;
        }
        default:
          gamma = independent_index(run, kind, num);
          break;
      }
      if (gamma > 0 || beta > 0) {
        if (j >= value_room) return false;
        ++j;
        values[j - 1] = value;
        if (beta == row) {
          if (SHOWMSG(run, 1, 102)) {
            report_blank(run);
            report(run, " *** ERROR *** THIS VARIABLE APPEARS ON BOTH THE LEFT AND RIGHT");
            const int n_written = std::min(15, std::max(0, pos - var_start));
            report(run, std::string(15, ' ') + "SIDE OF AN EQUATION-- " +
                            std::string(text + var_start - 1, static_cast<std::size_t>(n_written)));
          }
          run.NERR = 1;
        } else if (beta > 0) {
          isb[static_cast<std::size_t>(beta - 1) * m + row - 1] = free ? j : -j;
          (free ? b.NFBET : b.NXBET) += 1;
        } else {
          isg[static_cast<std::size_t>(gamma - 1) * m + row - 1] = free ? j : -j;
          (free ? b.NFGAM : b.NXGAM) += 1;
        }
      }
      if (term == 1 || pos > len) break;
    }
  }
  if (!AUXISG(run, isg, values, j, value_room)) return false;
  ARISGB(run, isg, isb, values, j);
  return true;
}

void ARISGB(Run& run, std::int32_t* isg, std::int32_t* isb, double* values, int nwritten) {
  BWVarsRecord& b = run.BWVARS;
  const int m = b.M, n = b.N;
  std::vector<double> fg, xg, fb, xb;
  auto value_of = [&](std::int32_t code) {
    const int j = code < 0 ? -code : code;
    return j >= 1 && j <= nwritten ? values[j - 1] : 0.0;
  };
  auto renumber = [&](std::int32_t& e, std::vector<double>& free_block, std::vector<double>& fixed_block) {
    if (e == 0) return;
    const double v = value_of(e);
    if (e < 0) {
      if (v == 1.0) {
        e = -1;
      } else if (v == 0.0) {
        e = 0;
      } else {
        fixed_block.push_back(v);
        e = -static_cast<std::int32_t>(fixed_block.size()) - 1;
      }
    } else {
      free_block.push_back(v);
      e = static_cast<std::int32_t>(free_block.size());
    }
  };
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < n; ++c) renumber(isg[static_cast<std::size_t>(c) * m + i], fg, xg);
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < m; ++c)
      if (c != i) renumber(isb[static_cast<std::size_t>(c) * m + i], fb, xb);
  b.NFGAM = static_cast<std::int32_t>(fg.size());
  b.NXGAM = static_cast<std::int32_t>(xg.size());
  b.NFBET = static_cast<std::int32_t>(fb.size());
  b.NXBET = static_cast<std::int32_t>(xb.size());
  double* out = values;
  for (const auto* block : {&fg, &xg, &fb, &xb}) out = std::copy(block->begin(), block->end(), out);
}

}  // namespace zav
