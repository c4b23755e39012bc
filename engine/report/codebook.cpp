// The technical data file's description and codebook (INFSUM, with its
// parts MDLSTT, INFSM1/INFSM2, INFWRT, INFNUM and KLCUNT). See
// codebook.h.
#include "report/codebook.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/result_files.h"
#include "report/technical_data_file.h"
#include "robust/statistic_tables.h"

namespace zav {

namespace {

// Scratch unit on which the entries are collected before they are copied to the codebook.
constexpr int kCollectionUnit = 15;
constexpr int kCodebookUnit = 16;
// Size of the item tables and header vectors; it must equal the number of enumerators in Item.
constexpr int kItems = 23;

// The integer slots of the model statistics.
const char* const kIntegerKeys[14][2] = {
    {"METHOD", "ESTIMATION METHOD (LS,GLS,ML,ELS,EGLS,ERLS,AGLS,HKGLS,HKRLS)"},
    {"CONDCODE", "CONDITION CODE (0 FOR NORMAL CONDITION)"},
    {"CONVRGNC", "CONVERGENCE (0 FOR MODEL CONVERGED)"},
    {"ITER", "NUMBER OF ITERATIONS FOR CONVERGENCE"},
    {"DF", "DEGREES OF FREEDOM"},
    {"CNSTRANT", "NUMBER OF CONSTRAINTS"},
    {"DFDENOM", "DENOMINATOR DEGREES OF FREEDOM FOR F-TESTS"},
    {"DFSTRMEN", "DEGREES OF FREEDOM FOR POTENTIAL STRUCTURED MEANS MODEL TEST"},
    {"DFADJCHI", "D.F. FOR MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"},
    {"DFMNSKEW", "D.F. FOR MEAN-SCALED AND SKEWNESS-ADJUSTED STATISTIC"},
    {"SMPLMAND", "NUMBER OF SAMPLES IN ANDERSON-DARLING TEST"},
    {"DFGLSMEN", "D.F. FOR GLS TEST OF HOMOGENEITY OF MEANS"},
    {"DFGLSCOV", "D.F. FOR GLS TEST OF HOMOGENEITY OF COVARIANCE MATRICES"},
    {"DFGLSCMB", "D.F. FOR GLS COMBINED TEST OF HOMOGENEITY OF MEANS/COVAS."}};

// Entry k - 1 is the key of the probability that STATNM_probability(k) names, so the order must
// follow that function. The keys have at most 8 characters, the width of a key in the codebook.
const char* const kProbabilityKeys[20] = {"PVAL",     "TPRESTST", "TPYBRTST", "TPYBAGLS", "TPYBRESF",
                                          "SBPVAL",   "YBPVAL",   "TPSCALYB", "TPSTRMEN", "TPYBCORA",
                                          "TPYBRBTS", "TPYBCORT", "TPYBRBAF", "TPADJCHI", "TPMNSKEW",
                                          "TPANDERS", "TPNEYMAN", "TPGLSMEN", "TPGLSCOV", "TPGLSTOT"};

// Paired by position with statistic_name(run, k), k from 1 to 83. A key added or moved here
// without the same change there would label the wrong statistic, and the count 83 is repeated in
// summary_section.
const char* const kStatisticKeys[83] = {
    "NULCHI",   "CHI",      "GFI",      "AGFI",     "IFI",      "MFI",      "NFI",      "NNFI",
    "CFI",      "RMR",      "STANDRMR", "RMSEA",    "RMSEALOW", "RMSEAUPR", "RESIDTST", "YBRESTST",
    "YBAGLSF",  "YBRESF",   "AGLS",     "AGLSADJU", "AGLSCCFI", "CRONALFA", "CVFREALF", "CVBASALF",
    "BETRALFA", "GLBRELIA", "CORGLBRL", "BETRRELI", "BENRELIA", "CORBENRL", "SHAPRELI", "RELIARHO",
    "CVFRERHO", "CVBASRHO", "RELIABLB", "CVFREBLB", "CVBASBLB", "RELIAGLB", "CVFREGLB", "CVBASGLB",
    "MAXICREL", "SPLTRHO1", "SPLTRHO2", "SBNULCHI", "SBCHI",    "ROIFI",    "ROMFI",    "ROBNFI",
    "ROBNNFI",  "ROBCFI",   "RORMSEA",  "ROBRMSLO", "ROBRMSUP", "YBSCLCAM", "SCLCHIYB", "SCLYBIND",
    "BYSTRMEN", "MINIFUNC", "YBCRAGLS", "YBRESADF", "YBCORRES", "YBRSADFF", "INDAIC",   "INDCAIC",
    "MODAIC",   "MODCAIC",  "RINDAIC",  "RINDCAIC", "RMODAIC",  "RMODCAIC", "LLIKEAIC", "LLIKEBIC",
    "MVADJCHI", "MNSKUADJ", "ANDRNORM", "CNEYMAN",  "USERFUNC", "STDERRFN", "CORSTDER", "ROBSCAL",
    "GLSMEAN",  "GLSCOVA",  "GLSCOMBI"};

// The items of the information section, in the order of the header
// vectors.
enum Item {
  // The enumerators run from 0 to 22 and index kItemKeys, kItemTitles and the vectors `counts` and
  // `firsts`, so a new item needs its place in all of them and in the line split of
  // write_codebook.
  PA,
  ST,
  RST,
  CST,
  GR,
  CO,
  SI,
  IN,
  INR,
  INC,
  DE,
  WE,
  UM,
  SS,
  RS,
  FM,
  MEAN,
  SDEV,
  SKEW,
  KURT,
  SIZE,
  STDD,
  STDI
};
// The bases of the numbered keys. The zeros in W000000 and U000000 give way to the number from the
// right, so value 1 has the key W0000001 and value 123 the key W0000123.
const char* const kItemKeys[kItems] = {"PA",   "ST",   "RST",  "CST",     "GR",      "CO",   "SI",  "IN",
                                       "INR",  "INC",  "DE",   "W000000", "U000000", "SS",   "RS",  "FM",
                                       "MEAN", "SDEV", "SKEW", "KURT",    "SIZE",    "STDD", "STDI"};
const char* const kItemTitles[kItems] = {"PARAMETER ESTIMATES",
                                         "STANDARD ERRORS",
                                         "ROBUST STANDARD ERRORS",
                                         "CORRECTED STANDARD ERRORS",
                                         "GRADIENTS",
                                         "SAMPLE COVARIANCE MATRIX",
                                         "MODEL COVARIANCE MATRIX (SIGMA HAT)",
                                         "INVERTED INFORMATION MATRIX",
                                         "INVERTED ROBUST INFORMATION MATRIX",
                                         "INVERTED CORRECTED INFORMATION MATRIX",
                                         "MATRIX OF FIRST DERIVATIVES",
                                         "4TH MOMENT WEIGHT MATRIX V",
                                         "MATRIX U IN TRACE(UV)",
                                         "STANDARDIZED SOLUTION ELEMENTS",
                                         "R-SQUARES",
                                         "FACTOR MEANS",
                                         "MEANS OF RAW VARIABLES",
                                         "STANDARD DEVIATIONS OF RAW VARIABLES",
                                         "SKEWNESSES OF RAW VARIABLES",
                                         "KURTOSES OF RAW VARIABLES",
                                         "SAMPLE SIZES OF RAW VARIABLES",
                                         "MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS.",
                                         "MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS."};

// Brings a string to exactly n characters: a shorter one gets blanks, a longer one loses its end.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string dashes() { return std::string(77, '-'); }

// The set being described: its line counter, the codebook entries and the
// key counters of the current group.
struct Description {
  Run& run;
  // When false, no entries are kept, but lines and keys are counted and the report is written just
  // the same.
  bool codebook = false;
  int line = 0;  // the last line of the set numbered so far
  std::vector<std::string> entries;
  // Last number given for each key base. A base not yet present starts at 0; information_section
  // clears the map and presets some bases.
  std::map<std::string, int> counters;
  // For each item, the number of its values and its first line in the set, taken from the first
  // group; both stay 0 for an item that is not written.
  int counts[kItems] = {}, firsts[kItems] = {};

  // The key of the next value of `base`: the running number after the
  // base, which loses its last characters when both exceed 8; no number
  // for a counter below 0.
  std::string key(const std::string& base) {
    // The lookup creates a missing counter at 0, so the first value of a new base gets number 1.
    int& c = counters[base];
    if (c < 0) return padded(base, 8);
    ++c;
    const std::string number = std::to_string(c);
    // A base that fills the key has no room for a number, as with DETERMNT.
    if (base.size() >= 8) return base.substr(0, 8);
    // PA with number 12 gives "PA12" and four blanks. For a base of 7 characters and a number of 2
    // digits, only the first 6 characters of the base are kept.
    return padded(base.substr(0, std::min(base.size(), 8 - number.size())) + number, 8);
  }
  void entry(const std::string& key, int at, const std::string& description) {
    // An entry is 8 + 8 + 1 + 60 + 1 = 78 characters wide, the width to which write_codebook pads
    // the lines it copies.
    if (codebook) entries.push_back(key + edit_I(at, 8) + " " + padded(description, 60) + " ");
  }
  // INFWRT: rows x columns values from line `first`, 8 a line, each row
  // on lines of its own. Returns the lines taken.
  int values(int rows, int columns, int first, const std::string& base, const std::string& description) {
    // Two rows of 10 columns take 4 lines: each row fills one line with 8 values and a second with
    // 2. A row of exactly 8 columns moves on once, not twice, because both conditions share one
    // increment. Zero columns give no entry and no line.
    int at = first;
    for (int r = 0; r < rows; ++r)
      for (int c = 1; c <= columns; ++c) {
        entry(key(base), at, description);
        if (c % 8 == 0 || c == columns) ++at;
      }
    return at - first;
  }
  // INFNUM: "first" or "first-last".
  static std::string range(int first, int lines) {
    return lines > 1 ? std::to_string(first) + "-" + std::to_string(first + lines - 1)
                     : std::to_string(first);
  }
  // INFSM1 and INFSM2: an item of rows x columns values (a vector when
  // rows is 0) and its report line; the section total grows.
  void item(int rows, int columns, const std::string& title, const std::string& base, int& section,
            const std::string& second = "") {
    // `line` is the last line already used, so the item starts on the next one.
    const int first = line + 1;
    // A vector is passed with rows 0 but still fills one row; the 0 only selects the shorter
    // report form without "BY".
    const int lines = values(std::max(rows, 1), columns, first, base, title);
    line += lines;
    section += lines;
    const std::string where = std::string(lines > 1 ? " ON LINES " : " ON LINE ") + range(first, lines);
    const std::string head =
        rows == 0 ? std::string(6, ' ') + edit_I(columns, 5) + " " + title
                  : std::string(6, ' ') + edit_I(rows, 5) + " BY" + edit_I(columns, 5) + " " + title;
    // With a second title line the line numbers move to its end, so that they close the whole
    // title.
    if (second.empty()) {
      report(run, head + where);
    } else {
      report(run, head);
      report(run, std::string(12, ' ') + second + where);
    }
  }
};

// MDLSTT: the summary section, 13 lines.
void summary_section(Description& d) {
  // Reports the section and records its entries in the same pass, so `d.line` must be 0 on entry
  // for the numbers to be right. The 13 lines are the analysis line, one line of integer values,
  // two of probabilities and nine of other statistics.
  Run& run = d.run;
  report(run, std::string(10, ' ') + "TAIL PROBABILITIES NOT APPLICABLE TO THIS ANALYSIS ARE WRITTEN AS" +
                  edit_F(-1.0, 4, 0));
  report(run, std::string(10, ' ') + "OTHER STATISTICS WHICH ARE NOT APPLICABLE ARE WRITTEN AS" +
                  edit_F(-9.0, 4, 0));
  report(run, "  SUMMARY SECTION CONTAINS--");
  report(run, std::string(10, ' ') + "LINE" + edit_I(++d.line, 5) + " BEGINNING: ANALYSIS ...");
  // Advances the line before reporting it; the entries that follow use the `d.line` set here.
  auto announce = [&](int count) {
    report(run, std::string(10, ' ') + "LINE" + edit_I(++d.line, 5) + " CONTAINING THESE" + edit_I(count, 3) +
                    " ELEMENTS OF MODEL STATISTICS:");
  };
  announce(14);
  for (const auto& k : kIntegerKeys) {
    report(run, std::string(15, ' ') + k[1]);
    d.entry(padded(k[0], 8), d.line, k[1]);
  }
  // Spreads n named values over lines of up to ten. For n = 83 the blocks start at 1, 11, and so
  // on to 81, and the last one holds three values.
  auto slots = [&](int n, const char* const* keys, auto name) {
    for (int first = 1; first <= n; first += 10) {
      const int last = std::min(n, first + 9);
      announce(last - first + 1);
      for (int k = first; k <= last; ++k) {
        const std::string text = name(k);
        // The report shows the name only up to its LENSTR length, while the entry takes the full
        // text and is brought to 60 characters by `entry`.
        report(run, std::string(15, ' ') + text.substr(0, LENSTR(text)));
        d.entry(padded(keys[k - 1], 8), d.line, text);
      }
    }
  };
  slots(20, kProbabilityKeys, [](int k) { return STATNM_probability(k); });
  // This note says "ABOVE", so it has to come after the probabilities and before the next block of
  // statistics.
  if (run.PRTINF.JKOABR != 0 && SHOWMSG(run, 3, 25)) {
    report(run, " *** NOTE: KOERTS-ABRAHAMSE PROBABILITY REPLACES");
    report(run, std::string(11, ' ') + "TAIL PROB. FOR YUAN-ZAVEZED CORRECTED AGLS TEST STATISTIC, ABOVE");
  }
  slots(83, kStatisticKeys, [&](int k) { return statistic_name(run, k); });
  report(run, std::string(10, ' ') + "THE LAST THREE STATISTICS ARE FOR MISSING DATA ANALYSIS");
  if (run.SPECIFICATIONS.TestKurtosis != 0 && SHOWMSG(run, 3, 26)) {
    report(run, " *** NOTE: EXPERIMENTAL KURTOSIS REPLACES");
    report(run, std::string(11, ' ') + "YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING), ABOVE");
  }
  // A negative LiuStatistic means there is nothing to announce, even with LIUCHS set.
  if (run.LIUCHS != 0 && run.LiuStatistic >= 0.0 && SHOWMSG(run, 3, 27)) {
    report(run, " *** NOTE: YUAN-ZAVEZED RESIDUAL-BASED ADF STATISTIC AND ITS PROBABILITY");
    report(run, std::string(11, ' ') + "ARE REPLACED BY LIU CHI-SQUARE AND ITS PROBABILITY.  YUAN-ZAVEZED");
    report(run, std::string(11, ' ') + "CORRECTED RESIDUAL-BASED ADF STATISTIC AND ITS PROBABABILITY");
    report(run,
           std::string(11, ' ') + "ARE REPLACED BY LIU DEGREES OF FREEDOM AND NON-CENTRALITY PARAMETER.");
  }
}

// The standardized solution's elements: every non-zero code of the
// model's matrices but the diagonal of Beta.
int standardized_elements(const Run& run, const CodebookArguments& a) {
  // The count becomes the length of the SS item, and so moves the line numbers of all items after
  // it. A null code array adds nothing.
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  int n = 0;
  // Phi is a packed lower triangle, so N = 4 gives 10 codes, each element counted once.
  if (a.isp)
    for (long k = 0; k < static_cast<long>(N) * (N + 1) / 2; ++k) n += a.isp[k] != 0;
  if (a.isg)
    for (long k = 0; k < static_cast<long>(M) * N; ++k) n += a.isg[k] != 0;
  // Beta is stored by columns, element (i, j) at j * M + i. Gamma needs no such index, since no
  // element of it is left out.
  if (a.isb)
    for (int i = 0; i < M; ++i)
      for (int j = 0; j < M; ++j) n += i != j && a.isb[static_cast<long>(j) * M + i] != 0;
  return n;
}

// The close of a group's information section; returns its lines.
int information_end(Description& d, int section, bool first_group) {
  // `section` counts this group's lines only, not those of the summary section.
  report(d.run, "  TOTAL NUMBER OF LINES IN INFORMATION SECTION IS:" + edit_I(section, 6));
  // The 8 values of the format are the 8 a line by which `values` counts; the two must change
  // together.
  if (first_group) report(d.run, "  OUTPUT FORMAT FOR INFORMATION SECTION IS: (8E16.8)");
  report(d.run, dashes());
  return section;
}

// One group's information section; returns its lines.
int information_section(Description& d, const CodebookArguments& a, bool first_group) {
  // Describes the items in a fixed order, each starting where the last one ended. The order of the
  // calls therefore sets the line numbers and has to be the order in which the values are written
  // to the data file.
  Run& run = d.run;
  const BWVarsRecord& b = run.BWVARS;
  // q is the number of free parameters in Phi, Gamma and Beta; r is the number of measured
  // variables, dependent and independent.
  const int q = b.NFPHI + b.NFGAM + b.NFBET, r = b.NDV + b.NIV, M = b.M, N = b.N;
  // Elements of the lower triangle of an r by r matrix: 21 for r = 6.
  const int ps = r * (r + 1) / 2;
  // Key numbers start afresh for each group.
  d.counters.clear();
  // In a run of one group these keys stand without a number, since a negative counter is never
  // advanced; with several groups N becomes N1.
  if (run.NGRDEF == 1)
    for (const char* k : {"N", "p", "NF", "MISPAT"}) d.counters[k] = -9999;
  // Starting from 1 rather than 0 makes the first keys NINP2 and NDEP2.
  d.counters["NINP"] = d.counters["NDEP"] = 1;
  // The technical file of a run of level passes holds only each level's
  // estimates with its sample size: no summary line and no other item.
  const bool hlm = level_passes(run);
  int section = 0;
  report_blank(run);
  report(run, run.NGRDEF == 1 ? "  INFORMATION SECTION CONTAINS--"
                              : "  INFORMATION SECTION FOR GROUP" + edit_I(run.IGROUP, 3) + " CONTAINS--");
  // Eight titles for nine numbers: KURTOS stands for two values, with the keys KURTOS1 and
  // KURTOS2.
  const std::pair<const char*, const char*> summary[] = {
      {"N", "SAMPLE SIZE"},
      {"p", "NUMBER OF MEASURED VARIABLES"},
      {"NF", "NUMBER OF FACTORS"},
      {"MISPAT", "NUMBER OF MISSINGNESS PATTERNS"},
      {"KURTOS", "KURTOSES: (G2,P) AND NORMALIZED MULTIVARIATE"},
      {"DETERMNT", "DETERMINANT OF MATRIX TO BE ANALYZED"},
      {"NINP", "NUMBER OF INDEPENDENT VARIABLES"},
      {"NDEP", "NUMBER OF DEPENDENT VARIABLES"}};
  if (!hlm) {
    // All nine numbers share one line, unlike the items below, which break after eight values.
    ++d.line;
    ++section;
    report(run, "  9 NUMBERS ON LINE" + edit_I(d.line, 5) + ":");
    for (const auto& [k, text] : summary) {
      report(run, std::string(8, ' ') + text);
      for (int v = 0; v < (std::string(k) == "KURTOS" ? 2 : 1); ++v) d.entry(d.key(k), d.line, text);
    }
  }
  const auto wanted = [&](int item) { return run.item(item) != 0; };
  // The names are listed only when an item with one value per parameter is to be written and a
  // name table is given.
  if ((hlm || wanted(OUT_PARAMETERS) || wanted(OUT_STANDARD_ERRORS) || wanted(OUT_GRADIENTS)) && a.names) {
    report(run, "  PARAMETERS TO BE WRITTEN ARE:");
    // Eight names of 9 characters fill 80 columns in the narrow form, 8 * (1 + 9), and 106 in the
    // wide one, 10 + 8 * (3 + 9).
    const bool narrow = run.PRTINF.JPROUT == 1;
    std::string line = narrow ? "" : std::string(10, ' ');
    for (int k = 0; k < q; ++k) {
      // A name takes 8 characters in the table, two halves of 4, which are joined here by a comma.
      line += std::string(narrow ? 1 : 3, ' ') + std::string(a.names + 8L * k, 4) + "," +
              std::string(a.names + 8L * k + 4, 4);
      // The second condition reports a last line of fewer than eight names.
      if ((k + 1) % 8 == 0 || k + 1 == q) {
        report(run, line);
        line = narrow ? "" : std::string(10, ' ');
      }
    }
  }
  // Describes an item of the header vectors. Only the first group fills its count and first line;
  // later groups still advance the line counter and the section total. An empty title means the
  // standard one from kItemTitles.
  auto item = [&](Item i, int rows, int columns, const std::string& title = "",
                  const std::string& second = "") {
    if (first_group) {
      d.counts[i] = std::max(rows, 1) * columns;
      d.firsts[i] = d.line + 1;
    }
    d.item(rows, columns, title.empty() ? kItemTitles[i] : title, kItemKeys[i], section, second);
  };
  // Decides for both the standard errors and the information matrix whether a second version
  // follows; robust_kind 2 then selects the corrected one, any other positive kind the robust one.
  const bool robust = a.robust_kind > 0 && a.method != 4 && a.distribution != 1;
  if (hlm) {
    // One value more than the parameters, for the sample size. The return skips everything below,
    // including the two items that are otherwise written without being asked for.
    item(PA, 0, q + 1, "PARAMETER ESTIMATES, AND SAMPLE SIZE");
    return information_end(d, section, first_group);
  }
  if (wanted(OUT_PARAMETERS)) item(PA, 0, q);
  if (wanted(OUT_STANDARD_ERRORS)) {
    item(ST, 0, q);
    if (robust) item(a.robust_kind == 2 ? CST : RST, 0, q);
  }
  if (wanted(OUT_GRADIENTS)) item(GR, 0, q);
  if (wanted(OUT_COVARIANCE)) {
    // The title tells how the matrix was obtained under the chosen treatment of missing data; its
    // size and its key base CO stay the same.
    if (run.SPECIFICATIONS.MissingMode == kMissingPair)
      item(CO, r, r, "PAIRWISE-PRESENT COVARIANCE MATRIX");
    else if (run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS)
      item(CO, r, r, "MAXIMUM LIKELIHOOD ESTIMATE OF THE COVARIANCE MATRIX",
           "BASED ON THE SATURATED (UNSTRUCTURED) MODEL");
    else
      item(CO, r, r);
  }
  if (wanted(OUT_SIGMA)) item(SI, r, r);
  if (wanted(OUT_INFORMATION)) {
    item(IN, q, q);
    if (robust) item(a.robust_kind == 2 ? INC : INR, q, q);
  }
  // Each parameter's row starts a new line: with q = 10 and ps = 21 a row takes 3 lines and the
  // item 30.
  if (wanted(OUT_DERIVATIVES)) item(DE, q, ps);
  if (wanted(OUT_WEIGHT)) {
    // The size grows with the fourth power of the number of variables: 6 variables give a 21 by 21
    // matrix on 63 lines, 20 variables a 210 by 210 one on 5670.
    item(WE, ps, ps);
    if (a.trace_u) item(UM, ps, ps);
  }
  if (wanted(OUT_EFFECTS) && M > 0) {
    report(run, "  TOTAL AND INDIRECT EFFECTS TO BE WRITTEN ARE:");
    // The effects go straight to `d.item`, as they have no place in Item. They take lines and get
    // entries, but do not appear in the header vectors.
    d.item(M, M + N, "PARAMETER TOTAL EFFECTS", "PTOT", section);
    d.item(M, M + N, "PARAMETER INDIRECT EFFECTS", "PIND", section);
  }
  if (wanted(OUT_SSOLUTION)) item(SS, 0, standardized_elements(run, a));
  if (wanted(OUT_RSQUARE)) item(RS, 0, M);
  if (wanted(OUT_FM)) item(FM, 0, b.NDF + b.NIF);
  if (wanted(OUT_UNIVARIATE) && run.SPECIFICATIONS.INDATA == 3) {
    item(MEAN, 0, r);
    item(SDEV, 0, r);
    item(SKEW, 0, r);
    item(KURT, 0, r);
    // Separate sample sizes are described only when the run treats data as incomplete.
    if (run.SPECIFICATIONS.MissingMode != kMissingComplete) item(SIZE, 0, r);
  }
  // These two items depend on no output choice and close the section of each group.
  item(STDD, 0, M);
  item(STDI, 0, N);
  return information_end(d, section, first_group);
}

// The codebook file from the description; false when it cannot be opened.
bool write_codebook(Run& run, const Description& d, const std::string& name, int per_set, int repetition,
                    int robust_kind) {
  // The name is tested first, so a file that IS_RUN_FILE recognises is not opened for writing
  // here. Both failures give the same message and the result false.
  if (IS_RUN_FILE(run, name) || !run.units.open(kCodebookUnit, name, UnitStatus::Unknown)) {
    if (SHOWMSG(run, 1, 2)) {
      report(run, " *** ERROR *** CANNOT OPEN CODEBOOK FILE");
      report(run, " " + name.substr(0, 80));
    }
    return false;
  }
  const int kind = run.BWVARS.IANALY;
  const bool means = kind == 1 || kind == 3 || kind == 9 || kind == 12;
  // Writes 23 numbers on three lines of 14, 8 and 1. These limits are fixed, so they must be
  // adapted when kItems changes.
  auto vector_lines = [&](const int* v) {
    for (const auto& [from, to] : {std::pair{0, 14}, std::pair{14, 22}, std::pair{22, 23}}) {
      std::string line(8, ' ');
      for (int i = from; i < to; ++i) line += edit_I(v[i], 8);
      run.units.write_line(kCodebookUnit, line);
    }
  };
  run.units.write_line(kCodebookUnit, std::string(8, ' ') + edit_I(per_set, 8));
  // The comparison result `means` is written as 1 or 0.
  run.units.write_line(
      kCodebookUnit, std::string(8, ' ') + edit_I(repetition, 8) + edit_I(robust_kind, 8) + edit_I(means, 8));
  vector_lines(d.counts);
  vector_lines(d.firsts);
  // The entries go through the collection file, a scratch file of the run.
  const std::string scratch = run.units.private_path("codebook.collect");
  if (run.units.open(kCollectionUnit, scratch, UnitStatus::Unknown)) {
    for (const std::string& e : d.entries) run.units.write_line(kCollectionUnit, e);
    // Back to the first entry, since the same unit is now read after having been written.
    run.units.rewind(kCollectionUnit);
    std::string line;
    // Padding restores the full 78 characters whatever length read_line returns. The loop ends at
    // the end of the scratch file, or after 999999 lines at the latest.
    for (int n = 0; n < 999999 && run.units.read_line(kCollectionUnit, line) != RecordRead::End; ++n)
      run.units.write_line(kCodebookUnit, padded(line, 78));
    // The collected entries are of no use once copied, so the scratch file goes with the close.
    run.units.close(kCollectionUnit, CloseStatus::Delete);
  }
  report(run, " CODEBOOK FILE HAS BEEN WRITTEN ON FILE");
  report(run, " " + name.substr(0, 80));
  run.units.close(kCodebookUnit, CloseStatus::Keep);
  return true;
}

}  // namespace

// The codebook is named after the data file, with the ending .cbk.
std::string codebook_file_name(const std::string& data_name) {
  return data_companion_name(data_name, ".cbk");
}

void INFSUM(Run& run, const CodebookArguments& a) {
  // An open data unit means that the file has already been described, so later calls return
  // without a report.
  if (run.units.is_open(run.IOUNIT.output_data) || run.SIMINF.CURREP < 0) return;
  // The values are matched to the members by position, so a member added to Description must be
  // added here in the same place.
  Description d{run, false, 0, {}, {}, {}, {}};
  d.codebook = run.item(OUT_CODEBOOK) == 1;
  // Only the codebook is dropped; the description in the report goes on as usual.
  if (d.codebook && a.several_methods) {
    report_blank(run);
    report(run, " *** WHEN MULTIPLE METHODS ARE RUN, CODEBOOK IS NOT WRITTEN.");
    d.codebook = false;
  }
  const std::string data_name =
      run.OutputDataFile.substr(0, static_cast<std::size_t>(LENSTR(run.OutputDataFile)));
  GAJO(run, 0, 0);
  report_blank(run);
  report(run, "  FOLLOWING TECHNICAL INFORMATION HAS BEEN STORED IN");
  report(run, " " + data_name);
  if (run.item(OUT_LISTING) == 0) report(run, "  REGULAR ZAV OUTPUT WILL NOT BE PRODUCED");
  const bool hlm = level_passes(run);
  int per_set = 0;
  if (!hlm) {
    if ((run.item(OUT_COVARIANCE) != 0 || run.item(OUT_SIGMA) != 0) && SHOWMSG(run, 3, 24)) {
      report(run, " NOTE: COVARIANCE MATRICES IN THIS TECHNICAL OUTPUT HAVE");
      report(run, " BEEN ARRANGED IN THE SEQUENCE OF ALL DEPENDENT");
      report(run, " VARIABLES FOLLOWED BY ALL INDEPENDENT VARIABLES.");
    }
    report(run, dashes());
    summary_section(d);
    report(run, "  TOTAL NUMBER OF LINES IN SUMMARY SECTION IS:" + edit_I(d.line, 6));
    // The summary lines come first in each set, so the count for the whole set starts with them;
    // in a run of level passes it starts at 0.
    per_set = d.line;
  }
  report(run, dashes());
  // Codes what repeats the sets: 1 for replications of a simulation, 2 for a loop, 0 for neither.
  // A simulation takes precedence when both apply.
  const int repetition = run.SimPresent && run.SIMINF.REPLICATION > 1       ? 1
                         : run.LoopFlag && run.SPECIFICATIONS.LoopCount > 1 ? 2
                                                                            : 0;
  per_set += information_section(d, a, true);
  // The tests' lines follow the information sections. The file is
  // described before its first set, so a test has run only when the run
  // writes the last method's results alone and an earlier method's test
  // ran: its counts stand for this set's, which may be shorter.
  bool tests = false;
  if (!hlm) {
    const ModelTestCounts& t = run.TestCounts;
    // Adds the lines of one test if it was asked for, has run and has at least one line. With 40
    // lines so far and n = 3 it reports "41-43", and the next test starts at 44.
    auto test_lines = [&](bool asked, bool ran, int n, const char* title) {
      if (!asked || !ran || n < 1) return;
      report(run, std::string(6, ' ') + edit_I(n, 5) + " " + title + (n > 1 ? " ON LINES " : " ON LINE ") +
                      Description::range(per_set + 1, n) + " (OR POSSIBLY FEWER LINES)");
      per_set += n;
      tests = true;
    };
    test_lines(run.item(OUT_WTEST) == 1, t.WaldRan, t.WaldLines, "WTEST STATISTICS");
    test_lines(run.item(OUT_LMTEST) == 1, t.LmConstraintsRan, t.LmConstraintLines,
               "LMTEST STATISTICS FOR CONSTRAINTS");
    test_lines(run.item(OUT_LMTEST) == 1, t.LmParametersRan, t.LmParameterLines,
               "LMTEST STATISTICS FOR PARAMETERS");
  }
  report(run, "  TOTAL NUMBER OF LINES PER SET IS:" + edit_I(per_set, 6) + (tests ? " OR FEWER" : ""));
  if (!hlm) report(run, "  (SUMMARY SECTION PLUS INFORMATION SECTION(S))");
  // Comes last because the codebook's first record holds `per_set`, which is complete only after
  // the test lines are added.
  if (d.codebook)
    write_codebook(run, d, codebook_file_name(run.OutputDataFile), per_set, repetition, a.robust_kind);
}

}  // namespace zav
