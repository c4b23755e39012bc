// Helpers of the phase-1 section tests: a section's statements as the
// statement store holds them, and a group's variable lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/run.h"
#include "reader/model_sections.h"

namespace zav::testing {

// Statements laid end to end with their lengths (each statement as stored:
// no blanks, ending with ";").
class Statements {
 public:
  Statements(std::initializer_list<std::string> statements) {
    for (const std::string& s : statements) {
      text_ += s;
      lengths_.push_back(static_cast<std::int32_t>(s.size()));
    }
  }
  SectionStatements view() const {
    return {static_cast<int>(lengths_.size()), lengths_.data(), text_.data()};
  }

 private:
  std::string text_;
  std::vector<std::int32_t> lengths_;
};

// The variable lists of one group.
struct GroupLists {
  std::vector<std::int32_t> dv, df, iv, ifs, e, d;
};

// Makes `g` the current group's lists in BWVARS and files its counts in
// GroupCounts; appends the lists to `store` in the layout RECVAR reads
// (dependent V, F, independent V, F, E, D, auxiliary V of each group in turn).
inline void set_group(Run& run, int g, const GroupLists& l, std::vector<std::int32_t>* store = nullptr,
                      int nfree = 0) {
  BWVarsRecord& b = run.BWVARS;
  auto put = [](const std::vector<std::int32_t>& from, std::int32_t* to, std::int32_t& n) {
    n = static_cast<std::int32_t>(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) to[i] = from[i];
  };
  put(l.dv, b.DVLIST, b.NDV);
  put(l.df, b.DFLIST, b.NDF);
  put(l.iv, b.IVLIST, b.NIV);
  put(l.ifs, b.IFLIST, b.NIF);
  put(l.e, b.ELIST, b.NE);
  put(l.d, b.DLIST, b.ND);
  b.M = b.NDV + b.NDF;
  b.N = b.NIV + b.NIF + b.NE + b.ND;
  const std::int32_t counts[6] = {b.NDV, b.NDF, b.NIV, b.NIF, b.NE, b.ND};
  for (int k = 0; k < 6; ++k) run.count(g, k + 1) = counts[k];
  run.count(g, GC_NFREE) = nfree;
  b.NFREE = nfree;
  if (store) {
    for (const auto* list : {&l.dv, &l.df, &l.iv, &l.ifs, &l.e, &l.d})
      store->insert(store->end(), list->begin(), list->end());
  }
  run.IGROUP = g;
}

}  // namespace zav::testing
