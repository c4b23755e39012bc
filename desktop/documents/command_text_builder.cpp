// The frame of the command text: the walk over the groups, the order of the
// sections and when each is written, the "/END" lines and the early stops.
// The text of each section is written by its own file.
#include "documents/command_text_builder.h"

#include "documents/command_text_sections.h"

namespace {

constexpr int kLastSectionCode = 14;

// Sections 1..18 of one group; false when the text stops early.
bool WriteGroup(CommandText& out, const GroupText& g, const ModelContents& contents, WaldCollection& wald) {
  WriteTitle(out, g);
  const bool laterMlGroup =
      g.groupIndex > 0 && get(g.head.record, SpecificationsRecord::multilevelOn) != 0 &&
      (static_cast<std::uint32_t>(get(g.group.record, SpecificationsRecord::optionFlags)) &
       SpecificationsRecord::kMultilevelMl) != 0;
  if (!laterMlGroup && !WriteSpecifications(out, g)) return false;
  WriteLabels(out, g);
  WriteModelSections(out, g);
  WriteReliability(out, g);
  // A group with neither equations, a factor analysis nor a reliability
  // analysis ends the text.
  if (get(g.group.record, EFARecord::efaOn) == 0 && !g.equations.has_terms() &&
      get(g.group.record, ReliabilityRecord::reliabilityOn) == 0)
    return false;
  WriteFactor(out, g);
  WriteMultilevelMoments(out, g);
  WritePrint(out, g);
  // /OUTPUT is read in the first group only: it is written there, from the
  // last group's record, which the Output command edits.
  if (g.groupIndex == 0) WriteOutput(out, g, contents.groupList.back());
  WriteSave(out, g);
  WriteTechnical(out, g);
  WriteSimulation(out, g);
  WriteLmTest(out, g);
  WriteWaldTest(out, g, wald);
  WriteConstraints(out, g);
  WriteInequality(out, g);
  return true;
}

}  // namespace

CommandTextResult BuildCommandText(const ModelContents& contents, int sectionCode, bool diagramOpen) {
  CommandText out;
  WaldCollection wald;
  if (sectionCode >= 0 && sectionCode <= kLastSectionCode && !contents.groupList.empty()) {
    const ModelGroup& head = contents.groupList.front();
    const int groupCount = get(head.record, GroupRecordHeader::groupCount);
    for (std::size_t k = 0; k < contents.groupList.size(); ++k) {
      const ModelGroup& group = contents.groupList[k];
      const int slot = group.group_number();
      if (slot < 0 || slot >= kGroupSlots) {
        out.refuse(static_cast<int>(k), "group number " + std::to_string(slot));
        break;
      }
      const GroupText g{head,
                        group,
                        contents.equationTables[static_cast<std::size_t>(slot)],
                        contents.covarianceTables[static_cast<std::size_t>(slot)],
                        static_cast<int>(k),
                        groupCount,
                        groupCount == 0 || slot == groupCount - 1,
                        diagramOpen};
      if (!WriteGroup(out, g, contents, wald)) break;
      if (k + 1 < contents.groupList.size()) out.line("/END");
    }
  }
  out.line("/END");
  if (out.refused()) return CommandTextResult{std::string(), out.refusal()};
  return CommandTextResult{out.text(), std::nullopt};
}
