// The equality constraints that the CV and RM structures need: MODCON
// writes blank statement templates into the group's CONSTRAINTS section
// during the pre-pass; once the fitting order is known, CVCON, CVCON2,
// RMCON and CONSTR4 write the variable labels into the templates and the coefficients
// into the group's rows of the constraint matrix, and PRTCON lists the
// result. The /CONSTRAINTS parser never reads these statements.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "model/cvrm_common.h"
#include "model/model.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

namespace {

// Statement templates. A term "(F1  ,F1  )" has its labels at 1 and 6.
constexpr char kTerm[] = "(F1  ,F1  )";

std::string pair_statement() { return std::string(kTerm) + "=" + kTerm + ";"; }

std::string structure4_statement(int terms) {
  std::string s = kTerm;
  for (int t = 1; t < terms; ++t) s += std::string("+") + kTerm;
  return s + "=0;";
}

std::string rm2_statement(int b) {
  std::string s = std::string(kTerm) + "=" + kTerm;
  for (int t = 1; t < b; ++t) s += std::string("+") + kTerm;
  return s + ";";
}

// The templates of the group, in statement order (see MODCON).
std::vector<std::string> templates(const Run& run, int s) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int ncons = run.BWVARS.NCONST;
  const bool form4 = cv.CvForm == 4 || cv.RmForm == 4;
  std::vector<std::string> out;
  if (run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0) {
    int ordinary = cv.QSuffix && !form4 ? ncons - 1 : ncons;
    // The reader's count holds one constraint per product variable, which
    // only CVCON2 writes; RMCON has none, so an RM group gets no template
    // that would stay unfilled (an empty row of the constraint matrix).
    // A product variable has no intercept either (its equation is Vk=Fk),
    // so it has no intercept constraint: one template less again.
    if (run.SPECIFICATIONS.IANALY == 12) ordinary = std::max(ordinary - 2 * cv.ProductTerms, 0);
    for (int b = 1; b <= ordinary; ++b) {
      if (form4)
        out.push_back(structure4_statement(b == 1 || b == ordinary ? 2 : 3));
      else if (run.SPECIFICATIONS.IANALY == 12 && cv.RmForm == 2 && b <= s)
        out.push_back(rm2_statement(b));
      else
        out.push_back(pair_statement());
    }
    if (cv.QSuffix && !form4) out.push_back("(E1  ,E1  )=0;");
    return out;
  }
  // The N letter: products with the loads, the covariance names (form 1),
  // then the positive variances.
  const bool chained = cv.CvForm == 2 || cv.CvForm == 3;
  for (int b = 1; b <= s; ++b) {
    if (chained)
      out.push_back(std::string(8, ' ') + "*(1+" + std::string(7, ' ') + (b == 1 ? " " : "+") +
                    std::string(7, ' ') + ")-1=0;");
    else
      out.push_back(std::string(8, ' ') + "*(1+" + std::string(7, ' ') + ")-1=0;");
  }
  if (cv.CvForm == 1 || cv.RmForm == 1)
    for (int k = 0; k < s * (s - 1) / 2; ++k)
      out.push_back(std::string(7, ' ') + "-" + std::string(8, ' ') + "=0;");
  const int positives = (cv.QSuffix ? 2 : 1) * s;
  for (int k = 0; k < positives; ++k) out.push_back(std::string(7, ' ') + ">0;");
  if (static_cast<int>(out.size()) > ncons) out.resize(static_cast<std::size_t>(std::max(ncons, 0)));
  return out;
}

// Writes the label of `code` into the 4-character field at `pos`.
void put_label(char* stmt, int pos, int code) {
  std::memset(stmt + pos, ' ', 4);
  int at = pos;
  PUTLAB(code, stmt, at);
}

// The generators' view of the current group.
class Generator {
 public:
  Generator(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* rows, float* rhs,
            int text_position)
      : run_(run),
        b_(run.BWVARS),
        isp_(isp),
        isg_(isg),
        rows_(rows),
        rhs_(rhs),
        text_(run.CMDTXT.data() + text_position - 1),
        order_(run.CvRmSettings.FittingOrder),
        offset_(cvrm::free_offset(run, run.IGROUP)) {
    // Every row of the group starts empty: RM2 adds to later rows before
    // their statements are written.
    const int n = std::max(b_.NCONST, 0);
    std::fill(rows_, rows_ + static_cast<long>(n) * std::max(run.RunTotals.JLPGB, 0), 0.0f);
    std::fill(rhs_, rhs_ + n, 0.0f);
  }

  int ndv() const { return b_.NDV; }
  // Place of the b-th variable of the fitting order (1-based b).
  int order(int b) const {
    return b >= 1 && b <= static_cast<int>(order_.size()) ? order_[static_cast<std::size_t>(b - 1)] : b;
  }
  int dv_number(int b) const { return b_.DVLIST[order(b) - 1]; }
  int e_label(int b) const { return 20000 + b_.ELIST[order(b) - 1]; }
  int phi(int x, int y) const { return isp_[cvrm::packed(x, y) - 1]; }
  int gamma(int row, int column) const { return isg_[static_cast<long>(column - 1) * b_.M + row - 1]; }

  // Starts constraint `k` (0-based in the group): the row is cleared.
  char* start(int k, int length) {
    k_ = k;
    char* stmt = text_ + start_of_[static_cast<std::size_t>(k)];
    if (static_cast<int>(start_of_.size()) <= k + 1) start_of_.resize(static_cast<std::size_t>(k + 2), 0);
    start_of_[static_cast<std::size_t>(k + 1)] = start_of_[static_cast<std::size_t>(k)] + length;
    return stmt;
  }
  float* row() const { return rows_ + static_cast<long>(k_) * run_.RunTotals.JLPGB; }
  // Adds `c` at the parameter of group code `code` (Gamma codes already
  // shifted past the Phi parameters); a code that is not free is skipped.
  void add(int code, float c) const {
    if (code <= 0 || offset_ + code > run_.RunTotals.JLPGB) return;
    row()[offset_ + code - 1] += c;
  }
  void add_phi(int x, int y, float c) const { add(phi(x, y), c); }
  // Adds `c` at Phi(x, y) in constraint `k` (an earlier or later row).
  void add_phi_in(int k, int x, int y, float c) const {
    const int code = phi(x, y);
    if (code <= 0 || offset_ + code > run_.RunTotals.JLPGB) return;
    rows_[static_cast<long>(k) * run_.RunTotals.JLPGB + offset_ + code - 1] += c;
  }
  // The F label of the variable at place `pos` of the dependent-V list.
  int f_at(int pos) const { return 10000 + b_.IFLIST[pos - 1]; }
  // One link of the chain of CVCON, as constraints `k` on: the variable at
  // `at[b - 1]` against every later entry of `at` (places in the list),
  // its variance equal to its first covariance, each covariance to the
  // next. `shift` is the place of the first factor among the independent
  // variables minus one.
  int chain_row(int k, int shift, const std::vector<int>& at, int b) {
    const int n = static_cast<int>(at.size());
    const int x = at[static_cast<std::size_t>(b - 1)];
    for (int c = b + 1; c <= n; ++c, ++k) {
      const int left = at[static_cast<std::size_t>(c == b + 1 ? b - 1 : c - 2)];
      const int y = at[static_cast<std::size_t>(c - 1)];
      char* stmt = start(k, 24);
      put_label(stmt, 1, f_at(x));
      put_label(stmt, 6, f_at(left));
      put_label(stmt, 13, f_at(x));
      put_label(stmt, 18, f_at(y));
      add_phi(shift + x, shift + left, 1.0f);
      add_phi(shift + x, shift + y, -1.0f);
    }
    return k;
  }
  // The whole chain along the fitting order, from constraint `k` on.
  int chain(int k, int shift) {
    const std::vector<int> at = fitting_places();
    for (int b = 1; b < ndv(); ++b) k = chain_row(k, shift, at, b);
    return k;
  }
  std::vector<int> fitting_places() const {
    std::vector<int> at(static_cast<std::size_t>(std::max(ndv(), 0)));
    for (int b = 1; b <= ndv(); ++b) at[static_cast<std::size_t>(b - 1)] = order(b);
    return at;
  }

  // QUCON for the variable at fitting position `b`, as constraint `k`.
  void hold_error(int k, int b) {
    char* stmt = start(k, 14);
    put_label(stmt, 1, e_label(b));
    put_label(stmt, 6, e_label(b));
    const int x = b_.NIF + b_.NIV + order(b);
    add_phi(x, x, 1.0f);
  }

  Run& run_;
  const BWVarsRecord& b_;

 private:
  const std::int32_t* isp_;
  const std::int32_t* isg_;
  float* rows_;
  float* rhs_;
  char* text_;
  const std::vector<std::int32_t>& order_;
  int offset_;
  int k_ = 0;
  std::vector<int> start_of_ = std::vector<int>(1, 0);
};

}  // namespace

namespace cvrm {

int free_offset(const Run& run, int group) {
  int off = 0;
  for (int g = 1; g < group; ++g) off += run.GroupCounts[g - 1][GC_NFREE - 1];
  return off;
}

}  // namespace cvrm

void MODCON(Run& run, int& text_total, int& statement_total, int& statement_count, std::int32_t* lengths,
            char* buffer, int n, int& free_space) {
  const std::vector<std::string> t = templates(run, n);
  int total = 0;
  for (const std::string& s : t) total += static_cast<int>(s.size());
  statement_count = static_cast<int>(t.size());
  if (total > free_space) {
    free_space = -1;
    statement_count = 0;
    return;
  }
  int at = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    std::memcpy(buffer + at, t[i].data(), t[i].size());
    at += static_cast<int>(t[i].size());
    lengths[i] = static_cast<std::int32_t>(t[i].size());
  }
  text_total += total;
  statement_total += statement_count;
  // The group's constraints are the templates written.
  run.BWVARS.NCONST = statement_count;
}

void CVCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
           int text_position) {
  Generator gen(run, isp, isg, constraints, rhs, text_position);
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  int k = 0;
  if (cv.CvForm == 1 || cv.RmForm == 1) k = gen.chain(0, gen.b_.NIV);
  if (cv.QSuffix && cv.CvForm != 4 && cv.RmForm != 4)
    gen.hold_error(k, run.SPECIFICATIONS.IANALY == 10 ? gen.ndv() : 1);
}

// The product variables follow their base variables in blocks (each base
// variable with those of its products not placed before it). Within a
// block the base variable is put first and the places after the block in
// ascending order; each product factor gets the variance of its block's
// base factor, and every factor is then chained to all later ones as in
// CVCON.
void CVCON2(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
            int text_position) {
  Generator gen(run, isp, isg, constraints, rhs, text_position);
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int p = gen.ndv(), shift = gen.b_.NIV;
  const int base = p - cv.ProductTerms;
  const std::vector<int> order = gen.fitting_places();
  std::vector<int> at(order);
  int k = 0, block_start = 1, block_size = std::max(base, 1), base_place = 0;
  for (int b = 1; b <= p; ++b) {
    if (b == block_start) {
      std::copy(order.begin() + (b - 1), order.end(), at.begin() + (b - 1));
      const int end = std::min(p, b + block_size - 1);
      std::sort(at.begin() + (b - 1), at.begin() + end);
      std::sort(at.begin() + end, at.end());
      base_place = at[static_cast<std::size_t>(b - 1)];
      block_start += block_size;
      block_size = std::max(block_size - 1, 1);
    }
    const int place = at[static_cast<std::size_t>(b - 1)];
    if (gen.f_at(place) - 10000 > base) {
      char* stmt = gen.start(k++, 24);
      put_label(stmt, 1, gen.f_at(base_place));
      put_label(stmt, 6, gen.f_at(base_place));
      put_label(stmt, 13, gen.f_at(place));
      put_label(stmt, 18, gen.f_at(place));
      gen.add_phi(shift + base_place, shift + base_place, 1.0f);
      gen.add_phi(shift + place, shift + place, -1.0f);
    }
    k = gen.chain_row(k, shift, at, b);
  }
  if (cv.QSuffix && cv.CvForm != 4 && cv.RmForm != 4)
    gen.hold_error(k, run.SPECIFICATIONS.IANALY == 10 ? gen.ndv() : 1);
}

void RMCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
           int text_position) {
  Generator gen(run, isp, isg, constraints, rhs, text_position);
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const BWVarsRecord& b = run.BWVARS;
  const bool rm2 = cv.RmForm == 2, rm3 = cv.RmForm == 3, q = cv.QSuffix;
  std::string previous;  // the terms of the previous statement from its "=" on
  int k = 0;
  for (int s = 1; s <= gen.ndv(); ++s) {
    // A product variable of RM,2 has no intercept to constrain.
    if (gen.gamma(gen.order(s), 1) <= 0) continue;
    const int length = rm2 ? 12 * (s + 1) : 24;
    char* stmt = gen.start(k++, length);
    const int v = gen.dv_number(s);
    put_label(stmt, 1, v);
    put_label(stmt, 6, 999);
    gen.add(b.NFPHI + gen.gamma(gen.order(s), 1), 1.0f);
    int x = gen.order(s) + 1;
    // RM3Q: the first variable of the order holds the chain's independent
    // factor; every other one its own D, whose list leaves that variable
    // out (a variable after it in the dependent list sits one place lower).
    if (rm3 && q) {
      const int first = gen.order(1), place = gen.order(s);
      x = s == 1 ? b.NIV + 1 : b.NIF + b.NIV + b.NE + (place < first ? place : place - 1);
    }
    gen.add_phi(x, x, -1.0f);
    if (rm2) {
      // The previous statement's terms, then the variance of this one in
      // every later constraint of the section.
      if (s > 1) std::memcpy(stmt + 11, previous.data(), previous.size() - 1);
      for (int later = s; later < gen.ndv(); ++later) gen.add_phi_in(later, x, x, -1.0f);
    }
    int code = 10000 + v;
    if (rm3 && !q) code = 20000 + v;
    if (rm3 && q && s > 1) code = 30000 + v;
    put_label(stmt, length - 11, code);
    put_label(stmt, length - 6, code);
    if (rm2) previous.assign(stmt + 11, static_cast<std::size_t>(length - 11));
  }
  if (cv.RmForm == 1) k = gen.chain(k, 1);
  if (q) gen.hold_error(k, 1);
}

void CONSTR4(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
             int text_position, double* work) {
  Generator gen(run, isp, isg, constraints, rhs, text_position);
  const BWVarsRecord& b = run.BWVARS;
  const int ne = b.NE, e = b.NIF + b.NIV;
  for (int g = 1; g <= ne; ++g) {
    const bool end = g == 1 || g == ne;
    const int terms = ne == 1 ? 1 : end ? 2 : 3;
    char* stmt = gen.start(g - 1, terms == 3 ? 38 : 26);
    std::vector<int> others;
    if (g < ne) others.push_back(g + 1);
    if (g == ne && g > 1) others.push_back(g - 1);
    if (!end) others.push_back(g - 1);
    put_label(stmt, 1, gen.e_label(g));
    put_label(stmt, 6, gen.e_label(g));
    gen.add_phi(e + gen.order(g), e + gen.order(g), 1.0f);
    for (std::size_t t = 0; t < others.size(); ++t) {
      const int at = 12 * static_cast<int>(t + 1);
      put_label(stmt, at + 1, gen.e_label(g));
      put_label(stmt, at + 6, gen.e_label(others[t]));
      gen.add_phi(e + gen.order(g), e + gen.order(others[t]), 1.0f);
    }
  }
  // The codes of the covariances of adjacent errors, for DEFLCV4.
  for (int k = 2; k <= gen.ndv(); ++k) work[k - 1] = gen.phi(e + gen.order(k - 1), e + gen.order(k));
}

void PRTCON(Run& run, int group, int nconst, const std::int32_t* lengths, const char* text, int unit) {
  if (nconst <= 0 || lengths == nullptr || text == nullptr) return;
  auto line = [&](std::string_view s) { run.units.write_line(unit, s); };
  line("");
  line(run.NGRDEF < 2 ? std::string(" CONSTRAINTS GENERATED")
                      : " CONSTRAINTS GENERATED IN GROUP" + edit_I(group, 3));
  const char* stmt = text;
  for (int k = 0; k < nconst; stmt += lengths[k], ++k)
    for (int at = 0; at < lengths[k]; at += 72)
      line(" " + std::string(stmt + at, static_cast<std::size_t>(std::min(72, lengths[k] - at))));
}

}  // namespace zav
