// READDA: re-reading one group's records of the group file DATSCR, which
// RITEDA wrote at the end of the group's case loop. Both follow the record
// layout of report/data_scratch_layout.h.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// Where READDA puts what it reads, and the counts it needs. A null pointer
// reads the record and discards it. Integers are 4-byte, reals 8-byte.
struct GroupDataArea {
  // In: the counts of the group.
  int nvt = 0;            // NVT: moment-matrix order (means, table rows)
  int nvm = 0;            // NVM: measured variables
  int nv = 0;             // NV: case-matrix width
  int ld = 0;             // leading dimension of `cases` (at least N)
  int pattern_words = 0;  // W: words per pattern bit string
  int nclusters = 0;      // L (MULTILEVEL=ML even groups)
  int ml_length = 0;      // NVMEAS2 of the between-level records
  int ncat = 0;           // C: categorical variables (0: no categorical block)
  int cat_block = 0;      // K(K+1)/2 of the packed categorical block
  bool permute = false;   // apply the stored variable permutation
  bool want_categorical = true;
  // The records hold raw cases although the run's input is no raw data
  // file: a simulation's generated cases, which the case loop wrote.
  bool generated_cases = false;

  // Out.
  double* cases = nullptr;                  // N x NV (or NV + 2), column-major, leading dimension ld
  double* means = nullptr;                  // NVT
  double* statistics = nullptr;             // NVT x 4 or x 5, column after column
  std::int32_t* permutation = nullptr;      // NVM: record 1 (0 first when the order is the identity)
  std::int32_t* cvrm_order = nullptr;       // NVM: fitting order of a CV/RM structure with the L letter
  std::int32_t* generated_codes = nullptr;  // NVM: its generated-variable codes (g 1000 + v)
  std::int32_t* labels = nullptr;           // N per-case labels
  std::int32_t* cluster_values = nullptr;   // L (after the cluster variable and L)
  std::int32_t* cluster_counts = nullptr;   // L
  double* ml_weights = nullptr;             // NVMEAS2
  std::int32_t* ml_index = nullptr;         // 2 x NVMEAS2
  std::int32_t* ml_list = nullptr;          // NVM
  double* ml_vector = nullptr;              // NVM
  double* ml_matrix = nullptr;              // NVM x L, cluster after cluster
  std::int32_t* pattern_bits = nullptr;     // W x NPAT
  std::int32_t* pattern_ends = nullptr;     // NPAT
  std::int32_t* cat_counts = nullptr;       // C: categories of each categorical variable
  double* thresholds = nullptr;             // C x R
  double* cat_moments = nullptr;            // cat_block reals
  int ncases = 0;                           // N of record 2
  double weight_total = 0;                  // sum of the case weights
  int npatterns = 0, incomplete = 0, complete = 0, observed = 0;
  int cluster_variable = 0;
  int cat_max = 0;  // R: the largest number of categories
  bool ok = true;   // false when a record was missing or short
};

// Error 5: a record of a group's scratch data could not be read (READDA,
// WTCOV). Sets NERR to 1.
void scratch_data_unreadable(Run& run);

// READDA: reads the records of the current group from where `unit`
// stands, in RITEDA's order. Record 2 sets run.SPECIFICATIONS.KNNN (the number of cases)
// and the sum of case weights. For incomplete data the pattern counts are
// restored; under MISSING=ML or TS with several groups the per-pattern
// records are copied to the cluster scratch unit (rewound first). A missing
// or short record gives error 5 (scratch_data_unreadable) and area.ok =
// false.
void READDA(Run& run, GroupDataArea& area, int unit);

}  // namespace zav
