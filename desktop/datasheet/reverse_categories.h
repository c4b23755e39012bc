// Reverse category codes: the smallest code of a variable's category record
// becomes the largest and so on, in the variable's data and, as chosen, in
// the record's code and label texts.
#pragma once

#include <vector>

struct ValueLabelRecord;

// Puts the record's entries in code order, drops a last entry whose code
// reads exactly 99, exchanges the value texts (`codes`) and/or the label
// texts (`names`) end for end, and recodes `values`: each value equal to a
// code takes the code of the mirrored position. Other values (empty cells
// among them) stay.
void reverse_categories(ValueLabelRecord& record, std::vector<double>& values, bool codes, bool names);
