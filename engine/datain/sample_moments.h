// Sample moments of a group's data: running univariate moments and
// z-scores, fourth-order moments, Mardia's multivariate kurtosis, the
// complete-data case loop, the pattern order of incomplete cases, matrix
// rows and weight matrices, and the report of the sample statistics.
//
// The case matrix is column-major, 1-based in meaning: row r, column j at
// DATA[(j-1)*LD + r-1]; its rows are the used cases (run.BWVARS.NCASES), its
// width run.BWVARS.NCASEV: the P = run.BWVARS.NVOBS measured values, then
// the external-variable, kurtosis-contribution and case-weight columns as
// configured (the weight, when run.SPECIFICATIONS.CaseWeighting > 0, in the last column).
// Pairs (a,b), a >= b, are numbered in packed order k(a,b) = a(a-1)/2 + b.
// A value at or above MissingDataMark (1.0E30) is missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"
#include "report/data_scratch.h"

namespace zav {

// ---- running_moments.cpp ----
// MOMNTS: adds X to a running variable of N earlier observations (N an
// 8-byte real; a not-a-number N counts as positive). ORDER 1 updates the
// mean, 2 also M2, 3 also M3, 4 or more also M4. N <= 0 starts the variable:
// MEAN = X, M2 = M3 = M4 = 0. The caller adds 1 to N after the call.
// Inline: the case loop calls it for every value read.
inline void MOMNTS(double X, double N, int ORDER, double& MEAN, double& M2, double& M3, double& M4) {
  if (N <= 0) {
    MEAN = X;
    M2 = M3 = M4 = 0;
    return;
  }
  const double d = X - MEAN;
  const double c = -d / (N + 1);
  MEAN -= c;
  if (ORDER < 2) return;
  const double m2o = M2;
  const double e = X - MEAN;
  M2 += d * e;
  if (ORDER < 3) return;
  const double A = N * c * c * c;
  const double B = e * e * e;
  const double C = 3 * c * m2o;
  if (ORDER > 3) M4 += c * (4 * M3 + 6 * c * m2o + A) + B * e;
  M3 += C + A + B;
}

void MOMWTS(double X, double W, double SW, int ORDER, double& MEAN, double& M2, double& M3, double& M4);
void ZTRAN(Run& run, int LD, int NCOL, int CODE, double* DATA);

// ---- fourth_moments.cpp ----
// The cases and the fourth-order moment matrix of FRTHFUL and FRTHCLS: F,
// NFOURTH reals, of the Q variables (with CONST the last is V999) from the
// run.BWVARS.NCASES rows of DATA (leading dimension LD), deviations from
// MEANS. DEV: Q reals of work space. WeightScale multiplies each row's
// weight in FRTHFUL's weighted products: N over the weights' sum for weights
// as read (WT=), so that F does not move with their unit; 1 otherwise.
struct FourthMomentCases {
  int NFOURTH = 0;
  int Q = 0;
  int LD = 0;
  const double* DATA = nullptr;
  const double* MEANS = nullptr;
  bool CONST = false;
  double* F = nullptr;  // out
  double* DEV = nullptr;
  double WeightScale = 1.0;
};
// FRTHFUL's comparison of the fourth-order moments with their normal-theory
// values (MISSING=COMPLETE; else both 0).
struct KurtosisRatios {
  double R1 = 0;
  double R2 = 0;
};
void FRTHFUL(Run& run, const FourthMomentCases& c, double* ROW, double* Z, const int* KDIAG, double* WORK,
             bool WEIGHTED, const double* COV, bool CORRLIKE, KurtosisRatios& ratios);
void FRTHCLS(Run& run, const FourthMomentCases& c, double* CLUSUM, double* TOTAL, const double* CLUSVAL,
             int* ORDER, int* BOUNDS);
void REDUND(int Q, const int* KDIAG, double* WORK, double* F, double* COMPANION, bool FLAG);
void UMOMNT(const double* COV, double* F, int P, int NSTAR);
void FLINT3(int NT, int Q, const double* F, const std::int32_t* TRIPLES, double* OUT);

// ---- multivariate_kurtosis.cpp ----
// MARDIA's case matrix and the group's moments (the case matrix as at the
// top of this file; MEANS P, COV packed with divisor N - 1), the two
// univariate kappas it falls back on and its work space.
struct MardiaInputs {
  double* DATA = nullptr;  // LD x NCASEV; the contribution column is written under /SAVE
  int LD = 0;
  int N = 0;
  const std::int32_t* CASENO = nullptr;  // N
  const double* MEANS = nullptr;
  const double* COV = nullptr;
  double K1 = 0;           // mean scaled univariate kurtosis
  double K2 = 0;           // its adjusted form
  double* DEV = nullptr;   // P reals
  double* SUB = nullptr;   // P(P+1)/2 reals
  double* WORK = nullptr;  // 2P reals
};
// MARDIA's results: the coefficient, its normalised estimate, the five
// largest contributions with their case numbers, the Mardia-based kappa and
// the kappa chosen with its code (in: -9 for the note only).
struct MardiaResults {
  double G = 0;
  double Z = 0;
  double* TOP = nullptr;            // 5
  std::int32_t* TOPCASE = nullptr;  // 5
  double KM = 0;
  double KC = 0;
  std::int32_t CODE = 0;
};
void MARDIA(Run& run, const MardiaInputs& in, MardiaResults& out);
void EST5VS(int I, int N, double VALUE, double* TOP, std::int32_t* TOPCASE, const std::int32_t* CASENO);

// ---- case_moments.cpp ----
// Per-variable results of RAWFUL, each NVT 8-byte reals: means, second
// moments (the variances, divisor N or the variable's own count or weight
// sum), skewness G1 and kurtosis G2.
struct UnivariateMoments {
  double* MEANS = nullptr;
  double* VAR = nullptr;
  double* SKEW = nullptr;
  double* KURT = nullptr;
};
// The rows RAWFUL and WTSUMS read: NROWS rows of the case matrix DATA
// (leading dimension LD).
struct CaseRows {
  const double* DATA = nullptr;
  int LD = 0;
  int NROWS = 0;
};
// RAWFUL's packed moments of the pairs, each NVT(NVT+1)/2: the moment
// matrix COV, the pair counts COUNTS (when not null) and the pair weight
// sums WSUMS (weighted).
struct PairMoments {
  double* COV = nullptr;
  std::int32_t* COUNTS = nullptr;
  double* WSUMS = nullptr;
};
int RAWFUL(Run& run, const CaseRows& rows, int NVT, bool CONST, bool WEIGHTED, const PairMoments& pairs,
           const UnivariateMoments& out, double* M3, double* M4);
void WTSUMS(Run& run, const CaseRows& rows, int NVT, bool CONST, const double* MEANS, double* M3, double* M4);
void UNISAV(const int* ORDER, int NVT, int P, bool CONST, bool INCOMPLETE, int CASES,
            const UnivariateMoments& in, const double* SD, const std::int32_t* OWNCOUNT, double* TABLE);
void RAWMOD(int n, double SCALE, double q, double* CASE, const double* MEANS);

// ---- variable_list.cpp ----
void SETDAX(Run& run, std::int32_t* LIST);

// ---- case_loop.cpp ----
// The slices of one group's case loop, sized by the caller from NV
// (run.BWVARS.NCASEV), NVT, NSTAR and the case capacity LD. Counts below
// are those of RAWDAT's set-up (NVT the order of the moment matrix).
struct CaseLoopData {
  const std::int32_t* FMTKOD = nullptr;   // compiled FORMAT (data kind 2)
  double* CaseMatrix = nullptr;           // LD x NV, one row per used case
  int LD = 0;                             // case capacity
  std::int32_t* CaseNumbers = nullptr;    // LD
  std::int32_t* SkipList = nullptr;       // LD
  std::int32_t* SelectionList = nullptr;  // NVT
  double* Input = nullptr;                // one input case, max(VariableCount, NV) reals
  double* Moments = nullptr;              // NVT(NVT+1)/2: covariances, or raw moments (V999 row the means)
  double* Means = nullptr;                // NVT
  double* Means2 = nullptr;               // P: the copy of the means
  double* Variances = nullptr;            // NVT
  double* SD = nullptr;                   // NVT
  double* Skewness = nullptr;             // NVT
  double* Kurtosis = nullptr;             // NVT
  double* Work = nullptr;                 // 3 NVT + NV + NSTAR + 2P reals
  std::int32_t* Counts = nullptr;         // NVT(NVT+1)/2, pair counts when counting
  double* WeightSums = nullptr;           // NVT(NVT+1)/2, when weighted
  std::int32_t* IntWork = nullptr;        // 2 NVT
  double* Fourth = nullptr;               // NFOURTH, when fourth-order moments are wanted
  double* UnivariateTable = nullptr;      // NVT x 5
  const char* Labels = nullptr;  // the model V's printed labels, 8 characters each, ascending V number
  // The group's V-product records (run.INTCOM.VProductCount of them) and their two
  // weights each; Input then has room for the largest product V.
  const std::int32_t* VProducts = nullptr;
  const double* VProductWeights = nullptr;
  bool FourthWanted = false;
  // In: case-robust weighting asked by the caller (the case-robust
  // bootstrap's group) without CROBUST= in /SPECIFICATIONS.
  bool RobustRequested = false;
  // In: keep the pattern-sorted cases of incomplete data (the model-based
  // bootstrap transforms them pattern by pattern). Out: those cases (LD
  // rows a column, missing values marked) and each pattern's last case.
  bool KeepSorted = false;
  // In: the case matrix already holds the group's run.BWVARS.NCASES cases
  // (the second pass of a CV/RM two-pass run, whose first pass wrote the
  // block scores into the generated variables' columns): nothing is read,
  // the moments come from the cases as they stand.
  bool ReuseCases = false;
  std::vector<double> SortedCases;
  std::vector<std::int32_t> PatternEnds;
  // Out: RBSTCV's weight scale sqrt((N - 1) / max(1, sum w^2 - 1)).
  double WeightScale = 1.0;
  std::int32_t KurtosisCode = 0;  // in: -9 keeps pair counts, no Mardia; out: the code of the kappa used
  // Out: the kurtosis estimates.
  double MeanScaledKurtosis = 0, AdjustedKurtosis = 0, R1 = 0, R2 = 0, R1Copy = 0;
  double Mardia = 0, NormalizedMardia = 0, MardiaKappa = 0, KappaUsed = 0;
  double Top[5] = {};
  std::int32_t TopCases[5] = {};
  int Used = 0, Skipped = 0;
  double WeightTotal = 0;
  // Out: the factor that scaled weights as read (WT=) of incomplete data to
  // sum to the cases they weigh; the printed sums of weights divide it out.
  double WeightUnit = 1;
  // MISSING=TS: in, the 8-byte slots the caller leaves for the two-stage
  // information; out, -1 when they did not suffice.
  long long TwoStageRoom = 0;
};
void RAWDAT(Run& run, CaseLoopData& data);
// The data scratch records of a group of complete raw data as the case
// loop left them in `data` (cases, means, weight total, univariate table,
// case numbers; run.BWVARS.NV variables, run.BWVARS.NCASEV columns). The
// variable order, the CV/RM lists and the pattern records are the
// writer's to add.
DataScratchGroup case_loop_records(const Run& run, const CaseLoopData& data);

// ---- pattern_order.cpp ----
// The pattern order ORDCMP and ORDRML build: ORDERLIST, the N row numbers
// in the new order; PATEND, the last position of each of the NPAT
// patterns; NFULL, the complete cases at the front. With SORTFLAG,
// SORTVAL(row) is the row's sort value, and a pattern holds one value.
struct PatternOrder {
  std::int32_t* ORDERLIST = nullptr;  // out, N
  std::int32_t* PATEND = nullptr;     // out, up to N
  int NFULL = 0;                      // out
  int NPAT = 0;                       // out
  bool SORTFLAG = false;
  std::int32_t* SORTVAL = nullptr;  // N, by row
};
void ORDCMP(Run& run, int LD, int N, int NV, const std::int32_t* MISS, PatternOrder& order);
void ORDRML(Run& run, const double* DATA, int LD, int N, int NV, double MARK, int WCOL, std::int32_t* MISS,
            int& NOBS, PatternOrder& order);
// ORDER's work space: CP and SUMS, PP(PP+1)/2 and PP reals; PRESENT, NV
// flags.
struct OrderWork {
  double* CP = nullptr;
  double* SUMS = nullptr;
  bool* PRESENT = nullptr;
};
// ORDER: `order` as ORDCMP's, its ORDERLIST holding the sort values on
// entry (SORTVAL is ORDER's own copy of them).
void ORDER(Run& run, const double* DATA, int LD, double* YDATA, std::int32_t* PATTERNS, PatternOrder& order,
           std::int32_t& SIMFLAG, int& IERR, long& OBSERVED, const OrderWork& work);

// ---- matrix_input.cpp ----
void PUTS(int N, const double* ROW, double* S, const std::int32_t* KD, const std::int32_t* LIST1, int N1,
          const std::int32_t* LIST2, int N2, int I, int OFFSET, bool& MISS);

// ---- weight_matrix.cpp ----
void RDWEIG(Run& run, double* W, int ANALYSIS, std::int32_t* FMTKOD, std::int32_t* PERM, std::string& REC,
            int MAXCOL);
void WTCOV(Run& run, double* X, const double* WGT, double* MEAN, double* C, std::int32_t* PERM,
           double& WEIGHTSUM);

// ---- univariate_report.cpp ----
float BWRCritical(int N, int p);
void UNISTT(Run& run, const char* LABELS, const double* TABLE, bool INCOMPLETE, double* WORK,
            std::int32_t* IWORK, int n, int LD);
void KURTST(Run& run, double G2P);
// The kurtosis statistics KAPAPT prints after the univariate table.
struct KurtosisStatistics {
  double MARDIA_G2P = 0;  // Mardia's g2,p (or its incomplete-data form)
  double NORMALIZED = 0;  // its normalised estimate
  double MARDIA_KAPPA = 0;
  double MEAN_SCALED = 0;                 // mean scaled univariate kurtosis
  double LS_KAPPA = 0;                    // multivariate least-squares kappa
  double MEAN_KAPPA = 0;                  // multivariate mean kappa
  const std::int32_t* CASES = nullptr;    // 5 case numbers of the largest contributions
  const double* CONTRIBUTIONS = nullptr;  // their 5 normalised contributions
  double KAPPA_USED = 0;
  std::int32_t KappaChoice = -9;  // 2 Mardia-based, 3, 1, other (user kappa), -9 nothing after the table
};
void KAPAPT(Run& run, const char* LABELS, const double* TABLE, const KurtosisStatistics& k, double* WORK,
            std::int32_t* IWORK, bool KURTOSIS_SECTION, int n, int LD);

}  // namespace zav
