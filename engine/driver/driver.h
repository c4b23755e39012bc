// Job control: what the other subsystems call of the driver.
#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"

namespace zav {

// Message gate. kind 1 ERROR (1-422), 2 WARNING (1-63), 3 NOTE (1-105).
// True when the message may be printed now; the fifth time the gate writes
// its suppression notice before answering.
bool SHOWMSG(Run& run, int kind, int number);
void INITMSG(Run& run);

// Length of a text without trailing blanks, then without trailing line
// feeds, carriage returns and end-of-file characters (26).
int LENSTR(std::string_view text);
// `name` with `ext` (three characters) as its extension, in a text of
// length `n` (blank-padded).
std::string FILEXT(int n, std::string_view name, std::string_view ext);
// One line to the window; the position arguments have no effect.
void DRAW(Run& run, int row, int column, std::string_view text, int n = 0);

// Makes group `ig` current (see group_record.cpp).
void RECVAR(Run& run, int ig, const std::int32_t* lists, int mode);
// The group IG that holds parameter K (over all groups) and K's number KLOC
// within it; MODE -1 counts by NFREE, other values by the LM numbering.
void SMPLNO(Run& run, int k, int mode, int& ig, int& kloc);
// Descriptors (matrix x 1000000 + row x 1000 + column) and default bounds
// of the current group's free parameters; saves MPHAI, LGAM, LBET of IG.
void GPLIST(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb,
            std::int32_t* plist, float* pmin, float* pmax, int ig, float big);
// Saves (true) or restores (false) the model state on a scratch unit.
void RECMOD(Run& run, bool save, int unit, std::int32_t* work, int nwords);

}  // namespace zav
