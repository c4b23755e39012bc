// SAVOPT, SVMISS and SaveFileName: what /SAVE asks the save writer to put in
// each group's save file. One set of options for the whole job (a later
// group's section replaces the earlier values), one file name per group.
// SAVSYN resets the options to the values below when group 1's section is
// parsed; the job start clears SVCONT and SVFSCO, so a job without /SAVE
// saves nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/blank_text.h"
#include "common/bwvars.h"

namespace zav {

inline constexpr int kSaveFileNameLength = 256;

struct SaveOptions {
  std::int32_t SVCONT =
      0;  // contents: 0 nothing, 1 raw data, 2 matrices, 3 PA...; 0 at job start, 1 when /SAVE is parsed
  std::int32_t SVTYPE = 2;   // 1 text file, 2 data-sheet file
  std::int32_t SVDELM = 0;   // delimiter: 0 space, 1 comma, 2 tab
  std::int32_t SVDECI = 5;   // decimal places, 3 to 8
  std::int32_t SVPERL = 6;   // values per line; 32767 for ALL
  std::int32_t SVLABL = 1;   // 1 variable labels written
  std::int32_t SVFSCO = 0;   // factor scores: 0 none, 1 GLS, 2 regression (job start)
  std::int32_t SVGUTT = 0;   // 1 Guttman binary variables added
  std::int32_t SVEXTV = 0;   // number of the external V carried with each case, 0 none
  std::int32_t SVLISW = 0;   // -1 one extra column per case (LI)
  std::int32_t SVPATT = 0;   // -1 one extra column per case (PA)
  std::int32_t SVIMPT = -1;  // -1 IM on, 0 off
  std::int32_t SVPOST = 0;   // -1 posterior probabilities added (mixtures)
  std::int32_t SVSIMS = 0;   // -1 simple scores added
  std::int32_t SVQUAS = 0;   // -1 quasi-scores added
  std::int32_t SVKURT = 0;   // -1 kurtosis contributions added
};

struct SaveRecords {
  SaveOptions SAVOPT;
  char SVMISS = '*';  // mark written for a missing value
  std::array<std::string, kMaxGroups> SaveFileName =
      blank_texts<kMaxGroups>(kSaveFileNameLength);             // per group
  std::array<std::int32_t, kMaxGroups> SaveExternalVariable{};  // per group: the EX= variable
};

}  // namespace zav
