// Contract variables into clustered data: groups of variables each become
// one variable, and every case becomes a cluster of as many cases as the
// largest group has members; position j of a cluster holds the group's
// j-th member. Variables in no group repeat their value in every case of
// the cluster; CLUSTER and SEQ may be added.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "datasheet/sheet_file_writer.h"

class DataSheetAccess;

struct ContractGroup {
  std::string name;          // cut to 8 characters
  std::vector<int> members;  // 0-based, file order
};

// The clustered file's content: a fresh header (identifier, version, kind
// 2); the ungrouped variables with their records (texts in their width),
// then the groups, each with the default record taking its members'
// missing codes, a member's cell missing for its own record going in
// empty; then CLUSTER and SEQ when asked for. False when a column cannot
// be read.
bool contract_variables(DataSheetAccess& sheet, const std::vector<ContractGroup>& groups,
                        bool cluster_and_sequence, const QString& target, SheetFileContent* out);
