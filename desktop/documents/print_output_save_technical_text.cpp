// /PRINT, /OUTPUT, /SAVE and /TECHNICAL of one group. zavcalc reads these
// sections record by record, so every item stays whole on its record.
#include "documents/command_text_sections.h"

namespace {

// Pairs an on/off field with the line it adds. The writers walk such tables from top to bottom, so
// the table order is the order in the text.
struct SwitchLine {
  model_field::I16 flag;
  const char* line;
};

}  // namespace

// An open diagram forces the section into each group's text, even with printOn at 0, because
// "ZVI;" has to be written. Without a diagram the section appears only in the last group, and only
// when it is switched on.
void WritePrint(CommandText& out, const GroupText& g) {
  using namespace PrintRecord;
  const ModelGroupRecord& r = g.group.record;
  if (!((get(r, printOn) && g.lastGroup) || g.diagramOpen)) return;
  out.line("/PRINT");
  if (g.diagramOpen) out.line("ZVI;");
  static const SwitchLine kLines[] = {
      {fitAllOn, "FIT=ALL;"},
      {effectOn, "EFFECT=YES;"},
      {covarianceOn, "COVARIANCE=YES;"},
      {correlationOn, "CORRELATION=YES;"},
      {factorMeansOn, "FMEANS=BGLS;"},
      {lmRetestOn, "LMTEST=YES;"},
      {parameterCorrelationsOn, "PARAMETERS=YES;"},
      {waldRetestOn, "WTEST=YES;"},
      {reliabilityCoefficientsOn, "RELIABILITY=YES;"},
  };
  for (const SwitchLine& s : kLines)
    if (get(r, s.flag)) out.line(s.line);
  // The number is written only when its own switch is on; a stored value alone has no effect.
  if (get(r, digitsOn)) out.line("DIGITS=" + format_int(get(r, digits)) + ";");
  if (get(r, lineSizeOn)) out.line("LINESIZE=" + format_int(get(r, lineSize)) + ";");
  static const char* const kTables[] = {"TABLE=EQUATION;", "TABLE=COMPACT;", "TABLE=MATRIX;"};
  // The code indexes the table, so 1 gives "TABLE=COMPACT;". A value outside 0 to 2 writes no
  // TABLE item.
  const int table = get(r, tableFormat);
  if (table >= 0 && table <= 2) out.line(kTables[table]);
  if (get(r, retestOn)) {
    const std::string file = get(r, retestFile);
    // A name that fails the check is left out together with its keyword, so no half-written item
    // reaches the text.
    if (out.check(g.groupIndex, file, TextRole::kQuoted)) out.line("RETEST='" + file + "';");
  }
}

// The switches come from `outputGroup`, which need not be the group being written; `g` is not
// consulted.
void WriteOutput(CommandText& out, const GroupText& g, const ModelGroup& outputGroup) {
  using namespace OutputRecord;
  const ModelGroupRecord& r = outputGroup.record;
  if (!get(r, outputOn)) return;
  out.line("/OUTPUT");
  static const SwitchLine kStores[] = {
      {derivativesOn, "Derivative;"},
      {gradientsOn, "Gradients;"},
      {informationOn, "Information matrix;"},
      {parametersOn, "Parameters;"},
      {sigmaOn, "Sigma;"},
      {effectsOn, "Effects;"},
      {sampleCovarianceOn, "Covariance matrix;"},
      {standardErrorsOn, "Standard Errors;"},
      {standardizedOn, "SSolution;"},
      {lmResultsOn, "Lmtest;"},
      {waldResultsOn, "Wtest;"},
      {rSquareOn, "RSquare;"},
      {weightMatrixOn, "Weight matrix;"},
      {codebookOn, "Codebook;"},
      {univariateOn, "Univariate;"},
  };
  // allOn stands in for each switch of the table above, but not for the listing or the data file,
  // which keep their own.
  const bool all = get(r, allOn) != 0;
  for (const SwitchLine& s : kStores)
    if (all || get(r, s.flag)) out.line(s.line);
  if (get(r, listingOn)) out.line("Listing;");
  if (get(r, outputDataFileOn)) {
    const std::string file = get(r, outputDataFile);
    // The check is given the number of the group that owns the record, not the one whose text is
    // being written.
    if (out.check(outputGroup.group_number(), file, TextRole::kQuoted)) out.line("DATA='" + file + "';");
  }
  (void)g;
}

// Writes the file, its contents, the factor scores and the file type in that order. The
// text-format items come last because they apply to one type only.
void WriteSave(CommandText& out, const GroupText& g) {
  using namespace SaveDataRecord;
  const ModelGroupRecord& r = g.group.record;
  if (!get(r, saveOn)) return;
  out.line("/SAVE");
  const std::string file = get(r, fileName);
  // If the name fails the check, only the File item is missing; the rest of the section is still
  // written.
  if (out.check(g.groupIndex, file, TextRole::kQuoted)) {
    out.quoted_item("File='", file, "';");
    out.end_line();
  }
  static const char* const kContents[] = {"CONTENTS=RAW;", "CONTENTS=MATRIX;", "CONTENTS=NO;"};
  const int what = get(r, contents);
  if (what >= 0 && what <= 2) out.line(kContents[what]);
  if (get(r, factorScoresOn)) {
    // Method 0 gives GLS and 1 gives REG. With another value no FSCORE item appears, although the
    // switch is on.
    const int method = get(r, factorScoreMethod);
    if (method == 0) out.line("FSCORE=GLS;");
    if (method == 1) out.line("FSCORE=REG;");
  }
  const int type = get(r, fileType);
  if (type == 0) out.line("TYPE=ZVD;");
  // Delimiter, variables per line, decimals and labels describe a text file, so type 0 and unknown
  // types end here.
  if (type != 1) return;
  out.line("TYPE=TEXT;");
  static const char* const kDelimiters[] = {"DELIMITER=TAB;", "DELIMITER=SPACE;", "DELIMITER=COMMA;"};
  const int delim = get(r, delimiter);
  if (delim >= 0 && delim <= 2) out.line(kDelimiters[delim]);
  out.line("VARIABLE=" + format_int(get(r, variablesPerLine)) + ";");
  out.line("DECIMAL=" + format_int(get(r, decimals)) + ";");
  out.line(get(r, labelsOn) ? "LABELS=YES;" : "LABELS=NO;");
}

// Each limit has its own switch beside its value: iterOn with iter at 500 gives "ITER=500;", and
// with the switch off the stored 500 is ignored.
void WriteTechnical(CommandText& out, const GroupText& g) {
  using namespace TechnicalRecord;
  const ModelGroupRecord& r = g.group.record;
  if (!get(r, technicalOn)) return;
  out.line("/TECHNICAL");
  if (get(r, iterOn)) out.line("ITER=" + format_int(get(r, iter)) + ";");
  if (get(r, eIterOn)) out.line("EITER=" + format_int(get(r, eIter)) + ";");
  if (get(r, aIterOn)) out.line("AITER=" + format_int(get(r, aIter)) + ";");
  if (get(r, hIterOn)) out.line("HITER=" + format_int(get(r, hIter)) + ";");
  if (get(r, convOn)) out.line("CONV=" + format_exact(get(r, conv), 0, 6) + ";");
  if (get(r, tolOn)) out.line("TOL=" + format_exact(get(r, tol), 0, 6) + ";");
}
