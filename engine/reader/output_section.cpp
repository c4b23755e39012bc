// INFSYN: the /OUTPUT section of the first group, parsed line by line as
// soon as its header is read, into OUTFLG and OutputDataFile. The flag
// keywords take no value and end with ";".
#include <string>

#include "base/base.h"
#include "reader/keyword_tables.h"
#include "reader/reader.h"

namespace zav {

void INFSYN(Run& run) {
  const int section = run.ISEC;
  run.OutputDataFile.assign(256, ' ');
  run.item(OUT_LAST_METHOD) = 0;
  run.item(OUT_LISTING) = 0;
  const auto& kCodes = kOutputKeywords;
  // Items set by the flag keywords, by rule number (0: a rule of its own).
  static const int kItems[] = {1, 2, 3, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2, 15, 18, 0, 0, 0, 16};
  for (;;) {
    READIN(run);
    if (run.ISEC != section || run.AtEndOfFile) break;
    const std::string& s = run.LINBUF.STMT;
    const int n = run.LSTMT;
    int cur = 1;  // the keyword's first column
    while (cur <= n) {
      int q = cur + 2;
      while (q <= n && s[q - 1] != '=' && s[q - 1] != ';') ++q;
      if (n - cur + 1 < 3 || q > n) {
        if (SHOWMSG(run, 2, 23)) {
          report_blank(run);
          report(run, " *** WARNING *** KEYWORD MAY NOT BE ENDED WITH A \";\"");
        }
        break;
      }
      const std::string code = s.substr(static_cast<std::size_t>(cur - 1), 2);
      const char third = s[cur + 1];
      int rule = 0;
      for (int i = 0; i < 20; ++i)
        if (code == kCodes[i]) {
          rule = i + 1;
          break;
        }
      const bool ended_by_semicolon = s[q - 1] == ';';
      cur = q + 1;
      if (rule == 0) {
        run.NERR = 1;
        if (SHOWMSG(run, 1, 219)) {
          report_blank(run);
          report(run, " *** ERROR *** UNDEFINED KEYWORD FOUND.");
          report(run, std::string(15, ' ') + "CONSULT YOUR MANUAL FOR CORRECT KEYWORD.");
        }
        continue;
      }
      switch (rule) {
        case 4:
          run.item(third == 'D' ? OUT_CODEBOOK : OUT_COVARIANCE) = 1;
          break;
        case 17:
          for (int k = 1; k <= 16; ++k) run.item(k) = 1;
          break;
        case 18: {
          // DATA='name': up to the next "'" or ";" (or the end of the line).
          int b = cur;
          if (b <= n && s[b - 1] == '\'') ++b;
          int e = b;
          while (e <= n && s[e - 1] != '\'' && s[e - 1] != ';') ++e;
          // The name as typed, also without quotes.
          std::string name;
          for (int k = b; k < e; ++k)
            name +=
                StatementStore::typed_char(s[k - 1], run.LINBUF.TypedSTMT[static_cast<std::size_t>(k - 1)]);
          name.resize(256, ' ');
          run.OutputDataFile = name;
          cur = e + 1;
          if (e <= n && s[e - 1] == '\'' && cur <= n && s[cur - 1] == ';') ++cur;
          break;
        }
        case 19: {
          if (!ended_by_semicolon) {
            if (cur + 1 <= n && s[cur - 1] == 'L' && s[cur] == 'A') run.item(OUT_LAST_METHOD) = 1;
            int e = cur;
            while (e <= n && s[e - 1] != ';') ++e;
            cur = e + 1;
          }
          break;
        }
        default:
          run.item(kItems[rule - 1]) = 1;
          break;
      }
    }
  }
  if (run.OutputDataFile.compare(0, 3, "   ") == 0) {
    std::string name = "ZAVOUT.DAT";
    name.resize(256, ' ');
    run.OutputDataFile = name;
  }
}

}  // namespace zav
