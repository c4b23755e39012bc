/*
 * Builds a command file for a further run: the lines of the present command file, then the model's
 * sections with the final estimates as start values. RETEST drives the work group by group: NEWPAT
 * settles one code per matrix position, RETEST_DIGITS sizes the number fields, and TSTEQU and
 * TSTVAR turn codes and values into statements. NEWPAT has to run before either writer reads the
 * pattern. The matrix dimensions come from run.BWVARS, which must therefore describe the group
 * being written.
 */
#include "report/retest_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"
#include "report/labels.h"
#include "report/result_files.h"

namespace zav {

namespace {

// The value of a parameter for its code; false for an LM-added one.
bool code_value(int code, const double* est, const double* fix, double& v, bool& free) {
  // Set before the early return, so an LM-added code reports free as false and field writes its
  // "*" itself. Code 0 must not arrive here, since it would index fix at -2; both writers skip it
  // first.
  free = code > 0;
  // The two retest codes are tested before the general case, which would take them for indexes
  // into fix. Ordinary fixed codes start at -2: code -2 reads fix[0], code -5 reads fix[3].
  if (code == kRetestAdded) return false;
  if (code == kRetestDropped)
    v = 0.0;
  else if (code == -1)
    v = 1.0;
  else if (code > 0)
    v = est[code - 1];
  else
    v = fix[-code - 2];
  return true;
}

// Writes `text` into the 80-column line at 1-based column `col`.
void put(std::string& line, int col, const std::string& text) {
  // Characters that would fall past the end are dropped, so the line keeps its length.
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::size_t at = static_cast<std::size_t>(col - 1) + k;
    if (at < line.size()) line[at] = text[k];
  }
}

// The number field of D + I + 2 columns for a code.
std::string field(int code, const double* est, const double* fix, int I, int D) {
  double v = 0.0;
  bool free = false;
  if (!code_value(code, est, fix, v, free))
    return std::string(static_cast<std::size_t>(D + I + 1), ' ') + "*";
  return DP2CHR(v, I, free, true, D);
}

}  // namespace

// Starting from 0.999 keeps the result at 2 or more, also for n = 0. A largest value of 12.5 gives
// 1.097 + 2.9999 = 4.097, so 4 positions.
int RETEST_DIGITS(const double* values, int n) {
  double m = 0.999;
  for (int k = 0; k < n; ++k) {
    // fmax passes over a NaN, so it has to be caught here.
    if (!std::isfinite(values[k])) return 8;
    m = std::fmax(m, std::fabs(values[k]));
  }
  const double i = std::floor(std::log10(m) + 2.9999);
  return i > 8.0 ? 8 : static_cast<int>(i);
}

void NEWPAT(Run& run, const RetestGroup& grp, bool lm_on, bool wald_on) {
  std::int32_t *NEWP = grp.NEWP, *NEWG = grp.NEWG, *NEWB = grp.NEWB;
  const std::int32_t *LMSEL = grp.LMSEL, *ISP = grp.ISP, *ISG = grp.ISG, *ISB = grp.ISB, *WALD = grp.WALD;
  // Without a selection there is no candidate to read.
  const int nlm = LMSEL != nullptr ? grp.nlm : 0;
  const int nphi_candidates = grp.nphi_candidates, ngam_candidates = grp.ngam_candidates;
  const int nfree_phi = grp.nfree_phi, nfree_gam = grp.nfree_gam;
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  const int nphi = N * (N + 1) / 2, ngam = M * N, nbet = M * M;
  if (lm_on) {
    // With 3 Phi and 4 Gamma candidates, i = 5 is number 2 of Gamma and i = 9 is number 2 of Beta.
    // This loop must finish before the codes are filled in below, which overwrites the candidate
    // numbers.
    for (int i = 1; i <= nlm; ++i) {
      if (LMSEL[i - 1] <= 0) continue;
      std::int32_t* target = NEWB;
      int size = nbet, number = i - nphi_candidates - ngam_candidates;
      if (i <= nphi_candidates) {
        target = NEWP, size = nphi, number = i;
      } else if (i - nphi_candidates <= ngam_candidates) {
        target = NEWG, size = ngam, number = i - nphi_candidates;
      }
      for (int k = 0; k < size; ++k)
        if (target[k] == number) target[k] = kRetestAdded;
    }
  }
  struct Part {
    std::int32_t* pattern;
    const std::int32_t* codes;
    int size;
    int wald_offset;
  };
  // Free codes restart at 1 in each matrix while WALD runs over all three, hence the offsets: with
  // nfree_phi = 4, Gamma's code 2 reads WALD[5].
  const Part parts[] = {
      {NEWP, ISP, nphi, 0}, {NEWG, ISG, ngam, nfree_phi}, {NEWB, ISB, nbet, nfree_phi + nfree_gam}};
  for (const Part& p : parts)
    for (int k = 0; k < p.size; ++k) {
      if (!(lm_on && p.pattern[k] == kRetestAdded)) p.pattern[k] = p.codes[k];
      // Only a position that still holds its own free code can be dropped, so an LM addition wins
      // over the Wald status.
      if (wald_on && p.codes[k] > 0 && p.pattern[k] == p.codes[k] &&
          WALD[p.wald_offset + p.codes[k] - 1] == -20)
        p.pattern[k] = kRetestDropped;
    }
}

void TSTEQU(Run& run, int unit, const double* gam_est, const double* gam_fix, const double* bet_est,
            const double* bet_fix, const std::int32_t* ISG, const std::int32_t* ISB, int I) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  const int D = run.PRTINF.JDIGIT;
  const int W = D + I + 7;
  // A term takes the field, a 4-column label and one column for the next sign. D = 3 and I = 2
  // give W = 12 and 5 terms a line; a very wide field still gets one.
  const int T = 70 / W > 0 ? 70 / W : 1;
  for (int r = 1; r <= M; ++r) {
    std::string line(80, ' ');
    put(line, 5, SNGLAB(run, r, 2, 1));
    put(line, 9, "=");
    int on_line = 0, written = 0, p = 0;
    auto term = [&](int code, const double* est, const double* fix, const std::string& label) {
      // A full line is written only when another term follows, so the last line stays in hand for
      // its ";".
      if (on_line == T) {
        run.units.write_line(unit, line);
        line.assign(80, ' ');
        on_line = 0;
      }
      p = 10 + on_line * W;
      double v = 0.0;
      bool free = false;
      const bool has_value = code_value(code, est, fix, v, free);
      put(line, p, field(code, est, fix, I, D));
      // The sign goes in the column before the field, which is column 9 on a continuation line. A
      // negative value brings its own minus.
      if (written > 0 && (!has_value || v >= 0.0)) put(line, p - 1, "+");
      put(line, p + D + I + 2, label);
      ++on_line;
      ++written;
    };
    for (int c = 1; c <= M; ++c) {
      const int code = ISB[static_cast<std::size_t>(c - 1) * M + r - 1];
      if (c != r && code != 0) term(code, bet_est, bet_fix, SNGLAB(run, c, 2, 2));
    }
    for (int c = 1; c <= N; ++c) {
      const int code = ISG[static_cast<std::size_t>(c - 1) * M + r - 1];
      if (code != 0) term(code, gam_est, gam_fix, SNGLAB(run, c, 1, 2));
    }
    if (written == 0) continue;
    // This is column p + W; as T * W is at most 70 when a term fits, the ";" lands no later than
    // column 80.
    put(line, p + D + I + 7, ";");
    run.units.write_line(unit, line);
  }
}

void TSTVAR(Run& run, int unit, const std::int32_t* ISP, const double* phi_est, const double* phi_fix,
            int mode, int I) {
  const BWVarsRecord& b = run.BWVARS;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  const int D = run.PRTINF.JDIGIT;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j) {
      // Mode 0 keeps only i == j, mode 1 only i != j.
      if ((mode == 0) != (i == j)) continue;
      const int code = ISP[i * (i - 1) / 2 + j - 1];
      if (code == 0) continue;
      std::string line(80, ' ');
      put(line, 6, SNGLAB(run, i, 1, 1));
      int f = 11;
      if (mode == 1) {
        put(line, 10, ",");
        put(line, 11, SNGLAB(run, j, 1, 2));
        f = 16;
      }
      put(line, f - 1, "=");
      put(line, f, field(code, phi_est, phi_fix, I, D));
      // The field ends at f + D + I + 1, so one blank stands before the ";": column 19 for a
      // variance with D = 3 and I = 2.
      put(line, f + D + I + 3, ";");
      run.units.write_line(unit, line);
    }
}

namespace {

// The copy of the command file is read on its own unit, so that the
// command unit's place for a following job stays where it is.
constexpr int kRetestUnit = 10;
constexpr int kCommandCopyUnit = 12;

std::string trimmed(const std::string& s) { return s.substr(0, static_cast<std::size_t>(LENSTR(s))); }

bool ends_with_eof_mark(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() <= 0) return false;
  in.seekg(-1, std::ios::end);
  return in.get() == 26;
}

std::string group_comment(int g, int groups) {
  return groups > 1 ? " ! SECTION FOR GROUP" + edit_I(g, 3) : std::string();
}

}  // namespace

void RETEST(Run& run, const RetestInput& input) {
  UnitTable& units = run.units;
  const std::string target = trimmed(run.PRTINF.RetestFileName);
  // The order of these tests matters: the open comes last, so a target that is one of the run's
  // own files is never opened.
  if (target.empty() || IS_RUN_FILE(run, target) || !units.open(kRetestUnit, target, UnitStatus::Unknown)) {
    report(run, " *** ERROR OPENING FILE:");
    report(run, " " + target.substr(0, 80));
    return;
  }
  const std::string command = trimmed(run.ModelFileName);
  // If the command file cannot be opened, the copy is left out and the generated sections are
  // still written.
  if (units.open(kCommandCopyUnit, command, UnitStatus::Old)) {
    std::vector<std::string> lines;
    std::string line;
    while (units.read_line(kCommandCopyUnit, line) != RecordRead::End) lines.push_back(line);
    units.close(kCommandCopyUnit, CloseStatus::Keep);
    // An end-of-file mark after the last line end (an editor's Ctrl-Z) is
    // not a line of the command file.
    if (!lines.empty() && lines.back().empty() && ends_with_eof_mark(command)) lines.pop_back();
    for (std::string& l : lines) {
      l.resize(132, ' ');
      units.write_line(kRetestUnit, l);
    }
  }
  units.write_line(kRetestUnit, "!");
  units.write_line(kRetestUnit, "! FOLLOWING LISTS ARE GENERATED FROM RETEST ");
  units.write_line(kRetestUnit, "!");

  const int G = static_cast<int>(input.groups.size());
  for (int g = 1; g <= G; ++g) {
    const RetestGroup& grp = input.groups[static_cast<std::size_t>(g - 1)];
    // Must precede NEWPAT and the writers, which take their dimensions from the current group.
    if (G > 1 && input.make_current) input.make_current(g);
    // NEWPAT reads WALD without a null test when wald_on is set, so the test is made here.
    NEWPAT(run, grp, run.PRTINF.IRLM != 0, run.PRTINF.IRWLD != 0 && grp.WALD != nullptr);
    const double* phi = grp.estimates;
    const double* gam = phi + grp.nfree_phi;
    const double* bet = gam + grp.nfree_gam;
    // Gamma and Beta estimates lie side by side, so one call covers both and all equations share
    // one field width.
    int I = RETEST_DIGITS(gam, grp.nfree_gam + grp.nfree_bet);
    units.write_line(kRetestUnit, "/EQUATIONS  " + group_comment(g, G));
    TSTEQU(run, kRetestUnit, gam, grp.gam_fix, bet, grp.bet_fix, grp.NEWG, grp.NEWB, I);
    I = RETEST_DIGITS(phi, grp.nfree_phi);
    units.write_line(kRetestUnit, "/VARIANCES  " + group_comment(g, G));
    TSTVAR(run, kRetestUnit, grp.NEWP, phi, grp.phi_fix, 0, I);
    units.write_line(kRetestUnit, "/COVARIANCES" + group_comment(g, G));
    TSTVAR(run, kRetestUnit, grp.NEWP, phi, grp.phi_fix, 1, I);
    const int nfree = grp.nfree_phi + grp.nfree_gam + grp.nfree_bet;
    if (run.PRTINF.JWDIFF != 0 && nfree > 0 && grp.names != nullptr) {
      units.write_line(kRetestUnit, "/WTEST      " + group_comment(g, G));
      for (int k = 0; k < nfree; ++k) {
        const char* w = grp.names + 8 * static_cast<std::size_t>(k);
        std::string line = (k == 0 ? "  APRIORI=" : std::string(10, ' ')) + "(" + std::string(w, 4) + "," +
                           std::string(w + 4, 4) + ")";
        // Only JWDIFF = 1 adds the estimate after the pair; other nonzero values list the names
        // alone.
        if (run.PRTINF.JWDIFF == 1) line += ":" + edit_F(grp.estimates[k], 11, 5);
        line += k + 1 < nfree ? "," : ";";
        units.write_line(kRetestUnit, line);
      }
    }
  }

  if (input.nconstraints > 0) {
    units.write_line(kRetestUnit, "/CONSTRAINTS ! SECTION FOR GROUP" + edit_I(G, 3));
    const std::string_view text = input.constraint_text;
    std::size_t at = 0;
    for (int c = 0; c < input.nconstraints && at < text.size(); ++c) {
      const std::size_t limit = std::min(text.size(), at + 1000);
      std::size_t end = at;
      while (end < limit && text[end] != ';') ++end;
      if (end >= limit) break;  // no statement end within reach: stop at the stored text
      const std::string_view statement = text.substr(at, end + 1 - at);
      // The leading blank and 131 characters make a 132-column line; a statement of 300 characters
      // takes lines of 131, 131 and 38.
      for (std::size_t k = 0; k < statement.size(); k += 131)
        units.write_line(kRetestUnit, " " + std::string(statement.substr(k, 131)));
      at = end + 1;
    }
  }
  units.write_line(kRetestUnit, "/END");
  units.close(kRetestUnit, CloseStatus::Keep);
}

}  // namespace zav
