// The set-up of a moderation analysis: the moderator equations' left sides
// (MODRVS), the checks of the pairs and of the variance and covariance
// sections with the counts of the moderated regression (MODRTR1, MODRTR2,
// MODRTR3), and the equality constraints that tie each dependent V's error
// variance to the disturbance variance of its intercept's moderator
// equation (MDRCON1, MDRCON2, MDRCON3).
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "base/base.h"
#include "model/code_matrices.h"
#include "model/cvrm_common.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "tests/tests.h"

namespace zav {
namespace {

constexpr int kConstraintLength = 24;
constexpr int kConstant = 999;

std::string v3(int v) { return edit_I(v, 3); }

// A gated ERROR of two lines, the second indented by 15 blanks; NERR + 1.
void two_line_error(Run& run, int number, const std::string& first, const std::string& second) {
  if (SHOWMSG(run, 1, number)) {
    report_blank(run);
    report(run, first);
    report(run, std::string(15, ' ') + second);
  }
  run.NERR += 1;
}

// The ERROR of a moderation model that the moderated regression cannot
// estimate, with the line that names the broken rule.
void unsupported(Run& run, const std::string& rule) {
  two_line_error(run, 424, " *** ERROR *** THIS MODERATION MODEL CANNOT BE ESTIMATED:", rule);
}

int place(const std::int32_t* list, int n, int value) {
  for (int i = 0; i < n; ++i)
    if (list[i] == value) return i + 1;
  return 0;
}

// Writes the variable name (letter and digits) from column `at` (1-based).
void name_at(char* line, int at, char letter, int number) {
  line[at - 1] = letter;
  int pos = at;
  PUTNUM(number, line, pos);
}

// The V numbers of the independent V's with a free Gamma code in `row`
// (1-based), V999 first when present.
std::vector<int> free_predictors(const BWVarsRecord& b, const std::int32_t* isg, int row) {
  std::vector<int> out;
  bool constant = false;
  for (int j = 1; j <= b.NIV; ++j) {
    if (isg[static_cast<std::size_t>(j - 1) * b.M + row - 1] <= 0) continue;
    if (b.IVLIST[j - 1] == kConstant)
      constant = true;
    else
      out.push_back(b.IVLIST[j - 1]);
  }
  if (constant) out.insert(out.begin(), kConstant);
  return out;
}

}  // namespace

// MODRVS: a left side "(Va,Vb)" becomes "F" followed by zeros and a final
// 1 of the same width; the equation reader then writes the number of the
// dependent F over its end.
void MODRVS(Run& run, const char* labels, int nlabels, char* text, int end, int start, int& first,
            int& second) {
  first = second = 0;
  if (run.TECH.MODERA == 0 || start > end || text[start - 1] != '(') return;
  int pos = start + 1, kind1 = 0, num1 = 0, kind2 = 0, num2 = 0, term = 0;
  GETLAB(run, labels, nlabels, text, end, 1, pos, kind1, num1, term);
  if (kind1 == 1) {
    ++pos;
    GETLAB(run, labels, nlabels, text, end, 1, pos, kind2, num2, term);
  }
  if (kind1 != 1 || kind2 != 1) {
    if (SHOWMSG(run, 1, 421)) {
      report_blank(run);
      report(run, " *** ERROR *** F, E, OR D APPEARS IN PARENTHESES IN A MODERATOR EQUATION.");
    }
    run.NERR = 1;
    return;
  }
  // pos rests on the closing parenthesis.
  text[start - 1] = 'F';
  for (int p = start + 1; p < pos; ++p) text[p - 1] = '0';
  text[pos - 1] = '1';
  first = num1;
  second = num2;
}

// MODRTR2: Vd must be a dependent V, Vi an independent V with a free
// coefficient in Vd's equation.
bool MODRTR2(Run& run, int vd, int vi, const std::int32_t* isg) {
  const BWVarsRecord& b = run.BWVARS;
  const int row = place(b.DVLIST, b.NDV, vd);
  if (row == 0) {
    two_line_error(run, 415,
                   " *** ERROR *** VARIABLE V" + v3(vd) + " IS THE FIRST VARIABLE IN PARENTHESES IN A",
                   "MODERATOR EQUATION, BUT IS NOT A DEPENDENT V.");
    return false;
  }
  const int column = place(b.IVLIST, b.NIV, vi);
  if (column == 0) {
    two_line_error(run, 416,
                   " *** ERROR *** VARIABLE V" + v3(vi) + " IS THE SECOND VARIABLE IN PARENTHESES IN A",
                   "MODERATOR EQUATION, BUT IS NOT AN INDEPENDENT V.");
    return false;
  }
  if (isg[static_cast<std::size_t>(column - 1) * b.M + row - 1] <= 0) {
    two_line_error(run, 417, " *** ERROR *** THERE IS NO FREE PARAMETER CORRESPONDING TO THE",
                   "TWO VARIABLES IN A MODERATOR EQUATION: V" + v3(vd) + " AND V" + v3(vi) + ".");
    return false;
  }
  return true;
}

// MODRTR1: checks every pair, lists the moderated predictors and the
// moderators and derives the counts of the moderated regression. A model
// outside what the regression computes (one dependent V, its intercept
// and each predictor's slope as moderator equations in the order of its
// predictors, the slope of Vi ending in Di) is refused here rather than
// estimated from the wrong columns.
int MODRTR1(Run& run, const std::int32_t* modpairs, const std::int32_t* isg) {
  const BWVarsRecord& b = run.BWVARS;
  ModerationCounts& m = run.MODCNT;
  m = ModerationCounts{};
  std::int32_t xs[kMaxModerationList + 1] = {}, zs[kMaxModerationList + 1] = {};
  int nx = 0, nz = 0;
  bool broken = false, too_many = false;
  for (int a = 1; a <= b.NDF; ++a) {
    const int vd = modpairs[2 * (a - 1)], vi = modpairs[2 * (a - 1) + 1];
    if (vd == 0) continue;
    if (!MODRTR2(run, vd, vi, isg)) {
      broken = true;
      continue;
    }
    if (vi != kConstant) {
      if (nx < kMaxModerationList || place(xs, nx, vi) > 0)
        INSORT(xs, vi, nx);
      else
        too_many = true;
    }
    const int row = b.NDV + a;
    for (int j = 1; j <= b.NIV; ++j) {
      if (isg[static_cast<std::size_t>(j - 1) * b.M + row - 1] <= 0) continue;
      m.NCTERM += 1;
      const int z = b.IVLIST[j - 1];
      if (z == kConstant) continue;
      if (nz < kMaxModerationList || place(zs, nz, z) > 0)
        INSORT(zs, z, nz);
      else
        too_many = true;
    }
  }
  m.Predictors.assign(xs, xs + nx);
  m.Moderators.assign(zs, zs + nz);
  m.NMODX = nx;
  m.NMODZ = nz;
  m.NDEPV = b.NDV;
  m.NMODX1 = nx + 1;
  m.NMODZ1 = nz + 1;
  m.NHCOL = (nx + 1) * (nx + 2) / 2;
  m.NMPAR = m.NHCOL + m.NCTERM;
  m.ISELHC = run.SPECIFICATIONS.RobustVariant;
  if (broken) return 2 * m.NCTERM;

  if (too_many) {
    unsupported(run, "IT HAS MORE THAN " + std::to_string(kMaxModerationList) + " PREDICTORS OR MODERATORS.");
  } else if (b.NDV != 1) {
    unsupported(run, "IT HAS MORE THAN ONE DEPENDENT V.");
  } else {
    const int vd = b.DVLIST[0];
    const std::vector<int> slots = free_predictors(b, isg, 1);
    bool intercept = false;
    for (int a = 1; a <= b.NDF; ++a)
      if (modpairs[2 * (a - 1)] == vd && modpairs[2 * (a - 1) + 1] == kConstant) intercept = true;
    if (!intercept) {
      unsupported(run, "THERE IS NO MODERATOR EQUATION (V" + v3(vd) + ",V999).");
      return 2 * m.NCTERM;
    }
    const int nslots = static_cast<int>(slots.size());
    for (int a = 1; a <= std::max(nslots, static_cast<int>(b.NDF)); ++a) {
      const int vi = a <= nslots ? slots[static_cast<std::size_t>(a - 1)] : 0;
      const bool present = a <= b.NDF && modpairs[2 * (a - 1)] == vd && modpairs[2 * (a - 1) + 1] == vi;
      if (!present) {
        unsupported(run, vi == 0 ? "MODERATOR EQUATION" + v3(a) + " HAS NO PREDICTOR OF V" + v3(vd) + "."
                                 : "MODERATOR EQUATION" + v3(a) + " MUST BE THE ONE OF (V" + v3(vd) + ",V" +
                                       v3(vi) + ").");
        break;
      }
      if (vi != kConstant && b.DLIST[a - 1] != vi) {
        unsupported(run, "THE EQUATION OF (V" + v3(vd) + ",V" + v3(vi) + ") MUST END IN D" + v3(vi) + ".");
        break;
      }
    }
  }
  return 2 * m.NCTERM;
}

// MODRTR3: only variances of independent V's, no factor (co)variances and
// no error-disturbance covariances.
void MODRTR3(Run& run, const std::int32_t* codes) {
  const BWVarsRecord& b = run.BWVARS;
  const int nv = b.NIV, nf = b.NIF, ne = b.NE, n = b.N;
  bool said418 = false, said419 = false, said420 = false;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      if (codes[static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1] == 0) continue;
      if (j <= nv) {
        if (i == j || said418) continue;
        said418 = true;
        two_line_error(run, 418,
                       " *** ERROR *** IN MODERATION ANALYSIS, THE VARIANCE AND COVARIANCE SECTIONS",
                       "MUST NOT INCLUDE ANY INDEPENDENT V.");
      } else if (j <= nv + nf) {
        if (said419) continue;
        said419 = true;
        two_line_error(run, 419,
                       " *** ERROR *** IN MODERATION ANALYSIS, THE VARIANCE AND COVARIANCE SECTIONS",
                       "MUST NOT INCLUDE ANY INDEPENDENT F.");
      } else if (j <= nv + nf + ne && i > nv + nf + ne) {
        if (said420) continue;
        said420 = true;
        two_line_error(run, 420, " *** ERROR *** IN MODERATION ANALYSIS, AN ERROR CANNOT HAVE A",
                       "NONZERO COVARIANCE WITH A DISTURBANCE.");
      }
    }
  }
}

void MDRCON1(Run& run, int& textlen, int& entries, std::int32_t& count_word, std::int32_t* lengths,
             char* text, int& room) {
  const BWVarsRecord& b = run.BWVARS;
  const int count = std::max(0, static_cast<int>(b.NDV));
  const int total = count * kConstraintLength;
  if (total > room) {
    room = -1;
    count_word = 0;
    return;
  }
  for (int c = 1; c <= count; ++c) {
    char* s = text + static_cast<long>(c - 1) * kConstraintLength;
    std::memset(s, ' ', kConstraintLength);
    s[0] = '(';
    name_at(s, 2, 'E', 1);
    s[5] = ',';
    name_at(s, 7, 'E', 1);
    std::memcpy(s + 10, ")=(", 3);
    name_at(s, 14, 'D', 1);
    s[17] = ',';
    name_at(s, 19, 'D', 1);
    std::memcpy(s + 22, ");", 2);
    lengths[c - 1] = kConstraintLength;
  }
  count_word = count;
  textlen += total;
  entries += count;
}

void MDRCON2(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* modpairs,
             float* constraints, float* rhs, int& position) {
  const BWVarsRecord& b = run.BWVARS;
  const int count = std::max(0, static_cast<int>(b.NDV));
  const int first = cvrm::free_offset(run, run.IGROUP);
  const int width = std::max(run.RunTotals.JLPGB, 0);
  const std::size_t g = static_cast<std::size_t>(std::max(run.IGROUP, 1) - 1);
  char* text = nullptr;
  if (g < run.ConstraintTextStart.size() && run.ConstraintTextStart[g] > 0)
    text = run.CMDTXT.data() + run.ConstraintTextStart[g] - 1;
  const int dstart = b.NIV + b.NIF + b.NE;
  for (int k = 1; k <= count; ++k) {
    char* line = text != nullptr ? text + static_cast<long>(k - 1) * kConstraintLength : nullptr;
    float* row = constraints + static_cast<long long>(position + k - 2) * width;
    std::fill(row, row + width, 0.0f);
    rhs[position + k - 2] = 0.0f;
    const int e_place = GETED(run, k, isg, b.M, b.N);
    const int e = e_place > 0 ? e_place - 1 : -1;  // 0-based independent column
    const int d = [&] {
      for (int a = 1; a <= b.NDF; ++a)
        if (modpairs[2 * (a - 1)] == b.DVLIST[k - 1] && modpairs[2 * (a - 1) + 1] == kConstant)
          return dstart + a - 1;
      return -1;
    }();
    for (const auto& [column, sign, letter, at] :
         {std::tuple{e, 1.0f, 'E', 2}, std::tuple{d, -1.0f, 'D', 14}}) {
      if (column < 0) continue;
      const int code = isp[static_cast<std::size_t>(column + 1) * (column + 2) / 2 - 1];
      if (code > 0) row[first + code - 1] = sign;
      if (line == nullptr) continue;
      const int number = letter == 'E' ? b.ELIST[column - b.NIV - b.NIF] : b.DLIST[column - dstart];
      std::memset(line + at - 1, ' ', 4);
      std::memset(line + at + 4, ' ', 4);
      name_at(line, at, letter, number);
      name_at(line, at + 5, letter, number);
    }
  }
  report_blank(run);
  report(run, run.NGRDEF < 2
                  ? std::string(" EQUALITY CONSTRAINTS ADDED TO IDENTIFY PARAMETERS")
                  : " EQUALITY CONSTRAINTS ADDED TO IDENTIFY PARAMETERS IN GROUP" + edit_I(run.IGROUP, 3));
  if (text != nullptr)
    for (int k = 1; k <= count; ++k)
      report(run, " " + std::string(text + static_cast<long>(k - 1) * kConstraintLength, kConstraintLength));
  position += count;
}

// MDRCON3: the partner of a constrained parameter takes its results.
void MDRCON3(const float* first_constraint, int nfree, double* estimates, double* se, double* rse) {
  int a = -1, c = -1;
  for (int j = 0; j < nfree && c < 0; ++j) {
    if (first_constraint[j] == 0.0f) continue;
    if (a < 0)
      a = j;
    else
      c = j;
  }
  if (c < 0) return;
  estimates[c] = estimates[a];
  se[c] = se[a];
  rse[c] = rse[a];
}

}  // namespace zav
