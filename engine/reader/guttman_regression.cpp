// GUTTSYN and GUTTERR: the /GUTTMAN section (items, score scale, range,
// variables of Guttman scaling); REGSYN and REGERR: the /REGRESSION
// section, a line parser that reads its records itself.
#include <algorithm>
#include <string>

#include "numerics/numerics.h"
#include "platform/edits.h"
#include "reader/keyword_loop.h"
#include "reader/keyword_tables.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"

namespace zav {

using namespace phase1;

// Reads two statement sections into settings kept in run. The Guttman parser gathers its keyword
// values first, and only after the loop does it derive the range, check it and turn variable
// numbers into model positions. Errors in single values go through GUTTERR and do not stop the
// later checks, which report through counted_error. The regression parser reduces its answer to
// one flag, which later groups inherit or override.
void GUTTERR(Run& run, int code, int& count, const char* text, int length, int /*flag*/) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 196 + code)) return;
  run.NLPAGE += 1;
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN GUTTMAN SECTION");
  }
  echo_statement(run, 10, text, length);
  reader_count_line(run, 0);
  static const char* const kMessages[] = {
      " ERROR: \"=\" NOT FOUND AFTER A KEYWORD",
      " ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS.",
      " ERROR: ONLY INPUT VARIABLES (V) MAY BE USED HERE.",
      " ERROR: MORE THAN 200 VARIABLES IN LIST(S).",
      " ERROR: NUMBER OF ITEMS EXCEEDS 50.",
  };
  const int k = code >= 1 && code <= 5 ? code : 1;
  report(run, k14 + kMessages[k - 1]);
}

// GUTTSYN. GUVARS ends as positions in the model's list of measured
// variables (`measured`), sorted ascending.
void GUTTSYN(Run& run, const SectionStatements& s, const char* labels, int nlab, const std::int32_t* measured,
             int nmeasured) {
  GuttmanSettings& gu = run.GUTOPT;
  // The settings outlive the call in run, so they are reset here. GURANG needs no reset because
  // every path after the loop assigns it.
  gu.GUNVAR = 0;
  gu.GUITEM = 0;
  gu.GUSCAL = 1;
  int errors = 0;
  int nrange = 0;
  // Range numbers wait in a local array because their defaults depend on GUSCAL, which may be read
  // after them.
  double range[2] = {0.0, 0.0};
  const auto& kKeys = kGuttmanKeywords;
  statement_keywords(run, SEC_GUTTMAN, s, kKeys, {true, false}, errors, [&](KeywordAt& k) {
    const char* text = k.text;
    const int end = k.end;
    int& pos = k.pos;
    switch (k.rule) {
      case 1: {
        std::int32_t iv = 0;
        double rv = 0.0;
        int term = 0;
        GETVAL(run, pos, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 12);
        gu.GUITEM = iv;
        if (iv > 50) GUTTERR(run, 5, errors, text, end, 1);
        break;
      }
      case 2: {
        // The place in this list is the stored scale, and its parity matters later: EZ, NO and ZS
        // are odd, EC and CD even. Other letters leave GUSCAL as it was.
        static const char* const kScales[] = {"EZ", "EC", "NO", "CD", "ZS"};
        const std::string v = two_at(text, pos, end);
        for (int i = 0; i < 5; ++i)
          if (v == kScales[i]) gu.GUSCAL = i + 1;
        break;
      }
      case 3:
        while (pos <= end) {
          std::int32_t iv = 0;
          double rv = 0.0;
          int term = 0;
          if (!guarded_value(run, pos, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 0)) break;
          // Numbers after the second are read but dropped.
          if (nrange < 2) range[nrange++] = iv + rv;
          if (term != -1) break;
          ++pos;
        }
        break;
      case 4:
        for (;;) {
          int kind = 0, n1 = 0, n2 = 0, term = 0;
          read_range(run, LabelTableView{labels, nlab}, text, end, 3, pos, kind, n1, n2, term);
          if (kind == 0) break;
          if (kind != 1) {
            GUTTERR(run, 3, errors, text, end, 1);
            break;
          }
          // Room is checked for the whole range first, so one that does not fit stores nothing. V3
          // to V7 needs 7 - 3 + 1 = 5 places.
          if (gu.GUNVAR + (n2 - n1 + 1) > kMaxGuttmanVariables) {
            GUTTERR(run, 4, errors, text, end, 1);
            break;
          }
          for (int v = n1; v <= n2; ++v) gu.GUVARS[static_cast<std::size_t>(gu.GUNVAR++)] = v;
          if (term != -1) break;
          ++pos;
        }
        break;
      default:
        break;
    }
  });

  const bool odd = gu.GUSCAL % 2 == 1;
  if (nrange == 0) {
    gu.GURANG = odd ? std::array<double, 2>{-3.0, 3.0} : std::array<double, 2>{0.05, 0.95};
  } else if (nrange == 1) {
    // A single number is the lower end and is mirrored: about zero on odd scales (-2 gives -2 to
    // 2), about one half on even ones (0.1 gives 0.1 to 0.9). A positive number on an odd scale
    // comes out reversed and fails the next check.
    gu.GURANG = {range[0], odd ? -range[0] : 1.0 - range[0]};
  } else {
    gu.GURANG = {range[0], range[1]};
  }
  const std::string first = " *** ERROR *** IN THE GUTTMAN SECTION:";
  // Equal ends are refused too.
  if (!(gu.GURANG[1] > gu.GURANG[0]))
    counted_error(run, 212, {first, k15 + "FIRST RANGE NUMBER IS NOT LESS THAN THE SECOND."});
  if (odd) {
    if (gu.GURANG[0] < -20.0 || gu.GURANG[1] > 20.0)
      counted_error(run, 213, {first, k15 + "RANGE NUMBERS MUST BE AT MOST 20 IN ABSOLUTE VALUE."});
  } else if (gu.GURANG[0] <= 0.0 || gu.GURANG[1] > 1.0) {
    // The lower end must be above 0, while the upper may equal 1.
    counted_error(run, 214, {first, k15 + "FOR Z-SCORES, RANGE NUMBERS MUST BE POSITIVE, AT MOST 1."});
  }
  if (gu.GUITEM == 0) counted_error(run, 215, {first, k15 + "THE NUMBER OF ITEMS MUST BE GREATER THAN 1."});
  if (gu.GUNVAR == 0) {
    counted_error(run, 216, {first, k15 + "YOU MUST SPECIFY A VARIABLE LIST VAR = "});
    return;
  }
  for (int i = 0; i < gu.GUNVAR; ++i) {
    const int v = gu.GUVARS[static_cast<std::size_t>(i)];
    int place = 0;
    // Places count from 1: with measured 2, 5, 9, variable 5 becomes 2.
    for (int j = 0; j < nmeasured && place == 0; ++j)
      if (measured[j] == v) place = j + 1;
    if (place == 0) {
      counted_error(run, 217, {first, k15 + "VARIABLE V" + edit_I(v, 3) + " IS NOT IN THE MODEL."});
      // Keeps the entry off zero and lets the loop go on to report further variables.
      place = 1;
    }
    gu.GUVARS[static_cast<std::size_t>(i)] = place;
  }
  // Sorting has to follow the conversion, since the order wanted is that of the positions, not of
  // the V numbers.
  SORT(gu.GUNVAR, gu.GUVARS.data());
}

// Unlike GUTTERR it receives no statement text to echo. Code 2 selects the keyword message, any
// other code the one about the missing "=".
void REGERR(Run& run, int code, int& count) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 277 + code)) return;
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN REGRESSION SECTION");
  }
  reader_count_line(run);
  report(run,
         std::string(10, ' ') + (code == 2 ? "ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS"
                                           : "ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""));
}

// REGSYN: MO=YES chooses the regression model; the first group's section
// starts from "not chosen".
void REGSYN(Run& run, int group) {
  // Later groups keep the earlier choice unless they give their own.
  if (group <= 1) run.REGMOD = 0;
  const auto& kCodes = kRegressionKeywords;
  record_keywords(run, kCodes, 0, [&](KeywordAt& k) {
    char key[2] = {' ', ' '};
    int status = 0;
    GETKEY(run, key, k.pos, 0, status);
    // Yes is stored as -1. Any other answer stores 0, which also cancels a yes from an earlier
    // group.
    run.REGMOD = key[0] == 'Y' && key[1] == 'E' ? -1 : 0;
  });
}

}  // namespace zav
