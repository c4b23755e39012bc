#include "diagram/dgm_caption.h"

#include <cstring>

std::string ExpandDiagramTitle(const DgmSettingsRecord& record, const std::string& templ,
                               const std::string& title) {
  const auto& keys = dgm_keywords();
  std::string out;
  std::size_t i = 0;
  while (i < templ.size()) {
    if (templ[i] != '\\') {
      out += templ[i++];
      continue;
    }
    ++i;
    int best = -1;
    std::size_t bestLength = 0;
    for (int k = 0; k < kDgmKeywordCount; ++k) {
      const std::size_t n = std::strlen(keys[static_cast<std::size_t>(k)].keyword);
      if (n > bestLength && templ.compare(i, n, keys[static_cast<std::size_t>(k)].keyword) == 0) {
        best = k;
        bestLength = n;
      }
    }
    if (best < 0) continue;  // the backslash is dropped
    out += dgm_keyword_value(record, best, title);
    i += bestLength;
  }
  return out;
}
