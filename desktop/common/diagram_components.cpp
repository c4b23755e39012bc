/*
 * Builds, renames and stores the specs of variable symbols and links, and sorts links by the kinds
 * at their ends. A variable's kind, number and code name feed its variance name, which is rebuilt
 * whenever the number or code name is set through the methods here. Store and Load carry no field
 * names, so the two must list the same fields in the same order and widths. Values that are not
 * stored are reset on loading.
 */
#include "common/diagram_components.h"

#include <cassert>
#include <cstdint>
#include <limits>

#include "common/diagram_archive.h"

namespace {

// The numbers match the positions in the "VFED" string of SetNumber(), so the two must change
// together. Matching is case-sensitive, and V itself takes the default.
std::int32_t kind_of_letter(char c) {
  switch (c) {
    case 'F':
      return 1;
    case 'E':
      return 2;
    case 'D':
      return 3;
    default:
      return 0;
  }
}

// The digits at the start of `text`, saturated at the int range.
std::int32_t leading_number(const std::string& text) {
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Testing after each digit keeps n small enough that the next multiplication cannot overflow
    // 64 bits. "12a" gives 12, "a" gives 0 and "99999999999" gives 2147483647.
    if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(n);
}

}  // namespace

// Number 3 with a word starting with E gives kind 2, label and code name E3 and variance name
// (E3,E3). An empty word counts as V.
CZAVDgmVarianceSpec::CZAVDgmVarianceSpec(std::int32_t number, const std::string& kindWord) {
  const char letter = kindWord.empty() ? 'V' : kindWord[0];
  m_kind = kind_of_letter(letter);
  m_number = number;
  m_label = std::string(1, letter) + std::to_string(number);
  m_codeName = m_label;
  RebuildVarianceName();
}

// The label is left as it was. For kind 2, n = 7 gives E7 and (E7,E7); a kind outside 0 to 3 keeps
// its old code name.
void CZAVDgmVarianceSpec::SetNumber(std::int32_t n) {
  m_number = n;
  static const char letters[] = "VFED";
  if (m_kind >= 0 && m_kind <= 3) m_codeName = std::string(1, letters[m_kind]) + std::to_string(n);
  RebuildVarianceName();
}

void CZAVDgmVarianceSpec::SetCodeName(const std::string& v) {
  m_codeName = v;
  // substr(1) throws on an empty string, hence the test. The kind is not derived from the new
  // name.
  m_number = v.empty() ? 0 : leading_number(v.substr(1));
  RebuildVarianceName();
}

void CZAVDgmVarianceSpec::Store(DiagramArchiveWriter& ar) const {
  ar.put_u32(GetClassVersion());
  ar.put_i32(m_kind);
  ar.put_i32(m_number);
  ar.put_string(m_label);
  ar.put_string(m_codeName);
  ar.put_string(m_varianceName);
  ar.put_i32(m_dependent);
  ar.put_i32(m_varianceMode);
  ar.put_i32(m_show);
  ar.put_i32(m_secondFlag);
  ar.put_i32(m_independentIndex);
  ar.put_i32(m_dependentIndex);
  ar.put_i32(m_parameterIndex);
  ar.put_string(m_startValue);
  ar.put_f64(m_estimate);
  ar.put_f64(m_secondValue);
  ar.put_f64(m_stdError);
  ar.put_f64(m_fourthValue);
  ar.put_i32(m_spare1);
  ar.put_i32(m_spare2);
  ar.put_i32(m_fixedLoading);
}

void CZAVDgmVarianceSpec::Load(DiagramArchiveReader& ar) {
  ar.get_u32();  // the version again, any value
  m_kind = ar.get_i32();
  m_number = ar.get_i32();
  m_label = ar.get_string();
  m_codeName = ar.get_string();
  m_varianceName = ar.get_string();
  m_dependent = ar.get_i32();
  m_varianceMode = ar.get_i32();
  m_show = ar.get_i32();
  m_secondFlag = ar.get_i32();
  // The model position is not in the stream, so a value from before the load must not linger.
  m_modelPosition = 0;
  m_independentIndex = ar.get_i32();
  m_dependentIndex = ar.get_i32();
  m_parameterIndex = ar.get_i32();
  m_startValue = ar.get_string();
  m_estimate = ar.get_f64();
  m_secondValue = ar.get_f64();
  m_stdError = ar.get_f64();
  m_fourthValue = ar.get_f64();
  m_spare1 = ar.get_i32();
  m_spare2 = ar.get_i32();
  m_fixedLoading = ar.get_i32();
}

void CZAVDgmLinkSpec::Store(DiagramArchiveWriter& ar) const {
  ar.put_u32(GetClassVersion());
  ar.put_i32(m_toolKind);
  ar.put_i32(m_free);
  ar.put_string(m_name);
  ar.put_i32(m_spare1);
  ar.put_i32(m_show);
  ar.put_i32(m_spare2);
  ar.put_i32(m_covarianceIndex);
  ar.put_string(m_startValue);
  ar.put_f64(m_value);
  ar.put_f64(m_standardized);
  ar.put_f64(m_stdError);
  ar.put_i32(m_spare3);
  ar.put_i32(m_placementCode);
  ar.put_i32(m_linkType);
}

void CZAVDgmLinkSpec::Load(DiagramArchiveReader& ar) {
  ar.get_u32();  // the version again, any value
  m_toolKind = ar.get_i32();
  m_free = ar.get_i32();
  m_name = ar.get_string();
  m_spare1 = ar.get_i32();
  m_show = ar.get_i32();
  m_spare2 = ar.get_i32();
  m_covarianceIndex = ar.get_i32();
  m_startValue = ar.get_string();
  m_value = ar.get_f64();
  m_standardized = ar.get_f64();
  m_stdError = ar.get_f64();
  m_spare3 = ar.get_i32();
  m_placementCode = ar.get_i32();
  m_linkType = ar.get_i32();
  m_drawingWord = 0;
}

// The residual tests for heads 0 and 1 come before the same-kind pairs. Tail 3 with head 1 gives
// 5, while tail 2 with head 3 matches nothing and gives 8.
int CZAVDgmLinkSpec::LinkCategory(std::int32_t t, std::int32_t h) {
  if (t == 0 && h == 0) return 0;
  if (t == 0 && h == 1) return 1;
  if (t == 1 && h == 0) return 2;
  if (t == 1 && h == 1) return 3;
  const bool residual = t == 2 || t == 3;
  if (residual && h == 0) return 4;
  if (residual && h == 1) return 5;
  if (t == 2 && h == 2) return 6;
  if (t == 3 && h == 3) return 7;
  return 8;
}

// The link must not be null. An unattached end, or one without a variance spec, gives 8, the same
// as an unlisted pair.
int CZAVDgmLinkSpec::GetLinkCategory(DiagramComponent* link) {
  assert(link);
  DiagramComponent* tail = link->GetLinkEnd(0);
  DiagramComponent* head = link->GetLinkEnd(1);
  CZAVDgmVarianceSpec* t = tail ? tail->GetVarianceSpec() : nullptr;
  CZAVDgmVarianceSpec* h = head ? head->GetVarianceSpec() : nullptr;
  if (!t || !h) return 8;
  return LinkCategory(t->GetKind(), h->GetKind());
}
