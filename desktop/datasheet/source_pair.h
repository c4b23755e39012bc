// The two sources of a join or merge: each side's document (none until
// chosen) and its chosen variables, 0-based, ascending (file order).
#pragma once

#include <cstdint>
#include <vector>

class CZAVGridDoc;

struct SourcePair {
  CZAVGridDoc* source[2] = {nullptr, nullptr};
  std::vector<std::int32_t> selection[2];
  int selected_count(int side) const { return static_cast<int>(selection[side - 1].size()); }
};
