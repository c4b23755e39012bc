// RITEDA: one group's case records and moments on the data scratch file,
// as unformatted records that READDA reads back in the same order.
#pragma once

#include <cstdint>

#include "common/run.h"
#include "report/data_scratch_layout.h"

namespace zav {

// The caller's data of one group for RITEDA. Counts: cases N, means p, the
// integer vectors' length nv (measured variables of the group), the case
// record's columns nv_columns (NV), patterns P with `pattern_words` words
// per bit string, clusters K, the multilevel index vectors' half length M.
struct DataScratchGroup {
  int data_kind = 0;              // 3: raw data
  const double* cases = nullptr;  // X, N rows, leading dimension ldx
  int ncases = 0;
  int ldx = 0;
  int nv_columns = 0;             // NV
  const double* means = nullptr;  // p values
  double weight_total = 0.0;      // total of the case weights
  int p = 0;
  const double* statistics = nullptr;            // p x 4 (complete data) or p x 5, column after column
  const std::int32_t* pattern_bits = nullptr;    // P x W words
  int pattern_words = 0;                         // W
  int npatterns = 0;                             // P
  int pattern_count2 = 0;                        // the data pass's second pattern count
  int sort_flag = 0;                             // set by the case sorting step
  int incomplete_cases = 0;                      // pattern counts record: cases with a missing value,
  int complete_cases = 0;                        // complete cases,
  int observed_values = 0;                       // and the values present
  const std::int32_t* pattern_counts = nullptr;  // per pattern
  const std::int32_t* case_vector = nullptr;     // one entry per case
  // The two lists of a CV or RM structure with the L letter (ANALYSIS=CV,
  // RA or RM), nv entries each: the fitting order of the variables and the
  // generated-variable codes (g 1000 + v: generated variable g is formed
  // from variable v).
  const std::int32_t* cvrm_order = nullptr;
  const std::int32_t* generated_codes = nullptr;
  int nv = 0;
  std::int32_t* order = nullptr;  // nv entries, overwritten, then nv entries of work
  // MULTILEVEL=ML (even groups).
  int nclusters = 0;                             // K
  const std::int32_t* cluster_table = nullptr;   // K entries
  const std::int32_t* cluster_vector = nullptr;  // K entries
  int ml_length = -1;                            // M; negative: no weights
  const double* ml_weights = nullptr;            // M reals
  const std::int32_t* ml_index = nullptr;        // 2M integers
  const double* ml_vector = nullptr;             // nv reals
  const double* ml_matrix = nullptr;             // nv x K reals, column k per cluster
  // Pattern moments (MISSING kinds 5, 6 with several groups): the work
  // vectors of p' and p'(p'+1)/2 reals copied through.
  double* pattern_mean_work = nullptr;
  double* pattern_cov_work = nullptr;
  // Categorical variables (C of them, R the most categories, K(K+1)/2 the
  // packed block of correlations and thresholds).
  int ncat = 0;
  int cat_max = 0;
  const std::int32_t* cat_counts = nullptr;  // C
  const double* thresholds = nullptr;        // C x R
  int cat_block = 0;
  const double* cat_moments = nullptr;  // cat_block reals
};

// RITEDA(group, unit): writes the records of one group from where the unit
// stands, as data_scratch_layout.h lays them out: the variable order, the
// moments, the cases, the statistics table, then the records of the
// missing-data or multilevel state and the categorical block. A group
// without raw data (data kind other than 3) writes the categorical block
// only. A failed write ends the job: the unit table's I/O error message
// goes to the listing, NERR is raised, nothing more is written and the
// result is false.
bool RITEDA(Run& run, const DataScratchGroup& group, int unit);

}  // namespace zav
