// INTSYN: the /INTERACTION statements of one group become interaction
// records (four words each, layout in common/interactions.h) and two
// coefficients per record: F products first, then V products, then the
// third-order records, each kind in statement order.
#include <algorithm>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {

// Goes over the statements three times so that records come out grouped by kind, whatever their
// order in the text. Passes 1 and 2 share the product parser and differ in the left-hand kind they
// skip; pass 3 takes the statements starting with 3. The first error ends the call with the count
// of records completed so far. NERR must be zero on entry, since a nonzero value is taken as a
// failed read. The records array needs room for one record per statement plus one more per F
// product.
int INTSYN(Run& run, const SectionStatements& s, std::int32_t* records, double* coefficients, int nlab,
           const char* labels, int ndata) {
  const BWVarsRecord& b = run.BWVARS;
  run.INTCOM.FProductCount = run.INTCOM.VProductCount = run.INTCOM.ThirdOrderCount = 0;
  int nrec = 0;
  int errors = 0;
  for (int pass = 1; pass <= 3; ++pass) {
    const int before = nrec;
    const char* text = s.text;
    // Statements lie end to end, so the step adds the current length before k moves on, also after
    // a continue.
    for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
      const int len = s.lengths[k];
      const bool third = len > 0 && text[0] == '3';
      if ((pass < 3) == third) continue;
      auto fail = [&](int code) {
        INTERR(run, code, errors, text, len);
        return nrec;
      };
      // The slot counts only once nrec is raised, so a failed statement's partial record lies
      // beyond the returned count.
      std::int32_t* rec = records + 4 * nrec;
      if (pass == 3) {
        int eq = 0;
        for (int p = 1; p <= len; ++p)
          if (text[p - 1] == '=') {
            eq = p;
            break;
          }
        if (eq == 0) {
          int status = 0;
          EQUERR(run, 0, status, text, len);
          return nrec;
        }
        rec[3] = 1;
        int pos = eq;
        for (int t = 1; t <= 3; ++t) {
          ++pos;
          int kind = 0, num = 0, term = 0;
          GETLAB(run, labels, nlab, text, len, 10, pos, kind, num, term);
          const int place = kind == 1 && num >= 1 ? dependent_place(run, 1, num) : 0;
          const bool goes_on = term != 1;
          // Exactly three dependent V variables are required: the first two must not end the
          // statement (term 1) and the third must.
          if (run.NERR > 0 || place == 0 || (t < 3 && !goes_on) || (t == 3 && goes_on)) return fail(6);
          rec[t - 1] = place;
        }
        // Ascending order makes the record independent of how the statement lists them: places 7,
        // 2, 5 become 2, 5, 7.
        std::sort(rec, rec + 3);
        ++nrec;
        continue;
      }
      int pos = 1;
      int left_kind = 0;
      bool skip = false;
      for (int t = 1; t <= 3; ++t) {
        int kind = 0, num = 0, term = 0;
        GETLAB(run, labels, nlab, text, len, t == 1 ? 9 : 10, pos, kind, num, term);
        if (run.NERR > 0) return nrec;
        if (num < 1 || kind == 3 || kind == 4 || kind == 0) return fail(2);
        if (t == 1) {
          if ((pass == 1 && kind == 1) || (pass == 2 && kind == 2)) {
            skip = true;
            break;
          }
          left_kind = kind;
        } else if (kind != left_kind) {
          return fail(1);
        }
        if (kind == 2) {
          if (t == 1) {
            const int d = dependent_place(run, 2, num);
            if (d == 0) return fail(4);
            // Dependent factors are numbered after the NDV places: with NDV 6, place 2 is stored
            // as 8.
            rec[0] = b.NDV + d;
          } else {
            const int c = independent_index(run, 2, num);
            if (c == 0) return fail(5);
            rec[t - 1] = c;
          }
        } else {
          rec[t - 1] = num;
        }
        if (t == 1) {
          if (pos > len || text[pos - 1] != '=') {
            int status = 0;
            EQUERR(run, 0, status, text, len);
            return nrec;
          }
          // A V product must have a number beyond the data variables: with ndata 10, V10 fails and
          // V11 passes.
          if (kind == 1 && num <= ndata) return fail(3);
          rec[3] = kind == 2 ? -1 : 0;
        }
        if (t == 2 && term == 1) return fail(1);
        if (t == 3) break;
        // The weight of the next factor.
        ++pos;
        double weight = 1.0;
        // V or F here means no weight was written, so it stays 1. Past the end, the semicolon
        // sends the case to GETVAL.
        const char c = pos <= len ? text[pos - 1] : ';';
        if (c != 'V' && c != 'F') {
          std::int32_t ival = 0;
          double rval = 0.0;
          int vterm = 0;
          GETVAL(run, pos, len, ival, rval, text, vterm, ValueStops{'*', '=', ';'}, 1000);
          if (run.NERR > 0) return nrec;
          if (vterm == 1) return fail(1);
          if (vterm == 0) ++pos;
          weight = ival + rval;
        }
        // The weight belongs to the factor read in the next round. For nrec 2, the two weights go
        // to elements 4 and 5.
        coefficients[2 * nrec + t - 1] = weight;
      }
      if (skip) continue;
      ++nrec;
    }
    // Counts are set only when a pass completes, so an early return leaves the current one at
    // zero.
    if (pass == 1) run.INTCOM.FProductCount = nrec - before;
    if (pass == 2) run.INTCOM.VProductCount = nrec - before;
    if (pass == 3) run.INTCOM.ThirdOrderCount = nrec - before;
  }
  // Without third-order statements, each F product gets a record of zero places marked as
  // third-order. Two F products and one V product thus return 5 records.
  if (run.INTCOM.FProductCount > 0 && run.INTCOM.ThirdOrderCount == 0) {
    run.INTCOM.ThirdOrderCount = run.INTCOM.FProductCount;
    for (int r = 0; r < run.INTCOM.FProductCount; ++r) {
      std::int32_t* rec = records + 4 * nrec;
      rec[0] = 0;
      rec[1] = rec[2] = 0;
      rec[3] = 1;
      ++nrec;
    }
  }
  return nrec;
}

}  // namespace zav
