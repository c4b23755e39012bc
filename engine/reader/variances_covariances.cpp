// The Phi decoders of phase 0: DEISP turns /VARIANCES and /COVARIANCES into
// the packed code matrix ISP (lower triangle by rows, element (r, c) with
// r >= c at r(r-1)/2 + c) and the group's Phi values; GETISP decodes one
// statement, UPDISP sets one element, ARISP renumbers the codes and packs
// the values (free ones first). DCISGB and DCRSGB mark, from /EQUATIONS,
// the independent variables whose variances an interaction model or a
// correlation structure fixes.
//
// Interim codes while decoding: +j free, -j fixed, j the running number of
// the Phi value slot written for the element (value j at values[j-1]). A
// variance fixed at 1 by the defaults holds kDefaultFixedOne, which no slot
// number can take, so that a statement's fixed value 1 (slot 1) is never
// mistaken for it. A diagonal 9999 means "not named yet".
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {

namespace {

constexpr int kUnnamed = 9999;

bool mean_structure(const Run& run) { return constant_in_variables(run.SPECIFICATIONS.IANALY); }

std::int32_t& phi(std::int32_t* isp, int r, int c) { return phi_element(isp, r, c); }

}  // namespace

std::int32_t& phi_element(std::int32_t* isp, int r, int c) {
  if (r < c) std::swap(r, c);
  return isp[r * (r - 1) / 2 + c - 1];
}

// Index (1-based) of variable `number` of `kind` among the independent
// variables, 0 when it is not one.
int independent_index(const Run& run, int kind, int number) {
  const BWVarsRecord& b = run.BWVARS;
  const std::int32_t* lists[4] = {b.IVLIST, b.IFLIST, b.ELIST, b.DLIST};
  const int counts[4] = {b.NIV, b.NIF, b.NE, b.ND};
  int before = 0;
  for (int k = 0; k < 4; ++k) {
    if (k == kind - 1) {
      const std::int32_t* at = std::find(lists[k], lists[k] + counts[k], number);
      return at == lists[k] + counts[k] ? 0 : before + static_cast<int>(at - lists[k]) + 1;
    }
    before += counts[k];
  }
  return 0;
}

namespace {

// Kind (1-4) of independent variable index i.
int index_kind(const Run& run, int i) {
  const BWVarsRecord& b = run.BWVARS;
  if (i <= b.NIV) return 1;
  if (i <= b.NIV + b.NIF) return 2;
  if (i <= b.NIV + b.NIF + b.NE) return 3;
  return 4;
}

const char kLetters[] = "VFED";

// The value of slot j, or 0 when the slot lies beyond the value area.
double slot_value(const double* values, int j, int room) { return j >= 1 && j <= room ? values[j - 1] : 0.0; }

// The right-hand terms of one equation text(1..len): `visit(kind, number)`
// for every variable after "=" (numbers and "*" passed over); stops when a
// variable cannot be read or the statement ends.
template <typename Visit>
void equation_terms(Run& run, const char* labels, int nlab, const char* text, int len, Visit visit) {
  int eq = 0;
  for (int p = 1; p <= len; ++p)
    if (text[p - 1] == '=') {
      eq = p;
      break;
    }
  if (eq == 0) return;
  int pos = eq + 1;
  for (;;) {
    int term = 0;
    std::int32_t ival = 0;
    double rval = 0.0;
    GETVAL(run, pos, len, ival, rval, text, term, ValueStops{'*', '=', ';'}, 1100);
    if (term == 1) return;
    if (term == 0) ++pos;  // the "*"
    int kind = 0, num = 0;
    GETLAB(run, labels, nlab, text, len, 8, pos, kind, num, term);
    if (kind == 0) return;
    if (!visit(kind, num, term)) return;
    if (term == 1) return;
  }
}

int left_variable(Run& run, const char* labels, int nlab, const char* text, int len, int& num) {
  int pos = 1, kind = 0, term = 0;
  GETLAB(run, labels, nlab, text, len, 9, pos, kind, num, term);
  return kind;
}

}  // namespace

// DCISGB: in an interaction model, an independent factor of an F-product
// record (field 2 or 3, the two factors, equal to its Gamma column) has its
// variance fixed, and so have the E's of every equation in which it loads.
void DCISGB(Run& run, const SectionStatements& eq, const char* labels, int nlab, int ninteract,
            const std::int32_t* interactions, std::int32_t* marks) {
  const BWVarsRecord& b = run.BWVARS;
  std::fill(marks, marks + b.N, 0);
  if (eq.count <= 0 || ninteract <= 0) return;
  const char* text = eq.text;
  for (int k = 0; k < eq.count; text += eq.lengths[k], ++k) {
    const int len = eq.lengths[k];
    int num = 0;
    if (left_variable(run, labels, nlab, text, len, num) == 0) continue;
    bool product_factor = false;
    equation_terms(run, labels, nlab, text, len, [&](int kind, int number, int) {
      if (kind != 2) return true;
      const int index = independent_index(run, 2, number);
      if (index == 0) return true;
      for (int r = 0; r < ninteract && interactions[4 * r + 3] < 0; ++r)
        if (interactions[4 * r + 1] == index || interactions[4 * r + 2] == index) {
          marks[index - 1] = 1;
          product_factor = true;
          return false;
        }
      return true;
    });
    if (!product_factor) continue;
    equation_terms(run, labels, nlab, text, len, [&](int kind, int number, int) {
      if (kind == 3) {
        const int index = independent_index(run, 3, number);
        if (index > 0) marks[index - 1] = 1;
      }
      return true;
    });
  }
}

// DCRSGB: under ANALYSIS=CORRELATION the independent V's, and the single
// F, E or D of an equation V = term;, have their variances fixed at 1.
void DCRSGB(Run& run, const SectionStatements& eq, const char* labels, int nlab, std::int32_t* marks) {
  const BWVarsRecord& b = run.BWVARS;
  std::fill(marks, marks + b.N, 0);
  for (int i = 0; i < b.NIV; ++i) marks[i] = 1;
  const char* text = eq.text;
  for (int k = 0; k < eq.count; text += eq.lengths[k], ++k) {
    const int len = eq.lengths[k];
    int num = 0;
    if (left_variable(run, labels, nlab, text, len, num) != 1) continue;
    equation_terms(run, labels, nlab, text, len, [&](int kind, int number, int term) {
      if (term == 1 && kind >= 2) {
        const int index = independent_index(run, kind, number);
        if (index > 0) marks[index - 1] = 1;
      }
      return false;
    });
  }
}

// UPDISP: one element of ISP for variable `number` of `kind`; `first` keeps
// a covariance's first index between calls.
void UPDISP(Run& run, std::int32_t* isp, int free, int kind, int& first, int& second, int number, int mode,
            PhiDecoding& state) {
  const int index = independent_index(run, kind, number);
  if (index == 0) {
    run.NERR += 1;
    if (SHOWMSG(run, 1, 211)) {
      const BWVarsRecord& b = run.BWVARS;
      const bool dependent =
          (kind == 1 && std::find(b.DVLIST, b.DVLIST + b.NDV, number) != b.DVLIST + b.NDV) ||
          (kind == 2 && std::find(b.DFLIST, b.DFLIST + b.NDF, number) != b.DFLIST + b.NDF);
      report_blank(run);
      report(run, std::string(" *** ERROR *** ") + kLetters[kind - 1] + std::to_string(number) +
                      " APPEARS IN THE " + (mode == 0 ? "  " : "CO") + "VARIANCE SECTION,");
      report(run, std::string(15, ' ') + (dependent ? "BUT IT IS A DEPENDENT VARIABLE."
                                                    : "BUT IT IS NOT AN INDEPENDENT VARIABLE."));
    }
    return;
  }
  if (mode == 1 && first == 0) {
    first = index;
    return;
  }
  second = index;
  std::int32_t& e = mode == 0 ? phi(isp, index, index) : phi(isp, first, index);
  if (mode == 0 && kind == 1 && e < 0 && e != kUnnamed) return;
  if (mode == 0 && run.SPECIFICATIONS.IANALY == 2 && e == kDefaultFixedOne) return;
  if (free < 0) {
    e = 0;
    return;
  }
  if (state.running >= state.value_room) {
    state.overflow = true;
    return;
  }
  ++state.running;
  e = free ? state.running : -state.running;
  first = 0;
}

// GETISP: one /VARIANCES (mode 0) or /COVARIANCES (mode 1) statement.
void GETISP(Run& run, std::int32_t* isp, double* values, int length, const char* text, int mode,
            const LabelTableView& table, const std::int32_t* marks, int ninteract, PhiDecoding& state) {
  const char* labels = table.labels;
  const int nlab = table.count;
  const int len = length;
  int eq = 0;
  for (int p = 1; p <= len; ++p)
    if (text[p - 1] == '=') {
      eq = p;
      break;
    }
  bool free = false;
  int sign = 0;
  bool has_number = false;
  for (int p = len; p >= 1 && p > eq; --p) {
    const char c = text[p - 1];
    if (c == '*') free = true;
    if (c == '+' || c == '-') sign = p;
    if (c >= '0' && c <= '9') has_number = true;
  }
  double value = 0.0;
  if (eq > 0) {
    int pos = sign > 0 ? sign : eq + 1, term = 0;
    std::int32_t ival = 0;
    double rval = 0.0;
    GETVAL(run, pos, len, ival, rval, text, term, ValueStops{'*', '=', ';'}, 1000);
    value = ival + rval;
  }
  bool zero = !free && value == 0.0;
  const bool forcing = mode == 0 && (ninteract > 0 || run.SPECIFICATIONS.IANALY == 2);

  struct Created {
    int slot;
    bool fixed_one;  // a forced variance written "*" without a number
  };
  std::vector<Created> created;
  auto note_created = [&](int before, bool fixed_one) {
    for (int j = before + 1; j <= state.running; ++j) created.push_back({j, fixed_one});
  };

  int pos = 1;
  bool earlier_v = false;
  std::vector<int> items;
  for (int item = 0;; ++item) {
    if (item > 0) ++pos;
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, 2, pos, kind, n1, n2, term);
    if (kind == 0) break;
    const bool ends = term == 1 || (pos <= len && text[pos - 1] == '=');
    if (mode == 1 && n1 < n2 && ends && item == 0) {
      if (kind == 1 && value == 0.0) value = -9999.0;
      // The pairs stop at the first variable that is not independent: the
      // statement is refused, and a long range would only repeat the error.
      const int errors = run.NERR;
      for (int h = n1; h <= n2 && run.NERR == errors; ++h)
        for (int o = h + 1; o <= n2 && run.NERR == errors; ++o) {
          int first = 0, second = 0;
          const int before = state.running;
          UPDISP(run, isp, zero ? -1 : (free ? 1 : 0), kind, first, second, h, mode, state);
          UPDISP(run, isp, zero ? -1 : (free ? 1 : 0), kind, first, second, o, mode, state);
          note_created(before, false);
        }
      break;
    }
    if (mode == 0) earlier_v = false;
    for (int h = n1; h <= n2; ++h) {
      bool forced = false;
      bool fixed_one = false;
      bool var_free = free;
      if (forcing && kind >= 2) {
        const int index = independent_index(run, kind, h);
        if (index > 0 && marks[index - 1] != 0) {
          forced = true;
          var_free = false;
          if (zero) {
            value = 0.000001;
            zero = false;
          }
          // Without a number the forced default holds: fixed at 1.
          if (free && !has_number) fixed_one = true;
        }
      }
      if (forcing && kind == 1 && run.SPECIFICATIONS.IANALY == 2) forced = true;
      const int before = state.running;
      int second = 0;
      UPDISP(run, isp, zero ? -1 : (var_free ? 1 : 0), kind, state.first, second, h, mode, state);
      if (mode == 0) state.first = 0;
      note_created(before, fixed_one);
      if (mode == 0 && (free || value != 1.0)) {
        if (kind == 1 && h == 999) {
          if (SHOWMSG(run, 2, 21)) {
            report_blank(run);
            report(run, " *** WARNING *** VARIANCE OF V999 IS FIXED AT 1.");
          }
        } else if (run.SPECIFICATIONS.IANALY == 2 && forced) {
          state.kind_flag[kind - 1] = true;
        }
      }
      if (kind == 1) {
        if (earlier_v && value == 0.0) value = -9999.0;
        earlier_v = true;
      }
    }
    if (term == 1 || (pos <= len && text[pos - 1] == '=')) break;
  }
  state.first = 0;
  if (mode == 0 && value == 0.0) value = -9999.0;
  if (zero) return;
  for (const Created& c : created)
    if (c.slot >= 1 && c.slot <= state.value_room) values[c.slot - 1] = c.fixed_one ? 1.0 : value;
}

// DEISP: mode 0 /VARIANCES with the variance defaults, mode 1
// /COVARIANCES.
void DEISP(Run& run, std::int32_t* isp, double* values, const SectionStatements& s, int mode,
           const LabelTableView& table, const std::int32_t* marks, int ninteract, const double* stage1,
           PhiDecoding& state) {
  const BWVarsRecord& b = run.BWVARS;
  const bool second_stage = run.RELINF.TWOSTAGE == 2;
  if (mode == 0) {
    for (bool& f : state.kind_flag) f = false;
    state.running = 0;
    std::fill(isp, isp + b.N2, 0);
    for (int i = 1; i <= b.N; ++i) {
      phi(isp, i, i) = kUnnamed;
      if ((run.SPECIFICATIONS.IANALY == 2 || ninteract > 0) && marks[i - 1] != 0)
        phi(isp, i, i) = kDefaultFixedOne;
    }
    if (mean_structure(run) && b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999 && state.value_room >= 1) {
      state.running = 1;
      phi(isp, b.NIV, b.NIV) = -1;
      values[0] = 1.0;
    }
  }
  if (mode == 1 || !second_stage) {
    const char* text = s.text;
    for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
      GETISP(run, isp, values, s.lengths[k], text, mode, table, marks, ninteract, state);
      if (run.NERR > 0 || state.overflow) return;
    }
  }
  if (mode == 1) return;
  for (int i = 1; i <= b.N; ++i) {
    std::int32_t& e = phi(isp, i, i);
    if (e != kUnnamed) continue;
    if (state.running >= state.value_room) {
      state.overflow = true;
      return;
    }
    const int j = ++state.running;
    if (second_stage && i > b.NIV && i < b.N && stage1 != nullptr) {
      e = -j;
      values[j - 1] = stage1[i - b.NIV - 1];
    } else {
      e = j;
      values[j - 1] = -9999.0;
    }
  }
  for (int k = 0; k < 4; ++k) {
    if (!state.kind_flag[k] || !SHOWMSG(run, 2, 14)) continue;
    report_blank(run);
    report(run, " *** WARNING *** FOR CORRELATION ANALYSIS, VARIANCES OF ONE OR");
    report(run, std::string(17, ' ') + " MORE INDEPENDENT " + kLetters[k] + "'S WERE FIXED AT 1.");
  }
}

// ARISP: the final Phi codes (0 none, -1 fixed at 1, k free number k, -k-1
// fixed value k) and the packed values: free ones, then fixed ones.
void ARISP(Run& run, std::int32_t* isp, double* values, const std::int32_t* marks, int ninteract,
           PhiDecoding& state) {
  BWVarsRecord& b = run.BWVARS;
  std::vector<double> free_values, fixed_values;
  bool note = false;
  for (int r = 1; r <= b.N; ++r)
    for (int c = 1; c <= r; ++c) {
      std::int32_t& e = phi(isp, r, c);
      if (e == 0) continue;
      const bool diagonal = r == c;
      const bool fixed = e < 0;
      const double v = e == kDefaultFixedOne ? 1.0 : fixed ? slot_value(values, -e, state.value_room) : 0.0;
      if (run.SPECIFICATIONS.IANALY == 3 && r <= b.NIV && diagonal && !(fixed && v == 1.0)) {
        e = -1;
        note = true;
        continue;
      }
      if (fixed) {
        const int kind = index_kind(run, r);
        const bool forced_interaction =
            diagonal && ninteract > 0 && (kind == 2 || kind == 3) && marks[r - 1] != 0;
        if (v == 1.0 && !forced_interaction) {
          e = -1;
        } else {
          fixed_values.push_back(v);
          e = -static_cast<std::int32_t>(fixed_values.size()) - 1;
        }
      } else {
        free_values.push_back(slot_value(values, e, state.value_room));
        e = static_cast<std::int32_t>(free_values.size());
      }
    }
  b.NFPHI = static_cast<std::int32_t>(free_values.size());
  b.NXPHI = static_cast<std::int32_t>(fixed_values.size());
  std::copy(free_values.begin(), free_values.end(), values);
  std::copy(fixed_values.begin(), fixed_values.end(), values + free_values.size());
  if (note && SHOWMSG(run, 3, 1)) {
    report_blank(run);
    report(run, " *** NOTE *** IN CORRELATION STRUCTURE ANALYSIS, VARIANCES");
    report(run, std::string(14, ' ') + "OF INDEPENDENT MEASURE VARIABLES ARE FIXED AT 1.");
  }
}

}  // namespace zav
