/*
 * Decides which group a section command edits and whether the command is available, using only the
 * model's records and the current group. The first function may move the caller's currentGroup,
 * and the second reads that index to judge the command, so both must agree on what it means: a
 * position in groupList, not a group number. The enabling rules run as a chain of refusals, and a
 * command that none of them stops is enabled.
 */
#include "documents/section_commands.h"

#include <algorithm>

#include "platform/resource_ids.h"

int section_command_group(const ModelContents& contents, int id, int& currentGroup) {
  const int n = static_cast<int>(contents.groupList.size());
  if (n == 0) return -1;
  const bool several = get(contents.groupList.front().record, GroupRecordHeader::groupCount) > 1;
  const bool lastGroup = id == cmd::kBuildPrint || id == cmd::kBuildOutput || id == cmd::kBuildLmTest ||
                         id == cmd::kBuildConstraints;
  if (several && lastGroup) {
    const int count = get(contents.groupList.front().record, GroupRecordHeader::groupCount);
    // groupCount 3 looks for group 2. The loop turns the record found into its position in the
    // list by comparing addresses, as the caller needs an index.
    const ModelGroup* last = FindGroupRecord(contents, count - 1);
    for (int k = 0; k < n; ++k)
      if (&contents.groupList[static_cast<std::size_t>(k)] == last) currentGroup = k;
    return currentGroup;
  }
  // Returns the first record without moving currentGroup, unlike the other paths.
  if (id == cmd::kBuildConstraints) return 0;
  // An index left over from a longer list is pulled back: 4 with two groups becomes 1.
  currentGroup = std::clamp(currentGroup, 0, n - 1);
  return currentGroup;
}

bool section_command_enabled(const ModelContents& contents, int currentGroup, bool builtFromDiagram, int id) {
  // Stands before the empty-list test, so these two stay available when there is no group yet.
  if (id == cmd::kBuildTitleSpecifications || id == cmd::kBuildWorkingArray) return true;
  if (contents.groupList.empty()) return false;
  const ModelGroup& group = contents.groupList[static_cast<std::size_t>(
      std::clamp(currentGroup, 0, static_cast<int>(contents.groupList.size()) - 1))];
  const auto among = [id](std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  using namespace cmd;
  if (get(group.record, ReliabilityRecord::reliabilityOn) &&
      among({kBuildEquations, kBuildVariancesCovariances, kBuildEfa, kBuildConstraints, kBuildInequality,
             kBuildLmTest, kBuildWaldTest, kBuildSimulation}))
    return false;
  if (get(group.record, EFARecord::efaOn) &&
      among({kBuildEquations, kBuildVariancesCovariances, kBuildReliability, kBuildConstraints,
             kBuildInequality, kBuildLmTest, kBuildOutput, kBuildPrint, kBuildSimulation, kBuildSaveData,
             kBuildTechnical, kBuildWaldTest}))
    return false;
  if (builtFromDiagram && among({kBuildEquations, kBuildVariancesCovariances, kBuildEfa, kBuildReliability}))
    return false;
  // A group number outside the equation tables counts as having no terms, which also keeps the
  // index within range.
  const int slot = group.group_number();
  const bool noTerms =
      slot < 0 || slot >= kGroupSlots || !contents.equationTables[static_cast<std::size_t>(slot)].has_terms();
  // Reliability and factor analysis stand for a whole model: not beside
  // equations of the group.
  if (!noTerms && among({kBuildReliability, kBuildEfa})) return false;
  // The flag is read from the first record for the whole model. While it is 0, Run is greyed, and
  // the commands that refer to parameters need equations in the current group.
  if (get(contents.groupList.front().record, GroupRecordHeader::modelBuilt) == 0) {
    if (id == kBuildRunZav) return false;
    if (noTerms && among({kBuildConstraints, kBuildInequality, kBuildLmTest, kBuildWaldTest})) return false;
  }
  return true;
}
