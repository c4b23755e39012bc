// The checks phase 1 makes once a group's model sections are decoded and
// its /SPECIFICATIONS read: ERRMOM (mean structures), OKBNTRN (binary and
// trinary regression models), OKVARS (model V's among the data), OKAUX
// (auxiliary variables under MISSING=TS), CHKCON (parameters determined by
// a correlation structure), SECORD (second-order factors), CORCOV
// (correlations to covariances); and the two notes of the specification
// rules that phase 1 writes.
#include <string>
#include <vector>

#include "model/model.h"
#include "platform/edits.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"
#include "reader/section_table.h"
#include "report/labels.h"

namespace zav {

using namespace phase1;

namespace {

std::int32_t gamma(const std::int32_t* isg, int m, int row, int col) {
  return isg[static_cast<std::size_t>(col - 1) * m + (row - 1)];
}

}  // namespace

// ERRMOM. Its errors leave NERR at 1 (also when an earlier routine of the
// phase had raised it higher); ERROR 113 is withdrawn when the data can
// give the means, and the analysis becomes ANALYSIS=MOMENT.
void ERRMOM(Run& run, const std::int32_t* isp, const std::int32_t* isg, int nconstr, int missing,
            int& saturation, int ncat) {
  const BWVarsRecord& b = run.BWVARS;
  const int nerr_at_entry = run.NERR;
  const int m = b.NDV + b.NDF;
  const bool v999 = b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999;
  const bool simulation = GOTSEC(run, SEC_SIMULATION, 0);
  const int imnsd = run.IMNSD;
  bool flag = false;

  do {
    if (v999) {
      if (isp[b.NIV * (b.NIV + 1) / 2 - 1] > 0) {
        gated(run, 1, 112, {" *** ERROR *** V999 FOUND, BUT ITS VARIANCE IS FREE"});
        flag = true;
        break;
      }
      if (!constant_in_variables(run.SPECIFICATIONS.IANALY)) {
        flag = true;
        gated(run, 1, 113,
              {std::string(" *** ERROR *** V999 FOUND, BUT ANALYSIS=MOMENT; IS NOT") + " SPECIFIED."});
        if (run.SPECIFICATIONS.IANALY != 0) break;
        if (simulation || run.SPECIFICATIONS.INDATA == 3 ||
            (run.SPECIFICATIONS.INDATA == 1 && (imnsd == 1 || imnsd == 3)) ||
            (run.SPECIFICATIONS.INDATA == 4 && imnsd == 3)) {
          report(run, k15 + "ANALYSIS = MOMENT; ASSUMED.");
          flag = false;
          run.SPECIFICATIONS.IANALY = 1;
        }
      }
      if ((missing == 5 || missing == 6) && run.SPECIFICATIONS.JROBST == 1 &&
          run.SPECIFICATIONS.TestMoment == 0) {
        if (run.IGROUP == 1) saturation = 0;
        for (int i = 1; i <= m; ++i)
          if (gamma(isg, m, i, b.NIV) > 0) ++saturation;
        saturation -= nconstr + b.NDV;
      }
      if (run.IGROUP == run.NGRDEF && saturation < 0) {
        gated(run, 3, 15,
              {std::string(" *** NOTE *** TEST = MOMENT IS USED BECAUSE THE MEAN") +
               " STRUCTURE IS NOT SATURATED."});
        run.SPECIFICATIONS.TestMoment = 1;
      }
    }
    if (run.SPECIFICATIONS.IANALY == 1 && ncat > 0 && run.SPECIFICATIONS.MixtureCount < 1) {
      flag = true;
      gated(run, 1, 114,
            {std::string(" *** ERROR *** ANALYSIS=MOMENT; CANNOT BE USED WITH") + " CATEGORICAL VARIABLES."});
      break;
    }
    if (constant_in_variables(run.SPECIFICATIONS.IANALY)) {
      if (!v999) {
        flag = true;
        gated(run, 1, 115,
              {std::string(" *** ERROR *** ANALYSIS=MOMENT; FOUND, BUT V999 IS NOT") + " SPECIFIED."});
        break;
      }
      if ((run.SPECIFICATIONS.INDATA == 1 || run.SPECIFICATIONS.INDATA == 4) && !simulation &&
          (imnsd == 0 || imnsd == 2)) {
        flag = true;
        gated(
            run, 1, 117,
            {std::string(" *** ERROR *** MEANS REQUIRED IN THIS ANALYSIS BUT NO") + " /MEAN SECTION FOUND."});
        break;
      }
      if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML && run.IGROUP == 1) {
        gated(run, 3, 16,
              {" *** NOTE *** ANALYSIS = MOMENT; APPLIES ONLY TO THE",
               k15 + "BETWEEN-LEVEL WHEN MULTILEVEL = ML."});
        run.SPECIFICATIONS.BetweenAnalysis = run.SPECIFICATIONS.IANALY;
        run.SPECIFICATIONS.IANALY = 0;
      }
    }
    if (run.SPECIFICATIONS.MixtureCount > 0 && run.SPECIFICATIONS.IANALY != 1) {
      flag = true;
      gated(run, 1, 116, {" *** ERROR *** MIXTURE MODELING REQUIRES ANALYSIS=MOMENT;"});
    }
    if (!simulation) {
      const bool even = imnsd % 2 == 0;
      const auto means_missing = [&] {
        flag = true;
        gated(
            run, 1, 117,
            {std::string(" *** ERROR *** MEANS REQUIRED IN THIS ANALYSIS BUT NO") + " /MEAN SECTION FOUND."});
      };
      if (run.SPECIFICATIONS.IANALY == 0) {
        if (run.SPECIFICATIONS.INDATA == 2 && even) {
          means_missing();
        } else if (run.SPECIFICATIONS.INDATA == 4 && imnsd < 2) {
          flag = true;
          gated(run, 1, 118,
                {" *** ERROR *** TO ANALYZE THE COVARIANCE MATRIX FROM",
                 k15 + "CORRELATION MATRIX INPUT, A /STANDARD DEVIATION SECTION IS",
                 k15 + "NEEDED.  PROVIDE THAT SECTION, OR SET ANALYSIS=CORRELATION."});
        }
      } else if ((run.SPECIFICATIONS.IANALY == 2 || run.SPECIFICATIONS.IANALY == 3) &&
                 run.SPECIFICATIONS.INDATA == 2 && even) {
        means_missing();
      }
      if ((run.TECH.REGCOV != 0 || run.TECH.REGWGT != 0) &&
          (missing != 1 || run.SPECIFICATIONS.IANALY != 0 || run.SPECIFICATIONS.INDATA != 3)) {
        run.TECH.REGCOV = 0;
        run.TECH.REGWGT = 0;
        gated(run, 3, 105,
              {" *** NOTE *** REGULARIZATION OF THE COVARIANCE OR WEIGHT MATRIX",
               k14 + "REQUIRES MISSING=COMPLETE, ANALYSIS=COVARIANCE, AND RAW",
               k14 + "DATA MUST BE INPUT OR CREATED BY SIMULATION."});
      }
    }
  } while (false);

  if (flag || nerr_at_entry == 1) run.NERR = 1;
}

// OKBNTRN: one dependent variable and one error term, no factors or
// disturbances, free regression weights, the error's coefficient fixed at 1.
void OKBNTRN(Run& run, const std::int32_t* isg) {
  const BWVarsRecord& b = run.BWVARS;
  const int nerr = run.NERR;
  const int m = b.NDV + b.NDF;
  const int n = b.NIV + b.NIF + b.NE + b.ND;
  if (b.NDV != 1 || b.NE != 1) {
    counted_error(run, 84,
                  {" *** ERROR *** A BINARY OR TRINARY MODEL MUST HAVE EXACTLY ONE",
                   k15 + "DEPENDENT VARIABLE AND ONE ERROR TERM."});
  }
  if (b.NDF != 0 || b.NIF != 0 || b.ND != 0) {
    counted_error(
        run, 85,
        {std::string(" *** ERROR *** A BINARY OR TRINARY MODEL MUST HAVE NO FACTORS") + " OR DISTURBANCES."});
  }
  if (m >= 1 && n >= 1) {
    for (int j = 1; j <= b.NIV; ++j) {
      if (gamma(isg, m, 1, j) <= 0) {
        counted_error(run, 86,
                      {" *** ERROR *** IN A BINARY OR TRINARY MODEL, EACH REGRESSION",
                       k15 + "PARAMETER MUST BE FREE."});
        break;
      }
    }
    if (gamma(isg, m, 1, n) != -1) {
      counted_error(run, 87,
                    {" *** ERROR *** IN A BINARY OR TRINARY MODEL, THE COEFFICIENT",
                     k15 + "OF THE ERROR VARIANCE IN THE EQUATION MUST BE 1."});
    }
  }
  if (run.NERR != nerr) {
    report_blank(run);
    report(run, " MODEL FIT IS ABORTED BECAUSE OF ERRORS.");
  }
}

// OKVARS: a V above `nread` (other than the constant V999) in the model.
void OKVARS(Run& run, int nread) {
  const BWVarsRecord& b = run.BWVARS;
  auto check = [&](const std::int32_t* list, int count, int number, const char* what) {
    for (int i = 0; i < count; ++i) {
      const int v = list[i];
      if (v <= nread || v == 999) continue;
      run.NERR += 1;
      if (SHOWMSG(run, 1, number)) {
        report(run, " *** ERROR *** VARIABLE NUMBER" + edit_I(v, 4) + what);
        report(run, k15 + "EXCEEDS THE NUMBER OF VARIABLES READ.");
      }
    }
  };
  check(b.DVLIST, b.NDV, 90, ", A DEPENDENT VARIABLE,");
  check(b.IVLIST, b.NIV, 91, ", AN INDEPENDENT VARIABLE,");
}

// OKAUX: under MISSING=TS an auxiliary variable may not be in the model.
void OKAUX(Run& run, int ndv, int niv) {
  const BWVarsRecord& b = run.BWVARS;
  const int naux = b.AuxiliaryList[kMaxListVariables];
  if (naux <= 0 || run.SPECIFICATIONS.MissingMode != kMissingTS) return;
  const int nerr = run.NERR;
  auto auxiliary = [&](int v) {
    for (int i = 0; i < naux && i < kMaxListVariables; ++i)
      if (b.AuxiliaryList[i] == v) return true;
    return false;
  };
  auto check = [&](const std::int32_t* list, int count, int number, const char* what) {
    for (int i = 0; i < count; ++i) {
      if (!auxiliary(list[i])) continue;
      counted_error(run, number,
                    {" *** ERROR *** VARIABLE NUMBER" + edit_I(list[i], 4) + what,
                     k15 + "IS ALSO AN AUXILIARY VARIABLE."});
    }
  };
  check(b.DVLIST, ndv, 92, ", A DEPENDENT VARIABLE,");
  check(b.IVLIST, niv, 93, ", AN INDEPENDENT VARIABLE,");
  if (run.NERR != nerr) report(run, k15 + "WHEN MISSING=TS, AUXILIARY VARIABLES CANNOT BE IN THE MODEL.");
}

// CHKCON. The parameter of an equation's E or D term is its variance when
// the term's coefficient is fixed, else the coefficient itself (Gamma
// parameters follow the NFPHI Phi parameters). Names come from DBLAB in
// the parameter order (Phi codes, then Gamma codes).
void CHKCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, const float* lower,
            const float* upper, const float* constraints, int nrows, int rowlen, float big) {
  const BWVarsRecord& b = run.BWVARS;
  const int m = b.NDV + b.NDF;
  const int n = b.NIV + b.NIF + b.NE + b.ND;
  int nphi = 0, ngam = 0;
  for (int k = 0; k < n * (n + 1) / 2; ++k)
    if (isp[k] > 0) ++nphi;
  for (int k = 0; k < m * n; ++k)
    if (isg[k] > 0) ++ngam;
  const int nnames = std::max(nphi, static_cast<int>(b.NFPHI)) + ngam;
  std::vector<char> names(static_cast<std::size_t>(8) * (nnames + 1), ' ');
  int count = 0;
  DBLAB(run, 1, isp, names.data(), count, n, n, n);
  count = b.NFPHI;
  DBLAB(run, 2, isg, names.data(), count, m, m, n);
  const int offset = free_before(run, run.IGROUP);

  for (int i = 1; i <= b.NDV; ++i) {
    const int k = GETED(run, i, isg, m, n);
    if (k < 1) continue;
    const int c = gamma(isg, m, i, k);
    int p = 0;
    bool default_bounds = false;
    if (c < 1) {
      p = isp[k * (k + 1) / 2 - 1];
      if (p < 1) continue;
      default_bounds = lower[p - 1] <= 0.0f && upper[p - 1] >= big;
    } else {
      p = c + b.NFPHI;
      default_bounds = lower[p - 1] <= -big && upper[p - 1] >= big;
    }
    bool reported = !default_bounds;
    if (default_bounds) {
      const int column = p + offset;
      for (int r = 1; r <= nrows && column <= rowlen; ++r)
        if (constraints[static_cast<std::size_t>(r - 1) * rowlen + column - 1] != 0.0f) {
          reported = true;
          break;
        }
    }
    if (!reported) continue;
    std::string row(4, ' '), col(4, ' ');
    if (p <= nnames) {
      row.assign(names.data() + static_cast<std::size_t>(8) * (p - 1), 4);
      col.assign(names.data() + static_cast<std::size_t>(8) * (p - 1) + 4, 4);
    }
    counted_error(run, 88,
                  {" *** ERROR *** PARAMETER " + row + "," + col + " IN GROUP" + edit_I(run.IGROUP, 3) +
                       " IS FUNCTIONALLY DEPENDENT",
                   k15 + "ON OTHER PARAMETERS, AND MUST BE REMOVED FROM ALL",
                   k15 + "EQUALITY AND INEQUALITY CONSTRAINTS."});
  }
}

// SECORD: a factor is first-order when some dependent V is regressed on
// it; a group with factors but no dependent V counts as second-order.
void SECORD(Run& run, const std::int32_t* isg, const std::int32_t* isb, int& flag) {
  const BWVarsRecord& b = run.BWVARS;
  const int m = b.NDV + b.NDF;
  auto empty = [&](const std::int32_t* codes, int col) {
    for (int i = 1; i <= b.NDV; ++i)
      if (codes[static_cast<std::size_t>(col - 1) * m + (i - 1)] != 0) return false;
    return true;
  };
  flag = 1;
  for (int j = 1; j <= b.NIF; ++j)
    if (empty(isg, b.NIV + j)) return;
  for (int j = 1; j <= b.NDF; ++j)
    if (empty(isb, b.NDV + j)) return;
  flag = 0;
}

// CORCOV: element (i, j) of the packed matrix times sd(i) * sd(j).
void CORCOV(double* matrix, const double* sd, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) matrix[i * (i - 1) / 2 + j - 1] *= sd[i - 1] * sd[j - 1];
}

// A matrix without CASES= is analysed as 100 cases; every N-based
// statistic depends on it, so it is said once per group, ungated.
void warn_cases_assumed(Run& run) {
  report_blank(run);
  report(run, " *** WARNING *** THE NUMBER OF CASES WAS NOT SPECIFIED.  THE INPUT MATRIX");
  report(run, k17 + "IS ANALYZED AS IF IT CAME FROM 100 CASES.");
}

// A group without an estimation method fails the job; the line says why.
void report_no_method(Run& run) {
  run.NERR += 1;
  report_blank(run);
  report(run, " *** ERROR *** NO ESTIMATION METHOD WAS CHOSEN.  CHECK THE METHOD STATEMENT.");
}

}  // namespace zav
