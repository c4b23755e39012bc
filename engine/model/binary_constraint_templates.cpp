// The generated /CONSTRAINTS text of a binary or trinary regression model:
// one 26-character statement per neighbouring pair of regressors,
//   "(Vd  ,Vc  )-(Vd  ,Vc+1)=0;"
// with the first dependent V d and the c-th and (c+1)-th independent V's,
// each label at a fixed position and blanks elsewhere. Phase 2 completes
// the signs and the constraint rows (BINCON2).
#include <algorithm>
#include <cstring>
#include <string>

#include "base/base.h"
#include "model/cvrm_common.h"
#include "model/model.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {
namespace {

constexpr int kStatementLength = 26;

// Writes the label of `code` from position `at` of `statement`.
void label_at(char* statement, int at, int code) {
  int pos = at;
  PUTLAB(code, statement, pos);
}

}  // namespace

void BINCON1(Run& run, int& textlen, int& entries, std::int32_t& count_word, std::int32_t* lengths,
             char* text, int& room) {
  const BWVarsRecord& b = run.BWVARS;
  const int count = std::max(0, static_cast<int>(b.NCONST));
  const int total = count * kStatementLength;
  if (total > room) {
    room = -1;
    count_word = 0;
    return;
  }
  const int dv = b.DVLIST[0];
  for (int c = 1; c <= count; ++c) {
    char* s = text + static_cast<long>(c - 1) * kStatementLength;
    std::memset(s, ' ', kStatementLength);
    s[0] = '(';
    label_at(s, 1, dv);
    s[5] = ',';
    label_at(s, 6, b.IVLIST[c - 1]);
    s[10] = ')';
    s[11] = '-';
    s[12] = '(';
    label_at(s, 13, dv);
    s[17] = ',';
    label_at(s, 18, b.IVLIST[c]);
    s[22] = ')';
    std::memcpy(s + 23, "=0;", 3);
    lengths[c - 1] = kStatementLength;
  }
  count_word = count;
  textlen += total;
  entries += count;
}

void BINCON2(Run& run, double* work, double* gamma_values, float* constraints, int& position, int mode) {
  (void)mode;
  const BWVarsRecord& b = run.BWVARS;
  const int k = b.NIV, count = std::max(0, static_cast<int>(b.NCONST));
  const double scale = work[k];
  // The group's Gamma parameters follow its Phi ones among its free
  // parameters, which follow those of the earlier groups.
  const int first = cvrm::free_offset(run, run.IGROUP) + b.NFPHI;
  const std::size_t g = static_cast<std::size_t>(std::max(run.IGROUP, 1) - 1);
  char* text = nullptr;
  if (g < run.ConstraintTextStart.size() && run.ConstraintTextStart[g] > 0)
    text = run.CMDTXT.data() + run.ConstraintTextStart[g] - 1;
  for (int c = 1; c <= k; ++c) gamma_values[c - 1] = scale * work[c - 1];
  for (int c = 1; c <= std::min(count, k - 1); ++c) {
    float* row = constraints + static_cast<long long>(position + c - 2) * std::max(run.RunTotals.JLPGB, 0);
    std::fill(row, row + std::max(run.RunTotals.JLPGB, 0), 0.0f);
    const bool opposite = work[c - 1] != work[c];
    row[first + c - 1] = 1.0f;
    row[first + c] = opposite ? 1.0f : -1.0f;
    if (text != nullptr) text[static_cast<long>(c - 1) * kStatementLength + 11] = opposite ? '+' : '-';
  }
  report_blank(run);
  report(run, run.NGRDEF < 2 ? std::string(" CONSTRAINTS GENERATED")
                             : " CONSTRAINTS GENERATED IN GROUP" + edit_I(run.IGROUP, 3));
  if (text != nullptr)
    for (int c = 1; c <= count; ++c)
      report(run, " " + std::string(text + static_cast<long>(c - 1) * kStatementLength, kStatementLength));
  position += count;
}

}  // namespace zav
