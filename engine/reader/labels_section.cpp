// /LABELS: LABSYN reads the section into the group's label table in the
// pre-pass, DUPLBL rejects two variables with the same label, and CLABEL
// (with CLAB and BKLAB) builds the printed label list of the model's V's
// and F's in phase 1 and writes it to the interface file.
//
// Label table: 8 characters an entry, blank-filled; entry k is V k for k up
// to NVLAB, entry NVLAB + 1 is V999, entry NVLAB + 1 + k is F k.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// The variable of entry i: its letter and number.
void entry_variable(const Run& run, int i, char& letter, int& number) {
  if (i > run.NVLAB + 1) {
    letter = 'F';
    number = i - run.NVLAB - 1;
  } else if (i == run.NVLAB + 1) {
    letter = 'V';
    number = 999;
  } else {
    letter = 'V';
    number = i;
  }
}

int trimmed_length(const char* p, int n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

}  // namespace

void LABSYN(Run& run, const SectionStatements& s, char* table, int& size, int& capacity) {
  bool ignored = false;
  const char* text = s.text;
  for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
    const int len = s.lengths[k];
    const char letter = len > 0 ? text[0] : ' ';
    if (letter != 'V' && letter != 'F') {
      ignored = true;
      continue;
    }
    int pos = 2, term = 0;
    std::int32_t number = 0;
    double fraction = 0.0;
    GETVAL(run, pos, len, number, fraction, text, term, ValueStops{'=', '=', ';'}, 1010);
    // The entry in 64 bits: an F number near the integer limit would
    // overflow the sum.
    std::int64_t entry = 0;
    if (letter == 'F' && number > 0)
      entry = static_cast<std::int64_t>(run.NVLAB) + 1 + number;
    else if (letter == 'V' && number == 999)
      entry = static_cast<std::int64_t>(run.NVLAB) + 1;
    else if (letter == 'V' && number >= 1 && number <= run.NVLAB)
      entry = number;
    if (entry == 0) {
      ignored = true;
      continue;
    }
    if (entry > capacity) {
      capacity = -1;
      return;
    }
    if (entry > size) {
      std::memset(table + 8 * size, ' ', static_cast<std::size_t>(8 * (entry - size)));
      size = entry;
    }
    int eq = 0;
    for (int p = 1; p <= len; ++p)
      if (text[p - 1] == '=') {
        eq = p;
        break;
      }
    char* slot = table + 8 * (entry - 1);
    std::memset(slot, ' ', 8);
    int n = 0;
    if (eq > 0)
      for (int p = eq + 1; p <= len && n < 8; ++p) {
        if (text[p - 1] == ';' && p == len) break;
        slot[n++] = text[p - 1];
      }
    const int used = trimmed_length(slot, 8);
    if (letter == 'V')
      run.LongestVLabel = std::max(run.LongestVLabel, used);
    else
      run.LongestFLabel = std::max(run.LongestFLabel, used);
    if (!run.LabelsDiffer) {
      const std::string own = std::string(1, letter) + std::to_string(number);
      if (std::string(slot, static_cast<std::size_t>(used)) != own) run.LabelsDiffer = true;
    }
  }
  if (ignored && SHOWMSG(run, 2, 24)) {
    report_blank(run);
    report(run, " *** WARNING *** SOME LABELS WERE IGNORED BECAUSE THEY WERE");
    report(run, std::string(17, ' ') + "ASSIGNED TO VARIABLES WHICH DO NOT EXIST.");
  }
}

// DUPLBL: equal non-blank labels are reported pair by pair, in ascending
// entry order within each set of equal labels.
void DUPLBL(Run& run, const char* table, int size) {
  if (size <= 1) return;
  std::vector<int> order(static_cast<std::size_t>(size));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [table](int a, int b) {
    return std::memcmp(table + 8 * (a - 1), table + 8 * (b - 1), 8) < 0;
  });
  for (int i = 1; i < size; ++i) {
    const char* cur = table + 8 * (order[static_cast<std::size_t>(i)] - 1);
    const char* prev = table + 8 * (order[static_cast<std::size_t>(i - 1)] - 1);
    if (trimmed_length(cur, 8) == 0 || std::memcmp(cur, prev, 8) != 0) continue;
    run.NERR += 1;
    if (!SHOWMSG(run, 1, 103)) continue;
    char l1, l2;
    int n1, n2;
    entry_variable(run, order[static_cast<std::size_t>(i - 1)], l1, n1);
    entry_variable(run, order[static_cast<std::size_t>(i)], l2, n2);
    report_blank(run);
    report(run, std::string(" *** ERROR *** VARIABLES ") + l1 + edit_I(n1, 3) + " AND " + l2 + edit_I(n2, 3) +
                    " HAVE THE SAME LABEL:");
    report(run, std::string(15, ' ') + std::string(cur, 8));
  }
}

// CLAB: the user's labels of the model's variables; a labelled variable's
// number becomes 0.
void CLAB(Run& run, char* list, const char* table, int size, std::int32_t* numbers, int nv, int nf) {
  for (int i = 1; i <= size; ++i) {
    const char* label = table + 8 * (i - 1);
    const int n = trimmed_length(label, 8);
    if (n == 0) continue;
    char letter;
    int number;
    entry_variable(run, i, letter, number);
    const int from = letter == 'V' ? 0 : nv;
    const int to = letter == 'V' ? nv : nv + nf;
    for (int k = from; k < to; ++k) {
      if (numbers[k] != number) continue;
      char* entry = list + 8 * k;
      std::memset(entry, ' ', 8);
      std::memcpy(entry + (n <= 4 ? 2 : 0), label, static_cast<std::size_t>(n));
      numbers[k] = 0;
      break;
    }
  }
}

// BKLAB: the default name of every model variable without a user label:
// blanks in columns 1-3, the letter in column 4, the digits from column 5.
void BKLAB(char* list, const std::int32_t* numbers, int nv, int nf) {
  for (int k = 0; k < nv + nf; ++k) {
    if (numbers[k] == 0) continue;
    char* entry = list + 8 * k;
    std::memset(entry, ' ', 8);
    entry[3] = k < nv ? 'V' : 'F';
    const std::string digits = std::to_string(numbers[k]);
    std::memcpy(entry + 4, digits.data(), std::min<std::size_t>(4, digits.size()));
  }
}

int CLABEL(Run& run, char* list, const char* table, int size) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<std::int32_t> numbers;
  numbers.insert(numbers.end(), b.DVLIST, b.DVLIST + b.NDV);
  numbers.insert(numbers.end(), b.IVLIST, b.IVLIST + b.NIV);
  const int nv = static_cast<int>(numbers.size());
  std::sort(numbers.begin(), numbers.end());
  numbers.insert(numbers.end(), b.DFLIST, b.DFLIST + b.NDF);
  numbers.insert(numbers.end(), b.IFLIST, b.IFLIST + b.NIF);
  const int nf = static_cast<int>(numbers.size()) - nv;
  std::sort(numbers.begin() + nv, numbers.end());
  std::memset(list, ' ', static_cast<std::size_t>(8 * (nv + nf)));
  if (size > 0) CLAB(run, list, table, size, numbers.data(), nv, nf);
  BKLAB(list, numbers.data(), nv, nf);
  ZVIALF(run, "LABELS FOR V", list, nv);
  ZVIALF(run, "LABELS FOR F", list + 8 * nv, nf);
  return nv + nf;
}

}  // namespace zav
