// LMTSYN and LMTERR: the /LMTEST section. It fills LMTINF (probability
// level, a-priori and NOFREE parameters, process, the submatrices tested
// in each stage), the job's list of LM parameters, and the block and lag
// lists of the LM test.
#include <algorithm>
#include <string>
#include <vector>

#include "numerics/numerics.h"
#include "reader/keyword_loop.h"
#include "reader/keyword_tables.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"

namespace zav {

using namespace phase1;

namespace {

// The submatrix names after P, G and B, with their LMIDX positions.
struct Submatrix {
  const char* tail;
  // Counted from 1, so the entry is reached as LMIDX[position - 1].
  int position;
};
const std::vector<Submatrix> kPhi = {{"VV", LM_PVV}, {"FV", LM_PFV}, {"FF", LM_PFF}, {"EV", LM_PEV},
                                     {"EF", LM_PEF}, {"EE", LM_PEE}, {"DV", LM_PDV}, {"DF", LM_PDF},
                                     {"DE", LM_PDE}, {"DD", LM_PDD}};
const std::vector<Submatrix> kGamma = {{"VV", LM_GVV}, {"VF", LM_GVF}, {"VE", LM_GVE}, {"VD", LM_GVD},
                                       {"FV", LM_GFV}, {"FF", LM_GFF}, {"FE", LM_GFE}, {"FD", LM_GFD}};
const std::vector<Submatrix> kBeta = {{"VV", LM_BVV}, {"VF", LM_BVF}, {"FV", LM_BFV}, {"FF", LM_BFF}};
// What a P without a two-letter tail selects; the G and B lists below do the same for their
// letters. These are subsets: a bare B takes VF and FF, while BVV and BFV have to be named.
const std::vector<int> kBareP = {LM_PVV, LM_PFV, LM_PFF, LM_PDD};
const std::vector<int> kBareG = {LM_GVV, LM_GVF, LM_GFV, LM_GFF};
const std::vector<int> kBareB = {LM_BVF, LM_BFF};

// The place of a block variable in the model: dependent V's, then
// dependent F's (positive); independent V's, then F's (negative); 0 when
// the variable is in none of the lists.
int block_place(const BWVarsRecord& b, int kind, int v) {
  // Gives the position counted from 1, which leaves 0 free to mean "not in this list".
  auto pos = [](const std::int32_t* list, int n, int value) {
    for (int i = 0; i < n; ++i)
      if (list[i] == value) return i + 1;
    return 0;
  };
  int i = 0;
  // Kind 1 is a V and the other branch takes F's; the caller turns away kinds 0 and above 2 first.
  // With NDV = 3 the second dependent F gives 5, and with NIV = 2 the first independent F gives
  // -3.
  if (kind == 1) {
    if ((i = pos(b.DVLIST, b.NDV, v)) > 0) return i;
    if ((i = pos(b.IVLIST, b.NIV, v)) > 0) return -i;
  } else {
    if ((i = pos(b.DFLIST, b.NDF, v)) > 0) return b.NDV + i;
    if ((i = pos(b.IFLIST, b.NIF, v)) > 0) return -b.NIV - i;
  }
  return 0;
}

}  // namespace

void LMTERR(Run& run, int code, int& count, const char* text, int length) {
  static const char* const kMessages[] = {
      " KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\"",
      " KEYWORD SPECIFIED NOT FOUND, PLEASE CHECK THE FIRST TWO CHARACTERS",
      " INVALID NAME AFTER \"SET\" KEYWORD",
      " INVALID TAILING SUBMATRIX NAME AFTER \"P\"",
      " INVALID TAILING SUBMATRIX NAME AFTER \"G\"",
      " INVALID TAILING SUBMATRIX NAME AFTER \"B\"",
      " APRIORI AND HAPRIORI CANNOT COEXIST",
      " FREE PARAMETER SPECIFIED IN APRIORI OR HAPRIORI",
      " BLOCK CANNOT EXCEED 15 GROUPS",
      " LAG CANNOT EXCEED NUMBER OF BLOCKS",
      " V OR F VARIABLES IN BLOCK COMMAND ARE NOT DEFINED IN EQUATIONS SECTION",
      " ONLY V OR F VARIABLES MAY APPEAR IN BLOCK COMMAND.",
  };
  run.NERR = 1;
  // Counted before SHOWMSG is asked, so an error whose message is not shown still counts. The
  // heading is printed only with the error that brings the count to 1.
  ++count;
  if (!SHOWMSG(run, 1, 233 + code)) return;
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN LMTEST SECTION");
  }
  echo_statement(run, 10, text, length);
  // A code outside 1 to 12 falls back to the first message, which keeps the index inside the
  // table.
  const int k = code >= 1 && code <= 12 ? code : 1;
  report(run, std::string(5, ' ') + kMessages[k - 1]);
}

// LMTSYN. Entries of the LM parameter list are (group - 1) * 10000000 +
// the parameter code of the pair (NOFREE entries also + the group's
// parameter offset); the NOFREE entries stand before the a-priori ones.
// LMIDX keeps its values unless SET is given; at the end each tested
// submatrix k holds stage * 1000 + k. A BLOCK or LAG statement replaces
// the blocks or lags an earlier job left.
void LMTSYN(Run& run, const SectionStatements& s, const std::int32_t* plist, std::int32_t* lmt, int& lmtcount,
            const BlockVariables& blocks, const LabelTableView& table, int ngroups, int group,
            const std::int32_t* lists) {
  std::int32_t* blockvars = blocks.vars;
  const int blockroom = blocks.room;
  const char* labels = table.labels;
  const int nlab = table.count;
  LmTestSettings& lm = run.LMTINF;
  // The defaults are set before the test for an empty section, so a job without /LMTEST statements
  // gets them too. LMIDX and the block and lag lists are left as they were.
  lm.PLMVAL = 0.05f;
  lm.JLMAPR = 0;
  lm.NLMAPR = 0;
  lm.JLMFRE = 0;
  lm.NLMFRE = 0;
  lm.IPROC = 1;
  if (s.count == 0) return;

  int errors = 0;
  // Kept apart until all statements are read, because NOFREE and APRIORI may come in either order
  // while the list needs the NOFREE entries first.
  std::vector<std::int32_t> nofree, apriori;
  bool set_given = false, blocks_read = false, lags_read = false;
  int stage = 1;
  bool moved = false;
  const char* lag_text = nullptr;
  int lag_length = 0;
  const auto& kKeys = kLmtestKeywords;
  // With the default rules the "=" is looked for before the keyword, and an unknown keyword is
  // reported without ending the section, so the returned flag carries no news here.
  statement_keywords(run, SEC_LMTEST, s, kKeys, {}, errors, [&](KeywordAt& k) {
    const char* text = k.text;
    const int end = k.end;
    int& pos = k.pos;
    auto error = [&](int code) { LMTERR(run, code, errors, text, end); };
    switch (k.rule) {
      case 1:  // PVAL
        probability_value(run, text, pos, end, lm.PLMVAL);
        break;
      case 2:
      case 3:
      case 4: {  // NOFREE, APRIORI, HAPRIORI
        if (k.rule != 2) {
          // JLMAPR records which kind came first (1 APRIORI, 2 HAPRIORI). Any later statement of
          // either kind finds it nonzero, gets error 7 and has none of its parameters read.
          if (lm.JLMAPR != 0) {
            error(7);
            break;
          }
          lm.JLMAPR = k.rule == 3 ? 1 : 2;
        } else {
          lm.JLMFRE = 1;
        }
        for (;;) {
          // Reset for every parameter, so one written without a group belongs to the section's own
          // group whatever group the parameter before it had.
          int g = group;
          if (!parameter_group(run, text, pos, end, ngroups, g)) break;
          const int offset = free_before(run, g);
          // RECVAR is called for group g before CHKVAR checks the name; `moved` makes sure the
          // call after the loop goes back to the section's group.
          if (ngroups > 1) {
            RECVAR(run, g, lists, 1);
            moved = true;
          }
          int term = 0, flag = 0, code = 0;
          CHKVAR(run, pos, end, text, ParameterCodes{plist + offset, run.count(g, GC_NFREE)}, term, flag,
                 code, 1, LabelTableView{labels, nlab});
          // A zero code ends the statement, whereas a parameter refused with error 8 is only left
          // out and the reading goes on after its comma.
          if (code == 0) break;
          if (flag != 1) {
            error(8);
          } else {
            // For example, code 1234 in group 2 is stored as 10001234 for APRIORI; for NOFREE with
            // an offset of 30 it becomes 10001264.
            const std::int32_t entry = (g - 1) * 10000000 + code + (k.rule == 2 ? offset : 0);
            if (k.rule == 2) {
              nofree.push_back(entry);
              ++lm.NLMFRE;
            } else {
              apriori.push_back(entry);
              ++lm.NLMAPR;
            }
          }
          if (term == 1 || at(text, pos, end) != ',') break;
          ++pos;
        }
        break;
      }
      case 5: {  // PROCESS
        const std::string v = two_at(text, pos, end);
        // SE alone is ambiguous, so the third letter decides between SEP (3) and SEQ (2). Any
        // other value leaves IPROC unchanged and is not reported.
        if (v == "SI")
          lm.IPROC = 1;
        else if (v == "SE" && at(text, pos + 2, end) == 'P')
          lm.IPROC = 3;
        else if (v == "SE" && at(text, pos + 2, end) == 'Q')
          lm.IPROC = 2;
        break;
      }
      case 6: {  // SET
        set_given = true;
        // Each SET starts from nothing, so a second SET statement replaces the first. Since stage
        // restarts at 1 and is raised before use, the first submatrix tested gets stage 2.
        lm.LMIDX.fill(0);
        stage = 1;
        bool in_group = false;
        while (pos <= end) {
          char c = at(text, pos, end);
          // Names in parentheses share one stage, raised once here; outside them each name raises
          // it at line level below. SET=PVV,(GVF,BFF); gives PVV stage 2 and both GVF and BFF
          // stage 3.
          if (c == '(') {
            ++stage;
            in_group = true;
            ++pos;
            c = at(text, pos, end);
          }
          // NO also drops the submatrices named before it in the statement and ends the reading.
          if (c == 'N' && at(text, pos + 1, end) == 'O') {
            lm.NOSET = 1;
            lm.LMIDX.fill(0);
            break;
          }
          if (!in_group) ++stage;
          if (c == 'P' || c == 'G' || c == 'B') {
            const char n1 = at(text, pos + 1, end), n2 = at(text, pos + 2, end);
            const std::vector<Submatrix>& list = c == 'P' ? kPhi : c == 'G' ? kGamma : kBeta;
            const std::vector<int>& bare = c == 'P' ? kBareP : c == 'G' ? kBareG : kBareB;
            // The second and third letters of PHI, GAMMA and BETA. None of them is a tail in the
            // lists above, so testing for the full word first hides no submatrix.
            const char* word = c == 'P' ? "HI" : c == 'G' ? "AM" : "ET";
            if (n1 == ',' || n1 == ';' || n1 == ')' || n1 == '\0') {
              for (int k : bare) lm.LMIDX[k - 1] = stage;
              pos += 1;
            } else if (n1 == word[0] && n2 == word[1]) {
              for (int k : bare) lm.LMIDX[k - 1] = stage;
              pos += 3;
              while (pos <= end && text[pos - 1] != ',' && text[pos - 1] != ';' && text[pos - 1] != ')')
                ++pos;
            } else {
              int found = 0;
              for (const Submatrix& m : list)
                if (n1 == m.tail[0] && n2 == m.tail[1]) found = m.position;
              if (found == 0) {
                // A wrong tail leaves the rest of the statement unread; a wrong first letter,
                // handled below, skips just to the next separator and carries on.
                error(c == 'P' ? 4 : c == 'G' ? 5 : 6);
                break;
              }
              lm.LMIDX[found - 1] = stage;
              pos += 3;
            }
          } else {
            error(3);
            while (pos <= end && text[pos - 1] != ',' && text[pos - 1] != ';' && text[pos - 1] != ')') ++pos;
          }
          c = at(text, pos, end);
          if (c == ')') {
            in_group = false;
            ++pos;
            if (at(text, pos, end) == ';') break;
            c = at(text, pos, end);
          }
          if (c != ',') break;
          ++pos;
        }
        break;
      }
      case 7: {  // BLOCK
        // Only the first BLOCK of the section clears the stored blocks, so further BLOCK
        // statements add to them.
        if (!blocks_read) {
          blocks_read = true;
          run.NOYESV = 0;
          run.IDXV = 0;
          run.IDXVL.fill(0);
          run.LmBlockVariableTotal = 0;
        }
        bool stop = false;
        while (!stop && at(text, pos, end) == '(') {
          ++pos;
          // Past the block limit the variables are still read and checked, but none is stored.
          const bool counted = run.IDXV < kMaxLmBlocks;
          if (!counted)
            error(9);
          else
            ++run.IDXV;
          // Marks where this block's places begin in the shared array, so that SORT below touches
          // this block alone.
          const int start = run.LmBlockVariableTotal;
          int in_block = 0;
          for (;;) {
            int kind = 0, n1 = 0, n2 = 0, term = 0;
            read_range(run, LabelTableView{labels, nlab}, text, end, 1, pos, kind, n1, n2, term);
            if (kind == 0) {
              stop = true;
              break;
            }
            if (kind > 2) {
              error(12);
              stop = true;
              break;
            }
            for (int v = n1; v <= n2; ++v) {
              const int place = block_place(run.BWVARS, kind, v);
              if (place == 0) {
                error(11);
                continue;
              }
              if (!counted) continue;
              if (run.LmBlockVariableTotal >= blockroom) {
                error(9);
                continue;
              }
              blockvars[run.LmBlockVariableTotal++] = place;
              ++in_block;
            }
            ++pos;  // past "," or ")"
            if (term != -1) break;
          }
          // A block that stored nothing gives its number back, so IDXVL has a nonzero length for
          // each block counted. (V1,V2),(F1) with all three in the model gives IDXV = 2 and
          // lengths 2 and 1.
          if (counted) {
            if (in_block > 0) {
              run.NOYESV = 1;
              run.IDXVL[run.IDXV - 1] = in_block;
              SORT(in_block, blockvars + start);
            } else {
              --run.IDXV;
            }
          }
          if (stop) break;
          if (at(text, pos, end) == ',') ++pos;
        }
        break;
      }
      case 8: {  // LAG
        if (!lags_read) {
          lags_read = true;
          run.LAG = 0;
          run.LIST.fill(0);
        }
        // Kept for the check after the loop, which can report a LAG statement only once all BLOCK
        // statements have been read.
        lag_text = text;
        lag_length = end;
        for (;;) {
          std::int32_t iv = 0;
          double rv = 0.0;
          int term = 0;
          if (!guarded_value(run, pos, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 11)) break;
          if (run.LAG >= kMaxLmBlocks) {
            error(10);
            break;
          }
          run.LIST[static_cast<std::size_t>(run.LAG++)] = iv;
          if (term != -1) break;
          ++pos;
        }
        // Sorts just the LAG entries filled so far; the zeros behind them must stay out of the
        // range.
        std::sort(run.LIST.begin(), run.LIST.begin() + run.LAG);
        break;
      }
      default:
        break;
    }
  });
  if (moved) RECVAR(run, group, lists, 1);

  // Appended from the caller's lmtcount on, so entries already in the list are kept.
  for (std::int32_t e : nofree) lmt[lmtcount++] = e;
  for (std::int32_t e : apriori) lmt[lmtcount++] = e;

  // A simultaneous test has one stage, so every submatrix chosen moves to stage 2, whatever SET
  // gave it: position 7 becomes 2007.
  if (lm.IPROC == 1) {
    lm.NPROC = 2;
    for (int k = 1; k <= kLmSubmatrices; ++k)
      if (lm.LMIDX[k - 1] != 0) lm.LMIDX[k - 1] = 2000 + k;
  } else {
    // Entries left by an earlier section already hold stage * 1000 +
    // position; entries of this section's SET hold the stage alone.
    int largest = 0;
    for (int k = 1; k <= kLmSubmatrices; ++k) {
      const std::int32_t e = lm.LMIDX[k - 1];
      if (e == 0) continue;
      // At position 7 both a fresh 3 and an earlier 3007 give h = 3 and are stored as 3007, so
      // repeating the conversion does no harm.
      const int h = e >= 1000 ? e / 1000 : e;
      lm.LMIDX[k - 1] = h * 1000 + k;
      largest = std::max(largest, h);
    }
    lm.NPROC = set_given ? stage : largest;
  }

  if (run.NOYESV == 1) {
    // Checked here because BLOCK and LAG may come in either order. Without a LAG statement in this
    // section there is no text to echo, hence the length 0.
    if (run.LAG > run.IDXV) {
      LMTERR(run, 10, errors, lag_text ? lag_text : s.text, lag_text ? lag_length : 0);
    } else if (run.LAG == 0) {
      // With no lags given, every lag from 0 up to one less than the number of blocks is used:
      // three blocks give 0, 1, 2.
      run.LAG = run.IDXV;
      for (int i = 0; i < run.IDXV; ++i) run.LIST[static_cast<std::size_t>(i)] = i;
    }
  }
}

}  // namespace zav
