/*
 * Reads a results file made of sections, keeps the values of a few of them in 1-based arrays and
 * writes these into the diagram's symbols, links and settings record. ImportInterfaceFile drives
 * the work: it sizes the arrays from the model's counts, reads the file to its end, and changes
 * the diagram only after the read succeeded and the number of free parameters agrees. Values that
 * are missing travel as empty optionals and become kDgmNoValue at the diagram. Estimates find
 * their symbol or link through the free numbers stored in the diagram, so these numbers and the
 * file must belong to the same build.
 */
#include "documents/interface_file_import.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>

#include "documents/model_from_diagram.h"
#include "platform/message_box.h"
#include "platform/settings.h"

// Each name is compared as the beginning of a section line, so it may be shorter than the line it
// stands for. The position plus one is the entry number used by Entry below: "SAMPLE SIZE" is at
// index 18 and is entry 19. Inserting, removing or moving a name shifts those numbers and also
// changes which of two names with a common beginning is found first.
const char* const ZviSectionTable[95] = {"ZVI START",
                                         "PROGRAM",
                                         "LABELS FOR V",
                                         "LABELS FOR F",
                                         "SIMULATION DEFINITIONS",
                                         "DISCRETE",
                                         "NUMBER OF CATEGORIES",
                                         "RESULTS OF POLYSERIAL PARTITION",
                                         "THRESHOLDS",
                                         "THRESHOLDS STD. ERRORS",
                                         "COVARIANCES WITH CONTINUOUS",
                                         "COVARIANCES STD. ERRORS",
                                         "AVERAGE THRESHOLDS",
                                         "POLYCHORIC CORRELATION",
                                         "MISSINGNESS SUMMARY",
                                         "PAIRWISE-PRESENT COVARIANCE",
                                         "SAMPLE SIZES FOR EACH PAIR",
                                         "SUMS OF WEIGHTS",
                                         "SAMPLE SIZE",
                                         "% MISSING",
                                         "MEAN",
                                         "SKEWNESS",
                                         "KURTOSIS",
                                         "STANDARD DEV",
                                         "KURTOSIS (ETA)",
                                         "(G2,P)",
                                         "BONETT",
                                         "MARDIA",
                                         "KAPPA",
                                         "LARGEST CONTRIBUTIONS",
                                         "THEIR CASE",
                                         "CORRELATION MATRIX",
                                         "MAXIMUM LIKELIHOOD ESTIMATES",
                                         "GENERALIZED SAMPLE",
                                         "COVARIANCE MA",
                                         "CASE ROBUST MEANS",
                                         "CASE ROBUST COVARIANCE",
                                         "CASE NUMBERS",
                                         "SMALLEST CASE",
                                         "DEPENDENT V",
                                         "DEPENDENT F",
                                         "INDEPENDENT V",
                                         "INDEPENDENT F",
                                         "INDEPENDENT E",
                                         "INDEPENDENT D",
                                         "IMPUTED ESTIMATES OF MEANS",
                                         "COVARIANCE",
                                         "GLS TESTS OF HOMOGENEITY",
                                         "DEGREES OF FREEDOM FOR GLS",
                                         "PROBABILITY VALUES FOR GLS",
                                         "CONDITION CODE",
                                         "CORRELATIONS OF PARAMETER",
                                         "RESIDUAL COVARIANCE",
                                         "STANDARDIZED RESIDUAL",
                                         "AVERAGE ABSOLUTE  COV",
                                         "STANDARDIZED RESI",
                                         "AVERAGE ABSOLUTE STAN",
                                         "LARGEST STANDARDIZED",
                                         "PARAMETERS FOR LARGEST",
                                         "MODEL COVARIANCE MATRIX",
                                         "MODEL CORRELATION MATRIX",
                                         "CRONBACH",
                                         "COEFFICIENT",
                                         "RELIABILITY",
                                         "GREATEST",
                                         "GLB RELIABILITY",
                                         "ZAVEZED",
                                         "SHAPIRO",
                                         "WEIGHTS THAT ACHIEVE SHAPIRO",
                                         "MAXIMAL WEIGHTED INTERNAL",
                                         "WEIGHTS THAT ACHIEVE MAXIMAL",
                                         "BASED ON THE MODEL",
                                         "BASED ON THE GREATEST LOWER",
                                         "SYMMETRY INDEX",
                                         "FACTOR MEAN",
                                         "INTEGERS FOR MODEL",
                                         "PROBABILITIES",
                                         "MODEL STAT",
                                         "PHI",
                                         "GAMMA",
                                         "BETA",
                                         "FIXED PARAMETER",
                                         "FREE PARAMETER",
                                         "PARAMETER STANDARD ERRORS",
                                         "PARAMETER ROBUST STANDARD",
                                         "DEP MODEL-BASED",
                                         "IND MODEL-BASED",
                                         "ZAVEZED-VIRIRI",
                                         "WALD TEST",
                                         "LAGRANGE MULTIPLIER TEST",
                                         "LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)",
                                         "MULTIVARIATE LAGRANGE MULTIPLIER TEST",
                                         "MULTIVARIATE L.S. KAPPA",
                                         "COVARIATE-FREE",
                                         "COVARIATE-BASED"};

namespace {

// Entry numbers (1-based) of the records whose values are kept.
enum Entry : int {
  kSimulation = 5,
  kSampleSize = 19,
  kIntegers = 76,
  kProbabilities = 77,
  kModelStatistics = 78,
  kFreeParameters = 83,
  kStandardErrors = 84,
  kDependentDeviations = 86,
  kIndependentDeviations = 87,
};
constexpr int kEntries = 95;
// The highest position kept: the model statistics lie behind position 34 and run to their column
// 83, 34 + 83 = 117.
constexpr int kStatisticsPositions = 117;

enum class Kind { Text, Real, Integer };
struct TypeLine {
  // For text, a row count of -1 leaves the length open: the body then ends at the next section
  // line.
  Kind kind = Kind::Text;
  int rows = 0;
  int columns = 0;
};

// "C<width>", "D" or "I", then two counts read from the fifth character on.
bool parse_type_line(const std::string& line, TypeLine* t) {
  if (line.empty()) return false;
  if (line[0] == 'C') {
    std::size_t k = 1;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9') ++k;
    // A "C" must be followed by at least one digit; the width itself is not kept.
    if (k == 1) return false;
    t->kind = Kind::Text;
  } else if (line[0] == 'D') {
    t->kind = Kind::Real;
  } else if (line[0] == 'I') {
    t->kind = Kind::Integer;
  } else {
    return false;
  }
  if (line.size() <= 4) return false;
  // The counts start at a fixed place whatever the letter: "C80 12 1" gives 12 rows and 1 column.
  // strtol skips blanks before a number, so the second count is read from where the first one
  // ended.
  const char* p = line.c_str() + 4;
  char* end = nullptr;
  const long rows = std::strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  const long cols = std::strtol(p, &end, 10);
  if (end == p) return false;
  // Checked while still long, which can be wider than int, so that the casts below cannot change
  // the value.
  if (rows < -1 || cols < 0 || rows > std::numeric_limits<int>::max() ||
      cols > std::numeric_limits<int>::max())
    return false;
  t->rows = static_cast<int>(rows);
  t->columns = static_cast<int>(cols);
  return true;
}

// Lines of any length; a CR before the LF is dropped.
class LineReader {
 public:
  explicit LineReader(std::ifstream& in) : in_(in) {}
  bool next(std::string& line) {
    // A last line without LF still counts; getline fails only when nothing is left to read.
    if (!std::getline(in_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

 private:
  std::ifstream& in_;
};

// The entry a section name begins with: from `start` on, then once more
// over the whole table; -1 (0-based) when none.
int match_entry(const std::string& name, int start) {
  const auto matches = [&name](int k) {
    const std::size_t n = std::strlen(ZviSectionTable[k]);
    return name.size() >= n && name.compare(0, n, ZviSectionTable[k]) == 0;
  };
  // Going on behind the last match tells names with a common beginning apart. After "THRESHOLDS"
  // (entry 9) the line "THRESHOLDS STD. ERRORS" is tested from entry 10 on and finds its own name;
  // a search from the top would stop at "THRESHOLDS" again.
  for (int k = start; k < kEntries; ++k)
    if (matches(k)) return k;
  // Reached by a section that repeats or stands earlier in the table than the last one found.
  for (int k = 0; k < kEntries; ++k)
    if (matches(k)) return k;
  return -1;
}

// The values of a numeric body, in row order; a field without value (eight
// asterisks, or text that is no number) stays empty.
void split_reals(const std::string& line, std::vector<std::optional<double>>& out) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t e = i;
    while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
    // An unreadable token still adds an empty value, so that the values behind it keep their
    // columns.
    out.push_back(parse_fortran_real(line.substr(i, e - i)));
    i = e;
  }
}

void split_integers(const std::string& line, std::vector<std::optional<double>>& out) {
  // Fields are eight characters wide and may touch, so blanks cannot be used to separate them. "
  // 12********" gives 12 and then an empty value. A field of blanks adds nothing.
  for (std::size_t i = 0; i < line.size(); i += 8) {
    std::string field = line.substr(i, 8);
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) continue;  // blanks after the last field
    field = field.substr(first);
    while (!field.empty() && field.back() == ' ') field.pop_back();
    char* end = nullptr;
    const long long v = std::strtoll(field.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so anything left behind the digits makes
    // the field empty: "12x" is not taken as 12.
    if (field.find_first_not_of('*') == std::string::npos || *end != '\0')
      out.push_back(std::nullopt);
    else
      out.push_back(static_cast<double>(v));
  }
}

// Puts column c at position offset + c; as c starts at 1, position 0 is never written with the
// offsets used here. With 3 columns and 6 values, the fifth value (k = 4) falls on column 2 and
// replaces the second one, even when it is empty. Columns past `lastColumn` and positions past the
// end of `target` are dropped, so a file with more columns than the model cannot write outside the
// array.
void store_row_values(const std::vector<std::optional<double>>& values, int columns,
                      std::vector<std::optional<double>>& target, int offset, int lastColumn) {
  if (columns <= 0) return;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int c = static_cast<int>(k % static_cast<std::size_t>(columns)) + 1;  // the last row wins
    if (c > lastColumn) continue;
    const std::size_t at = static_cast<std::size_t>(offset + c);
    if (at < target.size()) target[at] = values[k];
  }
}

}  // namespace

// Accepts the Fortran forms that C's own reading does not know, by rebuilding the number with an
// "e" exponent: "1.5D-03" becomes "1.5e-3", and "1.234+100", which has no exponent letter, becomes
// "1.234e100". The whole token must be used up; otherwise there is no value. NaN and the
// infinities are returned as such, and at() filters them out later.
std::optional<double> parse_fortran_real(const std::string& token) {
  if (token.empty()) return std::nullopt;
  if (token == "NaN" || token == "-NaN" || token == "+NaN") return std::numeric_limits<double>::quiet_NaN();
  if (token == "Infinity" || token == "+Infinity" || token == "Inf")
    return std::numeric_limits<double>::infinity();
  if (token == "-Infinity" || token == "-Inf") return -std::numeric_limits<double>::infinity();
  std::size_t i = 0;
  bool negative = false;
  // The sign is stepped over in both cases; only a minus is remembered.
  if (token[i] == '+' || token[i] == '-') negative = token[i++] == '-';
  std::string mantissa;
  bool digits = false;
  while (i < token.size() && ((token[i] >= '0' && token[i] <= '9') || token[i] == '.')) {
    if (token[i] != '.') digits = true;
    mantissa += token[i++];
  }
  // At least one digit is needed, so a lone sign or point and a field of asterisks end here, while
  // ".5" and "5." pass.
  if (!digits || std::count(mantissa.begin(), mantissa.end(), '.') > 1) return std::nullopt;
  long exponent = 0;
  if (i < token.size()) {
    // "E+02", "D-03", or a sign right after the mantissa (three-digit exponents).
    if (token[i] == 'E' || token[i] == 'e' || token[i] == 'D' || token[i] == 'd') ++i;
    bool exp_negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) exp_negative = token[i++] == '-';
    // An exponent letter or sign without digits behind it is no number.
    if (i >= token.size()) return std::nullopt;
    for (; i < token.size(); ++i) {
      if (token[i] < '0' || token[i] > '9') return std::nullopt;
      // Growth stops once the exponent has six digits. That is far outside the range of a double
      // and keeps a long run of digits from overflowing the long.
      if (exponent < 100000) exponent = exponent * 10 + (token[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  // Through strtod in the C form it always reads, whatever the locale.
  const std::string c_form = (negative ? "-" : "") + mantissa + "e" + std::to_string(exponent);
  std::istringstream in(c_form);
  in.imbue(std::locale::classic());
  double v = 0.0;
  in >> v;
  if (in.fail()) {
    // Beyond the range of a double: the stream gives up; keep the sign.
    return exponent < 0 ? (negative ? -0.0 : 0.0)
                        : (negative ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity());
  }
  return v;
}

// One slot more than the count makes the positions 1-based, the way free numbers and file columns
// count; slot 0 stays empty. A negative count gives an array with slot 0 alone. These sizes are
// also the limit store_row_values keeps to.
ZviImportArrays::ZviImportArrays(int q, int d, int i)
    : estimates(static_cast<std::size_t>(std::max(q, 0) + 1)),
      standardErrors(static_cast<std::size_t>(std::max(q, 0) + 1)),
      dependentDeviations(static_cast<std::size_t>(std::max(d, 0) + 1)),
      independentDeviations(static_cast<std::size_t>(std::max(i, 0) + 1)),
      statistics(kStatisticsPositions + 1) {}

// Counts come from the first group only. Whatever is not counted as independent counts as
// dependent: 6 selected variables with 2 independent ones and 3 factors with 1 independent one
// give d = 4 + 2 = 6. q is the number of free parameters, which ImportInterfaceFile compares with
// the file.
ZviModelCounts interface_counts(const ModelContents& contents) {
  const GroupCovarianceTable& c = contents.covarianceTables[0];
  const int selected = static_cast<int>(contents.variableMap.selectedVariables.size());
  const int factors = static_cast<int>(contents.variableMap.factorNumbers.size());
  ZviModelCounts n;
  n.q = c.freeGammaCount + c.freeBetaCount + c.freePhiCount;
  n.d = (selected - c.independentMeasured) + (factors - c.independentFactors);
  n.i = c.flag_count();
  return n;
}

// Returns 0 at the end of the file, -1 when it cannot be opened, -2 for a simulation and -3 when a
// section line or type line is not as expected. The end of the file counts as a normal end even
// inside a body; only a missing type line gives -3. Values read before a failure stay in `arrays`,
// so they are to be used only after a 0.
int ReadInterfaceFile(const QString& path, ZviImportArrays& arrays, int /*d*/) {
  std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
  if (!in) return -1;
  LineReader reader(in);
  std::string line;
  if (!reader.next(line)) return 0;
  int start = 0;
  // At the top of each pass `line` holds a line not yet handled: a section line or a blank one.
  for (;;) {
    if (line.empty()) {  // blank lines between records
      if (!reader.next(line)) return 0;
      continue;
    }
    if (line[0] != '>') return -3;
    const int found = match_entry(line.substr(1), start);
    const int entry = found + 1;  // 0: a section the table does not know
    // An unknown section leaves the search position where it was; its body is read past and
    // nothing is kept.
    if (found >= 0) start = found + 1;
    if (entry == kSimulation) return -2;
    std::string type_text;
    TypeLine type;
    if (!reader.next(type_text) || !parse_type_line(type_text, &type)) return -3;

    // The body. Numbers run to the next section line (a row may continue on
    // further lines); text runs for its row count, or to the next section
    // line when the count is -1.
    std::vector<std::optional<double>> values;
    // An open-ended body is over only when the next section line has already been read. The flag
    // says that `line` holds it, so that it is not read over at the bottom of the loop.
    bool have_next = false;
    // Text with a row count is skipped by counting, so a text line that begins with ">" is not
    // mistaken for a section.
    if (type.kind == Kind::Text && type.rows >= 0) {
      for (int r = 0; r < type.rows; ++r)
        if (!reader.next(line)) return 0;
    } else {
      // A body without usable counts is still read through to reach the next section, but its
      // values are not split.
      const bool numeric = type.kind != Kind::Text && type.rows > 0 && type.columns > 0;
      while (reader.next(line)) {
        if (!line.empty() && line[0] == '>') {
          have_next = true;
          break;
        }
        if (!numeric) continue;
        if (type.kind == Kind::Real)
          split_reals(line, values);
        else
          split_integers(line, values);
      }
    }

    switch (entry) {
      // Kept only as a single integer; a table of sizes under the same name is passed over.
      case kSampleSize:
        if (type.kind == Kind::Integer && type.rows == 1 && type.columns == 1 && values.size() == 1)
          arrays.sampleSize = values[0];
        break;
      // 15 columns fill positions 1 to 14, 14 columns fill 1 to 13; further columns are cut at 14,
      // where the next section's positions begin.
      case kIntegers:  // the last column is not kept
        store_row_values(values, type.columns, arrays.statistics, 0, std::min(type.columns - 1, 14));
        break;
      // Columns 1 to 20 go to positions 15 to 34, directly behind the integers; the model
      // statistics follow from 35 on. ApplyStatisticsToDiagram counts on these offsets.
      case kProbabilities:
        store_row_values(values, type.columns, arrays.statistics, 14, 20);
        break;
      case kModelStatistics:
        store_row_values(values, type.columns, arrays.statistics, 34, 83);
        break;
      // The column count is stored as the file gives it, even when the array is smaller and drops
      // values, so that ImportInterfaceFile can still see the mismatch.
      case kFreeParameters:
        arrays.freeParameterColumns = type.columns;
        store_row_values(values, type.columns, arrays.estimates, 0, type.columns);
        break;
      case kStandardErrors:
        store_row_values(values, type.columns, arrays.standardErrors, 0, type.columns);
        break;
      case kDependentDeviations:
        store_row_values(values, type.columns, arrays.dependentDeviations, 0, type.columns);
        break;
      case kIndependentDeviations:
        store_row_values(values, type.columns, arrays.independentDeviations, 0, type.columns);
        break;
      default:
        break;
    }
    if (!have_next && !reader.next(line)) return 0;
  }
}

namespace {

// Position n of an array, when it holds a finite value.
std::optional<double> at(const std::vector<std::optional<double>>& a, int n) {
  // Number 0, which marks something without a place in the array, gives no value, and so does any
  // number past the end.
  if (n < 1 || static_cast<std::size_t>(n) >= a.size() || !a[static_cast<std::size_t>(n)])
    return std::nullopt;
  const double v = *a[static_cast<std::size_t>(n)];
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

double or_no_value(std::optional<double> v) { return v ? *v : kDgmNoValue; }

// est × numerator / denominator, or no value when a part is missing or the
// divisor is not positive.
double standardized(std::optional<double> est, std::optional<double> numerator,
                    std::optional<double> divisor) {
  // Written as !(x > 0) so that a NaN divisor is refused along with zero and negative ones.
  if (!est || !numerator || !divisor || !(*divisor > 0.0)) return kDgmNoValue;
  const double v = *est * *numerator / *divisor;
  return std::isfinite(v) ? v : kDgmNoValue;
}

std::optional<double> product(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return std::nullopt;
  return *a * *b;
}

// Null for an end that is not attached to a symbol; the lookups of the deviations turn that into a
// missing value.
CZAVDgmVarianceSpec* end_spec(const DiagramComponent& link, int end) {
  DiagramComponent* symbol = link.GetLinkEnd(end);
  return symbol && symbol->IsSymbol() ? symbol->GetVarianceSpec() : nullptr;
}

}  // namespace

// Walks a flat list of the diagram's components. Symbols receive a variance and its standard
// error, links a value, its standard error and a standardized value. Free ones take theirs from
// the arrays by number, fixed ones from their start value.
void ApplyEstimatesToDiagram(const ZviImportArrays& arrays, DiagramComponent& model, int freePhiCount,
                             int freeGammaCount) {
  DgmComponentList components;
  CollectDgmComponents(model, components);
  const auto& est = arrays.estimates;
  const auto& se = arrays.standardErrors;
  const auto& sdDep = arrays.dependentDeviations;
  const auto& sdInd = arrays.independentDeviations;
  for (DiagramComponent* c : components) {
    if (c->IsSymbol()) {
      CZAVDgmVarianceSpec* spec = c->GetVarianceSpec();
      // Only independent symbols have a variance to fill in; dependent ones keep what they hold.
      if (!spec || spec->GetDependentFlag() != 0) continue;
      const int n = spec->GetFreeNumber();
      if (n >= 1) {
        spec->SetEstimate(or_no_value(at(est, n)));
        spec->SetStdError(or_no_value(at(se, n)));
      } else if (spec->GetVarianceMode() == 3) {
        // A free variance the build gave no number: no parameter of the run.
        spec->SetEstimate(kDgmNoValue);
        spec->SetStdError(kDgmNoValue);
      } else {
        // A fixed variance was not estimated: it shows its start value, with "*" read as 1, and a
        // standard error of 0.
        const std::string start = spec->GetStartValue();
        spec->SetEstimate(start == "*" ? 1.0 : std::atof(start.c_str()));
        spec->SetStdError(0.0);
      }
      continue;
    }
    if (!c->IsLink()) continue;
    CZAVDgmLinkSpec* spec = c->GetLinkSpec();
    if (!spec) continue;
    CZAVDgmVarianceSpec* tail = end_spec(*c, 0);
    CZAVDgmVarianceSpec* head = end_spec(*c, 1);
    const int type = spec->GetLinkType();
    const bool covariance = type == 1 || type == 3;
    const int matrix = spec->GetMatrixCode();
    const auto ind = [&sdInd](CZAVDgmVarianceSpec* s) {
      return s ? at(sdInd, s->GetIndependentIndex()) : std::nullopt;
    };
    const auto dep = [&sdDep](CZAVDgmVarianceSpec* s) {
      return s ? at(sdDep, s->GetDependentIndex()) : std::nullopt;
    };
    if (spec->GetFreeFlag() != 0) {
      // The estimates stand in one row: covariance parameters first, then those of matrix 1, then
      // those of matrix 2, while links are numbered within their own kind. With freePhiCount 4 and
      // freeGammaCount 3, number 2 of matrix 1 is at position 6 and number 1 of matrix 2 at
      // position 8.
      int n = 0;
      if (covariance)
        n = spec->GetFreeNumber();
      else if (matrix == 1)
        n = freePhiCount + spec->GetFreeNumber();
      else if (matrix == 2)
        n = freePhiCount + freeGammaCount + spec->GetFreeNumber();
      else
        continue;
      // The link's own number is tested, not n: with freePhiCount 4 a matrix 1 link numbered 0
      // would give n = 4 and show the last covariance's estimate.
      if (spec->GetFreeNumber() < 1) {
        // A link added after the build: no parameter of the run.
        spec->SetValue(kDgmNoValue);
        spec->SetStdError(kDgmNoValue);
        spec->SetStandardized(kDgmNoValue);
        continue;
      }
      const std::optional<double> e = at(est, n);
      spec->SetValue(or_no_value(e));
      spec->SetStdError(or_no_value(at(se, n)));
      // A covariance is divided by both deviations: 0.9 with 2 and 1.5 gives 0.3. A path is
      // multiplied by the deviation at its tail and divided by the one at its head: 0.5 with 3 and
      // 2 gives 0.75. Matrix 1 takes the tail from the independent deviations, matrix 2 from the
      // dependent ones. A matrix 1 path from symbol number 999 is set to 0 as long as it has an
      // estimate.
      if (covariance)
        spec->SetStandardized(standardized(e, 1.0, product(ind(tail), ind(head))));
      else if (matrix == 1)
        spec->SetStandardized(tail && tail->GetNumber() == 999 ? (e ? 0.0 : kDgmNoValue)
                                                               : standardized(e, ind(tail), dep(head)));
      else
        spec->SetStandardized(standardized(e, dep(tail), dep(head)));
      continue;
    }
    // For a fixed link only the standardized value is written. A start of "*" becomes -9, which is
    // passed on unscaled, and -999 is taken as 1. Other starts are scaled like an estimate: a path
    // fixed at 1 with deviations 2 at the tail and 4 at the head gives 0.5.
    const std::string start = spec->GetStartValue();
    double v = start == "*" ? -9.0 : std::atof(start.c_str());
    if (v == -999.0) v = 1.0;
    if (v == -9.0) {
      spec->SetStandardized(-9.0);
    } else if (covariance) {
      spec->SetStandardized(standardized(v, 1.0, product(ind(tail), ind(head))));
    } else if (matrix == 1) {
      spec->SetStandardized(standardized(v, ind(tail), dep(head)));
    } else if (matrix == 2) {
      spec->SetStandardized(standardized(v, dep(tail), dep(head)));
    }
  }
}

void ApplyStatisticsToDiagram(const ZviImportArrays& arrays, DgmSettingsRecord& r) {
  const auto& s = arrays.statistics;
  // The limit is tested before the cast, because converting a double outside the range of int32 is
  // undefined. A missing or too large value becomes kDgmNoValue; fractions are cut off, not
  // rounded.
  const auto integer = [](std::optional<double> v) -> std::int32_t {
    if (!v || !(std::fabs(*v) < 2147483647.0)) return static_cast<std::int32_t>(kDgmNoValue);
    return static_cast<std::int32_t>(std::trunc(*v));
  };
  // The record's fields in its order: statistics 1-13 are its leading
  // integers, 15-33 its first 19 reals, 35-96 the next 62; 14 and 34 are
  // not kept.
  const std::array<std::int32_t*, 13> leading{
      &r.method, &r.ncode,          &r.nconv,          &r.niter, &r.ndf,   &r.nc,   &r.nf,
      &r.ndfm,   &r.unnamedInts[0], &r.unnamedInts[1], &r.ndfhm, &r.ndfhc, &r.ndfha};
  // The order of this list is the whole mapping from positions to fields: adding, dropping or
  // moving an entry shifts each statistic behind it to another field.
  std::vector<double*> reals{&r.p1, &r.p2,  &r.p3,  &r.p4,  &r.p5,  &r.p6,  &r.p7,  &r.p8,
                             &r.p9, &r.p10, &r.p11, &r.p12, &r.p13, &r.p14, &r.p15, &r.p16};
  for (double& v : r.unnamedAfterP16) reals.push_back(&v);
  for (double* v :
       {&r.null,   &r.chi,   &r.gfi,   &r.agfi,   &r.ifi,     &r.mfi,     &r.bbn,    &r.bbnn,  &r.cfi,
        &r.rmr,    &r.srmr,  &r.rmsea, &r.lrmsea, &r.urmsea,  &r.rc,      &r.ybrc,   &r.ybf,   &r.ybrcf,
        &r.agls,   &r.aglsa, &r.acfi,  &r.alpha,  &r.lalpha,  &r.balpha,  &r.salpha, &r.bdrho, &r.slrho,
        &r.rho,    &r.mrho,  &r.rnull, &r.rchi,   &r.rifi,    &r.rmfi,    &r.rbbn,   &r.rbbnn, &r.rcfi,
        &r.rrmsea, &r.rlrm,  &r.rurm,  &r.scchi,  &r.ybschi,  &r.ybsnull, &r.ybsm,   &r.funct, &r.cadf,
        &r.radf,   &r.cradf, &r.radff, &r.nulaic, &r.nulcaic, &r.aic})
    reals.push_back(v);
  for (double& v : r.unnamedDoubles) reals.push_back(&v);
  for (std::size_t k = 0; k < leading.size(); ++k) *leading[k] = integer(at(s, static_cast<int>(k) + 1));
  for (std::size_t k = 0; k < 19; ++k) *reals[k] = or_no_value(at(s, static_cast<int>(k) + 15));
  // The offset grows from 15 to 16 here to step over position 34: k = 18 was position 33, k = 19
  // is position 35.
  for (std::size_t k = 19; k < reals.size(); ++k) *reals[k] = or_no_value(at(s, static_cast<int>(k) + 16));
  const std::optional<double> n =
      arrays.sampleSize && std::isfinite(*arrays.sampleSize) ? arrays.sampleSize : std::nullopt;
  r.nnn = integer(n);
}

// Returns true only when the estimates were written to the diagram. Each refusal comes before the
// first change, so a failed import leaves the diagram as it was.
bool ImportInterfaceFile(const QString& path, const ModelContents& contents, DiagramDocumentAccess& diagram) {
  const ZviModelCounts n = interface_counts(contents);
  ZviImportArrays arrays(n.q, n.d, n.i);
  const int result = ReadInterfaceFile(path, arrays, n.d);
  if (result == -2) {
    message_box(QStringLiteral("Simulation cannot export statistics to diagram"));
    return false;
  }
  if (result == -3) {
    QString address;
    QString text = QStringLiteral("Unknown ZVI commands found.");
    if (read_registry_value(QStringLiteral("SupportAddress"), &address) && !address.isEmpty())
      text += QStringLiteral("  Please send this ZVI file to ") + address;
    message_box(text);
    return false;
  }
  // A file that could not be opened ends here without a message.
  if (result != 0) return false;
  DiagramComponent* model = diagram.GetModel();
  if (!model) return false;
  // With another number of free parameters the positions would no longer fit the links, and
  // estimates would land on the wrong paths.
  if (std::max(arrays.freeParameterColumns, 0) != n.q) {
    message_box(QStringLiteral("The interface file does not match the model; the diagram was not changed."));
    return false;
  }
  const GroupCovarianceTable& c = contents.covarianceTables[0];
  ApplyEstimatesToDiagram(arrays, *model, c.freePhiCount, c.freeGammaCount);
  // A diagram without a settings record still gets its estimates, and the import counts as done.
  if (DgmSettingsRecord* record = diagram.GetSettings()) ApplyStatisticsToDiagram(arrays, *record);
  return true;
}
