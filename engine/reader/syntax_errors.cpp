// GLBERR: the generic syntax-error writer of the token layer and the
// section parsers: ERROR 181 + code, the offending text, and the code's
// message.
#include <string>

#include "base/base.h"
#include "reader/reader.h"

namespace zav {

namespace {

struct SyntaxMessage {
  const char* first;
  const char* second;  // nullptr: one line
};

const SyntaxMessage kMessages[15] = {
    {" ERROR: A VARIABLE MUST BE A USER-SPECIFIED LABEL, OR",
     " MUST CONSIST OF A NUMBER FOLLOWING V, F, E, OR D."},
    {" ERROR: E TYPE OF VARIABLE IS NOT IN EQUATION LIST.", nullptr},
    {" ERROR: D TYPE OF VARIABLE IS NOT IN EQUATION LIST.", nullptr},
    {" ERROR: SYNTAX ERROR IN THE LINE ABOVE.", nullptr},
    {" ERROR: A DEPENDENT VARIABLE MUST BE A USER-SPECIFIED",
     " LABEL, OR MUST CONSIST OF A NUMBER FOLLOWING V OR F."},
    {" ERROR: DUPLICATE DEPENDENT VARIABLE", nullptr},
    {" ERROR: A PARAMETER MUST BE SPECIFIED AS (X,Y), WHERE", " X AND Y ARE VARIABLES."},
    {" ERROR: X-Y-Z AND X TO Y TO Z ARE DISALLOWED.", nullptr},
    {" ERROR: VARIABLES BEFORE AND AFTER \"-\" OR \"TO\"", " MUST BE OF THE SAME TYPE (VFED)."},
    {" ERROR: VARIABLES BEFORE AND AFTER \"-\" OR \"TO\"", " ARE NOT IN ORDER (E.G. V9 TO V5)."},
    {" ERROR: A FRACTION BETWEEN ZERO AND ONE WAS EXPECTED", " BUT NOT FOUND."},
    {" ERROR: A POSITIVE NUMBER WAS EXPECTED BUT NOT FOUND.", nullptr},
    {" ERROR: A NON-NEGATIVE NUMBER WAS EXPECTED BUT NOT FOUND.", nullptr},
    {" ERROR: THE INTEGER PART OF A NUMBER EXCEEDS", " 2147483647.  USE EXPONENTIAL NOTATION (E.G. 9.8E9)."},
    {" ERROR: MORE THAN ONE EQUAL-SIGN WAS FOUND.", " IT IS POSSIBLE THAT A SEMICOLON IS MISSING."},
};

}  // namespace

// Sets NERR to 1; within the gate's limit for ERROR 181 + code writes the
// text(1..len) after 10 blanks and the message (14 blanks before its first
// line, 21 before its second). Codes outside 1-15 count as 1. With code 14
// a positive `limit` is the largest value the number may take (a count the
// engine cannot hold), and the second line names it.
void GLBERR(Run& run, int code, int limit, const char* text, int len) {
  run.NERR = 1;
  if (code < 1 || code > 15) code = 1;
  if (!SHOWMSG(run, 1, 181 + code)) return;
  report_blank(run);
  report(run, std::string(10, ' ') + std::string(text, static_cast<std::size_t>(std::max(0, len))));
  const SyntaxMessage& m = kMessages[code - 1];
  report(run, std::string(14, ' ') + m.first);
  if (code == 14 && limit > 0)
    report(run, std::string(21, ' ') + std::to_string(limit) + ", THE LARGEST VALUE THIS COUNT CAN TAKE.");
  else if (m.second)
    report(run, std::string(21, ' ') + m.second);
}

}  // namespace zav
