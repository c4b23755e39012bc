/*
 * Holds the copying, text and indexing rules of the equation tables. make_tables() sizes and
 * clears the tables, after which term() and variance() turn a row and column into a position in a
 * flat array and return null when that position lies outside it. Label texts live in fixed
 * nine-byte slots that are converted to and from strings.
 */
#include "common/equation_tables.h"

#include <algorithm>
#include <cstring>

namespace {

// The bound on n stops the scan even when all nine bytes are in use without a terminator.
std::string slot_text(const std::array<char, 9>& slot) {
  std::size_t n = 0;
  while (n < slot.size() && slot[n] != '\0') ++n;
  return std::string(slot.data(), n);
}

// At most 8 characters and the terminator.
void set_slot_text(std::array<char, 9>& slot, const std::string& text) {
  // Clearing first removes the tail of a longer old text and supplies the terminator.
  slot.fill('\0');
  std::memcpy(slot.data(), text.data(), std::min<std::size_t>(text.size(), slot.size() - 1));
}

}  // namespace

// Copying next through this same constructor clones the whole chain, so no cell is shared; the
// recursion is as deep as the chain is long.
TermCell::TermCell(const TermCell& other)
    : predictorKind(other.predictorKind),
      dependentKind(other.dependentKind),
      state(other.state),
      predictorNumber(other.predictorNumber),
      dependentNumber(other.dependentNumber),
      cleared20(other.cleared20),
      marked(other.marked),
      word28(other.word28),
      cleared32(other.cleared32),
      value(other.value),
      next(other.next ? std::make_unique<TermCell>(*other.next) : nullptr),
      word52(other.word52) {}

TermCell& TermCell::operator=(const TermCell& other) {
  if (this != &other) {
    // The copy is complete before this cell changes, so other may even be a cell in this one's own
    // chain.
    TermCell copy(other);
    *this = std::move(copy);
  }
  return *this;
}

std::string LabelEntry::label() const { return slot_text(primaryText); }
std::string LabelEntry::code_name() const { return slot_text(secondaryText); }
void LabelEntry::set_label(const std::string& text) { set_slot_text(primaryText, text); }
void LabelEntry::set_code_name(const std::string& text) { set_slot_text(secondaryText, text); }

const TermCell* GroupEquationTable::term(int i, int j) const {
  const long at = static_cast<long>(i) * stride() + j;
  if (i < 0 || j < 0 || at >= static_cast<long>(terms.size())) return nullptr;
  return &terms[static_cast<std::size_t>(at)];
}

TermCell* GroupEquationTable::term(int i, int j) {
  return const_cast<TermCell*>(static_cast<const GroupEquationTable*>(this)->term(i, j));
}

// Cells form a lower triangle counted from 1: (1,1) is at 0, (2,1) at 1, (2,2) at 2 and (3,2) at
// 4. Callers must pass the larger index first, since j > i gives null.
const TermCell* GroupEquationTable::variance(int i, int j) const {
  if (i < 1 || j < 1 || j > i) return nullptr;
  const long at = static_cast<long>(i) * (i - 1) / 2 + j - 1;
  if (at >= static_cast<long>(varianceCells.size())) return nullptr;
  return &varianceCells[static_cast<std::size_t>(at)];
}

TermCell* GroupEquationTable::variance(int i, int j) {
  return const_cast<TermCell*>(static_cast<const GroupEquationTable*>(this)->variance(i, j));
}

// Earlier cells and labels are discarded. With 4 measured, 1 factor and a constant of 1,
// gammaColumns is 6 and n is 7, giving 28 variance cells, the last being (7,7) at 27.
void GroupEquationTable::make_tables(int measured, int factors, int constant) {
  measuredCount = measured;
  factorCount = factors;
  hasConstant = constant;
  const int R = rows();
  const int W = stride();
  terms.assign(static_cast<std::size_t>(R * (W + 1)), TermCell{});
  gammaColumns = measured + factors + constant;
  const int n = gammaColumns + 1;
  varianceCells.assign(static_cast<std::size_t>(n * (n + 1) / 2), TermCell{});
  independentLabels.assign(static_cast<std::size_t>(W), LabelEntry{});
  dependentColumnLabels.assign(static_cast<std::size_t>(R - 1), LabelEntry{});
  dependentRowLabels.assign(static_cast<std::size_t>(R - 1), LabelEntry{});
  variableNumbers.assign(static_cast<std::size_t>(measured), 0);
}
