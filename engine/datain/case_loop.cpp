// The case loop of one group's raw data (RAWDAT): reading, selection and
// checks of the cases, the skipped-case report, case weights, and the
// complete-data moments, fourth-order moments, univariate table and
// Mardia's kurtosis that estimation and the report take from the data.
//
// Built here: complete data (MISSING=COMPLETE) read in free format, under a
// FORMAT or from the data-sheet scratch file. The routes that need
// subsystems not built yet (incomplete data, multilevel data, case-robust
// weights, categorical variables, interactions, the cluster-based fourth
// moments) end the group with one listing line naming the option and NERR
// raised, before any case is read.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datain/case_readers.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "driver/driver.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/data_scratch.h"

namespace zav {
namespace {

bool not_built(Run& run, bool condition, const char* option) {
  if (!condition) return false;
  report_blank(run);
  report(run, std::string(" ") + option + " IS NOT BUILT YET IN THIS ENGINE.");
  ++run.NERR;
  return true;
}

bool missing_value(double x) { return !(std::fabs(x) < MissingDataMark); }

}  // namespace

// RAWDAT: the case loop of the current group (run.BWVARS) into the slices of
// `d` (see CaseLoopData). Settings: VARIABLES= run.IVB, CASES= run.KNNN
// (below 1 read as 100000; on return the cases used, also in
// run.BWVARS.NCASES), data unit run.IUNIT of kind run.IFMT (1 free, 2
// FORMAT, 3 unformatted records of IVB reals), analysis run.BWVARS.IANALY,
// DELETE= run.NDEL, WT= run.CaseWeighting with WTN/WTE run.CaseWeightKind,
// /SAVE external variable run.SAVOPT.SVEXTV. A row of the case matrix holds
// the P selected values, then the external variable (column P + 1), then
// the kurtosis contribution and the case weight (last column). Messages:
// error 58, warnings 31, 32, 33, error 59; NERR raised on every error.
void RAWDAT(Run& run, CaseLoopData& d) {
  BWVarsRecord& b = run.BWVARS;
  const int ianaly = b.IANALY;
  if (not_built(run, run.MissingMode != kMissingComplete, "MISSING=PAIR, ML OR TS") ||
      not_built(run, run.MultilevelMode != kMultilevelNone, "MULTILEVEL=") ||
      not_built(run, run.CaseWeighting < 0, "WT=CROBUST OR HU") ||
      not_built(run, b.CategoricalList[kMaxListVariables] > 0, "CATEGORY=") ||
      not_built(run, run.InteractionProductTotal > 0, "/INTERACTION") ||
      not_built(run, ianaly >= 10 && ianaly <= 12, "ANALYSIS=CV, RA OR RM")) {
    run.RunCases = std::max(run.RunCases, run.KNNN);
    return;
  }

  // Set-up.
  const bool cons = ianaly == 1 || ianaly == 3 || (ianaly >= 9 && ianaly <= 12);
  const int nvt = b.NV;  // measured V's, V999 included
  const long nvt2 = static_cast<long>(nvt) * (nvt + 1) / 2;
  const int nsel = cons ? nvt - 1 : nvt;
  const int P = b.NVOBS;
  const int NV = b.NCASEV;
  const long nstar = nvt2;
  const long nfourth = nstar * (nstar + 1) / 2;
  const bool weighted = run.CaseWeighting >= 1;
  const bool fourth = d.FourthWanted && !run.BinaryList;
  const bool corrlike = ianaly == 2 || ianaly == 3;
  std::vector<int> kdiag(nvt);
  for (int i = 1; i <= nvt; ++i) kdiag[i - 1] = i * (i + 1) / 2;
  if (run.KNNN < 1) run.KNNN = 100000;
  const int wanted = run.KNNN;
  const bool normalise = run.CaseWeightKind > 0 && weighted;
  std::fill(d.Moments, d.Moments + nvt2, 0.0);
  SETDAX(run, d.SelectionList);

  // Reading the cases.
  const int scratch = run.IOUNIT.scratch11;
  if (run.units.is_open(scratch)) run.units.rewind(scratch);
  if (run.IGROUP == 1 && run.units.is_open(run.IOUNIT.scratch29)) run.units.rewind(run.IOUNIT.scratch29);
  d.Used = d.Skipped = 0;
  d.WeightTotal = 0;
  if (run.IVB < 1) {
    if (SHOWMSG(run, 1, 58)) {
      report_blank(run);
      report(run, "*** ERROR *** NUMBER OF VARIABLES NOT SPECIFIED.");
    }
    ++run.NERR;
    run.RunCases = std::max(run.RunCases, run.KNNN);
    return;
  }
  const int products = run.CvRmSettings.ProductTerms;
  const int base = nsel - products;  // values taken from the input
  double sw = 0, sw2 = 0;
  std::string rec;
  std::vector<double> row(NV);
  for (int c = 1; c <= wanted; ++c) {
    int ieof = 0;
    if (run.IFMT == 1) {
      REDFRE(run, d.Input, run.IVB, run.IUNIT, rec, kRecordLimit, ieof);
    } else if (run.IFMT == 2) {
      REDFMT(run, d.Input, run.IVB, run.IUNIT, rec, d.FMTKOD, ieof);
    } else {
      const std::size_t bytes = sizeof(double) * run.IVB;
      const long long got = run.units.read_unformatted(run.IUNIT, d.Input, bytes);
      ieof = got < 0 ? 1 : got < static_cast<long long>(bytes) ? 2 : 0;
    }
    if (ieof == 1) {
      if (SHOWMSG(run, 2, 31)) {
        report_blank(run);
        report(run, "*** WARNING *** USER SPECIFIED" + edit_I(wanted, 7) + " INPUT CASES, BUT ONLY" +
                        edit_I(d.Used, 6));
        report(run, std::string(17, ' ') + "CASES WERE FOUND IN DATA FILE.");
        report(run, std::string(17, ' ') + "THE LATTER NUMBER WILL BE USED TO COMPUTE CHI-SQUARES.");
      }
      break;
    }
    if (ieof == 2) {
      if (SHOWMSG(run, 2, 32)) {
        report_blank(run);
        report(run, "*** WARNING *** INVALID DATA IN CASE # " + edit_I(c, 5) + ", THIS CASE IS SKIPPED.");
      }
      continue;
    }
    const auto del_end = run.NDEL.begin() + std::clamp(run.NODEL, 0, static_cast<int>(run.NDEL.size()));
    if (std::find(run.NDEL.begin(), del_end, c) != del_end) continue;

    std::fill(row.begin(), row.end(), 0.0);
    bool allmiss = true, anymiss = false;
    // The external variable has its own column, so that the weight stays in
    // the last column that the moment routines read.
    if (run.SAVOPT.SVEXTV > 0 && P < NV) row[P] = d.Input[run.SAVOPT.SVEXTV - 1];
    if (weighted) {
      const double w = d.Input[run.CaseWeighting - 1];
      row[NV - 1] = w;
      anymiss = !(w > 0) || w >= MissingDataMark;
    }
    for (int i = 1; i <= base; ++i) {
      const double x = d.Input[d.SelectionList[i - 1] - 1];
      row[i - 1] = x;
      if (missing_value(x)) {
        anymiss = true;
      } else {
        allmiss = false;
      }
    }
    if (allmiss || anymiss) {
      if (d.Skipped < d.LD) d.SkipList[d.Skipped] = c;
      ++d.Skipped;
      continue;
    }
    // Products of the base variables fill the places after them.
    if (products > 0) {
      int k = base;
      for (int j = 2; j <= base; ++j)
        for (int i = 1; i < j && k < nsel; ++i) {
          ++k;
          row[k - 1] = missing_value(row[i - 1]) || missing_value(row[j - 1]) ? MissingDataMark
                                                                               : row[i - 1] * row[j - 1];
        }
    }
    if (d.Used >= d.LD) break;  // the caller's case capacity is full
    d.CaseNumbers[d.Used] = c;
    for (int j = 0; j < NV; ++j) d.CaseMatrix[static_cast<long>(j) * d.LD + d.Used] = row[j];
    ++d.Used;
    if (normalise) {
      sw += row[NV - 1];
      sw2 += row[NV - 1] * row[NV - 1];
    }
  }

  // Skipped cases.
  if (d.Skipped > 0 && SHOWMSG(run, 2, 33)) {
    report_blank(run);
    report(run, "*** WARNING ***" + edit_I(d.Skipped, 6) + " CASES ARE SKIPPED BECAUSE A VARIABLE IS MISSING--");
    const int listed = std::min(d.Skipped > 100 ? 50 : d.Skipped, d.LD);
    for (int k = 0; k < listed; k += 10) {
      std::string line = " ";
      for (int m = k; m < std::min(k + 10, listed); ++m) line += edit_I(d.SkipList[m], 6);
      report(run, line);
    }
    if (d.Skipped > 100) report(run, "TO SEE ALL SKIPPED CASES, USE ZAV FOR WINDOWS.");
  }
  const int N = d.Used;
  if (N <= 1) {
    if (SHOWMSG(run, 1, 59)) {
      report_blank(run);
      report(run, "*** ERROR *** AT MOST ONE USABLE CASE WAS FOUND IN GROUP" + edit_I(run.IGROUP, 3));
    }
    ++run.NERR;
    run.RunCases = std::max(run.RunCases, run.KNNN);
    return;
  }
  run.KNNN = N;
  b.NCASES = N;
  if (normalise) {
    const double factor = run.CaseWeightKind == 1 ? N / sw : sw / sw2;
    double* wcol = d.CaseMatrix + static_cast<long>(NV - 1) * d.LD;
    for (int r = 0; r < N; ++r) wcol[r] *= factor;
  }
  if (ianaly < 0) ZTRAN(run, d.LD, NV, ianaly, d.CaseMatrix);

  // Moments.
  double* m3 = d.Work;
  double* m4 = m3 + nvt;
  double* rowwork = m4 + nvt;
  double* z = rowwork + NV;
  double* dev = z + nstar;
  double* mwork = dev + nvt;
  const UnivariateMoments um{d.Means, d.Variances, d.Skewness, d.Kurtosis};
  const bool counting = d.KurtosisCode == -9;
  RAWFUL(run, d.CaseMatrix, d.LD, N, nvt, cons, weighted, counting ? d.Counts : nullptr, d.WeightSums,
         d.Moments, um, m3, m4);
  if (weighted)
    for (int r = 0; r < N; ++r) {
      const double w = d.CaseMatrix[static_cast<long>(NV - 1) * d.LD + r];
      if (w > 0) d.WeightTotal += w;
    }
  else
    d.WeightTotal = N;
  d.R1 = d.R2 = 0;
  if (fourth) {
    FRTHFUL(run, static_cast<int>(nfourth), nvt, d.LD, d.CaseMatrix, rowwork, d.Means, dev, z, d.Fourth,
            kdiag.data(), nullptr, cons, weighted, d.Moments, d.R2, d.R1, corrlike);
    if (cons) UMOMNT(d.Moments, d.Fourth, P, static_cast<int>(nstar));
  }
  if (N - 1 > 0) {
    const double f = static_cast<double>(N) / (N - 1);
    for (int i = 1; i <= P; ++i)
      for (int j = 1; j <= i; ++j) d.Moments[i * (i - 1) / 2 + j - 1] *= f;
  }
  std::copy(d.Means, d.Means + P, d.Means2);
  if (ianaly == -1) STAND(d.Moments, nvt, d.IntWork, d.Moments);

  if (run.units.is_open(scratch)) {
    for (int r = 0; r < N; ++r) {
      for (int j = 0; j < NV; ++j) rowwork[j] = d.CaseMatrix[static_cast<long>(j) * d.LD + r];
      run.units.write_unformatted(scratch, rowwork, sizeof(double) * NV);
    }
  }

  // Kurtosis summary and standard deviations: the SD is the root of the
  // variable's own second moment rescaled to the divisor N - 1.
  const double floor = -6.0 / (P + 2);
  const double fac = static_cast<double>(N) / (N - 1);
  double sumk = 0, sumk2 = 0;
  for (int i = 1; i <= nvt; ++i) {
    if (i <= P) {
      sumk += d.Kurtosis[i - 1];
      sumk2 += std::max(d.Kurtosis[i - 1], floor);
    }
    d.SD[i - 1] = std::sqrt(std::fabs(fac * d.Variances[i - 1]));
  }
  d.MeanScaledKurtosis = P > 0 ? sumk / (3.0 * P) : 0;
  d.AdjustedKurtosis = P > 0 ? sumk2 / (3.0 * P) : 0;

  // The univariate table in ascending input-variable order.
  if (ianaly == 3 && cons) d.SD[P] = 1;
  std::int32_t* order = d.IntWork;
  SORTIV(d.SelectionList, nvt, order);
  UNISAV(order, nvt, P, cons, false, N, um, d.SD, nullptr, d.UnivariateTable);

  // Mardia's kurtosis.
  d.R1Copy = d.R1;
  MARDIA(run, d.CaseMatrix, N, dev, d.Means, z, d.Mardia, d.NormalizedMardia, d.Top, d.TopCases,
         d.MeanScaledKurtosis, d.AdjustedKurtosis, d.MardiaKappa, d.KappaUsed, d.KurtosisCode, d.LD,
         d.Moments, mwork, d.CaseNumbers);

  if (run.units.is_open(run.IOUNIT.scratch29)) {
    DataScratchGroup g;
    g.data_kind = 3;
    g.cases = d.CaseMatrix;
    g.ncases = N;
    g.ldx = d.LD;
    g.nv_columns = NV;
    g.means = d.Means;
    g.weight_total = d.WeightTotal;
    g.p = nvt;
    g.statistics = d.UnivariateTable;
    g.nv = nvt;
    g.order = d.IntWork;
    RITEDA(run, g, run.IOUNIT.scratch29);
  }
  if (ianaly == 3) b.NIV = 0;
  run.RunCases = std::max(run.RunCases, run.KNNN);
}

}  // namespace zav
