// The between group's equations of a MUML model: the between-cluster
// matrix estimates the within covariance plus c times the between-cluster
// covariance, so each measured V gains a new factor with the fixed loading
// sqrt(c), and the new factors mirror the within model on between copies
// of its independent factors, with disturbances for its errors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "report/number_fields.h"

namespace zav {

namespace {

bool listed(const std::int32_t* list, int n, int v) { return std::find(list, list + n, v) != list + n; }

std::string padded(std::string s, std::size_t w) {
  if (s.size() < w) s.resize(w, ' ');
  return s;
}

// The variable at 1-based `pos` of the statement; `pos` rests on its
// terminator. False, with NERR raised, when none can be read.
bool variable_at(Run& run, const std::string& s, const char* labels, int nlab, int set, int& pos, int& kind,
                 int& num) {
  const int errors = run.NERR;
  int term = 0;
  GETLAB(run, labels, nlab, s.data(), static_cast<int>(s.size()), set, pos, kind, num, term);
  if (kind != 0) return true;
  if (run.NERR == errors) run.NERR += 1;
  return false;
}

// The end (0-based, exclusive) of a coefficient from `p`: digits and a
// point, an exponent only with its sign ("1.5E-2"), so that "2E1" reads as
// the coefficient 2 on E1.
std::size_t coefficient_end(const std::string& s, std::size_t p, std::size_t end) {
  std::size_t q = p;
  while (q < end && (std::isdigit(static_cast<unsigned char>(s[q])) || s[q] == '.')) ++q;
  if (q > p && q + 2 < end && (s[q] == 'E' || s[q] == 'D') && (s[q + 1] == '+' || s[q + 1] == '-') &&
      std::isdigit(static_cast<unsigned char>(s[q + 2]))) {
    q += 2;
    while (q < end && std::isdigit(static_cast<unsigned char>(s[q]))) ++q;
  }
  return q;
}

}  // namespace

std::vector<std::string> GENEQU(Run& run, const std::vector<std::string>& equations, double scale_root,
                                const char* labels, int nlab, int& first, int& last) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<std::string> lines;
  // 1. The fixed loading's text.
  const std::string sign = scale_root < 0 ? "-" : "+";
  double magnitude = std::fabs(scale_root);
  const int d = FMTPGB(&magnitude, 1, 0);
  const std::string coefficient = DP2CHR(magnitude, d, false, true, std::max(6 - d, 0));
  // 2.
  int maxf = 0, minf = 999;
  for (int k = 0; k < b.NDF; ++k) maxf = std::max(maxf, b.DFLIST[k]), minf = std::min(minf, b.DFLIST[k]);
  for (int k = 0; k < b.NIF; ++k) maxf = std::max(maxf, b.IFLIST[k]), minf = std::min(minf, b.IFLIST[k]);
  // 3. The V equations with their fixed term; the new factor of each.
  struct NewFactor {
    std::size_t equation;
    int number;
    int equals;  // 1-based position of the "=" after the dependent variable
  };
  std::vector<NewFactor> made;
  int next = maxf;
  for (std::size_t e = 0; e < equations.size(); ++e) {
    const std::string& s = equations[e];
    int pos = 1, kind = 0, num = 0;
    if (!variable_at(run, s, labels, nlab, 5, pos, kind, num)) return lines;
    std::string out = s;
    if (kind == 1) {
      ++next;
      made.push_back({e, next, pos});
      out = s.substr(0, s.size() - 1) + sign + coefficient + padded("F" + std::to_string(next), 4) + ";";
    }
    for (const std::string& line : statement_lines(out)) lines.push_back(line);
  }
  // 4-5.
  first = next + 1;
  last = next;
  const int shift = next - minf + 1;
  const bool intercept = b.IANALY != 1 && b.IANALY != 3;
  // 6. Each new factor's equation.
  for (const NewFactor& f : made) {
    const std::string& s = equations[f.equation];
    std::string built = padded("F" + std::to_string(f.number), 5) + "=";
    built = padded(built, 13);
    if (intercept) built.replace(7, 5, "*V999");
    const std::size_t end = s.size() - 1;  // the ";"
    std::size_t p = static_cast<std::size_t>(f.equals);
    if (p < end && s[p] != '+' && s[p] != '-') built += "+";
    while (p < end) {
      std::size_t q = p;
      if (s[q] == '+' || s[q] == '-') ++q;
      q = coefficient_end(s, q, end);
      if (q < end && s[q] == '*') ++q;
      built += s.substr(p, q - p);
      int pos = static_cast<int>(q) + 1, kind = 0, num = 0;
      if (!variable_at(run, s, labels, nlab, 8, pos, kind, num)) return lines;
      const std::size_t stop = static_cast<std::size_t>(pos) - 1;
      if (kind == 2 && listed(b.IFLIST, b.NIF, num)) {
        built += "F" + std::to_string(num + shift);
        last = std::max(last, num + shift);
      } else if (kind == 3) {
        built += "D" + std::to_string(f.number);
      } else {
        built += s.substr(q, stop - q);
      }
      p = stop;
    }
    for (const std::string& line : statement_lines(built + ";")) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> GENCOV(int first, int last) {
  if (first >= last) return {};
  return {" F" + std::to_string(first) + "- F" + std::to_string(last) + "= *;"};
}

}  // namespace zav
