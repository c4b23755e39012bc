// The expanded model of the Lagrange multiplier test and the pieces of the
// LM phase that the folder's files share: the candidates of the parameter
// sets marked in copies of the code matrices (MODPAT, GENGAM, NOFAPR), the
// numbering (MODLEN), the start values (GETSTA) and the bounds (MODIND),
// the LM report (LMREAD) and the LM test on constraints (LMCON).
//
// Test codes before the numbering: 0 not in the expanded model, 50 a free
// parameter, 2000 a fixed non-zero element, stage x 1000 + set a fixed zero
// of a tested set, 1000 + k entry k of the a priori list; negative codes
// are fixed elements kept fixed (the Beta diagonal, an equation's own error
// or disturbance path, a NOFREE element that is fixed non-zero in the
// model). After the numbering a positive code is the parameter's number
// within its matrix, and FIXFRM holds the test code of each parameter (0
// for a free parameter of the model, negated for Beta).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

struct LmGroupModel {
  std::vector<std::int32_t> ISPM, ISGM, ISBM;
  int NFRPM = 0, NFRGM = 0, NFRBM = 0, LPGBM = 0;
  int LGAMM = 0, LBETM = 0, MPHAIM = 0;
  std::vector<std::int32_t> FIXFRM;  // LPGBM
  std::vector<double> CEM;           // LPGBM start values (Beta in the I - B form)
  std::vector<float> PMINM, PMAXM;   // LPGBM bounds
  // Per parameter, its place among the model's free parameters; -1 for a
  // candidate.
  std::vector<int> ModelPlace;
};

// GENGAM: marks the rows I1..I2, columns J1..J2 of `range` of the
// expanded Gamma (M x N, column-major) for set `set` with test code ICODE;
// COUNT grows by the elements that stay in the expanded model. VLIST: the
// BLOCK list (null without BLOCK).
struct BlockRange;
void GENGAM(Run& run, int ICODE, int& COUNT, const std::int32_t* ISG, std::int32_t* ISGM,
            const BlockRange& range, const std::int32_t* VLIST, int set);
// MODPAT: every element of the current group's expanded matrices marked by
// the parameter sets of LMIDX; the counts NFRPM, NFRGM, NFRBM, LPGBM.
void MODPAT(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            LmGroupModel& m, const std::int32_t* VLIST);
// NOFAPR: the NOFREE entries and the a priori entries of the coded list
// (NLMFRE, then NLMAPR entries) applied to group `group` of `groups`.
void NOFAPR(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            LmGroupModel& m, const std::int32_t* LMLIST, int groups, int group);
// MODLEN, GETSTA, MODIND for one group: the numbering, FIXFRM, the start
// values from CE (the group's free values) and FIXED (its fixed values),
// the bounds from PMIN/PMAX (the group's free parameters).
void number_expanded_model(Run& run, const std::int32_t* ISP, const std::int32_t* ISG,
                           const std::int32_t* ISB, LmGroupModel& m, const double* CE, const double* FIXED,
                           const float* PMIN, const float* PMAX);

// The inputs of the LM report that describe the candidates: labels (8
// characters per parameter), FIXFRM, the group's expanded codes and the
// model-based standard deviations for the standardized change.
struct LmReportInputs {
  int P = 0;               // parameters
  int C = 0;               // constraint rows
  double* HBLM = nullptr;  // packed, order P + C + 1
  double* GST = nullptr;   // P + C + 1
  const float* CTM = nullptr;
  const float* CTCM = nullptr;
  const double* CEM = nullptr;
  const float* PMINM = nullptr;
  const float* PMAXM = nullptr;
  std::int32_t* FIXFRM = nullptr;
  const char* labels = nullptr;
  const LmGroupModel* model = nullptr;  // one group
  // Several groups: every group's expanded model, the groups' parameters
  // one after the other and their standard deviations too (null with one
  // group).
  const std::vector<LmGroupModel>* groups = nullptr;
  const double* sd_dep = nullptr;  // M
  const double* sd_ind = nullptr;  // N
  int method = 3, ellipse = 0;
  std::string robust_label = "      ";
  // Per item, its parameter of the expanded model for the standardized
  // change and the group of its rows and steps (null: item k is
  // parameter k).
  const int* item_param = nullptr;
  // In: how many candidates the robust test may carry (0: no selection).
  // Out: the significant candidates in rank order, at most that many; the
  // codes of the first sweep (negative: pivoted) and the objective row it
  // left, the candidates' conditional gradients.
  int robust_capacity = 0;
  std::vector<int> robust_selection;
  std::vector<std::int32_t> swept;
  std::vector<double> conditional_gradient;
};
// LMREAD: the ordered univariate LM table and the multivariate stepwise
// tests stage by stage (full pass); see lm_report.cpp.
void LMREAD(Run& run, LmReportInputs& in);
// STNDLM: the standardized change of parameter k of the expanded model.
double STNDLM(Run& run, const LmGroupModel& m, int k, double change, const double* sd_dep,
              const double* sd_ind);

// The constraints that the robust test adds, one per carried parameter:
// their first number, labels (8 characters each) and printed values.
struct AddedConstraints {
  int count = 0;
  int first = 1;
  const char* labels = nullptr;
  const double* values = nullptr;
  // Of several groups each added constraint's group number (null: one
  // group).
  const int* groups = nullptr;
};
// LMCON: the LM test on the nc equality constraints, V (packed, order nc)
// the covariance matrix of the multipliers lambda (robust false: the
// normal-theory test; true: the robust test, the user's constraints
// followed by those of `added`).
void LMCON(Run& run, bool robust, int nc, const double* V, const double* lambda, const float* CTCM,
           const AddedConstraints* added = nullptr);
// LMV999: the constant's own variance (label "V999V999") is no candidate:
// its FIXFRM entry among the K parameters becomes 0.
void LMV999(int K, std::int32_t* FIXFRM, const char* labels);
// LMROB1: the robust middle matrix M = 2w T' Gamma T (packed, order K) of
// the K columns of Delta (packed moments of NV variables, leading
// dimension NV(NV+1)/2), T = W_m Delta, W_m = D'(A x A)D / 2 with A packed;
// Gamma packed of order NV(NV+1)/2.
void LMROB1(int NV, int K, const double* Delta, const double* A, const double* Gamma, float w, double* M);
// LABCNX: the list of the added constraints.
void LABCNX(Run& run, const AddedConstraints& added);
// LABCON: the constraint texts of every group, each through its ";",
// however long.
void LABCON(Run& run);

}  // namespace zav
