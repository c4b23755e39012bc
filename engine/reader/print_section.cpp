// PRTOUT and PRTERR: the /PRINT section, parsed line by line as soon as its
// header is read. The print options are job-wide: the first group's /PRINT
// resets them, a later group's /PRINT adds to them.
#include <string>

#include "base/base.h"
#include "reader/keyword_loop.h"
#include "reader/keyword_tables.h"
#include "reader/reader.h"

namespace zav {

namespace {

void yes_no(Run& run, int& pos, std::int32_t& field) {
  std::string v = value_key(run, pos);
  if (v == "YE")
    field = 1;
  else if (v == "NO")
    field = 0;
}

}  // namespace

void PRTERR(Run& run, int code, int& count) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 275 + code)) return;
  reader_count_line(run);
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN PRINT SECTION");
  }
  report(run, std::string(10, ' ') +
                  (code == 1 ? "ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""
                             : "ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS"));
}

// PRTOUT: the header just read is /PRINT; reads the section's records and
// returns with the next section's header read. A keyword is known by its
// first two letters (for CO and RE the third letter decides).
void PRTOUT(Run& run) {
  PrintSettings& pr = run.PRTINF;
  if (run.IGROUP <= 1) {
    pr.JFIT = pr.JEFFCT = pr.JPARA = pr.JPRCOV = pr.JPRCOR = 0;
    pr.IRLM = pr.IRWLD = pr.JWDIFF = pr.JFMEAN = pr.JPOSTP = pr.JKOABR = pr.JTABLE = 0;
    pr.JDIGIT = 3;
    if (pr.IRTEST == 0) pr.RetestFileName.assign(256, ' ');
    pr.KeepInterfaceFile = 0;
  }
  const auto& kCodes = kPrintKeywords;
  // ZV takes no value.
  record_keywords(run, kCodes, 14, [&](KeywordAt& k) {
    int& pos = k.pos;
    switch (k.rule) {
      case 1:
        yes_no(run, pos, pr.JPARA);
        break;
      case 2:
        if (k.third() == 'V')
          yes_no(run, pos, pr.JPRCOV);
        else if (k.third() == 'R')
          yes_no(run, pos, pr.JPRCOR);
        else
          value_key(run, pos);
        break;
      case 3:
      case 4: {
        std::int32_t ival = 0;
        double rval = 0.0;
        int term = 0;
        if (!guarded_value(run, pos, k.end, ival, rval, k.text, term, ValueStops{',', ',', ';'}, 12)) break;
        if (k.rule == 3) {
          if (ival == 80)
            pr.JPROUT = 1;
          else if (ival == 132)
            pr.JPROUT = 0;
        } else {
          pr.JDIGIT = ival >= 7 ? 7 : ival;
        }
        break;
      }
      case 5:
        yes_no(run, pos, pr.JEFFCT);
        break;
      case 6:
        if (k.third() == 'L') {
          std::string v = value_key(run, pos);
          if (v == "YE")
            pr.IRELPR = -1;
          else if (v == "NO")
            pr.IRELPR = -2;
        } else {
          // RETEST='name': the name as typed, between the quotes.
          const std::string s(k.text, static_cast<std::size_t>(k.end));
          int b = pos + 1;
          int e = b;
          while (e <= k.end && s[e - 1] != '\'') ++e;
          std::string name =
              s.substr(static_cast<std::size_t>(b - 1), static_cast<std::size_t>(std::max(0, e - b)));
          if (pr.IRTEST == 0) {
            pr.IRTEST = 1;
            name.resize(256, ' ');
            pr.RetestFileName = name;
          } else if (SHOWMSG(run, 3, 61)) {
            report_blank(run);
            report(run, " *** NOTE *** THE RETEST OPTION IS ALREADY ACTIVE.");
          }
          pos = e + 1;
        }
        break;
      case 7:
        yes_no(run, pos, pr.IRLM);
        break;
      case 8:
        yes_no(run, pos, pr.IRWLD);
        break;
      case 9:
        pr.JWDIFF = value_key(run, pos) == "YE" ? 1 : 2;
        break;
      case 10:
        if (value_key(run, pos) == "AL") pr.JFIT = 1;
        break;
      case 11: {
        std::string v = value_key(run, pos);
        if (v == "CO")
          pr.JTABLE = 2;
        else if (v == "MA")
          pr.JTABLE = 1;
        else if (v[0] == 'E')
          pr.JTABLE = 0;
        break;
      }
      case 12:
        if (value_key(run, pos) == "BG") pr.JFMEAN = 1;
        break;
      case 13:
        yes_no(run, pos, pr.JKOABR);
        break;
      case 14:  // ZV: no value
        pr.KeepInterfaceFile = -1;
        break;
      case 15:
        yes_no(run, pos, pr.JPOSTP);
        break;
      default:
        break;
    }
  });
}

}  // namespace zav
