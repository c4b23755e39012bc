// Merge files: the cases of two data sheets one after the other in a third,
// their variables united by name (every variable of either source, or only
// those both hold).
#pragma once

#include <QString>
#include <string>

#include "datasheet/join_files.h"

// NoWorkingSpace: the sources' columns or the target's cells could not be
// had; NoTargetRecords: its names, records or category records.
enum class MergeOutcome { Done, NoVariables, TypeMismatch, NoWorkingSpace, NoTargetRecords };

// A variable of both sources takes source 1's name, record and category
// record (else source 2's); two texts of that name take the larger width,
// zero-padded. A name that is numeric in one source and text in the other
// ends the merge (`mismatch` names it).
MergeOutcome merge_files(const JoinSide& side1, const JoinSide& side2, bool either, const QString& target,
                         SheetFileContent* out, std::string* mismatch);
