// The model file: writer and checked reader of the group blocks. Block k:
// the 1912-byte record; its category list, delete list and data header when
// their switches say so; for a group that is not a reliability analysis the
// equation table (a zero word, the 76-byte image and, with terms, every array
// at its stored size), the covariance table and the model's variable map;
// for a reliability analysis its scale variables; the factor analysis's use
// list; then the list blocks of the constraints, bounds and tests.
#include "documents/model_file.h"

#include <cstring>

#include "common/byte_codec.h"

namespace {

using zav_bytes::get_f64;
using zav_bytes::get_i16;
using zav_bytes::get_i32;
using zav_bytes::put_f64;
using zav_bytes::put_i16;
using zav_bytes::put_i32;

// These are sizes on disk, not sizeof of the C++ types. The named fields of a cell fill bytes
// 0..47 and 52..55, so bytes 48..51 go out as zero and are ignored on reading.
constexpr std::size_t kCellSize = 56;
// Two 9-byte texts, a 16-bit number at 18 and a 32-bit kind at 20: 9 + 9 + 2 + 4 = 24, with no
// gap.
constexpr std::size_t kLabelSize = 24;
// Only bytes 0..19 and 44..59 of this image carry fields; the others are written as zero and not
// looked at by the reader.
constexpr std::size_t kEquationImageSize = 76;
constexpr std::size_t kCovarianceImageSize = 40;
constexpr std::size_t kMapImageSize = 24;
constexpr std::size_t kNodeImageSize = 20;

// ---- writing ------------------------------------------------------------

class Out {
 public:
  void bytes(const std::uint8_t* p, std::size_t n) { m_bytes.insert(m_bytes.end(), p, p + n); }
  void i32(std::int32_t v) {
    std::uint8_t b[4];
    put_i32(b, 0, v);
    bytes(b, 4);
  }
  // Writes exactly `count` words whatever the vector holds: a short vector is padded with zeros, a
  // long one is cut. The reader takes the length from a count stored earlier in the block, so
  // writing v.size() words instead could shift everything that follows.
  void ints(const std::vector<std::int32_t>& v, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) i32(k < v.size() ? v[k] : 0);
  }
  // Moves the buffer out, so it has to be the last call on an Out.
  std::vector<std::uint8_t> take() { return std::move(m_bytes); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// read_cell uses the same offsets; a field that is moved or added here must change there too, or
// saved cells come back with their words mixed up.
void put_cell(Out& out, const TermCell& c) {
  std::uint8_t b[kCellSize] = {};
  put_i32(b, 0, c.predictorKind);
  put_i32(b, 4, c.dependentKind);
  put_i32(b, 8, c.state);
  put_i32(b, 12, c.predictorNumber);
  put_i32(b, 16, c.dependentNumber);
  put_i32(b, 20, c.cleared20);
  put_i32(b, 24, c.marked);
  put_i32(b, 28, c.word28);
  put_f64(b, 32, c.cleared32);
  put_f64(b, 40, c.value);
  put_i32(b, 52, c.word52);
  out.bytes(b, kCellSize);
}

// Pads with zero cells up to `count`, for the same reason as Out::ints: the reader computes the
// number of cells from the counts in the table image and not from the array.
void put_cells(Out& out, const std::vector<TermCell>& cells, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (k < cells.size())
      put_cell(out, cells[k]);
    else {
      const std::uint8_t zero[kCellSize] = {};
      out.bytes(zero, kCellSize);
    }
  }
}

// Entries beyond the end of `labels` become 24 zero bytes, which read back as two empty texts,
// number 0 and kind 0.
void put_labels(Out& out, const std::vector<LabelEntry>& labels, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    std::uint8_t b[kLabelSize] = {};
    if (k < labels.size()) {
      std::memcpy(b, labels[k].primaryText.data(), 9);
      std::memcpy(b + 9, labels[k].secondaryText.data(), 9);
      put_i16(b, 18, labels[k].number);
      put_i32(b, 20, labels[k].kind);
    }
    out.bytes(b, kLabelSize);
  }
}

// Cells of the packed lower triangle with its diagonal, for gammaColumns + 1 rows. With 4 Gamma
// columns n is 5 and the result 5 * 6 / 2 = 15. read_equation_table computes the same count, so
// the two must change together.
std::size_t triangle_cells(std::int32_t gammaColumns) {
  const std::size_t n = static_cast<std::size_t>(gammaColumns) + 1;
  return n * (n + 1) / 2;
}

void put_equation_table(Out& out, const GroupEquationTable& t) {
  out.i32(0);
  std::uint8_t b[kEquationImageSize] = {};
  put_i32(b, 0, t.rebuilt);
  put_i32(b, 4, t.hasConstant);
  put_i32(b, 8, t.measuredCount);
  put_i32(b, 12, t.factorCount);
  // The flag comes from has_terms(), the same test that decides below whether the arrays follow,
  // so the flag and the data cannot disagree.
  put_i32(b, 16, t.has_terms() ? 1 : 0);
  put_i32(b, 44, t.gammaColumns);
  put_i32(b, 48, t.gammaRows);
  put_i32(b, 52, t.betaRows);
  put_i32(b, 56, t.betaColumns);
  out.bytes(b, kEquationImageSize);
  // A table without terms ends here, after 4 + 76 = 80 bytes.
  if (!t.has_terms()) return;
  const std::size_t R = static_cast<std::size_t>(t.rows());
  const std::size_t W = static_cast<std::size_t>(t.stride());
  // The array lengths come from rows() and stride(), while the reader derives them from the stored
  // counts as R = measured + factors + 1 and W = R + constant. Both must give the same numbers: 3
  // measured variables, 1 factor and no constant make R = 5, W = 5 and 5 * 6 = 30 term cells.
  put_cells(out, t.terms, R * (W + 1));
  put_labels(out, t.dependentRowLabels, R - 1);
  put_labels(out, t.dependentColumnLabels, R - 1);
  put_labels(out, t.independentLabels, W);
  out.ints(t.gammaCodes, static_cast<std::size_t>(t.gammaRows) * static_cast<std::size_t>(t.gammaColumns));
  out.ints(t.betaCodes, static_cast<std::size_t>(t.betaRows) * static_cast<std::size_t>(t.betaColumns));
  put_cells(out, t.varianceCells, triangle_cells(t.gammaColumns));
  out.ints(t.variableNumbers, static_cast<std::size_t>(t.measuredCount));
}

// Bytes 0..3 of this image stay zero and are skipped on reading. The flags that follow are as many
// as flag_count() says, with a negative count taken as none.
void put_covariance_table(Out& out, const GroupCovarianceTable& c) {
  std::uint8_t b[kCovarianceImageSize] = {};
  put_i32(b, 4, c.independentMeasured);
  put_i32(b, 8, c.independentFactors);
  put_i32(b, 12, c.dependentMeasured);
  put_i32(b, 16, c.dependentFactors);
  put_i32(b, 20, c.hasConstant);
  put_i32(b, 24, c.freeGammaCount);
  put_i32(b, 28, c.freeBetaCount);
  put_i32(b, 32, c.freePhiCount);
  put_i32(b, 36, c.variancesWanted);
  out.bytes(b, kCovarianceImageSize);
  out.ints(c.dependentFlags, static_cast<std::size_t>(std::max(0, c.flag_count())));
}

// The two list lengths are taken from the vectors themselves, so the counts in the image match the
// words that follow it.
void put_variable_map(Out& out, const ModelVariableMap& m) {
  std::uint8_t b[kMapImageSize] = {};
  put_i32(b, 0, m.selectionChanged);
  put_i32(b, 4, m.availableVariables);
  put_i32(b, 8, static_cast<std::int32_t>(m.selectedVariables.size()));
  put_i32(b, 12, static_cast<std::int32_t>(m.factorNumbers.size()));
  out.bytes(b, kMapImageSize);
  out.ints(m.selectedVariables, m.selectedVariables.size());
  out.ints(m.factorNumbers, m.factorNumbers.size());
}

// Each entry is a 20-byte node with its kind and size, then the text and one zero byte. read_list
// takes size - 1 bytes for the text with its zero, so the size word must be the text length plus
// 2: for "V1" it is 4 and 3 bytes follow.
void put_list(Out& out, const NamedEntryList& list) {
  out.i32(static_cast<std::int32_t>(list.size()));
  for (const NamedEntry& e : list) {
    std::uint8_t b[kNodeImageSize] = {};
    put_i32(b, 0, e.kind);
    put_i32(b, 4, e.text_size());
    out.bytes(b, kNodeImageSize);
    out.bytes(reinterpret_cast<const std::uint8_t*>(e.text.data()), e.text.size());
    const std::uint8_t zero = 0;
    out.bytes(&zero, 1);
  }
}

bool on(const ModelGroupRecord& r, model_field::I16 f) { return get(r, f) != 0; }

}  // namespace

// Builds the blocks in memory and leaves `contents` untouched. The order of the parts below is the
// format: nothing in a block tells where a part begins, so the reader finds each one only by
// taking the same steps in the same order.
std::vector<std::uint8_t> WriteModelFile(const ModelContents& contents) {
  Out out;
  for (const ModelGroup& g : contents.groupList) {
    // Pointer words and the use count are changed in this copy only; the switches and the other
    // counts below are read from the group's own record.
    ModelGroupRecord image = g.record;
    // All pointer words are cleared first and the presence word is set after them; the other way
    // round the loop would wipe it again.
    for (std::size_t word : kRecordPointerWords) image.set_i32(word, 0);
    image.set_i32(SpecificationsRecord::dataHeader, g.dataHeader ? 1 : 0);
    // The use list is stored only for a factor analysis; elsewhere its count is 0.
    if (!(on(g.record, EFARecord::efaOn) && get(g.record, EFARecord::useCount) > 0))
      set(image, EFARecord::useCount, 0);
    out.bytes(image.bytes.data(), ModelGroupRecord::kSize);
    const ModelGroupRecord& r = g.record;
    if (on(r, SpecificationsRecord::categoryOn))
      out.ints(g.categoryList,
               static_cast<std::size_t>(std::max(0, get(r, SpecificationsRecord::categoryCount))));
    if (on(r, SpecificationsRecord::deleteOn))
      out.ints(g.deleteList,
               static_cast<std::size_t>(std::max(0, get(r, SpecificationsRecord::deleteCount))));
    // The header goes out through a local copy, so clearing the word at 148 does not touch the
    // header in memory.
    if (g.dataHeader) {
      std::uint8_t header[DataSheetHeader::kSize];
      std::memcpy(header, g.dataHeader->bytes.data(), DataSheetHeader::kSize);
      put_i32(header, 148, 0);
      out.bytes(header, DataSheetHeader::kSize);
      // The number of name slots comes from the header's own variable_count(), because the reader
      // works it out from the same header bytes. A variable that has no entry in `names` gets a
      // slot of zeros.
      const std::int32_t names = g.dataHeader->variable_count();
      for (std::int32_t k = 0; k < names; ++k) {
        std::array<char, kNameSlotSize> slot{};
        if (static_cast<std::size_t>(k) < g.dataHeader->names.size())
          slot = g.dataHeader->names[static_cast<std::size_t>(k)];
        out.bytes(reinterpret_cast<const std::uint8_t*>(slot.data()), kNameSlotSize);
      }
    }
    // Tables are found by the record's group number, not by the position in the list. The reader
    // expects block k to carry group number k, so a saved model reads back only when the groups
    // stand in the order 0, 1, 2 and so on.
    const std::size_t slot = static_cast<std::size_t>(g.group_number());
    if (!on(r, ReliabilityRecord::reliabilityOn)) {
      put_equation_table(out, contents.equationTables.at(slot));
      put_covariance_table(out, contents.covarianceTables.at(slot));
      // The variable map belongs to the whole model, yet it is repeated in the block of each group
      // that is not a reliability analysis. On reading, each copy replaces the one before, so the
      // last one stays.
      put_variable_map(out, contents.variableMap);
    } else {
      out.ints(g.scaleVariables,
               static_cast<std::size_t>(std::max(0, get(r, ReliabilityRecord::scaleCount))));
    }
    if (on(r, EFARecord::efaOn) && get(r, EFARecord::useCount) > 0)
      out.ints(g.useVariables, static_cast<std::size_t>(get(r, EFARecord::useCount)));
    if (on(r, ConstraintsRecord::hasConstraints)) put_list(out, g.constraintList);
    if (on(r, InequalityRecord::hasInequalities)) put_list(out, g.inequalityList);
    if (on(r, WaldTestRecord::waldOn)) {
      put_list(out, g.waldNoFixList);
      put_list(out, g.waldAprioriList);
    }
    // Both switches must be on for these lists; read_group tests the same pair, and a list written
    // under a looser condition would be taken there for the next part.
    if (on(r, LMTestRecord::lmTestOn) && on(r, LMTestRecord::lmAprioriOn)) put_list(out, g.lmAprioriList);
    if (on(r, LMTestRecord::lmTestOn) && on(r, LMTestRecord::lmBlockOn)) {
      put_list(out, g.lmBlockList);
      put_list(out, g.lmLagList);
    }
  }
  return out.take();
}

// ---- reading ------------------------------------------------------------

namespace {

// A cursor that refuses to read past the end.
class In {
 public:
  // Keeps a reference to the buffer, which must therefore outlive the cursor.
  explicit In(const std::vector<std::uint8_t>& b) : m_b(b) {}
  std::size_t left() const { return m_b.size() - m_at; }
  // take() does no check of its own, so a call of one of the two has() functions, or of a function
  // that uses them, must come before it.
  bool has(std::size_t n) const { return n <= left(); }
  // Room for `count` items of `size` bytes, checked before anything is made.
  bool has(std::int64_t count, std::size_t size) const {
    // Dividing the bytes left instead of multiplying count by size keeps the test free of
    // overflow. With 100 bytes left and items of 56 bytes one item fits, since 100 / 56 is 1; a
    // negative count is refused.
    return count >= 0 && static_cast<std::uint64_t>(count) <= left() / size;
  }
  const std::uint8_t* take(std::size_t n) {
    const std::uint8_t* p = m_b.data() + m_at;
    m_at += n;
    return p;
  }
  bool i32(std::int32_t& v) {
    if (!has(4)) return false;
    v = get_i32(take(4), 0);
    return true;
  }
  // The room is tested before resize(), so a huge count in a damaged file fails without allocating
  // memory for it. A refused count leaves `v` as it was, and a count of 0 empties it.
  bool ints(std::int64_t count, std::vector<std::int32_t>& v) {
    if (!has(count, 4)) return false;
    v.resize(static_cast<std::size_t>(count));
    for (auto& x : v) x = get_i32(take(4), 0);
    return true;
  }

 private:
  const std::vector<std::uint8_t>& m_b;
  std::size_t m_at = 0;
};

bool ends_in_field(const std::uint8_t* p, std::size_t width) { return std::memchr(p, 0, width) != nullptr; }

TermCell read_cell(const std::uint8_t* b) {
  TermCell c;
  c.predictorKind = get_i32(b, 0);
  c.dependentKind = get_i32(b, 4);
  c.state = get_i32(b, 8);
  c.predictorNumber = get_i32(b, 12);
  c.dependentNumber = get_i32(b, 16);
  c.cleared20 = get_i32(b, 20);
  c.marked = get_i32(b, 24);
  c.word28 = get_i32(b, 28);
  c.cleared32 = get_f64(b, 32);
  c.value = get_f64(b, 40);
  c.word52 = get_i32(b, 52);
  return c;
}

bool read_cells(In& in, std::int64_t count, std::vector<TermCell>& cells) {
  if (!in.has(count, kCellSize)) return false;
  cells.clear();
  cells.reserve(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) cells.push_back(read_cell(in.take(kCellSize)));
  return true;
}

// A text has to hold a zero among its 9 bytes, so it is at most 8 characters long. A failure
// halfway leaves `labels` partly filled, which does no harm because ReadModelFile drops the whole
// scratch model.
bool read_labels(In& in, std::int64_t count, std::vector<LabelEntry>& labels) {
  if (!in.has(count, kLabelSize)) return false;
  labels.assign(static_cast<std::size_t>(count), LabelEntry{});
  for (LabelEntry& e : labels) {
    const std::uint8_t* b = in.take(kLabelSize);
    if (!ends_in_field(b, 9) || !ends_in_field(b + 9, 9)) return false;
    std::memcpy(e.primaryText.data(), b, 9);
    std::memcpy(e.secondaryText.data(), b + 9, 9);
    e.number = get_i16(b, 18);
    e.kind = get_i32(b, 20);
  }
  return true;
}

// Reads what put_equation_table wrote. The leading word must be present, but its value is not
// tested.
bool read_equation_table(In& in, GroupEquationTable& t) {
  std::int32_t lead = 0;
  if (!in.i32(lead) || !in.has(kEquationImageSize)) return false;
  const std::uint8_t* b = in.take(kEquationImageSize);
  t = GroupEquationTable{};
  t.rebuilt = get_i32(b, 0);
  t.hasConstant = get_i32(b, 4);
  t.measuredCount = get_i32(b, 8);
  t.factorCount = get_i32(b, 12);
  const bool terms = get_i32(b, 16) != 0;
  t.gammaColumns = get_i32(b, 44);
  t.gammaRows = get_i32(b, 48);
  t.betaRows = get_i32(b, 52);
  t.betaColumns = get_i32(b, 56);
  // Without terms no arrays follow, and the counts in the image are taken over unchecked.
  if (!terms) return true;
  // Widened to 64 bits so that adding counts from the file cannot overflow.
  const std::int64_t nV = t.measuredCount, nF = t.factorCount, c = t.hasConstant;
  // The stored sizes must agree with each other before an array length is built from them. For 6
  // measured variables, 2 factors and a constant, Gamma has 9 columns, Beta is square, and Gamma
  // has as many rows as Beta, at most 8. As gammaColumns is a 32-bit value equal to the sum, the
  // products below fit in 64 bits.
  if (nV < 0 || nF < 0 || (c != 0 && c != 1) || t.gammaColumns != nV + nF + c || t.gammaRows != t.betaRows ||
      t.betaRows != t.betaColumns || t.gammaRows < 0 || t.gammaRows > nV + nF)
    return false;
  // With 6 variables, 2 factors and a constant: R = 9, W = 10 and n = 10, hence 9 * 11 = 99 term
  // cells and 10 * 11 / 2 = 55 variance cells.
  const std::int64_t R = nV + nF + 1, W = R + c, n = t.gammaColumns + 1;
  // The && chain runs from left to right and stops at the first failure, so its order is the order
  // of the arrays in the file.
  return read_cells(in, R * (W + 1), t.terms) && read_labels(in, R - 1, t.dependentRowLabels) &&
         read_labels(in, R - 1, t.dependentColumnLabels) && read_labels(in, W, t.independentLabels) &&
         in.ints(static_cast<std::int64_t>(t.gammaRows) * t.gammaColumns, t.gammaCodes) &&
         in.ints(static_cast<std::int64_t>(t.betaRows) * t.betaColumns, t.betaCodes) &&
         read_cells(in, n * (n + 1) / 2, t.varianceCells) && in.ints(nV, t.variableNumbers);
}

bool read_covariance_table(In& in, GroupCovarianceTable& c, const GroupEquationTable& t) {
  if (!in.has(kCovarianceImageSize)) return false;
  const std::uint8_t* b = in.take(kCovarianceImageSize);
  c = GroupCovarianceTable{};
  c.independentMeasured = get_i32(b, 4);
  c.independentFactors = get_i32(b, 8);
  c.dependentMeasured = get_i32(b, 12);
  c.dependentFactors = get_i32(b, 16);
  c.hasConstant = get_i32(b, 20);
  c.freeGammaCount = get_i32(b, 24);
  c.freeBetaCount = get_i32(b, 28);
  c.freePhiCount = get_i32(b, 32);
  c.variancesWanted = get_i32(b, 36);
  for (std::int32_t v :
       {c.independentMeasured, c.independentFactors, c.dependentMeasured, c.dependentFactors, c.hasConstant})
    if (v < 0) return false;
  // Summed in 64 bits, as the five counts come straight from the file. The negative ones were
  // refused above, since one of them could otherwise offset another and still give a plausible
  // sum.
  const std::int64_t flags = static_cast<std::int64_t>(c.independentMeasured) + c.independentFactors +
                             c.dependentMeasured + c.dependentFactors + c.hasConstant;
  // With terms the counts describe the same rows as the equation table.
  if (t.has_terms() && (flags != static_cast<std::int64_t>(t.measuredCount) + t.factorCount + t.hasConstant ||
                        c.dependentMeasured + c.dependentFactors != t.gammaRows))
    return false;
  return in.ints(flags, c.dependentFlags);
}

bool read_variable_map(In& in, ModelVariableMap& m) {
  if (!in.has(kMapImageSize)) return false;
  const std::uint8_t* b = in.take(kMapImageSize);
  m = ModelVariableMap{};
  m.selectionChanged = get_i32(b, 0);
  m.availableVariables = get_i32(b, 4);
  const std::int32_t selected = get_i32(b, 8);
  const std::int32_t factors = get_i32(b, 12);
  // A count of zero or less reads nothing and leaves the list empty; only a positive count has to
  // fit in the bytes left.
  if (selected > 0 && !in.ints(selected, m.selectedVariables)) return false;
  if (factors > 0 && !in.ints(factors, m.factorNumbers)) return false;
  return true;
}

bool read_list(In& in, NamedEntryList& list) {
  std::int32_t count = 0;
  // An entry takes at least 21 bytes, the node and the closing zero of an empty text, which gives
  // a cheap upper bound for `count` before the loop starts.
  if (!in.i32(count) || !in.has(count, kNodeImageSize + 1)) return false;
  list.clear();
  for (std::int32_t k = 0; k < count; ++k) {
    if (!in.has(kNodeImageSize)) return false;
    const std::uint8_t* b = in.take(kNodeImageSize);
    const std::int32_t kind = get_i32(b, 0);
    const std::int32_t size = get_i32(b, 4);
    // A size of 2 is an empty text. For size 5, 4 bytes are taken, text[3] must be zero and 3
    // characters are kept.
    if (size < 2 || !in.has(static_cast<std::size_t>(size) - 1)) return false;
    const std::uint8_t* text = in.take(static_cast<std::size_t>(size) - 1);
    if (text[size - 2] != 0) return false;
    append_entry(list,
                 std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size) - 2),
                 kind);
  }
  return true;
}

// The record's texts end within their fields.
bool texts_end_in_fields(const ModelGroupRecord& r) {
  using model_field::Text;
  const Text fields[] = {SpecificationsRecord::missingChar, SpecificationsRecord::title,
                         SpecificationsRecord::dataFile,    SaveDataRecord::fileName,
                         SaveDataRecord::missingText,       PrintRecord::retestFile,
                         SimulationRecord::dataPrefix,      OutputRecord::outputDataFile};
  for (const Text& f : fields)
    if (!ends_in_field(r.bytes.data() + f.offset, f.width)) return false;
  return true;
}

// Reads block `k` into a local group and appends it to the list only when every part has been
// read. The tables and the variable map are written into `m` directly, so after a failure `m` is
// of no use.
bool read_group(In& in, int k, ModelContents& m) {
  if (!in.has(ModelGroupRecord::kSize)) return false;
  ModelGroup g;
  std::memcpy(g.record.bytes.data(), in.take(ModelGroupRecord::kSize), ModelGroupRecord::kSize);
  // The presence word has to be picked up before the loop below clears it along with the other
  // pointer words; stale pointer values from a file never reach the model.
  const bool header = g.record.i32(SpecificationsRecord::dataHeader) != 0;
  for (std::size_t word : kRecordPointerWords) g.record.set_i32(word, 0);
  if (g.group_number() != k || !texts_end_in_fields(g.record)) return false;
  // A reference, not a copy: the change to the use count further down is seen through `r` as well.
  const ModelGroupRecord& r = g.record;
  if (on(r, SpecificationsRecord::categoryOn) &&
      !in.ints(get(r, SpecificationsRecord::categoryCount), g.categoryList))
    return false;
  if (on(r, SpecificationsRecord::deleteOn) &&
      !in.ints(get(r, SpecificationsRecord::deleteCount), g.deleteList))
    return false;
  if (header) {
    if (!in.has(DataSheetHeader::kSize)) return false;
    GroupDataHeader h;
    std::memcpy(h.bytes.data(), in.take(DataSheetHeader::kSize), DataSheetHeader::kSize);
    const std::int32_t names = h.variable_count();
    if (!in.has(names, kNameSlotSize)) return false;
    h.names.resize(static_cast<std::size_t>(names));
    for (auto& slot : h.names) std::memcpy(slot.data(), in.take(kNameSlotSize), kNameSlotSize);
    g.set_data_header(std::move(h));
  }
  const std::size_t slot = static_cast<std::size_t>(k);
  if (!on(r, ReliabilityRecord::reliabilityOn)) {
    GroupEquationTable& t = m.equationTables[slot];
    if (!read_equation_table(in, t) || !read_covariance_table(in, m.covarianceTables[slot], t) ||
        !read_variable_map(in, m.variableMap))
      return false;
    // The numbers stored with the table give way to the map's selected variables, up to the
    // shorter of the two lists.
    if (t.has_terms())
      for (std::size_t v = 0; v < t.variableNumbers.size() && v < m.variableMap.selectedVariables.size(); ++v)
        t.variableNumbers[v] = m.variableMap.selectedVariables[v];
  } else if (!in.ints(get(r, ReliabilityRecord::scaleCount), g.scaleVariables)) {
    return false;
  }
  if (on(r, EFARecord::efaOn) && get(r, EFARecord::useCount) > 0 &&
      !in.ints(get(r, EFARecord::useCount), g.useVariables))
    return false;
  // When no use list was read the count is set to 0, so the record does not announce entries that
  // useVariables lacks. WriteModelFile applies the same condition.
  if (!(on(r, EFARecord::efaOn) && get(r, EFARecord::useCount) > 0)) set(g.record, EFARecord::useCount, 0);
  if (on(r, ConstraintsRecord::hasConstraints) && !read_list(in, g.constraintList)) return false;
  if (on(r, InequalityRecord::hasInequalities) && !read_list(in, g.inequalityList)) return false;
  if (on(r, WaldTestRecord::waldOn) && !(read_list(in, g.waldNoFixList) && read_list(in, g.waldAprioriList)))
    return false;
  const bool lm = on(r, LMTestRecord::lmTestOn);
  if (lm && on(r, LMTestRecord::lmAprioriOn) && !read_list(in, g.lmAprioriList)) return false;
  if (lm && on(r, LMTestRecord::lmBlockOn) && !(read_list(in, g.lmBlockList) && read_list(in, g.lmLagList)))
    return false;
  m.groupList.push_back(std::move(g));
  return true;
}

}  // namespace

bool ReadModelFile(const std::vector<std::uint8_t>& bytes, ModelContents& contents) {
  // Everything is read into a scratch model, and `contents` is replaced only after the last check.
  auto read = std::make_unique<ModelContents>();
  In in(bytes);
  // The number of groups stands in the first record, so the loop starts with one block and widens
  // its limit after reading it.
  int blocks = 1;
  for (int k = 0; k < blocks; ++k) {
    if (!read_group(in, k, *read)) return false;
    if (k == 0) {
      const std::int32_t count = get(read->groupList.front().record, GroupRecordHeader::groupCount);
      if (count < 0 || count > kMaxGroups) return false;
      // A count of 0 or 1 means one block; a count of 3 gives the blocks 0, 1 and 2.
      blocks = count <= 1 ? 1 : count;
    }
  }
  // Bytes left over mean that the counts and the data do not belong together, so the file is
  // refused.
  if (in.left() != 0) return false;
  contents = std::move(*read);
  return true;
}
