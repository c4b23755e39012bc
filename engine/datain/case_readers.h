// The case readers of text data: one case at a time into a vector of 8-byte
// reals, one value a variable, under a compiled data format or in free
// format. A missing or unreadable field becomes MissingDataMark (1.0E30);
// an empty one MissingDataMark when the missing character (MC=) is a blank,
// else 0. The word "END" at the start of a case's first field ends the data.
#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"
#include "datain/numeric_field.h"

namespace zav {

// The longest record the readers take, in characters.
inline constexpr int kRecordLimit = 1024;

// REDFMT: NVAR values of one case from UNIT under FMTKOD (NVAR + 1 entries,
// see GETFMT) into X. REC is the caller's record buffer (kRecordLimit
// characters; a longer record is cut). IEOF: 0 the case was read, 1 end of
// data (end of file, or "END" in the first field). SECTION: the records are
// those of a section of the command file, which end at the next section
// header (a record whose first non-blank is "/"): that record reads as the
// end of the data and is stepped back over, so that the section walk reads
// it next.
void REDFMT(Run& run, double* X, int NVAR, int UNIT, std::string& REC, const std::int32_t* FMTKOD, int& IEOF,
            bool SECTION = false);

// REDFRE: NVAR values of one case from UNIT in free format (fields
// separated by blanks, commas and TABs; n*v repeats v, n* gives n empty
// values; a "/" makes the variable at it and the rest of the case missing).
// Every case starts on a new record; RECLEN columns of each record are
// scanned. IEOF: 0 read, 1 end of data, 2 a record longer than RECLEN (it
// is passed over; the next case starts on the next record). SECTION as for
// REDFMT: a section header ends the data (IEOF 1) and is left unread.
void REDFRE(Run& run, double* X, int NVAR, int UNIT, std::string& REC, int RECLEN, int& IEOF,
            bool SECTION = false);

// The position and state of one free-format field as GETFLD leaves it:
// REC[FSTART..FEND] (1-based) is the field, FEND < FSTART when it is empty
// (the next field starts after FEND); ISMISS a missing field; IEOF 1 end of
// file, 2 a record over RECLEN, -1 a "/"; REPEAT the copies of the value
// still owed to the following variables (-1 none). LAST is the last column
// of the record that is not a blank, so that the scan for the next field
// does not walk the blanks that pad the record (GETFLD sets it when it
// reads a record; larger than RECLEN when not known). NEWREC: the record at
// hand was just read (by REDFRE, its leading blanks and TABs passed), so
// that a separator at FEND + 1 ends an empty field, as at a new record.
// SECTION: a new record that is a section header ends the data (IEOF 1)
// and is stepped back over (see REDFRE).
struct FreeField {
  bool ISMISS = false;
  int IEOF = 0;
  int FSTART = 0;
  int FEND = 0;
  int REPEAT = -1;
  int LAST = 1 << 30;
  bool NEWREC = false;
  bool SECTION = false;
};

// GETFLD: the next free-format field, from FEND + 1 of `field` (RECLEN
// forces a new record). SEPS: the two separators; MISS: the two missing
// characters; LASTVAR: the case's last variable (a ";" then also ends the
// field).
void GETFLD(Run& run, int UNIT, const char SEPS[2], std::string& REC, int RECLEN, const char MISS[2],
            FreeField& field, bool LASTVAR);

}  // namespace zav
