// PRIZAV and PRIVRS: the parameter estimates as compact tables, one
// parameter a line.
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

// "NAME(LABEL   )": the 13-character name with label, "(" over its "-".
std::string paren(std::string s) {
  // Padding to 13 first guarantees that index 4 exists and that the closing ")" always lands in
  // position 14, so the field has a constant width whatever the label's length.
  s.resize(13, ' ');
  s[4] = '(';
  return s + ")";
}

std::string dependent_field(Run& run, const ParameterPrintInput& in, int i) {
  return paren(SERLBD(run, i, in.labels, in.flist, in.nf, in.vlist, in.nv));
}

std::string independent_field(Run& run, const ParameterPrintInput& in, int j) {
  return paren(SERLAB(run, j, in.labels, in.flist, in.nf, in.vlist, in.nv, in.isg));
}

// The robust columns' word over "S.E." and "Z" in header line 1.
void robust_word(Run& run, const ParameterPrintInput& in, LineBuffer& h1, int X) {
  // Method 4 is tested first, so its wording wins whatever the robust kind. The short word starts
  // two columns further right to sit over the S.E. and Z pair.
  if (in.method == 4)
    h1.put(X, "CORRECTED AGLS");
  else if (in.robust_kind == 1 && run.SPECIFICATIONS.MultilevelMode == kMultilevelML)
    h1.put(X, "Y-B ROBUST");
  else if (in.robust_kind == 1 || in.robust_kind == 2)
    h1.put(X + 2, "ROBUST");
}

// Column starts shared by both tables from the S.E. column on.
struct Columns {
  // 1-based start columns: S.E., Z, robust S.E., robust Z, and the column that follows the last
  // statistic.
  int e, z, rs, rz, R;
};

// Each step leaves room for the integer digits, the point, d decimals and a gap; after a Z field
// there is one more column for "@". With e = 40, w.s = 2, w.z = 3 and d = 3, Z starts at 48, its
// "@" falls in 55 and the next field starts at 58. Without robust columns R takes that place, so
// rs and rz must then not be printed.
Columns columns_from(int e, const CompactWidths& w, int d, bool robust) {
  Columns c;
  c.e = e;
  c.z = e + w.s + d + 3;
  c.rs = c.z + w.z + d + 4;
  c.rz = c.rs + w.rs + d + 3;
  c.R = robust ? c.rz + w.rz + d + 4 : c.rs;
  return c;
}

// The S.E., Z and robust fields of free parameter q (0-based); returns the
// end of the line they make.
int put_statistics(LineBuffer& line, const ParameterPrintInput& in, const Columns& c, const CompactWidths& w,
                   int d, int q, bool robust) {
  // q indexes the one parameter vector shared by all matrices, so callers add the offset of their
  // matrix first. The returned end includes the "@" column even when it stays blank.
  line.put(c.e, DP2CHR(in.se[q], w.s, false, true, d));
  line.put(c.z, DP2CHR(in.z[q], w.z, false, true, d));
  if (significant(in.z[q])) line.put(c.z + w.z + d + 1, '@');
  if (!robust) return c.z + w.z + d + 1;
  line.put(c.rs, DP2CHR(in.rse[q], w.rs, false, true, d));
  line.put(c.rz, DP2CHR(in.rz[q], w.rz, false, true, d));
  if (significant(in.rz[q])) line.put(c.rz + w.rz + d + 1, '@');
  return c.rz + w.rz + d + 1;
}

// Prints the R-squared values handed in by the caller, not those PRIZAV computes, for all M
// equations. The label is cut from position 5 and the name from positions 0 to 3 of the SERLBD
// text, so that layout must hold.
void corrected_table(Run& run, const ParameterPrintInput& in, int M) {
  report_blank(run);
  report(run, " ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS:");
  report(run, " SQUARED CORRELATIONS BETWEEN DEPENDENT VARIABLES AND PREDICTORS");
  report_blank(run);
  for (int i = 1; i <= M; ++i) {
    const std::string s = SERLBD(run, i, in.labels, in.flist, in.nf, in.vlist, in.nv);
    report(run, " " + s.substr(5, 8) + "=" + s.substr(0, 4) + edit_F(in.rsquared[i - 1], 6, 3));
  }
}

}  // namespace

// PRIZAV: BETA = B |sd(j) / sd(i)| and R-squared = max(0, 1 - c*c), c the
// standardized coefficient of the error term, as in the standardized
// solution.
void PRIZAV(Run& run, const ParameterPrintInput& in, CompactWidths& w) {
  const BWVarsRecord& b = run.BWVARS;
  // w is the caller's object, so the cap of 3 on both Z widths outlasts the call. It must come
  // before columns_from, which derives the column positions from these widths.
  w.z = std::min(w.z, 3);
  w.rz = std::min(w.rz, 3);
  const int d = run.PRTINF.JDIGIT;
  const int NDV = b.NDV, M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  const bool mean_structure = constant_in_variables(b.IANALY);
  const bool robust = in.robust;
  const bool stats = !in.no_se;
  const int beta_col = w.b + d + 30;
  const Columns c = columns_from(w.b + 2 * d + 33, w, d, robust);
  // Last column of the R-squared field: one digit, the point and d decimals starting at c.R. It is
  // also the length of the dashed rule and of the equation lines.
  const int E = c.R + d + 1;
  // Codes count from 1 within their own matrix, while the statistics are stored with the PHI
  // parameters first, then GAMMA, then BETA. With NFPHI = 5 and NFGAM = 8, beta code 2 becomes
  // index 2 + 13 - 1 = 14.
  const int gamma_offset = b.NFPHI, beta_offset = b.NFPHI + b.NFGAM;

  LineBuffer h1, h2;
  h2.put(1, "DEP.VAR.      PREDICTOR");
  h2.put(w.b + 26, 'B');
  h2.put(c.e - 6, "BETA");
  h2.put(c.z - 6, "S.E.");
  h2.put(c.z + w.z, 'Z');
  h2.put(E - 6, "SQUARED");
  h1.put(E - 3, "R-");
  if (robust) {
    const int X = c.rz - 6;
    h2.put(X, "S.E.");
    h2.put(c.rz + w.rz, 'Z');
    robust_word(run, in, h1, X);
  }
  auto table_head = [&] {
    h1.print(run, 132);
    h2.print(run, 132);
    report(run, " " + std::string(static_cast<std::size_t>(E), '-'));
  };
  const std::string continued = "  PARAMETER ESTIMATES WITH STANDARD ERRORS AND TEST STATISTICS (CONTINUED)";

  HTMWRI(run, 19);
  GAJO(run, in.method, in.group);
  report_blank(run);
  report(run, "  PARAMETER ESTIMATES (B) WITH STANDARD ERRORS AND TEST STATISTICS (Z)");
  report(run, "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
  report(run, " ");
  table_head();

  // counter holds the lines printed since the last heading. marks is a bit set of the signs used
  // and not yet explained: 1 for "#", 2 for "&".
  int counter = 0, marks = 0;
  bool caret = false, corrected_due = false;
  LineBuffer line;
  // Clearing after each print matters because the buffer is reused: a shorter line would otherwise
  // keep fields of the one before.
  auto emit = [&](int length) {
    line.print(run, length);
    line.clear();
    ++counter;
  };

  // The two ranges join at NDV, so the equations come out in the order 1 to M.
  for (int pass = 0; pass < 2; ++pass) {
    const int first = pass == 0 ? 1 : NDV + 1, last = pass == 0 ? NDV : M;
    for (int i = first; i <= last; ++i) {
      // Tested only between equations, so an equation is never split and a page can run past 40
      // lines. The legend for pending marks is printed before the new heading.
      if (counter >= 40) {
        if (marks != 0) WARNEG(run, marks, '#', '&');
        marks = 0;
        GAJO(run, in.method, in.group);
        report_blank(run);
        report(run, continued);
        report(run, " ");
        table_head();
        counter = 0;
      }
      if (i == in.first_between && in.first_between > 0) {
        GAJO(run, in.method, in.group);
        report_blank(run);
        report(run, "  EQUATIONS ABOVE ARE THE WITHIN-LEVEL MODEL");
        report(run, "  EQUATIONS BELOW ARE THE BETWEEN-LEVEL MODEL");
        report_blank(run);
        report(run, continued);
        report(run, " ");
        table_head();
        counter = 0;
      }
      const double sdi = in.sd_dep[i - 1];
      // e is the 1-based column of the equation's error term in GAMMA. With -1 there is no
      // R-squared to compute here, so the line ends after the 14-character name and the corrected
      // table is requested.
      const int e = GTIRSQ(run, i, in.isg, in.isb);
      line.put(1, dependent_field(run, in, i));
      if (e == -1) {
        corrected_due = true;
        emit(14);
      } else {
        const double ce = coded_value(in.isg[(e - 1) * M + i - 1], in.gamr, in.gamr1);
        const double sde = in.sd_ind[e - 1];
        // With ce = 1, sde = 0.6 and sdi = 1.2, cs is 0.5 and R-squared 0.75. A zero sdi would
        // divide by zero, so cs is set to 0, which gives 1. A negative standard deviation acts as
        // a flag and also gives 1.
        const double cs = sdi == 0.0 ? 0.0 : ce * std::fabs(sde / sdi);
        const double r2 = sdi < 0.0 || sde < 0.0 ? 1.0 : std::max(0.0, 1.0 - cs * cs);
        // The limit is 0.01 as held in single precision. One equation differing by more than this
        // from the supplied value brings out the corrected table for all equations.
        if (std::fabs(r2 - in.rsquared[i - 1]) > 0.009999999776482582) corrected_due = true;
        line.put(c.R, DP2CHR(r2, 1, false, true, d));
        emit(E);
      }

      int predictors = 0;
      // Prints one predictor line. Both matrices are column-major with M rows, so the coefficient
      // of predictor j in equation i is at (j - 1) * M + i - 1.
      auto predictor = [&](bool is_beta, int j) {
        const std::int32_t code = is_beta ? in.isb[(j - 1) * M + i - 1] : in.isg[(j - 1) * M + i - 1];
        const double value =
            is_beta ? coded_value(code, in.betr, in.betr1) : coded_value(code, in.gamr, in.gamr1);
        const double sdj = is_beta ? in.sd_dep[j - 1] : in.sd_ind[j - 1];
        double beta = 0.0;
        // BETA stays 0 for an equation with zero standard deviation and for the constant's column.
        // The absolute value keeps the sign of B: 0.8 with sdj = 3 and sdi = 2 gives 1.2.
        if (sdi != 0.0 && !(!is_beta && mean_structure && j == b.NIV)) beta = value * std::fabs(sdj / sdi);
        line.put(11, is_beta ? dependent_field(run, in, j) : independent_field(run, in, j));
        line.put(26, DP2CHR(value, w.b, code > 0, true, d));
        line.put(beta_col, DP2CHR(beta, 1, false, true, d));
        if (sdi < 0.0 || sdj < 0.0) {
          const bool error_term = !is_beta && j == e;
          line.put(beta_col + d + 2, error_term ? '&' : '#');
          marks |= error_term ? 2 : 1;
        }
        int end = beta_col + d + 2;
        if (code > 0 && stats) {
          const int q = code + (is_beta ? beta_offset : gamma_offset) - 1;
          // A negative standard error is a flag here, not a number: "^" stands in the S.E. field,
          // the other statistics are left out, and the note follows once after the table.
          if (!is_beta && in.se[q] < 0.0) {
            line.put(c.e + w.s, '^');
            caret = true;
            end = c.e + w.s;
          } else {
            end = put_statistics(line, in, c, w, d, q, robust);
          }
        }
        emit(end);
        ++predictors;
      };
      // Code 0 means the predictor is absent. A nonzero code gets a line, but only a positive one,
      // a free parameter, gets statistics.
      for (int j = 1; j <= M; ++j)
        if (j != i && in.isb[(j - 1) * M + i - 1] != 0) predictor(true, j);
      for (int j = 1; j <= N; ++j)
        if (in.isg[(j - 1) * M + i - 1] != 0) predictor(false, j);
      if (predictors == 1) {
        report(run, " ");
        ++counter;
      }
    }
  }
  if (caret) caret_note(run);
  if (marks != 0) WARNEG(run, marks, '#', '&');
  if (run.RELSTG == 2) {
    report_blank(run);
    report(run, " FREE LOADINGS OF DEPENDENT MEASURE VARIABLES ON F1 ABOVE, ARE");
    report(run, " FIXED AT THE VALUES ESTIMATED IN STAGE 1 RELIABILITY MODEL, ABOVE.");
  }
  if (corrected_due) corrected_table(run, in, M);
}

// PRIVRS: the variance lines start their value at 26; the covariance lines
// move every column from the value on five positions right and add the
// correlation cov / |sd(i) sd(j)| (0 when that product is 0).
void PRIVRS(Run& run, const ParameterPrintInput& in, CompactWidths& w) {
  const BWVarsRecord& b = run.BWVARS;
  w.z = std::min(w.z, 3);
  w.rz = std::min(w.rz, 3);
  const int d = run.PRTINF.JDIGIT;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  const bool mean_structure = constant_in_variables(b.IANALY);
  const bool robust = in.robust;
  const bool stats = !in.no_se;
  const Columns c = columns_from(w.b + d + 30, w, d, robust);
  // With a mean structure the constant is the last of the first NIV variables; it gets neither a
  // variance line nor covariance lines.
  auto skipped = [&](int i) { return mean_structure && i == b.NIV; };

  LineBuffer h1, h2;
  h2.put(c.e - 10, "VARIANCE");
  h2.put(c.z - 6, "S.E.");
  h2.put(c.z + w.z, 'Z');
  if (robust) {
    const int X = c.rz - 6;
    h2.put(X, "S.E.");
    h2.put(c.rz + w.rz, 'Z');
    robust_word(run, in, h1, X);
  }

  // Variances.
  HTMWRI(run, 24);
  // 999 forces a heading before the first printed line, so no heading appears when nothing
  // qualifies. The -1 likewise forces the first kind title.
  int counter = 999, last_kind = -1, marks = 0;
  bool first_page = true, caret = false;
  LineBuffer line;
  // h1 and h2 are captured by reference, so the covariance part can replace their contents and
  // still use this function. The clamp on dashes keeps a negative length from turning into a huge
  // unsigned one.
  auto page = [&](const char* title, const char* continued, int dashes) {
    GAJO(run, in.method, in.group);
    report_blank(run);
    if (first_page) {
      report(run, title);
      report(run, "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
    } else {
      report(run, continued);
    }
    first_page = false;
    report(run, " ");
    h1.print(run, 132);
    h2.print(run, 132);
    report(run, " " + std::string(static_cast<std::size_t>(std::max(dashes, 0)), '-'));
    counter = 0;
  };
  for (int i = 1; i <= N; ++i) {
    // Diagonal element of the packed triangle: i = 3 gives index 5.
    const std::int32_t code = in.isp[i * (i - 1) / 2 + i - 1];
    if (code == 0 || skipped(i)) continue;
    if (counter >= 40)
      page("  VARIANCES OF INDEPENDENT VARIABLES", "  VARIANCES OF INDEPENDENT VARIABLES (CONTINUED)",
           c.R - 3);
    // The variables are numbered in blocks of NIV, NIF, NE and ND. With NIV = 3 and NIF = 2, i = 5
    // is a factor and i = 6 an error.
    const int kind = i <= b.NIV ? 0 : i <= b.NIV + b.NIF ? 1 : i <= b.NIV + b.NIF + b.NE ? 2 : 3;
    if (kind != last_kind) {
      static const char* const names[4] = {" VARIABLE", " FACTOR", " ERROR", " DISTURBANCE"};
      report(run, names[kind]);
      ++counter;
      last_kind = kind;
    }
    line.put(12, independent_field(run, in, i));
    line.put(26, DP2CHR(coded_value(code, in.phir, in.phir1), w.b, code > 0, true, d));
    int end = c.e - 2;
    if (code > 0 && stats) {
      if (in.se[code - 1] < 0.0) {
        line.put(c.e + w.s, '^');
        caret = true;
        end = c.e + w.s;
      } else {
        end = put_statistics(line, in, c, w, d, code - 1, robust);
      }
    }
    line.print(run, end);
    line.clear();
    ++counter;
  }
  if (caret) caret_note(run);
  if (run.RELSTG == 2) {
    report_blank(run);
    report(run, " FREE ERROR VARIANCES ABOVE, ARE FIXED AT THE VALUES");
    report(run, " ESTIMATED IN STAGE 1 RELIABILITY MODEL, ABOVE.");
  }
  if (b.HASCOV == 0) return;

  // Covariances: the header lines five positions to the right.
  const Columns v = columns_from(c.e + 5, w, d, robust);
  const int R = c.R + 5;
  LineBuffer s1, s2;
  // The copy goes through fresh buffers because shifting in place would overwrite characters not
  // yet read; the bound keeps the target within 132 columns.
  for (int k = 1; k + 5 <= 132; ++k) {
    s1.put(k + 5, h1.at(k));
    s2.put(k + 5, h2.at(k));
  }
  // The five leading blanks are needed: together with "COVA." they cover the whole shifted word
  // "VARIANCE".
  s2.put(v.e - 11, "     COVA.");
  s2.put(R, "CORR.");
  h1 = s1;
  h2 = s2;
  HTMWRI(run, 25);
  // Both are reset so that the first covariance opens a page with the full title rather than the
  // continued one.
  counter = 999;
  first_page = true;
  for (int i = 1; i <= N; ++i) {
    if (skipped(i)) continue;
    for (int j = i + 1; j <= N; ++j) {
      if (skipped(j)) continue;
      // Only pairs with i < j are visited, as the packed index requires: i = 1 and j = 3 give
      // index 3.
      const std::int32_t code = in.isp[j * (j - 1) / 2 + i - 1];
      if (code == 0) continue;
      if (counter >= 40) {
        if ((marks & 1) != 0) WARNEG(run, 1, '#', '&');
        marks = 0;
        page("  COVARIANCES AMONG INDEPENDENT VARIABLES",
             "  COVARIANCES AMONG INDEPENDENT VARIABLES (CONTINUED)", R + d + 2);
      }
      const std::string li = independent_field(run, in, i), lj = independent_field(run, in, j);
      // Names fill the columns up to 10, and the two 8-character labels stand in 12 to 19 and 21
      // to 28 between the brackets, which leaves the value to start at 31.
      line.put(1, SNGLAB(run, i, 1, 1));
      line.put(5, ',');
      line.put(6, SNGLAB(run, j, 1, 2));
      line.put(11, '(');
      line.put(12, li.substr(5, 8));
      line.put(20, ',');
      line.put(21, lj.substr(5, 8));
      line.put(29, ')');
      const double value = coded_value(code, in.phir, in.phir1);
      line.put(31, DP2CHR(value, w.b, code > 0, true, d));
      // The returned end is not needed, since the correlation printed further right sets the
      // line's length.
      if (code > 0 && stats) put_statistics(line, in, v, w, d, code - 1, robust);
      const double product = std::fabs(in.sd_ind[i - 1] * in.sd_ind[j - 1]);
      // The numerator comes from central_phi, not from the printed value, because the constant's
      // column has to be taken into account. A numerator of 0.6 with standard deviations 2 and 1
      // prints 0.3.
      const double central = central_phi(i, j, in.isp, in.phir, in.phir1, constant_column(b.IANALY, b.NIV));
      line.put(R, DP2CHR(product == 0.0 ? 0.0 : central / product, 2, false, true, d));
      int end = R + d + 2;
      if (in.sd_ind[i - 1] < 0.0 || in.sd_ind[j - 1] < 0.0) {
        line.put(R + d + 3, '#');
        marks |= 1;
        end = R + d + 3;
      }
      line.print(run, end);
      line.clear();
      ++counter;
    }
  }
  // Explains the marks of the last page, which no later page break would reach.
  if ((marks & 1) != 0) WARNEG(run, 1, '#', '&');
}

}  // namespace zav
