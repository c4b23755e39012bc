// The free parameters of a model group as "(name,name)" pairs, each with the
// kind code the constraint dialogs filter on.
#pragma once

#include "services/named_entry_list.h"

struct GroupEquationTable;
struct GroupCovarianceTable;

// Appends the parameter pairs "(%s,%s)" of the free parameters of a
// single-group model, with the variables' code names (the constant is
// "V999"), and stores each pair's kind in the table's workBuffer.
void list_pair_names(NamedEntryList& list, GroupEquationTable& equations, const GroupCovarianceTable& counts);
// As list_pair_names for one group of a multiple-group model: "(%d,%s,%s)"
// with the group number first.
void list_group_pair_names(NamedEntryList& list, GroupEquationTable& equations,
                           const GroupCovarianceTable& counts, int group);
// Zeroes hasConstant, measuredCount and factorCount and releases the term
// table, the triangle, the labels, the codes, the work buffer and the
// variable numbers; the other counts keep their values.
void clear_data_info_record(GroupEquationTable& equations);
