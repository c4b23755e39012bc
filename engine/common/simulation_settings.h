// SIMINF: the simulation settings of a job, filled by the /SIMULATION parser
// (SIMSYN) group by group and read by phase 2, the driver's replication loop
// and the simulation and resampling routines. The per-variable fields
// (skewness, kurtosis, transformations, thresholds ...) live in the work
// array, NSIMVAR entries each; only the job-wide and per-group words are here.
// RECVAR unpacks CONTAMINATE, NORM, POPULATION, JACKKNIFE, SIMMODE,
// BOOTSTRAP, NTHRESH and NSIMVAR of the current group from
// GroupSimulationWords.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/bwvars.h"

namespace zav {

inline constexpr int kSimFormatLength = 240;
inline constexpr int kMaxThresholdsPerVariable = 15;

// Values of SIMINF.POPULATION.
enum PopulationValue : std::int32_t {
  kPopulationMatrix = 0,
  kPopulationModel = 1,
  kPopulationResampling = 2,
  kPopulationMC = 3
};

struct SimulationSettings {
  std::int32_t REPLICATION = 1;  // number of replications (job start)
  std::int32_t CURREP = 0;       // current replication; RE= sets -9, the driver counts from 1 (job start)
  std::int32_t POPULATION =
      kPopulationModel;      // 0 MATRIX, 1 MODEL, 3 MC; phase 2 sets 2 for resampling (job start)
  std::int32_t SIMMODE = 0;  // 2 when POPULATION is MODEL, else 1 (end of section)
  std::int32_t NSIMVAR =
      0;                  // simulated variables: independent V, F, E, D under MODEL, else the measured ones
  std::int32_t NORM = 1;  // 1 while no variable has a nonzero skewness or kurtosis (job start)
  double SEED = 123456789.0;             // seed of the uniform generator (an integer held as a real)
  double SEED0 = 0.0;                    // copy of SEED as given (end of section)
  std::string DATA_PREFIX = "SIM     ";  // prefix of the generated data file names (8 characters)
  std::int32_t SAVEDATA = 0;             // 1 when the generated data are kept (job start)
  std::int32_t SEPARATE = 0;             // 0 all replications in one file, 1 one file per replication
  std::int32_t CONTAMINATE = 0;          // contamination asked for in some group (job start)
  std::int32_t BOOTSTRAP = 0;            // bootstrap sample size, 0 none (job start)
  std::int32_t JACKKNIFE = 0;            // 1 jackknife asked for (job start)
  std::int32_t MBB = 0;  // -1 model-based bootstrap asked for; the driver sets 1 when its replications start
  std::int32_t MBBTYPE = 0;                                    // model-based bootstrap type 0, 1 or 2
  bool PARTITION = false;                                      // random partition (group 1 only)
  bool MIXTURE = false;                                        // mixture simulation (group 1 only)
  bool USERFMT = false;                                        // a simulation FORMAT was given
  std::string SIMFORMAT = std::string(kSimFormatLength, ' ');  // FORMAT text without blanks and quotes
  std::int32_t NTHRESH = 0;  // thresholds stored (plus NSIMVAR packed words after CATEGO)
  double TUNE = 0.7;         // MCMC tuning value
  double RATIO = 1.0;        // MCMC ratio
  std::int32_t BURN = 100;   // MCMC burn-in length
  std::int32_t PRIOR = 1;    // 1 UN, 2 NO
  std::int32_t METHOD = 1;   // MCMC method: 1 ME, 2 HA, 3 GI

  // Per group (index g-1).
  std::array<double, kMaxGroups> ContaminationProportion{};  // CONTAMINATE proportion, default 0
  std::array<double, kMaxGroups> ContaminationFactor = [] {  // CONTAMINATE factor, default 1.0
    std::array<double, kMaxGroups> a{};
    a.fill(1.0);
    return a;
  }();
  std::array<double, kMaxGroups> MissingProportion{};  // MISSING= proportion, default 0
  // The case-robust pair of CR: (0, 0) in group 1 until CR is given, (2.0,
  // 1.25) after a bare CR; a later group starts from the previous group's.
  std::array<std::array<double, 2>, kMaxGroups> CaseRobustPair{};

  // Missing-data state shared by the groups of a job: 0 none yet, 1 MISSING
  // used, 2 MAR used.
  std::int32_t MissingDataState = 0;
};

}  // namespace zav
