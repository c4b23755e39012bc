// CONERR, DEFERR, INTERR and THRERR: the error reporters of /CONSTRAINTS,
// /DEFINE, /INTERACTION and /THRESHOLDS, all built the same way; and
// MOVREL, a word-for-word copy.
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "reader/reader.h"

namespace zav {

namespace {

// One message of a section. `code` counts within the section, and `indent` is the number of blanks
// put before each of `lines`; a blank that opens the text itself adds to it.
struct ReporterMessage {
  int code;
  std::vector<std::string> lines;
  int indent;
};

// What sets one section's reporter apart from another's. The error number is `base` + code, so the
// bases must lie far enough apart for the sections' numbers not to meet.
struct Reporter {
  const char* heading;
  int base;
  int indent;
  // Code used for codes without a message: 0 writes no message line.
  int fallback;
  std::vector<ReporterMessage> messages;
};

// Codes 1 to 7 are ERROR 148 to 154. An eighth would be 155, which is already code 1 of kDefine.
// Codes 1 to 6 have indent 5 and a leading blank, code 7 has indent 6 and none, so all texts start
// in column 7.
const Reporter kConstraints{
    " *** ERROR IN CONSTRAINTS SECTION",
    147,
    5,
    1,
    {
        {1, {" \"SET\" MUST BE FOLLOWED BY A \"=\""}, 5},
        {2, {" KEYWORD SPECIFIED NOT FOUND, PLEASE CHECK THE FIRST TWO CHARACTERS"}, 5},
        {3, {" INVALID NAME AFTER \"SET\" KEYWORD"}, 5},
        {4, {" INVALID TAILING SUBMATRIX NAME AFTER \"P\""}, 5},
        {5, {" INVALID TAILING SUBMATRIX NAME AFTER \"G\""}, 5},
        {6, {" INVALID TAILING SUBMATRIX NAME AFTER \"B\""}, 5},
        {7,
         {"WHEN GROUP REPLICATION IS USED, SET COMMANDS AND CONSTRAINTS OF",
          "THE FORM PARAMETER=*; MUST FOLLOW ALL OTHER CONSTRAINTS."},
         6},
    }};

// Codes run from 1 to 8, ERROR 155 to 162. Code 3 has no entry, and with fallback 0 it writes the
// statement under its own number, 157, without a message line.
const Reporter kDefine{
    " *** ERROR IN DEFINE SECTION",
    154,
    6,
    0,
    {
        {1,
         {"COMMAND MISSPECIFIED.  ACCEPTED FORM IS (E.G.) V9=(V4,E2);",
          "WHICH DEFINES VARIABLE V9 IN THIS ANALYSIS TO BE THE",
          "PARAMETER (V4,E2) FROM THE PREVIOUS ANALYSIS."},
         6},
        {2,
         {"THE PARAMETER AFTER THE EQUAL-SIGN IN THE ABOVE COMMAND",
          "IS NOT A PARAMETER IN THE PREVIOUS ANALYSIS."},
         6},
        {4, {"FOR NONLINEAR CONSTRAINTS, EACH PARAMETER NAME MUST", "BE AT MOST EIGHT CHARACTERS."}, 6},
        {5, {"EQUAL SIGN IS MISSING FROM DEFINE STATEMENT."}, 6},
        {6, {"VARIABLE IN DEFINE STATEMENT IS NOT IN THE MODEL."}, 6},
        {7, {"SOME VARIABLE(S) IN THE MODEL DO NOT APPEAR IN A DEFINE STATEMENT."}, 6},
        {8, {"FOR RM AND CV MODELS, E, F, D CANNOT APPEAR IN A DEFINE STATEMENT."}, 6},
    }};

// ERROR 220 to 225 for codes 1 to 6.
const Reporter kInteraction{
    " *** ERROR IN INTERACTION SECTION",
    219,
    15,
    0,
    {
        {1,
         {"ERROR: THE INTERACTION COMMAND IS MISSPECIFIED.  EXAMPLES ARE:",
          "V9=V2&V4;  OR   F7=F1&F3;  THE COMMAND MUST INCLUDE V OR F", "BUT NOT BOTH."},
         15},
        {2,
         {"ERROR: A VARIABLE WHICH IS NOT AN MEASURE VARIABLE V OR F IS", "INVOLVED IN AN INTERACTION."},
         15},
        {3, {"ERROR: AN INTERACTION REDEFINES A VARIABLE READ FROM DATA."}, 15},
        {4,
         {"ERROR: IN AN INTERACTION, THE VARIABLE TO THE LEFT OF THE", "EQUAL-SIGN MUST BE A DEPENDENT F."},
         15},
        {5,
         {"ERROR: IN AN INTERACTION, THE VARIABLES TO THE RIGHT OF THE",
          "EQUAL-SIGN MUST BE INDEPENDENT F'S."},
         15},
        {6, {"ERROR: A 3RD-ORDER INTERACTION INCLUDES AN INDEPENDENT V."}, 15},
    }};

// ERROR 351 to 356 for codes 1 to 6; an unlisted code is reported as code 1.
const Reporter kThresholds{
    " *** ERROR IN THRESHOLDS SECTION",
    350,
    5,
    1,
    {
        {1, {"ERROR: FIRST CHARACTER MUST BE \"T\"."}, 5},
        {2, {"ERROR: T IS NOT FOLLOWED BY VARIABLE NUMBER."}, 5},
        {3, {"ERROR: VARIABLE NUMBER IS NOT A CATEGORICAL VARIABLE."}, 5},
        {4, {"ERROR: INVALID THRESHOLD NUMBER FOLLOWS COMMA."}, 5},
        {5, {"ERROR: EQUAL SIGN IS NOT FOLLOWED BY THRESHOLD VALUE."}, 5},
        {6, {"ERROR: THRESHOLD # MUST BE LESS THAN # OF CATEGORIES FOR THIS VARIABLE"}, 5},
    }};

// Returns a pointer into the constant tables, so it stays valid after the call, or null for a code
// with no entry. The first match wins, so a repeated code would hide the later entry.
const ReporterMessage* find(const Reporter& r, int code) {
  for (const ReporterMessage& m : r.messages)
    if (m.code == code) return &m;
  return nullptr;
}

// NERR := 1, count + 1; within the gate's limit for ERROR base + code: the
// heading before the section's first error, the statement in lines of 80
// characters after 10 blanks, and the code's message.
void report_section_error(Run& run, const Reporter& r, int code, int& count, const char* text, int length) {
  // Recorded ahead of the gate, so an error whose text is held back still marks the run. NERR is
  // set to 1, not added to.
  run.NERR = 1;
  ++count;
  const ReporterMessage* m = find(r, code);
  // The code itself is replaced, not just the text, and this must come before SHOWMSG: CONERR with
  // code 9 is gated as ERROR 148, where 147 + 9 = 156 would be a number of /DEFINE.
  if (!m && r.fallback != 0) {
    m = find(r, r.fallback);
    code = r.fallback;
  }
  if (!SHOWMSG(run, 1, r.base + code)) return;
  // Relies on the caller starting `count` at 0 for the section and passing the same variable each
  // time.
  if (count == 1) {
    report_blank(run);
    report(run, r.heading);
  }
  // A statement of 170 characters gives lines of 80, 80 and 10; length 0 gives none. The text is
  // taken by length, so it needs no terminating null.
  for (int i = 0; i < length; i += 80) {
    int n = std::min(80, length - i);
    report(run, std::string(10, ' ') + std::string(text + i, static_cast<std::size_t>(n)));
  }
  // Reached without a message only when the section's fallback is 0; the heading and statement are
  // already written.
  if (!m) return;
  for (const std::string& line : m->lines)
    report(run, std::string(static_cast<std::size_t>(m->indent), ' ') + line);
}

}  // namespace

void CONERR(Run& run, int code, int& count, const char* text, int length) {
  report_section_error(run, kConstraints, code, count, text, length);
}
void DEFERR(Run& run, int code, int& count, const char* text, int length) {
  report_section_error(run, kDefine, code, count, text, length);
}
void INTERR(Run& run, int code, int& count, const char* text, int length) {
  report_section_error(run, kInteraction, code, count, text, length);
}
void THRERR(Run& run, int code, int& count, const char* text, int length) {
  report_section_error(run, kThresholds, code, count, text, length);
}

// MOVREL: copies n 4-byte words from `from` to `to` bit for bit.
void MOVREL(const void* from, void* to, int n) {
  // A negative n turned into size_t would become a huge length, so it must stop here.
  if (n <= 0) return;
  // n counts words, so 3 moves 12 bytes. memmove allows the two areas to overlap.
  std::memmove(to, from, static_cast<std::size_t>(n) * 4);
}

}  // namespace zav
