// RELEQU and RELCOV: the /RELIABILITY keywords and the one-factor model
// they generate for a scale: one equation per scale variable (the first
// loading fixed at 1, the others free), the factor's equation on the
// covariates and the covariances among the covariates.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/factor.h"
#include "platform/edits.h"
#include "reader/keyword_tables.h"
#include "reader/reader.h"

namespace zav {

namespace {

// Turns the reliability keywords into generated model statements. RELEQU walks the statements,
// stores the options in RELINF, writes an equation for each scale variable as it is read, and
// writes the F1 equation after the last statement. Covariates pass through the variable list in
// BWVARS, which RELCOV reads for the covariances and then empties, so RELCOV has to run after
// RELEQU.
void note(Run& run, int number, const std::string& line) {
  if (!SHOWMSG(run, 3, number)) return;
  report_blank(run);
  report(run, line);
}

}  // namespace

void RELEQU(Run& run, const char* labels, int nlab, const SectionStatements& s, GeneratedText& out) {
  ReliabilitySettings& r = run.RELINF;
  const auto& kKeys = kReliabilityKeywords;
  bool seen[6] = {};
  int errors = 0;
  int equations = 0;
  const char* text = s.text;
  // The pointer must move by the current statement's length before k advances.
  for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
    const int len = s.lengths[k];
    int key = 0;
    // Only the first two letters identify a keyword, and a statement shorter than 2 characters
    // matches none.
    for (int i = 0; i < 6 && len >= 2; ++i)
      if (text[0] == kKeys[i][0] && text[1] == kKeys[i][1]) {
        key = i + 1;
        break;
      }
    if (key == 0) {
      RELERR(run, 2, errors, text, len);
      continue;
    }
    // A repeated keyword is reported and skipped, so the first one stands.
    if (seen[key - 1]) {
      RELERR(run, key + 3, errors, text, len);
      continue;
    }
    seen[key - 1] = true;
    if (key == 3) {
      r.SPLITHALF = true;
      continue;
    }
    if (key == 6) {
      r.TWOSTAGE = 1;
      continue;
    }
    int eq = 0;
    // p counts from 1: the equals sign must follow the two letters and have at least two
    // characters after it.
    for (int p = 3; p <= len - 2; ++p)
      if (text[p - 1] == '=') {
        eq = p;
        break;
      }
    if (eq == 0) {
      RELERR(run, 1, errors, text, len);
      continue;
    }
    int pos = eq + 1;
    if (key == 4 || key == 5) {
      int term = 0;
      std::int32_t ival = 0;
      double rval = 0.0;
      GETVAL(run, pos, len, ival, rval, text, term, ValueStops{',', ',', ';'}, key == 4 ? 10 : 0);
      if (key == 4) {
        r.L4STARTS = ival;
        if (ival > 10000) {
          r.L4STARTS = 10000;
          note(run, 69,
               " *** NOTE *** NUMBER OF RANDOM STARTS FOR LAMBDA4 IS SET TO THE MAXIMUM:" + edit_I(10000, 6));
        }
      } else {
        // Both parts start at 0, so the sum holds the number whether it comes back as an integer
        // or a real.
        r.L4PROB = ival + rval;
        if (r.L4PROB < 0.5) {
          r.L4PROB = 0.5;
          note(run, 70,
               " *** NOTE *** PROBABILITY VALUE FOR LAMBDA4 IS SET TO THE MINIMUM:" + edit_F(0.5, 4, 1));
        }
      }
      continue;
    }
    // SC and CO: lists of V's.
    for (;;) {
      // Kept so that a single variable can be copied into its equation just as the user wrote it.
      const int item_start = pos;
      int kind = 0, n1 = 0, n2 = 0, term = 0;
      GETTOO(run, LabelTableView{labels, nlab}, text, len, 3, pos, kind, n1, n2, term);
      if (kind == 0) break;
      if (kind != 1) {
        RELERR(run, 3, errors, text, len);
        break;
      }
      for (int v = n1; v <= n2; ++v) {
        if (key == 2) {
          int status = 0;
          UPDVAR(run, v, 1, status);
          continue;
        }
        if (equations == 0) {
          generated_heading(run, "RELIABILITY ANALYSIS GENERATED THESE SECTIONS:");
          generated_section_name(run, "/EQUATIONS");
        }
        // The running count numbers the error terms, not the V number: if V4 and V7 come first,
        // they get E1 and E2.
        ++equations;
        const int start = out.used;
        if (n1 == n2)
          out.append(std::string_view(text + item_start - 1, static_cast<std::size_t>(pos - item_start)));
        else
          out.append_variable(v);
        // The fixed first loading gives F1 its scale; without it the free loadings and the
        // variance of F1 could not be told apart.
        out.append(equations == 1 ? "=F1+E" : "=*F1+E");
        out.append_number(equations);
        out.append(';');
        if (!out.end_statement()) return;
        echo_generated(run, out.text_from(start));
      }
      if (term == 1) break;
      ++pos;
    }
    if (key == 2) r.COVBASED = true;
  }
  if (!seen[0]) {
    RELERR(run, 4, errors, "", 0);
    return;
  }
  // Tested after all statements, so the keywords may come in either order.
  if (r.TWOSTAGE == 1 && !r.COVBASED) {
    note(run, 70,
         std::string(" *** NOTE *** TWO STAGE METHOD IS NOT USED BECAUSE THERE ARE") + " NO COVARIATES.");
    r.TWOSTAGE = 0;
  }
  BWVarsRecord& b = run.BWVARS;
  if (seen[1] && b.NIV >= 1) {
    // Sorting a copy leaves IVLIST in its own order for RELCOV. Covariates 7 and 3 give
    // F1=*V3+*V7+D1;.
    std::vector<int> cov(b.IVLIST, b.IVLIST + b.NIV);
    std::sort(cov.begin(), cov.end());
    const int start = out.used;
    out.append("F1=");
    for (int v : cov) {
      out.append('*');
      out.append_variable(v);
      out.append('+');
    }
    out.append("D1;");
    if (!out.end_statement()) return;
    echo_generated(run, out.text_from(start));
  }
  if (r.TWOSTAGE == 1) {
    report_blank(run);
    report(run,
           std::string(" *** NOTE *** THE EQUATION FOR F1 (ABOVE) AND THE coVARIANCES") + " SECTION (BELOW)");
    report(run, std::string(14, ' ') + "ARE OMITTED FROM THE FIRST STAGE MODEL." + " THE VARIANCES SECTION");
    report(run, std::string(14, ' ') + "IS OMITTED FROM THE SECOND STAGE" + " MODEL.");
  }
}

// Pairs each covariate with those before it in the list: 3, 7, 9 gives V7,V3 then V9,V3 and V9,V7,
// each with a free covariance. A single covariate gets the heading but no statement.
void RELCOV(Run& run, GeneratedText& out) {
  BWVarsRecord& b = run.BWVARS;
  report_blank(run);
  report(run, " /COVARIANCES");
  write_interface_line(run, ">");
  write_interface_line(run, c75_line());
  write_interface_line(run, "/COVARIANCES");
  for (int i = 1; i < b.NIV && out.ok(); ++i) {
    const int start = out.used;
    for (int j = 0; j < i; ++j) {
      out.append_variable(b.IVLIST[i]);
      out.append(',');
      out.append_variable(b.IVLIST[j]);
      out.append("=*;");
      if (!out.end_statement()) break;
    }
    if (out.ok()) echo_generated(run, out.text_from(start));
  }
  // Emptying the list keeps these covariates from being taken for variables of whatever fills it
  // next.
  std::fill(b.IVLIST, b.IVLIST + kMaxListVariables, 0);
  b.NIV = 0;
}

}  // namespace zav
