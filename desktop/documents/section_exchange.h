// The exchange of a section dialog with its record: the dialog edits a
// working copy (the record's bytes and its own copies of the lists the
// record owns); OK hands the copy over (the record's old lists are
// released), Cancel drops it and the record keeps everything it had.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

#include "documents/model_group_record.h"

// The section records as the exchange sees them: where each lies in the
// group record, its size, and the lists it owns. A section that owns no
// list is a PlainSection.
template <std::size_t At, std::size_t Size>
struct PlainSection {
  static constexpr std::size_t kAt = At;
  static constexpr std::size_t kSize = Size;
  static std::array<NamedEntryList*, 0> lists(ModelGroup&) { return {}; }
};
using SaveDataSection = PlainSection<SaveDataRecord::kAt, 180>;
using PrintSection = PlainSection<PrintRecord::kAt, 220>;
using TechnicalSection = PlainSection<TechnicalRecord::kAt, 200>;
using SimulationSection = PlainSection<SimulationRecord::kAt, 104>;
using OutputSection = PlainSection<OutputRecord::kAt, 156>;

struct LMTestSection {
  static constexpr std::size_t kAt = LMTestRecord::kAt;
  static constexpr std::size_t kSize = 116;
  static auto lists(ModelGroup& g) { return std::array{&g.lmAprioriList, &g.lmBlockList, &g.lmLagList}; }
};
struct WaldTestSection {
  static constexpr std::size_t kAt = WaldTestRecord::kAt;
  static constexpr std::size_t kSize = 96;
  static auto lists(ModelGroup& g) { return std::array{&g.waldNoFixList, &g.waldAprioriList}; }
};
struct ConstraintsSection {
  static constexpr std::size_t kAt = ConstraintsRecord::kAt;
  static constexpr std::size_t kSize = 68;
  static auto lists(ModelGroup& g) { return std::array{&g.constraintList}; }
};
struct InequalitySection {
  static constexpr std::size_t kAt = InequalityRecord::kAt;
  static constexpr std::size_t kSize = 36;
  static auto lists(ModelGroup& g) { return std::array{&g.inequalityList}; }
};

template <typename Section>
class SectionExchange {
 public:
  explicit SectionExchange(ModelGroup& group) : group_(group), record_(group.record) {
    const auto from = Section::lists(group);
    for (std::size_t k = 0; k < from.size(); ++k) lists_[k] = *from[k];
  }

  // The working copy: a whole record image, so the section's fields keep
  // their offsets; only the section's bytes go back.
  ModelGroupRecord& record() { return record_; }
  NamedEntryList& list(std::size_t k = 0) { return lists_[k]; }

  // OK: the copy replaces the record's section and lists.
  void commit() {
    std::copy(record_.bytes.begin() + Section::kAt, record_.bytes.begin() + Section::kAt + Section::kSize,
              group_.record.bytes.begin() + Section::kAt);
    const auto to = Section::lists(group_);
    for (std::size_t k = 0; k < to.size(); ++k) *to[k] = std::move(lists_[k]);
    committed_ = true;
  }
  bool committed() const { return committed_; }

 private:
  ModelGroup& group_;
  ModelGroupRecord record_;
  static constexpr std::size_t kLists =
      std::tuple_size_v<decltype(Section::lists(std::declval<ModelGroup&>()))>;
  std::array<NamedEntryList, kLists> lists_;
  bool committed_ = false;
};
