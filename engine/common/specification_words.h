// The SPECIFICATIONS record: what /SPECIFICATIONS says about the data and
// the run. SUBSPE fills it twice per group (pre-pass, then phase 1); the data
// input, the estimation, the tests and the reports read it. Initial values
// are those in force before the first job; the job driver (NXTLVL) and
// SUBSPE reset them as each comment says ("first": group 1 of the first
// data pass only; "full": every phase-1 call; "every call": every call of
// SUBSPE). The group count of GROUPS=, which the command reader reads before
// the section is parsed, stays a loose word of the run beside it.
//
// The per-group copies of some of these words live in BWVARS and the group
// tables (run.BWVARS.IANALY, run.BWVARS.IADF, run.BWVARS.CategoricalList,
// run.BWVARS.AuxiliaryList); RECVAR copies the current group's values back
// into KKELS, KKEGL, KKEML, ITF, IVB, KanoCorrection, JROBST and INDATA.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/blank_text.h"
#include "common/bwvars.h"

namespace zav {

inline constexpr int kMaxDeletedCases = 20;
// The largest VARIABLES=, CASES=, FIELDS= or XV= the engine takes: the 8-byte
// reals the largest work array (999999999 words) can hold, so that every
// size computed from a count stays far inside 32 bits per factor.
inline constexpr int kMaxDataCount = 499999999;
inline constexpr int kDataFormatLength = 240;
inline constexpr int kWeightFormatLength = 128;
inline constexpr int kSpecFileNameLength = 256;
inline constexpr int kMethodSlots = 8;

// Values of MultilevelMode.
enum MultilevelModeValue : std::int32_t {
  kMultilevelNone = 0,
  kMultilevelHLM = 1,
  kMultilevelML = 2,
  kMultilevelMUML = 3
};
// Values of MissingMode.
enum MissingModeValue : std::int32_t {
  kMissingComplete = 1,
  kMissingPair = 4,
  kMissingML = 5,
  kMissingTS = 6
};

// SPECIFICATIONS: the settings of the section, shared by the command reader,
// the job driver, the data input, the estimation and the reports.
struct SpecificationWords {
  // ---- Data ----
  std::int32_t KNNN = -100;  // number of cases (CASES=); -100 not given; full, data pass 1, not with keepsize
  std::int32_t IVB = 0;      // number of input variables (VARIABLES=); reset as KNNN
  std::int32_t IFIELD = 0;   // FIELDS= value; first
  std::int32_t IUNIT = 8;    // unit of the data: 8 the command file, 9 a separate data file; full
  std::int32_t IFMT = 1;     // 1 free format, 2 a FORMAT text; first
  std::int32_t INDATA =
      1;  // 1 covariance matrix, 2 MO matrix, 3 raw data, 4 correlation matrix; every pre-pass call
  std::int32_t IANALY = 0;  // analysis: 0 CO, 1 MO, 2 COR, 3 CM, 8 AM, 9 AM with V999, 10 CV, 11 RA, 12 RM,
                            // -1 ZS, -2 CE; full and job start
  std::int32_t BetweenAnalysis =
      0;                   // the analysis kept for the between level of MULTILEVEL=ML (ERRMOM, group 1)
  std::int32_t NODEL = 0;  // number of deleted cases (at most 20); full
  std::array<std::int32_t, kMaxDeletedCases> NDEL{};  // deleted case numbers, ascending; full
  double DUMKAP = 0.0;                                // KAPPA=; full
  std::int32_t MinPatternCases = 2;  // EX= (fewest cases of a missing-data pattern); every call
  std::int32_t MissingChar = '*';    // MC=: character code of the missing-value mark; "*" at run start, first
  std::array<std::string, kMaxGroups> DataFileName =
      blank_texts<kMaxGroups>(kSpecFileNameLength);  // DATA= per group; blanked every call
  std::int32_t DataGiven = 0;                        // DATA= read in this call; every call
  std::string DataFormat = std::string(
      kDataFormatLength, ' ');  // FORMAT= text, column 1 kept for ADPREN; blanked when FORMAT is read
  std::string WeightFileName =
      std::string(kSpecFileNameLength, ' ');  // WE= weight-matrix file; blanked when read
  std::int32_t WeightFileGiven = 0;           // 1 when WE= names a weight-matrix file; full
  std::string WeightFormat =
      std::string(kWeightFormatLength, ' ');  // WF= format of the weight file; blanked when read
  std::int32_t WeightFormatGiven = 0;         // WF= given; first
  std::int32_t SecondDataVariables = 0;       // XV=: variables of the second data file; set by the job driver
  std::string SecondDataFile =
      std::string(kSpecFileNameLength, ' ');  // XD= file name; blanked when XD is read
  std::int32_t CaseCodeVariable = 0;          // VS= variable (missing-data patterns); first and job start
  std::int32_t OrderCounter = -1;  // Guttman order mark: -1 at the start of phase 1, 0 once group 1 has OR=

  // ---- Methods (METHOD= and the steps that finish it) ----
  std::int32_t ITI = 3;              // lowest normal-theory method: 1 LS, 2 GLS, 3 ML; first
  std::int32_t ITF = 3;              // highest normal-theory method; first, later full calls take ITI
  std::int32_t ITM = 1;              // step from ITI to ITF (1 or 2); first
  std::int32_t JROBST = 0;           // 1 robust statistics; first
  std::int32_t KKELS = 0;            // 1 ELS is run; full
  std::int32_t KKEGL = 0;            // 1 EGLS is run; full
  std::int32_t KKEML = 0;            // 1 ERLS is run; full
  std::int32_t IADF = 1;             // 2 when an arbitrary-distribution method (AGLS family) runs; full
  std::int32_t ISEOPT = 1;           // standard errors: 1 FISHER, 2 OBSERVED, 3 EXACTOBS; first
  std::int32_t KanoCorrection = 0;   // HK=: 0 none, 1 GEOMETRIC, 2 AVERAGE; full
  std::int32_t LssSwitch = 0;        // an LS method word with third letter S; full
  std::int32_t RobustVariant = -1;   // digit 0-4 after ROBUST; -1 at run start, set at most once per run
  std::int32_t RGLSSW = 0;           // 1 after an RG... method word (GLS run as RGLS)
  bool UnstructuredMixture = false;  // METHOD word UN; first
  std::array<std::int32_t, kMethodSlots>
      MethodSlots{};       // marks 1 LS, 2 GLS, 3 ML, 4 ELS, 5 EGLS, 6 ERLS, 7 AGLS, 8 AL...; full
  bool HkgChosen = false;  // an HK... method word other than HKR...; full
  bool HkrChosen = false;  // an HKR... method word; full

  // ---- Missing data, multilevel, looping, mixtures ----
  std::int32_t MissingMode = kMissingComplete;    // 1 COMPLETE, 4 PAIR, 5 ML, 6 TS; job start
  std::int32_t MultilevelMode = kMultilevelNone;  // 0 none, 1 HLM, 2 ML, 3 MUML; job start
  std::int32_t ClusterVariable =
      -1;                         // -1 none, 0 looping (LOOP=), above 0 the cluster V; first and job start
  std::int32_t LoopCount = 1;     // LOOP= value; job start (kept from the previous job's second pre-pass)
  std::int32_t MixtureCount = 0;  // MIXTURE=: number of mixture components; first
  std::array<std::int32_t, kMaxListVariables + 1>
      MixtureVariableList{};  // VM= list, count in element 201; first

  // ---- Case weights and case-robust weighting ----
  std::int32_t CaseWeighting =
      0;  // above 0 the case-weight V; -1 case-robust; -2 one-constant robust (HU); run start
  std::int32_t CaseWeightKind = 0;  // 0 WT, 1 WTN, 2 WT with E as third letter; run start
  double CrobustConstant1 = 0.0;    // first CROBUST= constant; kept until given
  double CrobustConstant2 = 0.0;    // second CROBUST= constant; kept until given
  double HuberTuning = 0.0;         // HU= constant; kept until given

  // ---- Categorical variables and smoothing ----
  bool BinaryList = false;          // the categorical list came from BINARY; every call
  bool GroupedContinuous = false;   // GC (grouped continuous model); first
  bool TwoStep = false;             // TW (two-step method); first
  std::int32_t CellAddMode = 1;     // CE=: 0 NO, 1 ZERO, 2 ALL; first
  double CellAddValue = 0.5;        // AD= value added to cells; first
  std::int32_t SmoothingMode = -1;  // SM=: -1 not given, 0 NO, 1 MTFA, 2 RIDGE, 3 PC; first
  double RidgeConstant = 0.0;       // 0.2 after SM=RI...; first

  // ---- Tests and switches ----
  std::int32_t TestMoment = 1;     // TEST CO 0 / MO 1; first
  std::int32_t TestStructure = 0;  // TEST ST 1 / UN 0 / MI -1; first
  std::int32_t TestKurtosis = 0;   // TEST KU 1; first
  std::int32_t TestWeight = -1;    // TEST WE 0; every call
  bool TestEx = false;             // TEST EX...; first
  bool StSwitch = false;           // ST=YES; first
  // NONLINEAR: nonlinear constraints through the optimizer, with parameter
  // names from DEFINE (the NONLIN argument of CHKNLC); 0 at every pre-pass
  // call of group 1 in data pass 1.
  std::int32_t ConstraintOptimizerSwitch = 0;
  std::int32_t RmseaScaled = 0;  // RF=1; run start
  float SymmetryLimit = 0.01f;   // warn when the Hessian's symmetry index exceeds it; full
  std::int32_t CvRmVariant = 1;  // 2 after ANALYSIS=CV,2 / RA,2 / RM,2; full

  // ---- Words of one call of SUBSPE ----
  bool MatrixGiven = false;         // MATRIX= read in this call
  bool SeGiven = false;             // SE= read in this call
  bool FirstGroupNoMissing = true;  // group 1 and no MISSING= read yet
  bool CategoricalPresent = false;  // a categorical list or a smoothing word was read
  bool NoMethodYet = true;          // no method word other than PL... read yet
  bool AdfFirst = false;            // the first method word was AG... or AL...
  bool EllipticalFirst = false;     // the first method word was EL..., EG... or ER...
};

// The words of the run that /SPECIFICATIONS and GROUPS= set, a base of
// JobRecords.
struct SpecificationRecords {
  // Groups (read by the command reader from GROUPS=).
  std::int32_t NGRDEF = 1;  // number of groups of the job; 1 until GROUPS= is read (job start)
  bool REPGRP = false;      // GROUPS=nR: groups 2..NGRDEF are copies of group 1 (job start)

  SpecificationWords SPECIFICATIONS;
};

}  // namespace zav
