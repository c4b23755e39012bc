// Model tests and constraints: the services the job control and the
// command reader call for the difference test, the interaction and
// moderation models, the nonlinear constraints and functions, and the
// Lagrange multiplier test phase.
//
// Interaction records are four words each (common/interactions.h) with two
// 8-byte real coefficients per record in a parallel array; the counts by
// kind are run.INTCOM.FProductCount, run.INTCOM.VProductCount, run.INTCOM.ThirdOrderCount. The
// routines of this subsystem read LMTINF and the LM parameter list, WLDINF
// and the Wald parameter list, IRTEST, JDIGIT, OUTFLG (items 9, 10, 17, 18;
// LMNOR writes 18), TECH (REDGRD, TOL, MODERA) and the difference-test
// state DTSTAGE, DTSECOND, DTFILE.
//
// The expression language and the constraint optimizer's binding are
// declared in nonlinear.h, the interaction records' routines in
// interactions.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"
#include "estimation/estimation.h"
#include "tests/interactions.h"
#include "tests/nonlinear.h"

namespace zav {

// LEGNORM: v[0..3] the Legendre polynomials of degrees 1 to 4 at 2u - 1,
// scaled to unit variance for u uniform on [0, 1].
void LEGNORM(double u, double* v);

// SUMLEGN: Neyman's smooth statistic of m points, the sum over the k
// components of (the sum of the points' values)^2 / m; V holds the k
// values of point i at V[i k .. i k + k - 1].
double SUMLEGN(int k, int m, const double* V);

// The Neyman test across the blocks: each block's simulated p-value, the
// combined statistic -2 sum ln p and its chi-square tail on 2q degrees of
// freedom.
struct NeymanResult {
  std::vector<double> block_p;
  double statistic = 0.0;
  double probability = -1.0;
};

// TESTNEY: Neyman's smooth test of uniformity of the probabilities u,
// q blocks, block b ending at the 1-based position ends[b]. A block's
// p-value is the share of 10000 samples of as many uniforms (RANDU, from
// the stream the generator's checkpoint starts, FMRGI mode 1) whose
// statistic exceeds the block's, at least 0.0001. The generator's whole
// state is restored afterwards, so the run's stream is unchanged.
NeymanResult TESTNEY(Run& run, const double* u, int q, const std::int32_t* ends);

// What DFTMDL reads of the job: the group lists for RECVAR, the code
// matrices of every group (ISP, ISG, ISB one group after the other), the
// JNCON x JLPGB constraint coefficients (JLPGB per constraint) and the
// moments of every group, group after group.
struct DifferenceTestArrays {
  const std::int32_t* lists = nullptr;
  const std::int32_t* codes = nullptr;
  const float* constraints = nullptr;
  const double* moments = nullptr;
};

// DFTMDL: pass 1 (after the first model): exchanges ModelFileName with
// DTFILE and opens the second model's file on the command unit (ERROR 104
// "*** ERROR OPENING THE FILE IN THE DFTEST SECTION:" and the name when it
// cannot), and writes the first model's lists, code matrices, moments and
// constraints (its `npar1` parameters and `ncon1` constraints) to the
// scratch unit 33. Pass 2 (the second model's data pass in stages 2 and 4)
// compares the current model with the saved one: NOTEs 4-10 in stage 2;
// ERRORs 106 and 107 for dependent constraints; in stage 4 the saved
// moments go to DifferenceTestMoments, the scratch file is deleted and a
// second model with more degrees of freedom gives ERROR 105. Errors raise
// NERR; DTSTAGE is left to the driver.
void DFTMDL(Run& run, int pass, int npar1, int ncon1, const DifferenceTestArrays& a);

// LINDEP: 0 when the `columns` columns of the rows x columns matrix (by
// columns) are linearly independent, else the first dependent column.
int LINDEP(const float* matrix, int rows, int columns, float tolerance);

// DFCONS: whether the constraints of model A lie in the span of model B's:
// positive when A has none or all do, 0 when one does not, -k when B's
// column k depends on the earlier ones. Constraint matrices by columns
// (free parameters per constraint); map_b_to_a[j] (j = 1..free_b) is the
// parameter of A that B's parameter j is, 0 when A fixes it.
int DFCONS(const float* ct_a, int free_a, int cons_a, const float* ct_b, int free_b, int cons_b,
           const std::int32_t* map_b_to_a);

// MDRCON1: writes the generated CONSTRAINTS statements of a moderation
// analysis for the current group (same contract as BINCON1); the caller has
// set NCONST to NDV and the CONSTRAINTS slot.
void MDRCON1(Run& run, int& textlen, int& entries, std::int32_t& count_word, std::int32_t* lengths,
             char* text, int& room);

// MDRCON2: completes the group's generated lines with the E of each
// dependent V and the D of its (Vd,V999) moderator equation, puts +1 and
// -1 on their variances in the constraint rows from `position` (advanced
// past them) and lists the lines under " EQUALITY CONSTRAINTS ADDED TO
// IDENTIFY PARAMETERS". `modpairs` holds (Vd, Vi) per dependent F.
void MDRCON2(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* modpairs,
             float* constraints, float* rhs, int& position);
// The free-parameter vectors NMLSUB writes, in group order: the
// estimates, the model standard errors and the robust ones.
struct ModerationResults {
  double* estimates = nullptr;
  double* se = nullptr;
  double* rse = nullptr;
};
// NMLSUB: the moderated regression of the group's cases X (n cases, V v in
// column v, leading dimension ld) written into the free parameters
// (`results`): LS for the Gamma coefficients, or in the last pass ML for
// Gamma and Phi; sets ModerationBic and, by ML, ModerationIterations and,
// when `rsquared` is given (NDV + NDF entries), the R-squares of the
// moderator equations (moderation_rsquares). False when the fit fails (the
// fitting routine has reported it).
bool NMLSUB(Run& run, const double* X, int ld, int n, bool last_pass, const std::int32_t* isp,
            const std::int32_t* isg, const ModerationResults& results, double* rsquared = nullptr);
// MDRCON3: the second parameter of the first constraint takes the first
// one's estimate and standard errors.
void MDRCON3(const float* first_constraint, int nfree, double* estimates, double* se, double* rse);

// MODRTR1: checks each moderator pair (MODRTR2) and fills MODCNT from the
// pairs and the Gamma codes; refuses, with ERROR 424 and the rule, a model
// the moderated regression does not compute. Returns 2 NCTERM.
int MODRTR1(Run& run, const std::int32_t* modpairs, const std::int32_t* isg);
bool MODRTR2(Run& run, int vd, int vi, const std::int32_t* isg);
// MODRTR3: reports (co)variances the moderation analysis does not allow
// (Phi codes, packed) and raises NERR.
void MODRTR3(Run& run, const std::int32_t* codes);

// MODRVS: on the first reading of every equation under the moderation
// switch: when the left side (text[start-1 .. end-1]) begins with "(",
// reads two V's inside the parentheses with GETLAB into `first` and
// `second` and rewrites the left side in place as F, zeros and a final 1 of
// the same width; otherwise `first` = `second` = 0. An F, E or D in the
// parentheses sets NERR to 1 with " *** ERROR *** F, E, OR D APPEARS IN
// PARENTHESES IN A MODERATOR EQUATION." (gated, after an empty line).
void MODRVS(Run& run, const char* labels, int nlabels, char* text, int end, int start, int& first,
            int& second);

// What the Lagrange multiplier test phase reads of the job: the code
// matrices of every group (ISP, ISG, ISB one after the other), the free
// values (JLPGB) followed by the fixed values, the bounds of the free
// parameters, the equality constraints (JLPGB coefficients per constraint,
// then the constants), the coded LMTEST list (NLMFRE NOFREE entries, then
// NLMAPR a priori entries), the BLOCK list, the group lists for RECVAR and
// each group's sample moments (packed NV2 per group).
struct LmPhaseArguments {
  int first = 0;  // the LM area's first word of WORK
  const std::int32_t* codes = nullptr;
  const double* values = nullptr;
  const float* PMIN = nullptr;
  const float* PMAX = nullptr;
  const float* C = nullptr;
  const float* CC = nullptr;
  const std::int32_t* LMLIST = nullptr;
  const std::int32_t* BLKLST = nullptr;
  const std::int32_t* lists = nullptr;
  const double* S = nullptr;
  // The group's fourth-order moments (packed, order p(p+1)/2), which the
  // robust test reads; null without robust statistics.
  const double* Gamma = nullptr;
  long long GammaLength = 0;
  // The groups' standard deviations (one row of NV after the other), from
  // which the robust test of a correlation structure forms the Gamma of
  // each group's correlations.
  const double* StandardDeviations = nullptr;
  int method = 3;  // 1 LS, 2 GLS, 3 ML, 4 AGLS, as estimated last
  // Group 1's interaction count word and records, and their values; the
  // LM test of a latent interaction model fits their extended moments.
  const std::int32_t* interactions = nullptr;
  double* intvalues = nullptr;
  // Heterogeneous kurtosis (HK=): group 1's kurtosis factors, one per
  // variable, from which the test forms the estimation's weight.
  const double* KurtosisFactors = nullptr;
};

// SAVE4, SAVE4G: the Lagrange multiplier test phase for one group or
// several groups (the expanded model, the LM test on the equality
// constraints, the ordered univariate LM table and the multivariate
// stepwise tests); they lower `lm_room` by the words the phase needs, and
// compute nothing when it does not fit.
void SAVE4(Run& run, const LmPhaseArguments& a, int& lm_room);
void SAVE4G(Run& run, const LmPhaseArguments& a, int& lm_room);

// LMTLS1: appends the middle matrix M of an LS solution's sandwich (packed,
// order q, the group's free parameters) to `unit`, one record of the i
// values M(i, 1..i) per parameter i, behind the information file's
// constraint records, where the LM test of the constraints reads it.
void LMTLS1(Run& run, int unit, int q, const double* M);

// The Wald test for adding equality constraints between two groups.
// One group's model as CWALD1 reads it: its codes, its variable lists and
// counts (BWVARS with the group current) and the free parameters of the
// groups before it.
struct WaldGroupModel {
  const std::int32_t* ISP = nullptr;
  const std::int32_t* ISG = nullptr;
  const std::int32_t* ISB = nullptr;
  BWVarsRecord vars;
  int k0 = 0;
};
// A pair of run parameter numbers (1-based), one in each group.
struct WaldPair {
  int first = 0, second = 0;
};
// CWALD2's differences: W = C'VC bordered (packed, order n + 1), the
// differences, their status codes (n + 1), labels (8 characters each, the
// first parameter's) and bounds.
struct WaldDifferences {
  std::vector<double> W, value;
  std::vector<std::int32_t> status;
  std::string labels;
  std::vector<float> lower, upper;
};
// CWALD1: the pairs of parameters of groups g1 < g2 that are the same
// model element and are not tied by the run's equality constraints (C:
// JNCON rows of JLPGB coefficients); `classes` (the constraints' equality
// classes) is built at g1 = 1, g2 = 2 and kept for the later pairs.
void CWALD1(Run& run, int g1, int g2, const WaldGroupModel& first, const WaldGroupModel& second,
            const float* C, std::vector<int>& classes, std::vector<WaldPair>& pairs);
// CWALD2: the pairs' differences, their covariance C'VC (V packed, order
// w.q), bounds, status (the first parameter's, or the code of a bound when
// either parameter is at one) and labels, from w's estimates, status
// codes, bounds and labels.
void CWALD2(Run& run, const std::vector<WaldPair>& pairs, const double* V, const WaldArguments& w,
            WaldDifferences& d);
// CWALD3: the test's report and the simultaneous stepwise process over the
// differences (to the report and the interface file).
void CWALD3(Run& run, int g1, int g2, WaldDifferences& d, int method_index, int heading, int matrix_kind);

// CWALD: the Wald test for dropping parameters after an estimation method
// (the a priori and the simultaneous stepwise processes, with the
// correlations of user constants and estimates), to the report, the
// interface file and the /OUTPUT data file. The test matrix, the status
// codes and the lists are left as the sweeps leave them.
void CWALD(Run& run, WaldArguments& w);

}  // namespace zav
