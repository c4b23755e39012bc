// DgmSettingsRecord: the fit statistics of a diagram's last model run, one
// field per keyword of the diagram caption. The diagram document owns it
// and stores it in four groups after its title template (doc/formats/zvg.md);
// the interface-file import fills it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class DiagramArchiveWriter;
class DiagramArchiveReader;

struct DgmSettingsRecord {
  // The 13 leading ints.
  std::int32_t method = 0, ncode = 0, nconv = 0, niter = 0, ndf = 0, nc = 0, nf = 0, ndfm = 0;
  std::array<std::int32_t, 2> unnamedInts{};  // group C
  std::int32_t ndfhm = 0, ndfhc = 0, ndfha = 0;
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0, p7 = 0, p8 = 0, p9 = 0, p10 = 0, p11 = 0, p12 = 0,
         p13 = 0, p14 = 0, p15 = 0, p16 = 0;
  std::array<double, 3> unnamedAfterP16{};  // not stored
  double null = 0, chi = 0, gfi = 0, agfi = 0, ifi = 0, mfi = 0, bbn = 0, bbnn = 0, cfi = 0, rmr = 0,
         srmr = 0, rmsea = 0, lrmsea = 0, urmsea = 0, rc = 0, ybrc = 0, ybf = 0, ybrcf = 0, agls = 0,
         aglsa = 0, acfi = 0, alpha = 0, lalpha = 0, balpha = 0, salpha = 0;
  double bdrho = 0, slrho = 0;
  double rho = 0, mrho = 0, rnull = 0, rchi = 0, rifi = 0, rmfi = 0, rbbn = 0, rbbnn = 0, rcfi = 0,
         rrmsea = 0, rlrm = 0, rurm = 0, scchi = 0;
  double ybschi = 0, ybsnull = 0;
  double ybsm = 0, funct = 0;
  double cadf = 0, radf = 0, cradf = 0, radff = 0, nulaic = 0, nulcaic = 0, aic = 0;
  std::array<double, 11> unnamedDoubles{};  // group D
  double mardia = 0, nardia = 0;
  std::array<double, 5> unnamedDoublesLast{};  // group D, written only by reading a file
  std::int32_t nnn = 0, nv = 0, nf2 = 0;       // nf2: the second nf, "NUMBER OF FACTORS"
  std::int32_t mpattern = 0;
  std::array<std::int32_t, 17> unnamedIntsLast{};  // group C, written only by reading a file

  // Groups A to D in the file's order: 44 + 520 + 92 + 160 bytes.
  static constexpr std::size_t kStoredSize = 816;
  void Store(DiagramArchiveWriter& ar) const;
  void Load(DiagramArchiveReader& ar);  // the three doubles after p16 become 0
};

// One keyword of the caption: index k is entry k; its description is string
// 10000 + k. fname (index 84) names no field: it stands for the title.
struct DgmKeyword {
  const char* keyword;
  std::int32_t DgmSettingsRecord::*intField;  // set for "%d"
  double DgmSettingsRecord::*doubleField;     // set for "%.2f"
};

constexpr int kDgmKeywordCount = 85;
constexpr int kDgmFnameKeyword = 84;
constexpr int kDgmKeywordDescriptionBase = 10000;

const std::array<DgmKeyword, kDgmKeywordCount>& dgm_keywords();
// A number as "%.2f" prints it in the C locale.
std::string dgm_fixed2(double value);
// The keyword's value in its format ("%d" or "%.2f", C locale); fname gives
// `title`.
std::string dgm_keyword_value(const DgmSettingsRecord& record, int index, const std::string& title);
