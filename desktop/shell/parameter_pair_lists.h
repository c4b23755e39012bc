// The free parameters of a model group as "(name,name)" pairs, each with the
// kind code the constraint dialogs filter on.
#pragma once

#include "shell/named_entry_list.h"

struct ModelParameterTables;
struct ModelVariableCounts;

// Appends the parameter pairs "(%s,%s)" (the constant as "(%s,V999)") of the
// free parameters of a single-group model and fills the kind-code array.
void list_pair_names(NamedEntryList& list, ModelParameterTables& tables, const ModelVariableCounts& counts);
// As list_pair_names for one group of a multiple-group model: "(%d,%s,%s)"
// with the group number first.
void list_group_pair_names(NamedEntryList& list, ModelParameterTables& tables,
                           const ModelVariableCounts& counts, int group);
// Zeroes the marker words and frees the buffers of the parameter tables; the
// counts keep their values.
void clear_data_info_record(ModelParameterTables& tables);
