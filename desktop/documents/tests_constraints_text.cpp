// /LMTEST, /WTEST, /CONSTRAINTS and /INEQUALITY. The Wald parameters of
// every group are gathered and written once, in the last group.
#include "documents/command_text_sections.h"

namespace {

// The position of a name is the index of its 16-bit flag in lmSetMatrices. WriteLmTest pairs the
// two by that index, so reordering this table alone would print wrong names.
constexpr const char* kSetMatrixNames[LMTestRecord::kSetMatrixCount] = {
    "PVV", "PFV", "PFF", "PEV", "PEF", "PEE", "PDV", "PDF", "PDE", "PDD", "GVV",
    "GVF", "GVE", "GVD", "GFV", "GFF", "GFE", "GFD", "BVV", "BVF", "BFV", "BFF"};

// Entries after `keyword`, each followed by ",", the last by ";", at most
// `perLine` to a record.
void WriteEntryList(CommandText& out, const std::string& keyword, const std::vector<std::string>& entries,
                    int perLine) {
  // With no entries the loop never runs and the keyword is not written either. As in
  // WriteVariableList, a true result from item() restarts the count before the current entry is
  // added to it.
  int onLine = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const bool last = k + 1 == entries.size();
    if (out.item((k == 0 ? keyword : std::string()) + entries[k] + (last ? ";" : ","))) onLine = 0;
    if (++onLine == perLine || last) {
      out.end_line();
      onLine = 0;
    }
  }
}

// Keeps the entries that pass the check, in their order. The result can be empty although the list
// was not, so callers that must not write a bare keyword test the result, not the list.
std::vector<std::string> checked_texts(CommandText& out, int group, const NamedEntryList& list) {
  std::vector<std::string> texts;
  for (const NamedEntry& e : list)
    if (out.check(group, e.text, TextRole::kListEntry)) texts.push_back(e.text);
  return texts;
}

// The Wald lists: at most 7 entries to a record; once a record passes 60
// characters, no later record of the list holds more entries than it.
void WriteWaldList(CommandText& out, const std::string& keyword, const std::vector<std::string>& entries) {
  // The limit starts at 7 and can only shrink, and it lasts for the whole list. If the third entry
  // takes a record past 60 characters, the limit becomes 3 and later records end after three
  // entries at the latest.
  std::size_t limit = 7;
  std::size_t onLine = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const bool last = k + 1 == entries.size();
    if (out.item((onLine == 0 && k == 0 ? keyword : std::string()) + entries[k] + (last ? ";" : ",")))
      onLine = 0;
    ++onLine;
    // This must run after the entry is written and counted: lowering the limit to onLine makes the
    // next test end the record at once.
    if (out.line_length() > 60 && limit > onLine) limit = onLine;
    if (onLine == limit || last) {
      out.end_line();
      onLine = 0;
    }
  }
}

// With several groups the first character of an entry is replaced by "(" and the group's number
// from 1, so "(V1,F1)" of groupNumber 1 becomes "(2,V1,F1)". Entries are therefore expected to
// begin with "(". An empty text takes the other branch, because substr(1) on an empty string
// throws.
void collect(const NamedEntryList& from, NamedEntryList& into, int groupCount, int groupNumber) {
  for (const NamedEntry& e : from) {
    if (groupCount > 1 && !e.text.empty())
      append_entry(into, "(" + format_int(groupNumber + 1) + "," + e.text.substr(1), e.kind);
    else
      append_entry(into, e.text, e.kind);
  }
}

}  // namespace

// Writes the section once, from the last group's record and lists; in the other groups the call
// does nothing.
void WriteLmTest(CommandText& out, const GroupText& g) {
  using namespace LMTestRecord;
  const ModelGroupRecord& r = g.group.record;
  if (!g.lastGroup || !get(r, lmTestOn)) return;
  out.line("/LMTEST");
  static const char* const kProcesses[] = {"PROCESS=SIMULTANEOUS;", "PROCESS=SEQUENTIAL;",
                                           "PROCESS=SEPARATE;"};
  const int process = get(r, lmProcess);
  if (process >= 0 && process <= 2) out.line(kProcesses[process]);
  std::vector<std::string> names;
  if (get(r, lmSetOn))
    for (int k = 0; k < kSetMatrixCount; ++k)
      if (r.i16(lmSetMatrices + 2 * static_cast<std::size_t>(k))) names.push_back(kSetMatrixNames[k]);
  // SET=NO is written both when lmSetOn is off and when it is on with no matrix flagged.
  if (names.empty())
    out.line("SET=NO;");
  else
    WriteEntryList(out, "SET=", names, 8);
  const std::vector<std::string> apriori = checked_texts(out, g.groupIndex, g.group.lmAprioriList);
  if (!apriori.empty()) WriteEntryList(out, get(r, lmHierarchical) ? "HAPRIORI=" : "APRIORI=", apriori, 7);
  if (get(r, lmBlockOn)) {
    const std::vector<std::string> blocks = checked_texts(out, g.groupIndex, g.group.lmBlockList);
    // One block to a record. An empty list needs no test here, because WriteEntryList then writes
    // nothing.
    WriteEntryList(out, "BLOCK=", blocks, 1);
    const std::vector<std::string> lags = checked_texts(out, g.groupIndex, g.group.lmLagList);
    if (!lags.empty()) {
      // The lags are joined into one string and written by a single line() call, with no limit on
      // entries: "0" and "1" give "LAG=0,1;".
      std::string lag = "LAG=";
      for (std::size_t k = 0; k < lags.size(); ++k) lag += (k ? "," : "") + lags[k];
      out.line(lag + ";");
    }
  }
}

// Has to be called for each group with the same `wald`, the last group at the end: each call with
// waldOn set adds its entries, and the last group's call writes them. The section's p-value,
// priority and order come from the last group's record, and its waldOn decides whether the section
// is written.
void WriteWaldTest(CommandText& out, const GroupText& g, WaldCollection& wald) {
  using namespace WaldTestRecord;
  const ModelGroupRecord& r = g.group.record;
  if (get(r, waldOn)) {
    collect(g.group.waldNoFixList, wald.noFix, g.groupCount, g.groupIndex);
    collect(g.group.waldAprioriList, wald.apriori, g.groupCount, g.groupIndex);
  }
  if (!g.lastGroup || !get(r, waldOn)) return;
  out.line("/WTEST");
  out.line("PVAL=" + format_fixed(get(r, waldPValue), 0, 2) + ";");
  const int priority = get(r, waldPriority);
  if (priority == 0) out.line("PRIORITY=ZERO;");
  if (priority == 1) out.line("PRIORITY=NONZERO;");
  if (get(r, waldCompare)) out.line("COMPARE=YES;");
  const std::vector<std::string> noFix = checked_texts(out, g.groupIndex, wald.noFix);
  // The keyword depends on the texts that passed the check, so a list whose entries were all
  // rejected leaves no trace.
  if (!noFix.empty()) WriteWaldList(out, "NOFIX=", noFix);
  const std::vector<std::string> apriori = checked_texts(out, g.groupIndex, wald.apriori);
  if (!apriori.empty()) WriteWaldList(out, get(r, waldOrder) == 0 ? "APRIORI=" : "HAPRIORI=", apriori);
}

// Unlike the Wald lists, constraints are not gathered: only the last group's own list is written,
// one text to a line.
void WriteConstraints(CommandText& out, const GroupText& g) {
  if (!g.lastGroup || g.group.constraintList.empty()) return;
  out.line("/CONSTRAINTS");
  for (const std::string& text : checked_texts(out, g.groupIndex, g.group.constraintList)) out.line(text);
}

// Has no test for the last group, so each group with a non-empty list gets its own section.
void WriteInequality(CommandText& out, const GroupText& g) {
  if (g.group.inequalityList.empty()) return;
  out.line("/INEQUALITY");
  for (const std::string& text : checked_texts(out, g.groupIndex, g.group.inequalityList)) out.line(text);
}
