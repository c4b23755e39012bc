// The generated /CONSTRAINTS text of a binary or trinary regression model:
// one 26-character statement per neighbouring pair of regressors,
//   "(Vd  ,Vc  )-(Vd  ,Vc+1)=0;"
// with the first dependent V d and the c-th and (c+1)-th independent V's,
// each label at a fixed position and blanks elsewhere. Phase 2 completes
// the signs and the constraint rows (BINCON2).
#include <algorithm>
#include <cstring>

#include "model/model.h"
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

}  // namespace zav
