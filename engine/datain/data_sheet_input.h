// Opening a group's data file: a data sheet (.zvd) is recognised and either
// read for its variable names or converted whole into the case scratch file
// JUNK&&.OUT; any other file is opened as text data for the case readers.
#pragma once

#include <cstdint>

#include "common/run.h"
#include "datain/numeric_field.h"
#include "platform/work_array.h"

namespace zav {

// OPENDA: opens run.SPECIFICATIONS.DataFileName of the current group.
//   KIND (in/out): 1 or more on entry returns at once; -2 asks for the open.
//     Out: 1 raw data sheet converted, 3 matrix data sheet converted, 2 text
//     data file opened on the data unit (data pass only); -2 when nothing
//     usable was opened, after every names pass and every failure.
//   X: the conversion's work area (8-byte reals at any word of WORK).
//   MAXWRD (in/out): data pass, the 4-byte words available in X; names
//     pass, the characters left in the label store, set to -1 when fewer
//     than 8 a variable.
//   NAMESONLY: the names pass (labels only) instead of the data pass.
//   IPOS (in/out): names pass, the characters of LABELS already used,
//     advanced by 8 a variable; data pass, the work array's length LEN for
//     the memory message.
//   LABELS: the label store (names pass), one 8-character label a variable.
// Reads and sets: the data unit (IUNIT), the data kind (IFMT, 3 after a
// conversion), VARIABLES= (IVB), CASES= (KNNN), MATRIX= (INDATA, 4 for a
// matrix sheet), the moment sections (IMNSD, 3 for a matrix sheet with its
// standard-deviation and mean rows), MC= (MissingChar), the labels flag
// (LabelsDiffer) and the longest label (LongestVLabel). JUNK&&.OUT lives in
// the run's private folder: one unformatted record a row, all the sheet's
// variables in file order, missing cells 1.0E31 (CHEKMISS) or 1.0E30 (text
// columns); it is rewound and left open on the data unit.
void OPENDA(Run& run, int& KIND, RealPtr X, int& MAXWRD, bool NAMESONLY, int& IPOS, char* LABELS);

// CHEKMISS: one data-sheet cell V as the engine holds it: 10 x XMISS when V
// is above XMISS or not a number, matches the column's user missing codes
// (KIND 1: C1; 2: C1, C2; 3: C1, C2, C3; 4: C3 <= V <= C2; 5: V = C1 or
// C3 <= V <= C2), or, when MCHAR is a digit (IZERO .. IZERO + 9) and V is 0
// or in [1, XMISS), when V written as 1PE9.2 leads with that digit. Else V.
// IBLANK is the code of the blank.
double CHEKMISS(double V, int KIND, double XMISS, double C1, double C2, double C3, int MCHAR, int IBLANK,
                int IZERO);

}  // namespace zav
