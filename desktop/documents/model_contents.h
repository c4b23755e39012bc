// A model's contents: the ordered group list, the equation and covariance
// table slots (indexed by group number) and the model's variable map. The
// model document holds one; the command text builder and the model file
// work on it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/equation_tables.h"
#include "documents/model_group_record.h"

// The most groups a model can have: the table slots are numbered 0..99.
inline constexpr int kMaxGroups = kGroupSlots;

struct ModelContents {
  std::vector<ModelGroup> groupList;
  std::array<GroupEquationTable, kGroupSlots> equationTables;
  std::array<GroupCovarianceTable, kGroupSlots> covarianceTables;
  ModelVariableMap variableMap;

  // The number of groups the first record announces (0 and 1 are one group).
  int announced_groups() const;
};

// The group whose groupNumber is `groupNumber`; none when no group has it.
ModelGroup* FindGroupRecord(ModelContents& contents, int groupNumber);
const ModelGroup* FindGroupRecord(const ModelContents& contents, int groupNumber);

// The first group of a new model: a copy of the preference file's default
// record with its pointer words cleared and no owned parts; with a current
// data sheet, its path becomes the data file and its missing-value mark the
// record's mark. False, and the contents unchanged, when the path does not
// fit the data-file field.
bool start_new_model(ModelContents& contents, const ModelGroupRecord& preferenceDefault,
                     const std::optional<std::string>& dataSheetPath, char missingMark);

// Makes the groups of a model not built yet from the count entered in the
// specifications of the first group (0 counts as 1): records 1..n-1, each a
// copy of the one before with its own lists and arrays and its group number
// set. Earlier copies are replaced. False, and nothing changed, for more
// than kMaxGroups groups or when the model is built already.
bool make_group_records(ModelContents& contents, int groupsEntered);
