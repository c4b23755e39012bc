// The regions the job driver carves from WORK for phases 1 and 2 and the
// estimation passes, and the phase routines that fill them.
//
// Region sizes are counted in 4-byte words in 64-bit arithmetic; an 8-byte
// real region starts at an odd word number (an even byte offset of 8), so
// it can be used through a plain double*. Every region lies below WTOP;
// the driver checks each end before the phase that uses it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

// The first word at or after `word` where an 8-byte real may start.
inline std::int64_t real_start(std::int64_t word) { return (word % 2 == 1) ? word : word + 1; }
// The reals at WORK word `word` (which real_start gave).
inline double* reals_at(Run& run, std::int64_t word) { return static_cast<double*>(run.WORK.R(word).raw()); }
// The integers at WORK word `word`.
inline std::int32_t* words_at(Run& run, std::int64_t word) { return run.WORK.IP(word); }
// 4-byte reals at WORK word `word`.
inline float* floats_at(Run& run, std::int64_t word) { return reinterpret_cast<float*>(run.WORK.IP(word)); }

// The first code word (ISP) of group g in phase 0's code blocks, which
// hold per group ISP (N(N+1)/2 words), ISG (M x N) and ISB (M x M).
inline const std::int32_t* group_codes(const Run& run, const std::int32_t* codes, int g) {
  std::int64_t offset = 0;
  for (int k = 1; k < g; ++k) {
    const std::int64_t m = run.count(k, GC_NDV) + run.count(k, GC_NDF);
    const std::int64_t n =
        run.count(k, GC_NIV) + run.count(k, GC_NIF) + run.count(k, GC_NE) + run.count(k, GC_ND);
    offset += n * (n + 1) / 2 + m * n + m * m;
  }
  return codes + offset;
}

// The totals of stage 1 over the job's groups (the driver's sizes of the
// regions of phases 0, 1 and 2).
struct Stage1Totals {
  std::int64_t A = 0;  // NV + auxiliary variables
  std::int64_t B = 0;  // (NV+2)(NV+1)/2 + (2NV+1)NV
  std::int64_t C = 0;  // NV, 2NV with a mean structure
  std::int64_t D = 0;  // NDF + M
  std::int64_t E = 0;  // N(N+1)/2 + M(N+M)
  std::int64_t F = 0;  // max(N, NV), only with a simulation
  std::int64_t G = 0;  // largest M(N+M)
};

// Phase 1 (SAVE1): the section pass, the data pass and the model tables of
// each group. The driver fills the "in" members from its stage-2 layout;
// SAVE1 fills the "out" members. Pointers are into WORK.
struct Phase1Arguments {
  // In: the regions of stage 2.
  std::int32_t* lists = nullptr;  // GroupVariableLists (from word 1 of WORK)
  std::int32_t* codes = nullptr;  // phase 0's code blocks: per group ISP, ISG, ISB
  double* values = nullptr;       // the JLPGB free values, then the NF fixed values
  std::int64_t labellist = 0;     // first character in CMDTXT of the label list (8 a name)
  std::int32_t* PLIST = nullptr;  // B0 descriptors
  float* PMIN = nullptr;          // B0 + NC lower bounds
  float* PMAX = nullptr;          // B0 + NC upper bounds
  float* conmat = nullptr;        // NC x B0: JLPGB coefficients per constraint
  float* conrhs = nullptr;        // NC + 1 constants
  double* moments = nullptr;      // per group its moments, group after group
  double* moments2 = nullptr;     // the second moment area, the same size
  std::int64_t moment_reals = 0;  // reals in each moment area
  double* weights = nullptr;      // per group its weight matrix (GroupWeightSizes)
  double* catwork = nullptr;      // categorical stage (the same block as weights unless RI)
  std::int64_t weight_reals = 0;
  std::int32_t* lmwork = nullptr;        // E + 2000 words for the WTEST and LMTEST parsers
  std::int32_t* interactions = nullptr;  // phase 0's interaction records
  double* intvalues = nullptr;
  // The statistics vectors: [0] standard deviations and means, [1] the
  // kurtosis block (empty without a KURTOSIS section), [2] model means,
  // [3] the per-case switch block, [4] the WT=M block; `statistics_reals`
  // is the size of [0] (2A words = A reals).
  double* statistics[5] = {};
  std::int64_t statistics_reals = 0;
  // Per measured variable the number of cases that observed it (incomplete
  // data), at the group's statistics position; the estimation refuses a
  // variable seen in fewer than two cases.
  double* sample_sizes = nullptr;
  // Per measured variable its heterogeneous-kurtosis factor (HK=), at the
  // group's statistics position, as the last data step left it for the
  // estimation; empty when no group has the factors.
  std::vector<double> hk_factors;
  // Per group (g - 1) the regularised covariance matrix that RGLS weights
  // by, packed, as the last data step left it; empty where none was formed.
  std::vector<std::vector<double>> regularised;
  // The simulation vectors (only with a simulation): three areas of F, 2F
  // and 2F words, five vectors of 2F, 2F, 4F, 4F and F words.
  std::int32_t* simulation_area[3] = {};
  double* simulation[5] = {};
  // Per group, the words of `work` (from its start) where its simulation
  // thresholds (4-byte reals) and its variables' packed threshold words
  // (start x 100 + count) begin; -1 when the group categorises nothing.
  std::vector<std::int64_t> threshold_base, threshold_codes;
  std::int32_t* heldvars = nullptr;             // NAMESHELD + 1 words, with held names
  std::int32_t* clustercases = nullptr;         // cluster-mixture cases, when used
  std::int32_t* orderchain = nullptr;           // per variable, from the statistics position
  std::int32_t* work = nullptr;                 // phase 1's integer work region
  std::int64_t work_word = 0;                   // WORK word number of work[0]
  std::int64_t room = 0;                        // in/out: free words of work; -1 a silent shortage
  std::int64_t nsave = 0;                       // words of work reserved before the data area
  std::int64_t used = 0;                        // in/out: words of work the simulation tables take
  std::string recbuf = std::string(1024, ' ');  // one data record as text
  bool thrflag = false;                         // the driver's threshold flag
  // In: the constraints phase 0 generated from interactions (NOTE 77; their
  // rows start at JNCON - this + 1).
  std::int64_t interaction_constraints = 0;

  // Out.
  std::int64_t summphai = 0, sumlgam = 0, sumlbet = 0, summ = 0, sumn = 0;
  std::int64_t nlmpar = 0;  // in/out: words of the LM and Wald parameter lists
  std::int64_t sumfix = 0;  // sum of the FIXMDF results
  std::int64_t sumsimvar = 0, sumsimsq = 0, sumpop = 0;
  bool clustermix = false, crboot = false, popmatrix = false;
  std::int64_t maxcasev = 0, maxmom = 0;
  std::int64_t npolydone = 0;
  std::int64_t sumthrweight = 0;
  std::int32_t simmissing = 0;  // in/out: 0 at the start of the phase
};

// Keeps the heterogeneous-kurtosis factors BENWEE left in its work region
// for the estimation: `count` values of the group at statistics position
// `at`, the first `computed` from `factors`, the rest (the constant V999
// of a mean structure) 1. Nothing without HK=.
inline void keep_hk_factors(const Run& run, Phase1Arguments& p1, std::int64_t at, int count,
                            const double* factors, int computed) {
  if (run.SPECIFICATIONS.KanoCorrection <= 0 || factors == nullptr || count <= 0) return;
  std::vector<double>& kept = p1.hk_factors;
  const std::size_t first = static_cast<std::size_t>(at), end = first + static_cast<std::size_t>(count);
  if (kept.size() < end) kept.resize(end, 1.0);
  for (int i = 0; i < count; ++i) kept[first + i] = i < computed ? factors[i] : 1.0;
}

// The group's measured variables in list order: the dependent V's, then
// the independent V's.
inline std::vector<std::int32_t> measured_lists(const BWVarsRecord& b) {
  std::vector<std::int32_t> l(b.DVLIST, b.DVLIST + std::max(b.NDV, 0));
  l.insert(l.end(), b.IVLIST, b.IVLIST + std::max(b.NIV, 0));
  return l;
}

// Keeps the means and standard deviations BENWEE left in `meansd` (`count`
// means, then `count` standard deviations) at statistics position `at`
// when BENWEE changed the group's measured lists from `before`: a chain in
// a computed order (CVGEN3) makes its head the independent V and moves the
// data with the lists, and the estimation pairs each analysed moment with
// the mean and standard deviation of the same position (the CV=M weight's
// Jacobian divides by them).
inline void keep_moved_means(const Run& run, Phase1Arguments& p1, std::int64_t at, int count,
                             const double* meansd, const std::vector<std::int32_t>& before) {
  if (meansd == nullptr || count <= 0 || measured_lists(run.BWVARS) == before) return;
  if (p1.statistics[2] != nullptr) std::copy(meansd, meansd + count, p1.statistics[2] + at);
  if (p1.statistics[0] != nullptr) std::copy(meansd + count, meansd + 2 * count, p1.statistics[0] + at);
}

// Keeps the regularised matrix BENWEE formed for group g (`order` its
// order) for the estimation's RGLS weight; a group without one keeps none.
inline void keep_regularised(const Run& run, Phase1Arguments& p1, int g, const double* matrix, bool formed,
                             int order) {
  if (run.SPECIFICATIONS.RGLSSW == 0 || g < 1) return;
  std::vector<std::vector<double>>& kept = p1.regularised;
  if (kept.size() < static_cast<std::size_t>(g)) kept.resize(static_cast<std::size_t>(g));
  std::vector<double>& m = kept[static_cast<std::size_t>(g - 1)];
  if (formed && matrix != nullptr && order > 0)
    m.assign(matrix, matrix + static_cast<std::int64_t>(order) * (order + 1) / 2);
  else
    m.clear();
}

void SAVE1(Run& run, Phase1Arguments& a);

// NUFILE1: the case file JUNK&&&.DAT of a mixture or partition run, on the
// group's data unit: one unformatted record of NVAL reals per case, DATA
// column-major with KNNN rows. An open failure is ERROR 89 and raises NERR
// (the later reads would expect a file that does not exist).
void NUFILE1(Run& run, int nval, int unit, const double* data);

// Phase 2 (SAVE2): run preparation of every group. `phase1` gives the
// regions phase 1 filled; the index-list areas are phase 2's own.
struct Phase2Arguments {
  Phase1Arguments* phase1 = nullptr;
  // The index lists of CINDEX, per group at its running position: LOWER,
  // NPRH, NGC (N each), NGR, NBR (M each), IPP (MPHAI), LPGR, LPGC (LGAM
  // each), LPBR (LBET).
  std::int32_t* LOWER = nullptr;
  std::int32_t* NPRH = nullptr;
  std::int32_t* NGC = nullptr;
  std::int32_t* NGR = nullptr;
  std::int32_t* NBR = nullptr;
  std::int32_t* IPP = nullptr;
  std::int32_t* LPGR = nullptr;
  std::int32_t* LPGC = nullptr;
  std::int32_t* LPBR = nullptr;
  double* simulation = nullptr;  // 6F words with a simulation
  // Phase 2's own work: from `work_word` on, `room` words (set to -1 on a
  // silent shortage).
  std::int64_t work_word = 0;
  std::int64_t room = 0;
};

void SAVE2(Run& run, Phase2Arguments& a);

// The working-array message of phases 1 and 2 (not gated): a region that
// would end at word `end` of a work region of `room` words needs
// end - room + LEN words. NERR is raised by one.
void working_array_message(Run& run, std::int64_t end, std::int64_t room);

// FIXGAM: the free Gamma start values copied to `copy`; with a constant
// V999 in the analysis (IANALY 1, 3, 12), an intercept start of magnitude
// 9999 becomes +-1.
void FIXGAM(Run& run, int m, const std::int32_t* isg, const double* start, double* copy);
// GETSTD: sd(i) = sqrt|S(i,i)| of a packed symmetric matrix of order p.
void GETSTD(int p, const double* s, double* sd);
// NUFILE2: the current group's cases (w values each; leading dimension
// `ld`) to the mixture scratch file JUNK&&&.DAT on `unit`.
void NUFILE2(Run& run, int w, int unit, int listing, const double* cases, int ld);

// The current CV/RM group's constraint rows (`rows`, JLPGB coefficients
// each, and `rhs`), written with their statements into the command text at
// `text_position` along the fitting order BENWEE left; then the group's
// default start values (`values`, its free parameters) from its moments.
// Form 4 also transforms the moments and needs the work vectors `first`
// ((NDV + 1) NDV reals), `perm` (2 NDV^2 words), `t`, `u` and `permlist`
// (NDV(NDV + 1)/2 reals, NDV^2 reals, NDV(NDV + 1)/2 words).
struct CvRmConstraintArea {
  const std::int32_t* isp = nullptr;
  const std::int32_t* isg = nullptr;
  float* rows = nullptr;
  float* rhs = nullptr;
  int text_position = 0;
  double* values = nullptr;
  double* moments = nullptr;
  const char* labels = nullptr;
  double* first = nullptr;
  std::int32_t* perm = nullptr;
  double* t = nullptr;
  double* u = nullptr;
  std::int32_t* permlist = nullptr;
  // The moments are a WT=MIXTURE component's, which the start has formed.
  bool mixture_component = false;
};
// True when the current group's analysis has CV/RM constraints to write.
bool cvrm_constraints_wanted(const Run& run);
// The rows and start values without the constraint optimizer; false when
// a routine set NERR.
bool cvrm_constraint_rows(Run& run, const CvRmConstraintArea& c);
// The same with form 4's work vectors of its own (those of `c` unused).
bool cvrm_constraint_rows_own_work(Run& run, CvRmConstraintArea c);

// CONCHK: -1 when no dependent V of the current group has two paths from
// factors (Gamma over the independent F's, Beta over the dependent F's),
// else 0.
int CONCHK(Run& run, const std::int32_t* isg, const std::int32_t* isb);

}  // namespace zav
