// WALSYN and WTERR: the /WTEST section. It fills WLDINF and appends to the
// Wald parameter list the NOFIX parameters, then the a-priori parameters,
// then their constants (4-byte reals, moved in word for word).
#include <algorithm>
#include <string>
#include <vector>

#include "reader/keyword_loop.h"
#include "reader/keyword_tables.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"

namespace zav {

using namespace phase1;

namespace {}  // namespace

// Records one error of the section. NERR is set to 1, not counted up; `count` is the caller's own
// tally, and it advances even when SHOWMSG suppresses the text. The heading belongs to the first
// error alone, and the message number is 357 + code, so code 4 asks for message 361.
void WTERR(Run& run, int code, int& count, const char* text, int length, int /*flag*/) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 357 + code)) return;
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN WALD TEST SECTION");
  }
  echo_statement(run, 10, text, length);
  // Stands for the codes that have no case of their own below.
  const char* message = " KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\"";
  switch (code) {
    case 2:
      message = " KEYWORD SPECIFIED NOT FOUND, PLEASE CHECK THE FIRST TWO CHARACTERS";
      break;
    case 4:
      message = " PARAMETER SPECIFIED IS NOT A FREE PARAMETER";
      break;
    case 5:
      message = " APRIORI AND HAPRIORI CANNOT COEXIST";
      break;
    case 6:
      message = " NUMBER OF CONSTANTS DOES NOT MATCH NUMBER OF PARAMETERS";
      break;
    default:
      break;
  }
  report(run, std::string(5, ' ') + message);
}

// WALSYN. A parameter's number counts through the groups: its place among
// its group's free parameters plus the free parameters of the groups
// before it. Every a-priori item takes a constant slot (0 without ":c"),
// also one refused as not free.
void WALSYN(Run& run, const SectionStatements& s, std::int32_t* list, int& listcount, const char* labels,
            int nlab, int group, const std::int32_t* plist, const std::int32_t* lists) {
  WaldTestSettings& w = run.WLDINF;
  // Starts from the defaults, because the keyword rules below test JWAPR and set several fields
  // only on certain answers.
  w = WaldTestSettings{};
  int errors = 0;
  // Kept apart while reading, since the keywords may come in any order but the list needs NOFIX
  // numbers, a-priori numbers and constants as three blocks.
  std::vector<std::int32_t> nofix, apriori;
  std::vector<float> constants;
  bool any_constant = false, moved = false;
  // The mismatch of constants and parameters shows only after the last statement, so the latest
  // a-priori text is remembered for that message.
  const char* last_apriori = s.text;
  int last_apriori_length = 0;
  const auto& kKeys = kWtestKeywords;
  statement_keywords(run, SEC_WTEST, s, kKeys, {}, errors, [&](KeywordAt& k) {
    const char* text = k.text;
    const int end = k.end;
    int& pos = k.pos;
    auto error = [&](int code) { WTERR(run, code, errors, text, end, 1); };
    switch (k.rule) {
      case 1:
        probability_value(run, text, pos, end, w.WPVAL);
        break;
      case 2:
      case 3:
      case 4: {
        // The two a-priori forms exclude each other: whichever comes second is refused and its
        // parameters stay unread.
        if (k.rule == 3 && w.JWAPR == 2) {
          error(5);
          break;
        }
        if (k.rule == 4 && w.JWAPR == 1) {
          error(5);
          break;
        }
        if (k.rule == 2)
          w.JWFIX = 1;
        else
          w.JWAPR = k.rule == 3 ? 1 : 2;
        if (k.rule != 2) {
          last_apriori = text;
          last_apriori_length = end;
        }
        for (;;) {
          // Reset for every item, so a group written with one parameter does not carry over to the
          // next.
          int g = group;
          if (!parameter_group(run, text, pos, end, static_cast<int>(run.NGRDEF), g)) break;
          // With 5 free parameters in group 1, the third free one of group 2 becomes 5 + 3 = 8.
          const int offset = free_before(run, g);
          if (run.NGRDEF > 1) {
            RECVAR(run, g, lists, 1);
            moved = true;
          }
          int term = 0, flag = 0, place = 0;
          CHKVAR(run, pos, end, text, ParameterCodes{plist + offset, run.count(g, GC_NFREE)}, term, flag,
                 place, 0, LabelTableView{labels, nlab});
          const bool not_free = flag == 1;
          if (place == 0 && !not_free) break;  // not a parameter written (X,Y)
          if (not_free)
            error(4);
          else if (k.rule == 2)
            nofix.push_back(offset + place);
          else
            apriori.push_back(offset + place);
          float constant = 0.0f;
          if (k.rule != 2 && term != 1 && at(text, pos, end) == ':') {
            ++pos;
            std::int32_t iv = 0;
            double rv = 0.0;
            GETVAL(run, pos, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 0);
            constant = static_cast<float>(iv + rv);
            any_constant = true;
          }
          // A refused item adds a constant but no parameter, so two a-priori items with one not
          // free leave 2 constants against 1 parameter, and error 6 follows error 4.
          if (k.rule != 2) constants.push_back(constant);
          if (term == 1 || at(text, pos, end) != ',') break;
          ++pos;
        }
        // Once one constant is given, every a-priori item counts: a first item with ":2" and a
        // second without give NWCON 2 and the values 2 and 0.
        if (k.rule != 2 && any_constant) w.NWCON = static_cast<std::int32_t>(constants.size());
        break;
      }
      case 5:
        w.JWPRI = two_at(text, pos, end) == "NO" ? 2 : 1;
        break;
      case 6:
        if (two_at(text, pos, end) == "YE") w.WCOMPR = 1;
        break;
      default:
        break;
    }
  });
  // Goes back to the section's own group after items that switched to another one.
  if (moved) RECVAR(run, group, lists, 1);

  w.NWFIX = static_cast<std::int32_t>(nofix.size());
  w.NWAPR = static_cast<std::int32_t>(apriori.size());
  // Appends at `listcount`, which the caller goes on using; the list needs room for NWFIX + NWAPR
  // + NWCON more words.
  for (std::int32_t p : nofix) list[listcount++] = p;
  for (std::int32_t p : apriori) list[listcount++] = p;
  if (w.NWCON > 0) {
    MOVREL(constants.data(), list + listcount, w.NWCON);
    listcount += w.NWCON;
  }
  if (!constants.empty() && static_cast<int>(constants.size()) != w.NWAPR)
    WTERR(run, 6, errors, last_apriori, last_apriori_length, 1);
}

}  // namespace zav
