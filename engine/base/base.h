// The base of the engine: what every subsystem calls, below all of them
// (the message gate, the text helpers, the current-group record, the
// section sets and the lines for what this version does not hold).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// The length of the current group's block of the moments (packed): phase 1
// sizes a CV or RA group's block with the extra row of the constant, and
// MISSING=TS's with the auxiliary variables.
std::int64_t group_moment_length(const Run& run);
// The group IG that holds parameter K (over all groups) and K's number KLOC
// within it; MODE -1 counts by NFREE, other values by the LM numbering.
void SMPLNO(Run& run, int k, int mode, int& ig, int& kloc);
// Descriptors (matrix x 1000000 + row x 1000 + column) and default bounds
// of the current group's free parameters; saves MPHAI, LGAM, LBET of IG.
void GPLIST(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb,
            std::int32_t* plist, float* pmin, float* pmax, int ig, float big);

// True when section k was read in group g (g below 1: in any group).
bool GOTSEC(Run& run, int k, int g);

// The listing lines for a capability this version does not hold, in the
// form the caller's subsystem prints: Note "<blank>", " *** NOTE *** X IS NOT
// AVAILABLE IN THIS VERSION."; Plain " *** X IS NOT AVAILABLE IN THIS
// VERSION."; NotBuilt "<blank>", " X IS NOT BUILT YET IN THIS ENGINE.".
// `fatal` counts one error in NERR.
enum class Unavailable { Note, Plain, NotBuilt };
void not_available(Run& run, std::string_view capability, Unavailable form, bool fatal);

// The file to open for an input name of the command file (a data, weight
// or second data file): the name as typed when a file of that name exists,
// else the name upper-cased (whole, then its file name alone) when that
// exists, else the one file of the
// name's folder whose name equals it without regard to case; the name
// itself when there is none or more than one.
std::string input_file_name(const std::string& name);
// The files of the name's folder (with the folder as given) whose names
// equal the name's file name without regard to case, in sorted order.
std::vector<std::string> case_insensitive_matches(const std::string& name);
// After the open error of an input: when no file has the name or its
// upper-cased form and two or more match it without regard to case, the
// report lines that name them.
void report_name_matches(Run& run, const std::string& name);

}  // namespace zav
