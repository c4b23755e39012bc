// The report of a group's sample statistics: the univariate table
// (UNISTT), the multivariate kurtosis and elliptical kappa report (KAPAPT)
// and the Bonett-Woodward-Randall test of excess kurtosis (KURTST), with
// their interface-file records.
//
// The test compares Mardia's b2,p with its upper critical value for N cases
// and p variables (Bonett, Woodward and Randall 2002, Br. J. Math. Stat.
// Psychol. 55, 75). The critical values held are the published points that
// simulation of b2,p (400 000 normal samples a cell) places at the upper
// 2.5% point, and for the other cells that point from the committed table
// bwr_critical_generator.cpp writes; a cell without a value gives no test
// line.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/sample_moments.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/interface_file.h"
#include "report/labels.h"
#include "report/report.h"

namespace zav {
namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

std::string heading_line(int indent, const std::string& text) { return blanks(indent) + text; }

std::string label_at(const char* labels, int i) { return std::string(labels + 8L * i, 8); }

std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) >= w) return s.substr(s.size() - w);
  return blanks(w - static_cast<int>(s.size())) + s;
}

// The known critical values: (N, p, T).
struct Critical {
  int n, p;
  float t;
};
constexpr Critical kCritical[] = {{4, 2, 5.30f},     {10, 2, 9.12f},    {20, 2, 10.07f}, {100, 2, 9.52f},
                                  {5, 3, 11.0f},     {6, 4, 18.52f},    {10, 5, 31.72f}, {20, 10, 114.09f},
                                  {22, 20, 403.63f}, {100, 20, 440.65f}};

// The simulated table: row p - 2, column N - 1.
constexpr float kSimulated[19][100] = {
#include "datain/bwr_critical_table.inc"
};

}  // namespace

// BWRCritical(N, p): the upper critical value of Mardia's b2,p for N cases
// (1..100) and p variables (1..20); 0 outside p = 2..20, N = p+2..100 and
// for the cells whose value is not held.
float BWRCritical(int N, int p) {
  for (const Critical& c : kCritical)
    if (c.n == N && c.p == p) return c.t;
  if (p < 2 || p > 20 || N < p + 2 || N > 100) return 0.0f;
  return kSimulated[p - 2][N - 1];
}

// UNISTT: prints the univariate table of the first n rows of TABLE (LD x 5,
// column after column: mean, SD, skewness, kurtosis, cases present; LD >= n,
// the rows the case loop saved, V999's among them) under LABELS (8
// characters a row), and writes its interface records (ZVIUNI). With
// INCOMPLETE also "SAMPLE SIZE" and "% MISSING" (WORK(1..n)); with HK=
// (run.SPECIFICATIONS.KanoCorrection > 0) "KURTOSIS (ETA)" = sqrt(|(G2+3)/3|) (WORK(n+1..2n)).
// IWORK: n integers. Nothing for MULTILEVEL=ML or MUML.
void UNISTT(Run& run, const char* LABELS, const double* TABLE, bool INCOMPLETE, double* WORK,
            std::int32_t* IWORK, int n, int LD) {
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
      run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML)
    return;
  const bool eta = run.SPECIFICATIONS.KanoCorrection > 0;
  // The printed rows as an n x 5 table, the layout the interface records take.
  std::vector<double> table(5 * static_cast<std::size_t>(std::max(n, 0)));
  const double* col[5];
  for (int c = 0; c < 5; ++c) {
    std::copy(TABLE + static_cast<long>(c) * LD, TABLE + static_cast<long>(c) * LD + n,
              table.begin() + static_cast<long>(c) * n);
    col[c] = table.data() + static_cast<long>(c) * n;
  }
  if (eta)
    for (int i = 0; i < n; ++i) WORK[n + i] = std::sqrt(std::fabs((col[3][i] + 3) / 3));
  const int cases = run.BWVARS.NCASES;
  if (INCOMPLETE)
    for (int i = 0; i < n; ++i) WORK[i] = cases > 0 ? 100 * (1 - col[4][i] / cases) : 0;
  HTMWRI(run, 3);
  SETDX(run, IWORK);
  // The model's V's; MISSING=TS's auxiliary variables are not among them.
  const int nlist = std::clamp(run.BWVARS.NDV + run.BWVARS.NIV, 0, n);
  SORT(nlist, IWORK);

  if (!INCOMPLETE) {
    report_blank(run);
    report(run, "  SAMPLE STATISTICS BASED ON COMPLETE CASES");
    if (run.SPECIFICATIONS.SecondDataVariables > 0)
      report(run, "  USING ALL DATA, IGNORING CLUSTER INFORMATION");
    if (run.BWVARS.CategoricalList[kMaxListVariables] > 0 && SHOWMSG(run, 3, 101)) {
      report(run, " *** NOTE *** CATEGORICAL VARIABLES LISTED ABOVE ARE INDICATORS OF LATENT");
      report(run, blanks(14) + "CONTINUOUS VARIABLES.  THEIR UNIVARIATE AND JOINT STATISTICS");
      report(run, blanks(14) + "MAY NOT BE MEANINGFUL.");
    }
  }
  report_blank(run);
  report_blank(run);
  report(run, heading_line(28, "UNIVARIATE STATISTICS"));
  report(run, heading_line(28, std::string(21, '-')));

  const int w = std::max(10, std::min(static_cast<int>(run.LongestVLabel), 16)) + 1;
  const int per_block = (run.PRTINF.JPROUT == 0 ? 117 : 65) / w;
  auto row = [&](const char* name, const double* values, int first, int last, int d) {
    std::string line = " " + std::string(name);
    line.resize(15, ' ');
    for (int i = first; i < last; ++i) line += edit_F(values[i], w, d);
    report(run, line);
  };
  for (int first = 0; first < n; first += per_block) {
    const int last = std::min(n, first + per_block);
    report_blank(run);
    report(run, "");
    std::string head = " VARIABLE" + blanks(6);
    for (int i = first; i < last; ++i) {
      std::string label = label_at(LABELS, i);
      while (!label.empty() && label.back() == ' ') label.pop_back();
      head += " " + right(label, w - 1);
    }
    report(run, head);
    if (run.LabelsDiffer) {
      std::string codes = blanks(15);
      for (int i = first; i < last; ++i) {
        const int v = i < nlist ? IWORK[i] : 999;
        codes += blanks(w - 8) + right(SNGLAB(run, v, 0, 1), 4) + blanks(4);
      }
      report(run, codes);
    }
    if (INCOMPLETE) {
      row("SAMPLE SIZE", col[4], first, last, 0);
      row("% MISSING", WORK, first, last, 2);
    }
    row("MEAN", col[0], first, last, 4);
    row("SKEWNESS (G1)", col[2], first, last, 4);
    row("KURTOSIS (G2)", col[3], first, last, 4);
    row("STANDARD DEV.", col[1], first, last, 4);
    if (eta) row("KURTOSIS (ETA)", WORK + n, first, last, 4);
  }
  ZVIUNI(run, table.data(), INCOMPLETE, eta, WORK, n);
}

// KURTST: the Bonett-Woodward-Randall test of Mardia's coefficient G2P for
// N = run.BWVARS.NCASES cases and the P = run.BWVARS.NVOBS measured
// variables (V999 is not one of them): b = G2P + P(P+2) against
// BWRCritical(N, P), one-tail .05. Nothing for N > 100, P < 2,
// P > min(N - 2, 20), or a cell without a critical value. A not-a-number b
// counts as significant. The interface record is its name line with an
// empty integer record.
void KURTST(Run& run, double G2P) {
  const int N = run.BWVARS.NCASES;
  const int p = run.BWVARS.NVOBS;
  if (N > 100 || p < 2 || p > std::min(N - 2, 20)) return;
  const float t = BWRCritical(N, p);
  if (t == 0.0f) return;
  const double b = G2P + static_cast<double>(p) * (p + 2);
  const bool significant = !(b <= t);
  report_blank(run);
  std::string name;
  if (significant) {
    report(run, "   BONETT-WOODWARD-RANDALL TEST SHOWS SIGNIFICANT EXCESS KURTOSIS");
    report(run, "   INDICATIVE OF NON-NORMALITY AT A ONE-TAIL " + edit_F(0.05, 3, 2) + " LEVEL.");
    name =
        "BONETT-WOODWARD-RANDALL TEST SHOWS SIGNIFICANT EXCESS KURTOSIS INDICATIVE OF NON-NORMALITY AT A "
        "ONE-TAIL .05 LEVEL.";
  } else {
    report(run, "   BONETT-WOODWARD-RANDALL TEST SHOWS NO SIGNIFICANT EXCESS");
    report(run, "   KURTOSIS INDICATIVE OF NON-NORMALITY.");
    name = "BONETT-WOODWARD-RANDALL TEST SHOWS NO SIGNIFICANT EXCESS KURTOSIS INDICATIVE OF NON-NORMALITY.";
  }
  if (interface_on(run)) zvi_header(run, name, "I", 0, 0);
}

// KAPAPT: the univariate table (UNISTT: n rows of the LD x 5 TABLE), then
// Mardia's coefficient and its normalised estimate, the test of excess
// kurtosis, the elliptical kappas, the kappa used (by KappaChoice: 2
// Mardia-based, 3 mean univariate, 1 adjusted mean univariate, another
// value a user-given kappa) and the five cases contributing most to the
// normalised kurtosis; each also as an interface record. Nothing after the
// table for MULTILEVEL=ML or MUML or KappaChoice -9; only the note of
// user-given kurtoses under MISSING=PAIR.
void KAPAPT(Run& run, const char* LABELS, const double* TABLE, const KurtosisStatistics& k, double* WORK,
            std::int32_t* IWORK, bool KURTOSIS_SECTION, int n, int LD) {
  const double MARDIA_G2P = k.MARDIA_G2P, NORMALIZED = k.NORMALIZED, MARDIA_KAPPA = k.MARDIA_KAPPA;
  const double MEAN_SCALED = k.MEAN_SCALED, LS_KAPPA = k.LS_KAPPA, MEAN_KAPPA = k.MEAN_KAPPA;
  const std::int32_t* CASES = k.CASES;
  const double* CONTRIBUTIONS = k.CONTRIBUTIONS;
  const double KAPPA_USED = k.KAPPA_USED;
  const std::int32_t KappaChoice = k.KappaChoice;
  UNISTT(run, LABELS, TABLE, run.SPECIFICATIONS.MissingMode > kMissingComplete, WORK, IWORK, n, LD);
  if (run.SPECIFICATIONS.MultilevelMode > 1 || KappaChoice == -9) return;
  if (KURTOSIS_SECTION && SHOWMSG(run, 3, 31)) {
    report_blank(run);
    report(run, "   NOTE: UNIVARIATE KURTOSES (G2) ARE USER-SUPPLIED.");
  }
  if (run.SPECIFICATIONS.MissingMode == kMissingPair) return;
  report_blank(run);
  report_blank(run);
  report(run, heading_line(28, "MULTIVARIATE KURTOSIS"));
  report(run, heading_line(28, std::string(21, '-')));
  if (run.SPECIFICATIONS.MissingMode == kMissingComplete) {
    report(run, "   MARDIA'S COEFFICIENT (G2,P) =" + edit_F(MARDIA_G2P, 12, 4));
    report(run, "   NORMALIZED ESTIMATE =" + edit_F(NORMALIZED, 20, 4));
  } else {
    report(run, "   YUAN, LAMBERT, & FOULADI'S COEFFICIENT (G2,P) =" + edit_F(MARDIA_G2P, 12, 4));
    report(run, "   NORMALIZED ESTIMATE =" + blanks(26) + edit_F(NORMALIZED, 12, 4));
  }
  const double pair[2] = {MARDIA_G2P, NORMALIZED};
  ZVIDBL(run, "(G2,P) AND NORMALIZED ESTIMATE", pair, 1, 2);
  KURTST(run, MARDIA_G2P);

  report_blank(run);
  report_blank(run);
  report(run, heading_line(21, "ELLIPTICAL THEORY KURTOSIS ESTIMATES"));
  report(run, heading_line(21, std::string(36, '-')));
  report(run, "   MARDIA-BASED KAPPA =" + edit_F(MARDIA_KAPPA, 12, 4) +
                  " MEAN SCALED UNIVARIATE KURTOSIS =" + edit_F(MEAN_SCALED, 11, 4));
  const double kappas[2] = {MARDIA_KAPPA, MEAN_SCALED};
  ZVIDBL(run, "MARDIA-BASED KAPPA AND MEAN-SCALED MULTIVARIATE KURTOSIS", kappas, 1, 2);
  if (run.SPECIFICATIONS.IADF == 2 && run.SPECIFICATIONS.MissingMode == kMissingComplete) {
    report(run, "   MULTIVARIATE L.S. KAPPA =" + edit_F(LS_KAPPA, 13, 4) +
                    " MULTIVARIATE MEAN KAPPA =" + edit_F(MEAN_KAPPA, 13, 4));
    const double ls[2] = {LS_KAPPA, MEAN_KAPPA};
    ZVIDBL(run, "MULTIVARIATE L.S. KAPPA AND MULTIVARIATE MEAN KAPPA", ls, 1, 2);
  }
  report_blank(run);
  const std::string value = edit_F(KAPPA_USED, 16, 4);
  switch (KappaChoice) {
    case 2:
      report(run, "   MARDIA-BASED KAPPA IS USED IN COMPUTATION. KAPPA= " + value);
      break;
    case 3:
      report(run, "   MARDIA-BASED KAPPA IS BELOW LOWER BOUND.");
      report(run, "   COMPUTATION WILL USE MEAN UNIVARIATE KAPPA = " + value);
      break;
    case 1:
      report(run, "   MARDIA-BASED AND MEAN SCALED UNIVARIATE KURTOSIS ARE BELOW LOWER BOUND.");
      report(run, "   COMPUTATION WILL USE ADJUSTED MEAN SCALED UNIVARIATE KURTOSIS =" + value);
      break;
    default:
      report(run, "   ALL COMPUTED KAPPA ARE IGNORED.");
      report(run, "   COMPUTATION WILL USE USER SPECIFIED KAPPA = " + value);
      break;
  }
  ZVIDBL(run, "KAPPA USED IN COMPUTATION", &KAPPA_USED, 1, 1);

  report_blank(run);
  report_blank(run);
  report(run, "   CASE NUMBERS WITH LARGEST CONTRIBUTION TO NORMALIZED MULTIVARIATE KURTOSIS:");
  report(run, "   " + std::string(75, '-'));
  const int m = std::clamp(static_cast<int>(run.BWVARS.NCASES), 0, 5);
  std::string numbers = "   CASE NUMBER", estimates = "   ESTIMATE  ";
  for (int k = 0; k < m; ++k) {
    numbers += blanks(5) + edit_words(CASES[k], 5) + blanks(3);
    estimates += edit_F(CONTRIBUTIONS[k], 13, 4);
  }
  report_blank(run);
  report(run, numbers);
  report_blank(run);
  report(run, estimates);
  ZVIDBL(run, "LARGEST CONTRIBUTIONS TO NORMALIZED MULTIVARIATE KURTOSIS", CONTRIBUTIONS, 1, 5);
  ZVIINT(run, "THEIR CASE NUMBERS", CASES, 1, 5);
}

}  // namespace zav
