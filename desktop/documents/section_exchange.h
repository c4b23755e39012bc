// The exchange of a section dialog with its record: the dialog edits a
// working copy (the record's bytes and its own copies of the lists the
// record owns); OK hands the copy over (the record's old lists are
// released), Cancel drops it and the record keeps everything it had.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "documents/model_group_record.h"

// The section records as the exchange sees them: where each lies in the
// group record, its size, and the parts of the group it owns besides its
// bytes (lists, arrays, the data header). A section that owns none is a
// PlainSection.
template <std::size_t At, std::size_t Size>
struct PlainSection {
  static constexpr std::size_t kAt = At;
  static constexpr std::size_t kSize = Size;
  static std::array<NamedEntryList*, 0> lists(ModelGroup&) { return {}; }
  static void take_parts(ModelGroup&, ModelGroup&) {}
};
using SaveDataSection = PlainSection<SaveDataRecord::kAt, 180>;
using PrintSection = PlainSection<PrintRecord::kAt, 220>;
using TechnicalSection = PlainSection<TechnicalRecord::kAt, 200>;
using SimulationSection = PlainSection<SimulationRecord::kAt, 104>;
using OutputSection = PlainSection<OutputRecord::kAt, 156>;
// The missing-data part at the head of the specifications.
using MissingSection = PlainSection<SpecificationsRecord::kAt, 16>;

// A section whose own parts are NamedEntryLists: they are handed over whole.
template <typename Derived>
struct ListSection {
  static void take_parts(ModelGroup& to, ModelGroup& from) {
    const auto a = Derived::lists(to);
    const auto b = Derived::lists(from);
    for (std::size_t k = 0; k < a.size(); ++k) *a[k] = std::move(*b[k]);
  }
};
struct LMTestSection : ListSection<LMTestSection> {
  static constexpr std::size_t kAt = LMTestRecord::kAt;
  static constexpr std::size_t kSize = 116;
  static auto lists(ModelGroup& g) { return std::array{&g.lmAprioriList, &g.lmBlockList, &g.lmLagList}; }
};
struct WaldTestSection : ListSection<WaldTestSection> {
  static constexpr std::size_t kAt = WaldTestRecord::kAt;
  static constexpr std::size_t kSize = 96;
  static auto lists(ModelGroup& g) { return std::array{&g.waldNoFixList, &g.waldAprioriList}; }
};
struct ConstraintsSection : ListSection<ConstraintsSection> {
  static constexpr std::size_t kAt = ConstraintsRecord::kAt;
  static constexpr std::size_t kSize = 68;
  static auto lists(ModelGroup& g) { return std::array{&g.constraintList}; }
};
struct InequalitySection : ListSection<InequalitySection> {
  static constexpr std::size_t kAt = InequalityRecord::kAt;
  static constexpr std::size_t kSize = 36;
  static auto lists(ModelGroup& g) { return std::array{&g.inequalityList}; }
};
// The specifications with their case and category lists and the group's
// own data header.
struct SpecificationsSection : PlainSection<SpecificationsRecord::kAt, 456> {
  static void take_parts(ModelGroup& to, ModelGroup& from) {
    to.deleteList = std::move(from.deleteList);
    to.categoryList = std::move(from.categoryList);
    to.dataHeader = std::move(from.dataHeader);
  }
};
struct ReliabilitySection : PlainSection<ReliabilityRecord::kAt, 36> {
  static void take_parts(ModelGroup& to, ModelGroup& from) {
    to.scaleVariables = std::move(from.scaleVariables);
  }
};
struct EFASection : PlainSection<EFARecord::kAt, 112> {
  static void take_parts(ModelGroup& to, ModelGroup& from) { to.useVariables = std::move(from.useVariables); }
};

template <typename Section>
class SectionExchange {
 public:
  // The working copy is the whole group, by value: its lists are its own,
  // so nothing the dialog does reaches the group before OK.
  explicit SectionExchange(ModelGroup& group) : group_(group), copy_(group) {}

  // The working copy: a whole record image, so the section's fields keep
  // their offsets; only the section's bytes go back.
  ModelGroupRecord& record() { return copy_.record; }
  ModelGroup& group() { return copy_; }
  NamedEntryList& list(std::size_t k = 0) { return *Section::lists(copy_)[k]; }
  // Replaces the whole working copy (another group shown in the dialog).
  void load(const ModelGroup& group) { copy_ = group; }

  // OK: the copy replaces the record's section and its own parts.
  void commit() { commit_to(group_); }
  // OK into another group of the model (the group the dialog shows).
  void commit_to(ModelGroup& target) {
    std::copy(copy_.record.bytes.begin() + Section::kAt,
              copy_.record.bytes.begin() + Section::kAt + Section::kSize,
              target.record.bytes.begin() + Section::kAt);
    Section::take_parts(target, copy_);
    committed_ = true;
  }
  bool committed() const { return committed_; }

 private:
  ModelGroup& group_;
  ModelGroup copy_;
  bool committed_ = false;
};
