// /TITLE, /SPECIFICATIONS and /LABELS of one group, from its
// SpecificationsRecord and its data header.
#include <algorithm>

#include "documents/command_text_sections.h"

namespace {

using namespace SpecificationsRecord;

// Builds the METHOD item from the family and the first switch that is on, tested in the order
// robustOn, ellipticalOn, aglsOn, hetKurtosisOn. Family 1 with robustOn set and robustKind 0 gives
// "METHOD=GLS,ROBUST; ". A family outside 0 to 2 gives an empty string, even for AGLS, which
// doesn't use the family, and WriteSpecifications leaves empty items out.
std::string method_item(const ModelGroupRecord& r) {
  const int family = get(r, methodFamily);
  static const char* const kPlain[] = {"LS", "GLS", "ML"};
  static const char* const kElliptical[] = {"ELS", "EGLS", "ERLS"};
  static const char* const kKurtosis[] = {"LS", "HKGLS", "HKRLS"};
  if (family < 0 || family > 2) return {};
  std::string m;
  // ",ROBUST" goes only with robustKind 0. Kind 1 keeps the plain name here and shows up later as
  // the CROBUST line.
  if (get(r, robustOn))
    m = std::string(kPlain[family]) + (get(r, robustKind) == 0 ? ",ROBUST" : "");
  else if (get(r, ellipticalOn))
    m = kElliptical[family];
  else if (get(r, aglsOn))
    m = "AGLS";
  else if (get(r, hetKurtosisOn))
    m = kKurtosis[family];
  else
    m = kPlain[family];
  return "METHOD=" + m + "; ";
}

std::string analysis_item(const ModelGroupRecord& r) {
  static const char* const kItems[] = {"ANALYSIS=COVARIANCE; ", "ANALYSIS=CORRELATION; ", "ANALYSIS=ZSCORE; ",
                                       "ANALYSIS=CENTER; ", "ANALYSIS=MOMENT; "};
  const int kind = get(r, analysisKind);
  // The range test keeps the index inside the five-entry table; an unknown kind becomes an empty
  // item, which the caller drops.
  return kind >= 0 && kind <= 4 ? kItems[kind] : "";
}

// A text raw-data file is raw data, a text matrix file a covariance matrix.
std::string matrix_item(const ModelGroupRecord& r) {
  switch (get(r, inputKind)) {
    case 0:
    case 2:
      return "MATRIX=COVARIANCE; ";
    case 1:
    case 3:
      return "MATRIX=RAW; ";
    default:
      return {};
  }
}

// True only when the simulation is on and both its type and its population are 0; the DATA item is
// then left out.
bool generates_its_data(const ModelGroupRecord& r) {
  return get(r, SimulationRecord::simulationOn) != 0 && get(r, SimulationRecord::simulationType) == 0 &&
         get(r, SimulationRecord::population) == 0;
}

}  // namespace

void WriteTitle(CommandText& out, const GroupText& g) {
  const std::string text = get(g.group.record, title);
  out.line("/TITLE");
  // A title that fails the check leaves the /TITLE keyword with no text under it. The check sees
  // the whole title, before it is cut to kColumns.
  if (!out.check(g.groupIndex, text, TextRole::kTitle)) return;
  out.line(text.substr(0, std::min<std::size_t>(text.size(), CommandText::kColumns)));
}

bool WriteSpecifications(CommandText& out, const GroupText& g) {
  const ModelGroupRecord& r = g.group.record;
  out.line("/SPECIFICATIONS");
  // 1. The data file.
  if (!generates_its_data(r)) {
    const std::string path = get(r, dataFile);
    if (out.check(g.groupIndex, path, TextRole::kQuoted)) {
      out.quoted_item("DATA='", path, "';");
      out.end_line();
    }
  }
  // 2. Counts.
  const int loops = get(r, loopCount);
  // With loops, CASES is the count for one loop: 1000 cases in 4 loops give CASES=250. The
  // division is in integers, so a remainder is dropped, and the test on loops prevents a division
  // by zero.
  const int cases = loops > 0 ? get(r, caseCount) / loops : get(r, caseCount);
  out.item("VARIABLES=" + format_int(get(r, variableCount)) + "; ");
  // GROUPS is written once, by the first of several groups, and its number comes from the head
  // record rather than from this group's.
  if (g.groupCount > 1 && g.groupIndex == 0) {
    out.item("CASES=" + format_int(cases) + "; ");
    out.item("GROUPS=" + format_int(get(g.head.record, groupsEntered)) + ";");
  } else {
    out.item("CASES=" + format_int(cases) + "; ");
  }
  out.end_line();
  // 3. Method, analysis and matrix.
  for (const std::string& item : {method_item(r), analysis_item(r), matrix_item(r)})
    if (!item.empty()) out.item(item);
  out.end_line();
  // 4.-7.
  if (get(r, hetKurtosisOn)) {
    const int kind = get(r, hetKurtosisKind);
    out.line(kind == 0 ? "HK=AVERAGE; " : kind == 1 ? "HK=GEOMETRIC; " : "");
  }
  if (get(r, robustOn) && get(r, robustKind) == 1)
    out.line("CROBUST=" + format_fixed(get(r, caseRobustParam1), 0, 2) + "," +
             format_fixed(get(r, caseRobustParam2), 0, 2) + "; ");
  if (loops > 0) out.line("LOOP=" + format_int(loops) + "; ");
  if (get(r, weightOn)) {
    const int kind = get(r, weightKind);
    // The record counts variables from 0 and the command text from V1, so a stored 4 is written as
    // V5. The cluster variable below is shifted the same way.
    const std::string v = format_int(get(r, weightVariable) + 1);
    out.line(kind == 0 ? "WT=V" + v + "; " : kind == 1 ? "WTN=V" + v + "; " : "");
  }
  // 8. The multilevel kind, first group only.
  if (g.groupIndex == 0 && get(r, multilevelOn)) {
    // Flags are tested in the order ML, MUML, HLM, and the first one set decides. With none set
    // the function returns false at once: steps 9 to 12 are not written, and what was already put
    // into `out` stays there.
    const auto flags = static_cast<std::uint32_t>(get(r, optionFlags));
    const std::string cluster = format_int(get(r, clusterVariable) + 1);
    if (flags & kMultilevelMl)
      out.line("MULTILEVEL=ML; CLUSTER=V" + cluster + "; ");
    else if (flags & kMultilevelMuml)
      out.line("!MULTILEVEL=MUML; ");
    else if (flags & kMultilevelHlm)
      out.line("MULTILEVEL=HLM; CLUSTER=V" + cluster + "; ");
    else
      return false;
  }
  // 9.-10.
  if (get(r, outputKind) == 1) out.line("OUT=HTML; ");
  if (get(r, missingOn)) {
    // Method and standard errors are chosen independently and share one record; a value not tested
    // for adds nothing.
    const int method = get(r, missingMethod);
    const int se = get(r, seKind);
    if (method == 1) out.item("MISSING=ML; ");
    if (method == 2) out.item("MISSING=PAIR; ");
    if (se == 0) out.item("SE=FISHER; ");
    if (se == 1) out.item("SE=OBSERVED; ");
    out.end_line();
  }
  // The missing-value character of a text raw-data file ("*" is zavcalc's own).
  const std::string mark = get(r, missingChar);
  // Only the first character of the stored mark is used, and only for input kind 3. A blank or "*"
  // writes no MC item.
  if (get(r, inputKind) == 3 && !mark.empty() && mark[0] != ' ' && mark[0] != '*') {
    const std::string c = mark.substr(0, 1);
    if (out.check(g.groupIndex, c, TextRole::kQuoted)) out.line("MC='" + c + "'; ");
  }
  // 11.-12.
  if (get(r, categoryOn))
    WriteVariableList(
        out, (static_cast<std::uint32_t>(get(r, optionFlags)) & kBinaryCategories) ? "BINARY=" : "CATEGORY=",
        g.group.categoryList);
  // DELETE takes bare numbers, hence the `true`; the BINARY and CATEGORY lists use the default
  // form.
  if (get(r, deleteOn)) WriteVariableList(out, "DELETE=", g.group.deleteList, true);
  return true;
}

// Writes the keyword even when the group has no data header, so the section can be empty.
void WriteLabels(CommandText& out, const GroupText& g) {
  out.line("/LABELS");
  if (!g.group.dataHeader) return;
  const GroupDataHeader& header = *g.group.dataHeader;
  // Taking the smaller of the two counts keeps header.name(v) within the names the header holds.
  const int count = std::min<int>(get(g.group.record, variableCount), static_cast<int>(header.names.size()));
  // Labels go five variables to a record: 12 variables give V1 to V5, V6 to V10, then V11 and V12.
  // A skipped name doesn't shift the numbers, since each label takes its number from v.
  for (int first = 0; first < count; first += 5) {
    bool any = false;
    for (int v = first; v < std::min(first + 5, count); ++v) {
      const std::string name = header.name(v);
      if (name.empty() || !out.check(g.groupIndex, name, TextRole::kName)) continue;
      out.item("V" + format_int(v + 1) + "=" + name + "; ");
      any = true;
    }
    // A block in which no name was accepted has put nothing on the record, so none is ended.
    if (any) out.end_line();
  }
}

// Writes the keyword in front of the first item, a comma after each item but the last, and ";"
// after the last: 3, 5 and 9 with plainNumbers under "DELETE=" give "DELETE=3,5,9;". Items are
// written as stored, with no shift by one. An empty list writes nothing, not even the keyword.
void WriteVariableList(CommandText& out, const char* keyword, const std::vector<std::int32_t>& items,
                       bool plainNumbers) {
  if (items.empty()) return;
  std::string lead = keyword;
  int onLine = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::string item =
        lead + (plainNumbers ? "" : "V") + format_int(items[k]) + (k + 1 < items.size() ? "," : ";");
    lead.clear();
    // When item() returns true the count starts again, so the item just written counts as the
    // first of its record. Otherwise a record ends after ten items: 23 items fill records of 10,
    // 10 and 3.
    if (out.item(item)) onLine = 0;
    if (++onLine == 10 || k + 1 == items.size()) {
      out.end_line();
      onLine = 0;
    }
  }
}
