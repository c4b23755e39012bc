// The keyword tables by section number.
#include "reader/keyword_tables.h"

#include "common/ctlnam.h"

namespace zav {

namespace {

// N is deduced from the array passed by reference, so a table can gain or lose codes with no
// change here. The views point at string literals and stay valid after the vector is gone.
template <std::size_t N>
std::vector<std::string_view> codes(const char* const (&table)[N]) {
  return {std::begin(table), std::end(table)};
}

}  // namespace

std::vector<std::string_view> section_keyword_codes(int section) {
  switch (section) {
    // This table holds structs rather than plain strings, so codes() can't take it and only the
    // code member is copied. Order is kept: out[0] is keyword 1.
    case SEC_SPECIFICATION: {
      std::vector<std::string_view> out;
      for (const SpecKeyword& k : kSpecificationKeywords) out.emplace_back(k.code);
      return out;
    }
    case SEC_WTEST:
      return codes(kWtestKeywords);
    case SEC_LMTEST:
      return codes(kLmtestKeywords);
    case SEC_SIMULATION:
      return codes(kSimulationKeywords);
    case SEC_OUTPUT:
      return codes(kOutputKeywords);
    case SEC_MODEL:
      return codes(kModelKeywords);
    case SEC_PRINT:
      return codes(kPrintKeywords);
    case SEC_SAVE:
      return codes(kSaveKeywords);
    case SEC_TECHNICAL:
      return codes(kTechnicalKeywords);
    case SEC_FACTOR:
      return codes(kFactorKeywords);
    case SEC_GUTTMAN:
      return codes(kGuttmanKeywords);
    case SEC_REGRESSION:
      return codes(kRegressionKeywords);
    case SEC_RELIABILITY:
      return codes(kReliabilityKeywords);
    case SEC_DTEST:
      return codes(kDtestKeywords);
    case SEC_CONSTRAINTS:
      return codes(kConstraintsKeywords);
    // An unlisted section number gives an empty list, not an error.
    default:
      return {};
  }
}

}  // namespace zav
