// The data format compiler: a FORMAT text in the notation of classic edit
// descriptors becomes FMTKOD, five integers per numeric field, which the
// fixed-format case reader applies to every case.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/run.h"

namespace zav {

inline constexpr int kMaxFormatElements = 200;
inline constexpr int kMaxFormatDepth = 20;

// One format element. code: 1 numeric field (D, E, F, G, I), 2 tab Tn, 3
// relative move (nX, X, TRn, TLn with a negative count), 4 blank mode
// (count 1 BN, 0 BZ), 5 scale factor kP, 6 left parenthesis, 7 right
// parenthesis (width: the element number of its left parenthesis), 8 n
// slashes, 9 colon. count: repeat count, column, move, mode, scale or
// number of slashes; width, decimals and letter of a numeric field.
struct FormatElement {
  int code = 0, count = 1, width = 0, decimals = 0;
  char letter = 0;
};

// The scanner state of one compilation (positions and element numbers are
// 1-based). REVPT is the right parenthesis to whose group the format returns
// at its end: the last one met before the final one, else the final one.
struct FormatCompilation {
  std::string_view FMT;
  int LEN = 0;
  int POS = 1;
  int REVPT = 0;
  int NELEM = 0;
  int NOPEN = 0;
  int STACK[kMaxFormatDepth] = {};
  FormatElement ELEM[kMaxFormatElements];
  // Callers keep 1 <= k <= NELEM <= kMaxFormatElements; the clamp only
  // tells the compiler so.
  FormatElement& element(int k) { return ELEM[std::clamp(k, 1, kMaxFormatElements) - 1]; }
};

// GETFMT: compiles FMT (its length without trailing blanks counts) for
// NFIELD numeric fields into FMTKOD (5 x (NFIELD + 1) integers); entry f is
// (records to read before the field, start column - negative when blanks
// read as zeros -, scale factor, width, decimals); entry NFIELD + 1 holds in
// its first integer the records still to read after the last field. MAXCOL
// is the longest record the reader takes (1024). IERR 0, or 1 after an
// error (the caller raises NERR); every message is error 180 of the gate,
// scanner errors followed by the text and a caret under the error.
void GETFMT(Run& run, std::string_view FMT, int NFIELD, int MAXCOL, std::int32_t* FMTKOD, int& IERR);
// compile_data_format: GETFMT, keeping beside FMTKOD each field's letter
// (D, E, F, G or I, in upper case) in LETTERS (when given), which becomes
// NFIELD characters long; a writer applies the table with it.
void compile_data_format(Run& run, std::string_view FMT, int NFIELD, int MAXCOL, std::int32_t* FMTKOD,
                         int& IERR, std::string* LETTERS);

// NXTKOD: scans one element from S.POS, appends it and moves S.POS past it.
// IERR: 0, or the text position of an error (its message is written).
void NXTKOD(Run& run, FormatCompilation& S, int& IERR);

// NONBL: the position of the first non-blank character of FMT at or after
// I; LEN when only blanks remain or I exceeds LEN.
int NONBL(std::string_view FMT, int I, int LEN);

}  // namespace zav
