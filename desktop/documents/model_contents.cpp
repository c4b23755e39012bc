/*
 * Sets up and searches the ordered group list of a model. start_new_model leaves a single group
 * numbered 0, and make_group_records later extends the list from it to the count entered.
 * FindGroupRecord goes by the number stored in the record, not by the position in the list.
 */
#include "documents/model_contents.h"

int ModelContents::announced_groups() const {
  if (groupList.empty()) return 0;
  const std::int32_t count = get(groupList.front().record, GroupRecordHeader::groupCount);
  return count <= 1 ? 1 : count;
}

ModelGroup* FindGroupRecord(ModelContents& contents, int groupNumber) {
  for (ModelGroup& group : contents.groupList)
    if (group.group_number() == groupNumber) return &group;
  return nullptr;
}

const ModelGroup* FindGroupRecord(const ModelContents& contents, int groupNumber) {
  for (const ModelGroup& group : contents.groupList)
    if (group.group_number() == groupNumber) return &group;
  return nullptr;
}

bool start_new_model(ModelContents& contents, const ModelGroupRecord& preferenceDefault,
                     const std::optional<std::string>& dataSheetPath, char missingMark) {
  // Built aside, so a path that does not fit returns before `contents` is touched.
  ModelGroup first = group_from_default_record(preferenceDefault);
  if (dataSheetPath) {
    if (!set(first.record, SpecificationsRecord::dataFile, *dataSheetPath)) return false;
    first.record.bytes[SpecificationsRecord::missingMark] = static_cast<std::uint8_t>(missingMark);
  }
  set(first.record, SpecificationsRecord::groupNumber, 0);
  contents = ModelContents{};
  contents.groupList.push_back(std::move(first));
  return true;
}

bool make_group_records(ModelContents& contents, int groupsEntered) {
  if (contents.groupList.empty()) return false;
  ModelGroup& head = contents.groupList.front();
  if (get(head.record, GroupRecordHeader::modelBuilt) != 0) return false;
  const int count = groupsEntered <= 0 ? 1 : groupsEntered;
  // All refusals come before the first write. The counts are then set on the first record ahead of
  // the copying, so each copy carries them. A count of 3 gives groups 0, 1 and 2.
  if (count > kMaxGroups) return false;
  set(head.record, SpecificationsRecord::groupsEntered, static_cast<std::int16_t>(count));
  set(head.record, GroupRecordHeader::groupCount, count);
  contents.groupList.resize(1);
  for (int k = 1; k < count; ++k) {
    ModelGroup copy = contents.groupList.back();  // its lists and arrays are its own
    set(copy.record, SpecificationsRecord::groupNumber, static_cast<std::int16_t>(k));
    contents.groupList.push_back(std::move(copy));
  }
  return true;
}
