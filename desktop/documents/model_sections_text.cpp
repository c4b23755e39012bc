// /EQUATIONS, /VARIANCES and /COVARIANCES of one group, from its equation
// and covariance tables. Start values keep two decimals ("%5.2f"); a fixed
// value is written so that it reads back as stored, and a fixed parameter
// without a value is fixed at 1.
#include "documents/command_text_sections.h"

namespace {

// The zero character marks a kind that has no letter. Callers test for it before building text: an
// equation leaves such a term out, and the variance and covariance sections write an empty line
// instead.
char kind_letter(std::int32_t kind) {
  switch (kind) {
    case kKindV:
      return 'V';
    case kKindF:
      return 'F';
    case kKindE:
      return 'E';
    case kKindD:
      return 'D';
    default:
      return '\0';
  }
}

// The fixed value to write: "no value" is fixed at 1.
double fixed_value(const TermCell& cell) { return cell.value == kNoValue ? 1.0 : cell.value; }

// The sign leads and a space trails, so terms can be joined as they are. With sign '+', a free V3
// starting at 0.8 gives "+ 0.80*V3 ", a free one without a value "+ *V3 ", and one fixed at 1 "+
// 1V3 ".
std::string term_text(const TermCell& cell, char sign) {
  const std::string var = std::string(1, kind_letter(cell.predictorKind)) + format_int(cell.predictorNumber);
  const std::string s(1, sign);
  if (cell.state == kStateFree)
    return cell.value == kNoValue ? s + " *" + var + " "
                                  : s + format_fixed(cell.value, 5, 2) + "*" + var + " ";
  const double v = fixed_value(cell);
  return v == 1.0 ? s + " 1" + var + " " : s + format_exact(v, 5, 2) + var + " ";
}

// Expects a diagonal cell, where both ends are the same variable, so the letter may come from the
// dependent side and the number from the predictor side. A free E3 starting at 0.5 gives "E3 =
// 0.50*; "; the second space is padding to five characters.
std::string variance_text(const TermCell& cell) {
  const char letter = kind_letter(cell.dependentKind);
  const std::string var = std::string(1, letter) + format_int(cell.predictorNumber);
  const bool factor = letter == 'F';
  if (cell.state == kStateFree) {
    if (cell.value == kNoValue) return " " + var + (factor ? " = *;" : " = *; ");
    const std::string v = format_fixed(cell.value, 5, 2);
    return letter == 'V' ? var + " = " + v + "*;" : var + " = " + v + "*; ";
  }
  const double value = fixed_value(cell);
  if (value == 1.0) return " " + var + (factor ? " = 1;" : " = 1; ");
  const std::string v = format_exact(value, 5, 2);
  return letter == 'V' ? var + " = " + v + ";" : var + " = " + v + "; ";
}

std::string covariance_text(const TermCell& cell) {
  const std::string pair = std::string(1, kind_letter(cell.dependentKind)) +
                           format_int(cell.dependentNumber) + "," +
                           std::string(1, kind_letter(cell.predictorKind)) + format_int(cell.predictorNumber);
  if (cell.state == kStateFree)
    return cell.value == kNoValue ? pair + " = *; " : pair + " = " + format_fixed(cell.value, 5, 2) + "*;";
  const double value = fixed_value(cell);
  return value == 1.0 ? pair + " = 1; " : pair + " = " + format_exact(value, 5, 2) + ";";
}

// Rows and columns count from 1, while the dependent flags count from 0. Rows that are unflagged
// or lie past the end of the flags get no equation.
void WriteEquations(CommandText& out, const GroupText& g, int R, int W) {
  out.line("/EQUATIONS");
  const GroupEquationTable& t = g.equations;
  const auto& flags = g.covariances.dependentFlags;
  int d = 0;
  for (int i = 1; i <= R - 1; ++i) {
    if (static_cast<std::size_t>(i - 1) >= flags.size() || flags[static_cast<std::size_t>(i - 1)] != 1)
      continue;
    ++d;
    const TermCell* first = t.term(i, 1);
    const std::string number = format_int(first ? first->dependentNumber : 0);
    // d counts the equations written so far, so this relies on measured dependents coming before
    // factors. With dependentMeasured 6, the first six equations start with V and the seventh with
    // F.
    out.item((d <= g.covariances.dependentMeasured ? "V" : "F") + number + " = ");
    char sign = ' ';
    int onLine = 0;
    bool errorWritten = false;
    for (int j = 1; j <= W; ++j) {
      const TermCell* cell = t.term(i, j);
      if (cell && cell->is_parameter()) {
        if (cell->predictorKind == kKindE || cell->predictorKind == kKindD) {
          AppendErrorTerms(out, *cell, sign);
          errorWritten = true;
        } else if (kind_letter(cell->predictorKind) != '\0') {
          // A true result restarts the count, and the increment below then makes this term the
          // first on its line.
          if (out.item(term_text(*cell, sign))) onLine = 0;
        }
        ++onLine;
        sign = '+';
      }
      // A line is closed after seven counted terms.
      if (onLine == 7) {
        out.end_line();
        onLine = 0;
      }
    }
    // The last error term brings its own semicolon, so one is added here only for an equation
    // without error terms.
    if (!errorWritten) out.item(";");
    out.end_line();
  }
}

void WriteVariances(CommandText& out, const GroupText& g, int n) {
  out.line("/VARIANCES");
  for (int i = 1; i <= n; ++i) {
    const TermCell* cell = g.equations.variance(i, i);
    if (!cell || !cell->is_parameter()) continue;
    out.line(kind_letter(cell->dependentKind) != '\0' ? variance_text(*cell) : "");
  }
}

void WriteCovariances(CommandText& out, const GroupText& g, int n) {
  out.line("/COVARIANCES");
  for (int i = 1; i <= n; ++i) {
    // Staying below the diagonal writes each pair once and leaves the diagonal to /VARIANCES.
    for (int j = 1; j < i; ++j) {
      const TermCell* cell = g.equations.variance(i, j);
      if (!cell || !cell->is_parameter()) continue;
      const bool known = kind_letter(cell->dependentKind) != '\0' && kind_letter(cell->predictorKind) != '\0';
      out.line(known ? covariance_text(*cell) : "");
    }
  }
}

}  // namespace

// Follows the chain of error cells that share one table position, and the last cell carries the
// semicolon. E1 fixed at 1 followed by a free E2 without a value gives "+ E1 " and then "+ *E2; ".
void AppendErrorTerms(CommandText& out, const TermCell& cell, char sign) {
  for (const TermCell* c = &cell; c; c = c->next.get()) {
    const char letter = c->predictorKind == kKindE ? 'E' : c->predictorKind == kKindD ? 'D' : '\0';
    if (letter == '\0' || !c->is_parameter()) return;
    const bool last = c->next == nullptr;
    const std::string var = std::string(1, letter) + format_int(c->predictorNumber);
    const std::string end = last ? "; " : " ";
    // A value of 1 is written like no value here: a fixed term shows no coefficient and a free one
    // only the star, whereas term_text writes the 1.
    const bool plain = c->value == 1.0 || c->value == kNoValue;
    std::string text(1, sign);
    if (c->state == kStateFree)
      text += plain ? " *" + var + end
                    : (last ? format_fixed(c->value, 5, 2, true) : " " + format_fixed(c->value, 5, 2)) + "*" +
                          var + end;
    else
      text += plain ? " " + var + end : format_exact(c->value, 5, 2, true) + var + end;
    out.item(text);
    // Only the chain's first term uses the caller's sign, which is a blank when nothing precedes
    // it in the equation.
    sign = '+';
  }
}

void WriteModelSections(CommandText& out, const GroupText& g) {
  if (!g.equations.has_terms()) return;
  const GroupCovarianceTable& c = g.covariances;
  // R is one more than the number of variables. Six dependent measured variables and one
  // independent factor give R = 8, so W = 8 and n = 7; with hasConstant 1 they become 9 and 8.
  const int R = c.independentMeasured + c.independentFactors + c.dependentMeasured + c.dependentFactors + 1;
  const int W = R + g.equations.hasConstant;
  const int n = R - 1 + g.equations.hasConstant;
  WriteEquations(out, g, R, W);
  // The equations are already out at this point, so a group without variance cells still gets its
  // /EQUATIONS section, but neither of the other two headings.
  if (g.equations.varianceCells.empty()) return;
  WriteVariances(out, g, n);
  WriteCovariances(out, g, n);
}
