// The description of the technical data file (INFSUM): where every number
// of a set will stand, printed into the report and, with the /OUTPUT
// keyword CODEBOOK, written as the codebook file beside the data file.
//
// A set is one method's block: the summary section (the heading line and
// the 12 model-statistics lines) and one information section per group
// (the 9-number summary line, then the requested items, 8 values a line).
// The codebook file holds the lines per set; the repetition kind (0 one
// analysis, 1 replications, 2 loops), the robust kind and the
// mean-structure flag; for the 23 items the number of values and the
// first line in the set (0 when absent); then one 78-character entry per
// value: key (8), line (I8), a blank, description (60), a blank.
#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"

namespace zav {

struct CodebookArguments {
  int robust_kind = 0;   // of the technical data file: 0 none, 1 robust, 2 corrected
  int method = 3;        // 1 LS, 2 GLS, 3 ML, 4 AGLS
  int distribution = 0;  // 1 elliptical
  bool several_methods = false;
  bool trace_u = false;               // the weight matrix is followed by U
  const char* names = nullptr;        // 8 characters per free parameter (two A4 labels)
  const std::int32_t* isp = nullptr;  // packed N x N
  const std::int32_t* isg = nullptr;  // M x N column-major
  const std::int32_t* isb = nullptr;  // M x M column-major
};

// The codebook's name: the DATA= name cut before the last "." of its file
// name, plus ".cbk".
std::string codebook_file_name(const std::string& data_name);

// INFSUM: once per job, before the job's first block of the technical
// data file (nothing while that file is open). With several methods the
// codebook is not written (" *** WHEN MULTIPLE METHODS ARE RUN, CODEBOOK
// IS NOT WRITTEN."), the description still printed; a codebook that
// cannot be opened, or whose name is one of the run's own files, gives "
// *** ERROR *** CANNOT OPEN CODEBOOK FILE" and its name.
void INFSUM(Run& run, const CodebookArguments& a);

}  // namespace zav
