// The section table and the section-presence query GOTSEC.
#include "reader/section_table.h"

#include "reader/reader.h"

namespace zav {

using H = SectionHandling;

const std::array<SectionEntry, 32> kSectionTable = {{
    {1, "TITLE", "TIT", 0, H::Title},
    {2, "SPECIFICATION", "SPE", 9, H::Stored},
    {3, "LABELS", "LAB", 4, H::Stored},
    {4, "EQUATIONS", "EQU", 1, H::Stored},
    {5, "VARIANCES", "VAR", 2, H::Stored},
    {6, "COVARIANCES", "COV", 3, H::Stored},
    {7, "WTEST", "WTE", 6, H::Stored},
    {8, "LMTEST", "LMT", 5, H::Stored},
    {9, "SIMULATION", "SIM", 10, H::Stored},
    {10, "INEQUALITIES", "INE", 8, H::Stored},
    {11, "CONSTRAINTS", "CON", 7, H::Constraint},
    {12, "OUTPUT", "OUT", 0, H::Parsed},
    {13, "DIAGRAM", "DIA", 11, H::Stored},
    {14, "INTERACTION", "INT", 13, H::Stored},
    {15, "MODEL", "MOD", 15, H::Stored},
    {16, "PRINT", "PRI", 0, H::Parsed},
    {17, "MATRIX", "MAT", 0, H::Data},
    {18, "MEANS", "MEA", 0, H::Data},
    {19, "STANDARD DEVIATIONS", "STA", 0, H::Data},
    {20, "RELIABILITY", "REL", 14, H::Stored},
    {21, "DEFINE", "DEF", 12, H::Stored},
    {22, "SAVE", "SAV", 21, H::Stored},
    {23, "TECHNICAL", "TEC", 0, H::Parsed},
    {24, "TCONSTRAINTS", "TCO", 17, H::Constraint},
    {25, "KURTOSIS", "KUR", 0, H::Data},
    {26, "THRESHOLDS", "THR", 16, H::Stored},
    {27, "DTEST", "DTE", 18, H::Stored},
    {28, "FACTOR", "FAC", 20, H::Stored},
    {29, "GUTTMAN", "GUT", 19, H::Stored},
    {30, "REGRESSION", "REG", 0, H::Parsed},
    {31, "FUNCTION", "FUN", 22, H::Stored},
    {32, "END", "END", 0, H::End},
}};

int match_section(std::string_view three) {
  for (const SectionEntry& e : kSectionTable)
    if (e.match == three) return e.number;
  return kNoSection;
}

// The record's section names: 19 characters each, blank-padded, in table
// order.
CtlnamRecord::CtlnamRecord() {
  for (const SectionEntry& e : kSectionTable) {
    std::string name(e.name);
    name.resize(kSectionNameLength, ' ');
    SECTAB[e.number - 1] = name;
  }
  for (auto& t : TITLE60) t = std::string(kTitleLength, ' ');
}

// Builds SECSET(g) from the presence marks of sections 1-32 (marks[k-1]).
void set_section_set(Run& run, int g, const bool* marks) {
  std::int32_t w1 = 0, w2 = 0;
  for (int k = 1; k <= 30; ++k)
    if (marks[k - 1]) w2 |= (1 << (k - 1));
  for (int k = 31; k <= 32; ++k)
    if (marks[k - 1]) w1 |= (1 << (k - 31));
  run.CTLNAM.SECSET[g - 1][0] = w1;
  run.CTLNAM.SECSET[g - 1][1] = w2;
}

}  // namespace zav
