// HITECH and TECERR: the /TECHNICAL section, parsed line by line as soon as
// its header is read, into TECH and the technical switches. Settings hold
// for the later jobs of the run until they are set again.
#include <string>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/keyword_loop.h"
#include "reader/keyword_tables.h"
#include "reader/reader.h"

namespace zav {

namespace {

// A list of words up to the ";": `apply` is called with the first two
// letters of each word; `pos` ends on the ";" (or the end of the line).
template <class F>
void value_list(Run& run, int& pos, F apply) {
  for (;;) {
    char key[2] = {' ', ' '};
    int status = 0;
    const int before = pos;
    GETKEY(run, key, pos, 0, status);
    if (pos == before && pos >= run.LSTMT) return;
    apply(std::string(key, 2));
    if (status == 1 || pos >= run.LSTMT) return;
    ++pos;
  }
}

// A number of the given mode (delimiter set 6).
void number(Run& run, int& pos, std::int32_t& ival, double& rval, int mode) {
  int term = 0;
  GETVAL(run, pos, run.LSTMT, ival, rval, run.LINBUF.STMT.data(), term, ValueStops{',', ',', ';'}, mode);
}

}  // namespace

void TECERR(Run& run, int code, int& count) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 347 + code)) return;
  reader_count_line(run);
  report(run, std::string(10, ' ') + (code == 1 ? "ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""
                                                : "ERROR: INVALID KEYWORD, CHECK FIRST TWO CHARACTERS"));
}

// HITECH: the header just read is /TECHNICAL; reads the section's records
// and returns with the next section's header read. Keywords are known by
// their first two letters. At the end the iteration limits ITER, EITER and
// AITER are held to at most 1000.
void HITECH(Run& run) {
  TechRecord& t = run.TECH;
  t.ARBELP = t.ARBADF = 0;
  run.IBINTR = run.REDGRD = run.CVSWM = run.CVSWFR = 0;
  const auto& kCodes = kTechnicalKeywords;
  record_keywords(run, kCodes, 0, [&](KeywordAt& k) {
    int& pos = k.pos;
    std::int32_t ival = 0;
    double rval = 0.0;
    switch (k.rule) {
      case 1:
        number(run, pos, ival, rval, 11);
        t.ITENOR = ival;
        break;
      case 2:
        number(run, pos, ival, rval, 11);
        t.ITRELP = ival;
        break;
      case 3:
        number(run, pos, ival, rval, 11);
        t.ITRADF = ival;
        break;
      case 4:
        number(run, pos, ival, rval, 2);
        t.CONVCR = static_cast<float>(static_cast<double>(ival) + rval);
        break;
      case 5:
        number(run, pos, ival, rval, 3);
        t.TOL = static_cast<float>(static_cast<double>(ival) + rval);
        break;
      case 6:
        value_list(run, pos, [&](const std::string& w) {
          if (w[0] == 'E') t.ARBELP = 1;
          if (w[0] == 'A') t.ARBADF = 1;
        });
        break;
      case 7:
        number(run, pos, ival, rval, 11);
        t.ITRHET = ival;
        break;
      case 8:
        if (value_key(run, pos)[0] == 'N') run.ADFSIZ = 0;
        break;
      case 9: {
        std::string w = value_key(run, pos);
        if (w[0] == 'R')
          run.REDGRD = -1;
        else if (w == "LI")
          run.LIUCHS = 1;
        break;
      }
      case 10:
        value_list(run, pos, [&](const std::string& w) {
          if (w[0] == 'M')
            run.CVSWM = -1;
          else if (w == "FR")
            run.CVSWFR = -1;
        });
        break;
      case 11:
        value_list(run, pos, [&](const std::string& w) {
          if (w == "FR") run.RMSWFR = -1;
        });
        break;
      case 12:
        if (value_key(run, pos)[0] == 'Y') run.IBINTR = 2;
        break;
      case 13:
        if (value_key(run, pos)[0] == 'Y') run.IBINTR = 3;
        break;
      case 14: {
        char w = value_key(run, pos)[0];
        if (w == 'C')
          run.WTSWC = -1;
        else if (w == 'M')
          run.WTSWM = -1;
        else if (w == 'R')
          t.REGWGT = -1;
        break;
      }
      case 15:
        number(run, pos, ival, rval, 12);
        if (ival < 81 || ival > 99) {
          if (SHOWMSG(run, 1, 218)) {
            report_blank(run);
            report(run, " *** ERROR *** CONFIDENCE INTERVAL MUST BE AN INTEGER IN THE");
            report(run, std::string(15, ' ') + "RANGE (" + edit_I(81, 2) + "," + edit_I(99, 2) +
                            ") WHILE YOURS IS" + edit_I(ival, 4));
          }
          run.NERR += 1;
        }
        t.CILEVL = ival;
        break;
      case 16: {
        char w = value_key(run, pos)[0];
        if (w == 'Y')
          t.MODERA = -1;
        else if (w == 'N')
          t.MODERA = 0;
        break;
      }
      case 17:
        number(run, pos, ival, rval, 10);
        t.MINCLS = ival;
        break;
      default:
        break;
    }
  });
  if (t.ITENOR > 1000) t.ITENOR = 1000;
  if (t.ITRELP > 1000) t.ITRELP = 1000;
  if (t.ITRADF > 1000) t.ITRADF = 1000;
}

}  // namespace zav
