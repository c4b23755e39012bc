// The section table and the section-presence query GOTSEC.
#include "reader/section_table.h"

#include "reader/model_sections.h"
#include "reader/phase1_sections.h"
#include "reader/reader.h"

namespace zav {

using H = SectionHandling;

namespace {

// The routines whose own arguments differ from the table's forms.
void regression(Run& run) { REGSYN(run, run.IGROUP); }
// PRTERR, TECERR and REGERR take no statement text, so these three adapters accept text and length
// only to fit SectionError, and drop them.
void print_error(Run& run, int code, int& count, const char*, int) { PRTERR(run, code, count); }
void technical_error(Run& run, int code, int& count, const char*, int) { TECERR(run, code, count); }
void regression_error(Run& run, int code, int& count, const char*, int) { REGERR(run, code, count); }
// WTERR, SAVERR and GUTTERR need one argument more than SectionError passes; the adapters fix it
// at 1.
void wald_error(Run& run, int code, int& count, const char* text, int length) {
  WTERR(run, code, count, text, length, 1);
}
void save_error(Run& run, int code, int& count, const char* text, int length) {
  SAVERR(run, code, count, text, length, 1);
}
void guttman_error(Run& run, int code, int& count, const char* text, int length) {
  GUTTERR(run, code, count, text, length, 1);
}

}  // namespace

// Row order is a rule: section_entry(k) reads row k - 1 without looking at number, so each row's
// number must be its position plus one. Slots follow their own order (LABELS is section 3 but slot
// 4), and each of the slots 1 to 22 belongs to one section.
const std::array<SectionEntry, 32> kSectionTable = {{
    {1, "TITLE", "TIT", 0, H::Title, nullptr, nullptr},
    {2, "SPECIFICATION", "SPE", 9, H::Stored, nullptr, SUBERR},
    {3, "LABELS", "LAB", 4, H::Stored, nullptr, nullptr},
    {4, "EQUATIONS", "EQU", 1, H::Stored, nullptr, EQUERR},
    {5, "VARIANCES", "VAR", 2, H::Stored, nullptr, nullptr},
    {6, "COVARIANCES", "COV", 3, H::Stored, nullptr, nullptr},
    {7, "WTEST", "WTE", 6, H::Stored, nullptr, wald_error},
    {8, "LMTEST", "LMT", 5, H::Stored, nullptr, LMTERR},
    {9, "SIMULATION", "SIM", 10, H::Stored, nullptr, SIMERR},
    {10, "INEQUALITIES", "INE", 8, H::Stored, nullptr, CONERR},
    {11, "CONSTRAINTS", "CON", 7, H::Constraint, nullptr, CONERR},
    {12, "OUTPUT", "OUT", 0, H::Parsed, INFSYN, nullptr},
    {13, "DIAGRAM", "DIA", 11, H::Stored, nullptr, nullptr},
    {14, "INTERACTION", "INT", 13, H::Stored, nullptr, INTERR},
    {15, "MODEL", "MOD", 15, H::Stored, nullptr, MODERR},
    {16, "PRINT", "PRI", 0, H::Parsed, PRTOUT, print_error},
    {17, "MATRIX", "MAT", 0, H::Data, nullptr, nullptr},
    {18, "MEANS", "MEA", 0, H::Data, nullptr, nullptr},
    {19, "STANDARD DEVIATIONS", "STA", 0, H::Data, nullptr, nullptr},
    {20, "RELIABILITY", "REL", 14, H::Stored, nullptr, RELERR},
    {21, "DEFINE", "DEF", 12, H::Stored, nullptr, DEFERR},
    {22, "SAVE", "SAV", 21, H::Stored, nullptr, save_error},
    {23, "TECHNICAL", "TEC", 0, H::Parsed, HITECH, technical_error},
    {24, "TCONSTRAINTS", "TCO", 17, H::Constraint, nullptr, nullptr},
    {25, "KURTOSIS", "KUR", 0, H::Data, nullptr, nullptr},
    {26, "THRESHOLDS", "THR", 16, H::Stored, nullptr, THRERR},
    {27, "DTEST", "DTE", 18, H::Stored, nullptr, DFTERR},
    {28, "FACTOR", "FAC", 20, H::Stored, nullptr, FACERR},
    {29, "GUTTMAN", "GUT", 19, H::Stored, nullptr, guttman_error},
    {30, "REGRESSION", "REG", 0, H::Parsed, regression, regression_error},
    {31, "FUNCTION", "FUN", 22, H::Stored, nullptr, nullptr},
    {32, "END", "END", 0, H::End, nullptr, nullptr},
}};

// The comparison is exact, so the caller must pass just three capital letters; a longer, shorter
// or lower-case piece gives kNoSection.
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
    // Pads short names with blanks, and would cut one longer than the field; STANDARD DEVIATIONS
    // fills all 19 characters.
    name.resize(kSectionNameLength, ' ');
    SECTAB[e.number - 1] = name;
  }
  for (auto& t : TITLE60) t = std::string(kTitleLength, ' ');
}

// Builds SECSET(g) from the presence marks of sections 1-32 (marks[k-1]).
void set_section_set(Run& run, int g, const bool* marks) {
  // Bit k - 1 of w2 stands for sections 1 to 30, and bits 0 and 1 of w1 for sections 31 and 32.
  // SIMULATION (9) alone gives w2 = 256, END (32) alone gives w1 = 2.
  std::int32_t w1 = 0, w2 = 0;
  for (int k = 1; k <= 30; ++k)
    if (marks[k - 1]) w2 |= (1 << (k - 1));
  for (int k = 31; k <= 32; ++k)
    if (marks[k - 1]) w1 |= (1 << (k - 31));
  // The word for sections 31 and 32 is stored first, so a reader of SECSET must look for the low
  // sections in the second word. The group g counts from 1 and is not checked here.
  run.CTLNAM.SECSET[g - 1][0] = w1;
  run.CTLNAM.SECSET[g - 1][1] = w2;
}

}  // namespace zav
