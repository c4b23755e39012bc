// SAVSYN and SAVERR: the /SAVE section, the save options of the job
// (SAVOPT, SVMISS) and the save file name of each group.
#include <string>

#include "platform/edits.h"
#include "reader/keyword_loop.h"
#include "reader/keyword_tables.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"

namespace zav {

using namespace phase1;

// Reports ERROR 284 + code, so codes 1 to 4 are 285 to 288. NERR and the count are set before
// SHOWMSG is asked, so an error whose text is held back is still recorded. The caller keeps
// `count` for the whole section, which is how the heading comes out once.
void SAVERR(Run& run, int code, int& count, const char* text, int length, int /*flag*/) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 284 + code)) return;
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN SAVE SECTION");
  }
  echo_statement(run, 10, text, length);
  reader_count_line(run);
  ++count;
  static const char* const kMessages[] = {
      "ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\"",
      "ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS",
      "ERROR: NUMBER OF DECIMAL PLACES MUST BE AT LEAST 3 AND AT MOST 8.",
      "ERROR: ONLY INPUT VARIABLES (V) MAY BE USED HERE.",
  };
  // A code outside 1 to 4 borrows the text of code 1, which keeps the index inside the table; the
  // number given to SHOWMSG above is still 284 plus the code as passed.
  const int k = code >= 1 && code <= 4 ? code : 1;
  report(run, std::string(10, ' ') + kMessages[k - 1]);
}

// SAVSYN: `names` the label table (`nvars` entries of 8 characters) for
// EX=. An unknown keyword ends the parse, end checks included.
void SAVSYN(Run& run, const SectionStatements& s, int nvars, const char* names, int group) {
  // The options are one job-wide set held by reference: group 1 starts from fresh defaults, and a
  // later group's keywords change what the earlier groups left. Only the file name and the EX=
  // variable are also kept per group.
  SaveOptions& o = run.SAVOPT;
  if (group <= 1) {
    o = SaveOptions{};
    o.SVCONT = 1;
    run.SVMISS = '*';
  }
  // Group 0 and group 1 both use slot 0; group 3 uses slot 2.
  const int g = std::max(1, group);
  std::string& file = run.SaveFileName[static_cast<std::size_t>(g - 1)];
  // Blank until FILE= is met, so the test of file[0] after the loop also catches a section without
  // that keyword.
  file.assign(kSaveFileNameLength, ' ');
  int errors = 0;
  bool supersede = false;

  const auto& kKeys = kSaveKeywords;
  const bool read = statement_keywords(run, SEC_SAVE, s, kKeys, {true, true}, errors, [&](KeywordAt& k) {
    const char* text = k.text;
    const int end = k.end;
    int& pos = k.pos;
    const std::string value = two_at(text, pos, end);
    // Each group has to name its own file, so FILE (rule 1) does not count; any other keyword in
    // group 2 or later touches the shared options and brings NOTE 83 below.
    if (g >= 2 && k.rule != 1) supersede = true;
    switch (k.rule) {
      case 1: {  // FILE
        // With pos on the quote of FILE='A.DAT'; b is 7 and e stops at the closing quote, 12,
        // giving five characters. Without quotes only a semicolon in the last position ends the
        // name; an earlier one belongs to it.
        int b = pos;
        if (b <= end && text[b - 1] == '\'') ++b;
        int e = b;
        while (e <= end && text[e - 1] != '\'' && !(e == end && text[e - 1] == ';')) ++e;
        // The name as typed, also without quotes.
        const std::string typed = run.CMDTXT.as_typed(text, static_cast<std::size_t>(end));
        std::string name = typed.substr(static_cast<std::size_t>(b - 1),
                                        static_cast<std::size_t>(std::min(e - b, kSaveFileNameLength)));
        // Padding gives the fixed width. FILE='' becomes all blanks and is then treated as a
        // missing name.
        name.resize(kSaveFileNameLength, ' ');
        file = name;
        break;
      }
      case 2:
        if (value == "NO")
          o.SVCONT = 0;
        else if (value == "MA")
          o.SVCONT = 2;
        else if (value == "PA")
          o.SVCONT = 3;
        break;
      case 3:
        if (value == "TE") o.SVTYPE = 1;
        break;
      case 4: {
        // The third character tells apart two keywords that share a rule: L takes a two-letter
        // value, C a number, and anything else is error 2.
        const char third = end >= 3 ? text[2] : ' ';
        if (third == 'L') {
          if (value == "TA")
            o.SVDELM = 2;
          else if (value == "CO")
            o.SVDELM = 1;
        } else if (third == 'C') {
          std::int32_t iv = 0;
          double rv = 0.0;
          int term = 0;
          // A number that GETVAL rejected has already raised its own error, so the range test is
          // passed over and SVDECI keeps its value.
          if (!guarded_value(run, pos, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 10)) break;
          // 3 and 8 are accepted; 2 or 9 gives error 3 and leaves SVDECI as it was.
          if (iv < 3 || iv > 8)
            SAVERR(run, 3, errors, text, end, 1);
          else
            o.SVDECI = iv;
        } else {
          SAVERR(run, 2, errors, text, end, 1);
        }
        break;
      }
      case 5:
        if (value == "NO") o.SVLABL = 0;
        break;
      case 6:
        if (value == "AL") {
          o.SVPERL = 32767;
        } else {
          std::int32_t iv = 0;
          double rv = 0.0;
          int term = 0;
          if (guarded_value(run, pos, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 12)) o.SVPERL = iv;
        }
        break;
      case 7:
        // One character is kept, after an optional quote. READIN drops blanks outside quotes, so a
        // blank has to be quoted.
        if (pos <= end && text[pos - 1] == '\'') ++pos;
        if (pos <= end) run.SVMISS = text[pos - 1];
        break;
      case 8:
        // The keyword alone selects 1. CO stays at 1 after its note, and only RE moves it to 2.
        o.SVFSCO = 1;
        if (value == "RE") {
          o.SVFSCO = 2;
        } else if (value == "CO") {
          gated(run, 3, 82,
                {" *** NOTE *** PRINCIPAL COMPONENT FACTOR SCORES CANNOT BE SAVED.",
                 k15 + "GLS SCORES WILL BE SAVED INSTEAD."});
        }
        break;
      // This option can only be switched on here, so once group 1 gives YE a later group cannot
      // take it back with NO.
      case 9:
        if (value == "YE") o.SVPATT = -1;
        break;
      case 10:
        if (value == "NO") o.SVIMPT = 0;
        break;
      case 11:
        if (value == "YE")
          o.SVPOST = -1;
        else if (value == "NO")
          o.SVPOST = 0;
        break;
      // SI and QS set separate fields, so giving both leaves both on.
      case 12:
        if (value == "SI")
          o.SVSIMS = -1;
        else if (value == "QS")
          o.SVQUAS = -1;
        break;
      case 13:
        if (value == "YE")
          o.SVGUTT = 1;
        else if (value == "NO")
          o.SVGUTT = 0;
        break;
      case 14:
        if (value == "YE") o.SVLISW = -1;
        break;
      case 15: {
        int kind = 0, num = 0, term = 0;
        GETLAB(run, names, nvars, text, end, 6, pos, kind, num, term);
        // Only a name resolved to kind 1 with a positive number is stored, once for the job and
        // once for this group.
        if (kind == 1 && num > 0) {
          o.SVEXTV = num;
          run.SaveExternalVariable[static_cast<std::size_t>(g - 1)] = num;
        } else {
          SAVERR(run, 4, errors, text, end, 1);
        }
        break;
      }
      case 16:
        if (value == "YE") o.SVKURT = -1;
        break;
      default:
        break;
    }
  });
  if (!read) return;

  // Saving is switched off whether or not the message is shown. As SVCONT is now 0, a kurtosis
  // request also meets ERROR 411 below.
  if (file[0] == ' ') {
    o.SVCONT = 0;
    o.SVFSCO = 0;
    run.NERR += 1;
    if (SHOWMSG(run, 1, 399)) {
      report_blank(run);
      report(run, " *** ERROR *** FOR GROUP" + edit_I(g, 3) + " NO SAVE FILE NAME WAS GIVEN,");
      report(run, k15 + "OR THE NAME BEGINS WITH A BLANK.");
      if (g >= 2) report(run, k17 + "NOTE THAT SEPARATE FILE NAMES MUST BE GIVEN FOR EACH GROUP.");
    }
  } else if (o.SVCONT == 2 && o.SVFSCO > 0) {
    o.SVCONT = 0;
    o.SVFSCO = 0;
    counted_error(run, 400, {" *** ERROR *** MATRICES AND FACTOR SCORES CANNOT BOTH BE SAVED."});
  }
  // Done after the loop so that keyword order does not matter: PA ends with type 2 even if TE set
  // type 1 later in the section.
  if (o.SVCONT == 3) o.SVTYPE = 2;
  if (supersede && SHOWMSG(run, 3, 83)) {
    report(run, " *** NOTE *** SAVE SPECIFICATIONS, OTHER THAN FILE NAME,");
    report(run, " WHICH WERE GIVEN FOR GROUP" + edit_I(g, 3) + " SUPERSEDE THOSE GIVEN FOR PREVIOUS GROUPS.");
  }
  // The tests form a chain, so at most one of 411 to 413 is raised. SVEXTV and SVKURT may come
  // from an earlier group, since the options are shared.
  if (o.SVKURT != 0) {
    if (o.SVCONT != 1) {
      counted_error(
          run, 411,
          {" *** ERROR *** KURTOSIS CONTRIBUTIONS CAN BE SAVED", k15 + "ONLY WHEN RAW DATA IS SAVED."});
    } else if (o.SVEXTV != 0) {
      counted_error(
          run, 412,
          {" *** ERROR *** KURTOSIS CONTRIBUTIONS AND", k15 + "EXTERNAL VARIABLE CANNOT BOTH BE SAVED."});
    } else if (run.SPECIFICATIONS.MixtureCount > 0 || run.SIMINF.PARTITION) {
      counted_error(
          run, 413,
          {" *** ERROR *** KURTOSIS CONTRIBUTIONS CANNOT BE SAVED", k15 + "WHEN MIXTURE MODELING IS DONE."});
    }
  }
}

}  // namespace zav
