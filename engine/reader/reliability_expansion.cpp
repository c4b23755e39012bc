// /RELIABILITY: RELVAR writes the generated /VARIANCES text of the one-factor
// model (the variance of F1 free), RELERR reports the section's errors. The
// keywords and the generated equations and covariances are the reliability
// subsystem's (RELEQU, RELCOV).
#include <string>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

void RELVAR(Run& run, GeneratedText& out) {
  const int start = out.used;
  if (!out.append("F1=*;") || !out.end_statement()) {
    out.room = -1;
    return;
  }
  report_blank(run);
  report(run, " /VARIANCES");
  report(run, "  F1=*;");
  write_interface_line(run, ">");
  write_interface_line(run, c75_line());
  write_interface_line(run, "/VARIANCES");
  write_interface_line(run, out.text_from(start));
}

// RELERR: ERROR 279 + code; the messages begin with 14 blanks and the
// text's own leading blank, like every other section reporter.
void RELERR(Run& run, int code, int& count, const char* text, int length) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 279 + code)) return;
  run.NLPAGE += 1;
  if (count == 1) {
    report_blank(run);
    report(run, std::string(" *** ERROR IN RELIABILITY") + " SECTION");
  }
  for (int at = 0; at < length; at += 80)
    report(run, std::string(10, ' ') +
                    std::string(text + at, static_cast<std::size_t>(std::min(80, length - at))));
  if (run.NLPAGE > 60) GAJO(run, 0, 0);
  const std::string k14(14, ' ');
  switch (code) {
    case 2:
      report(run, k14 + " ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS");
      break;
    case 3:
      report(run, k14 + " ERROR: ONLY INPUT VARIABLES (V) MAY BE USED HERE.");
      break;
    case 4:
      report(run, k14 + " ERROR: THERE MUST BE EXACTLY ONE SCALE=... COMMAND.");
      break;
    case 5:
      report(run, k14 + " ERROR: THERE MUST BE AT MOST ONE COVARIATES..." + " COMMAND.");
      break;
    default:
      report(run, k14 + " ERROR: \"=\" NOT FOUND AFTER A KEYWORD");
      break;
  }
}

}  // namespace zav
