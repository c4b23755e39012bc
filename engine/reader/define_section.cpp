// The three readers of /DEFINE and the CV/RM variable order:
// DEFSYN (input V's that are parameters held from the previous analysis),
// DEFSYNC (names of free parameters for nonlinear constraints and
// /FUNCTION), DEFSYNR (the V sets of CV and RM analyses) and CVORDR (the
// order in which the CV/RM statements of /MODEL name the model's V's).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/numerics.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"

namespace zav {

using namespace phase1;

namespace {

// The model's V numbers (SETDX order), sorted ascending.
std::vector<int> sorted_model_vs(Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> v(static_cast<std::size_t>(b.NDV + b.NIV) + 1, 0);
  SETDX(run, v.data());
  v.resize(static_cast<std::size_t>(b.NDV + b.NIV));
  SORT(static_cast<int>(v.size()), v.data());
  return v;
}

// Place (from 1) of `number` among the first `n` entries of `list`, 0 when
// it is not there.
int place_of(const std::vector<int>& list, int n, int number) {
  for (int i = 0; i < n && i < static_cast<int>(list.size()); ++i)
    if (list[i] == number) return i + 1;
  return 0;
}

}  // namespace

// DEFSYN: V9=(V4,E2); assigns V9 to the held name of the pair, in either
// order; V9=S...; to the last held name. A name longer than 4 characters
// does not fit the held form and matches nothing.
void DEFSYN(Run& run, const SectionStatements& s, const char* names, int nnames, std::int32_t* result,
            int nlabels, const char* labels) {
  for (int i = 0; i < nnames; ++i) result[i] = 0;
  int errors = 0;
  const char* text = s.text;
  for (int st = 0; st < s.count; text += s.lengths[st], ++st) {
    const int end = s.lengths[st];
    int pos = 1, kind = 0, num = 0, term = 0;
    GETLAB(run, labels, nlabels, text, end, 9, pos, kind, num, term);
    if (kind != 1 || num < 1 || at(text, pos, end) != '=') {
      DEFERR(run, 1, errors, text, end);
      return;
    }
    ++pos;
    if (at(text, pos, end) == '(') ++pos;
    if (at(text, pos, end) == 'S') {
      if (nnames > 0) result[nnames - 1] = num;
      continue;
    }
    std::string pair[2];
    bool ok = true;
    for (int w = 0; w < 2 && ok; ++w) {
      const int from = pos;
      while (pos <= end && text[pos - 1] != ',' && text[pos - 1] != ')' && text[pos - 1] != ';') ++pos;
      if (pos > end || pos == from)
        ok = false;
      else
        pair[w].assign(text + from - 1, static_cast<std::size_t>(pos - from));
      ++pos;
    }
    if (!ok) {
      DEFERR(run, 1, errors, text, end);
      return;
    }
    int match = 0;
    if (pair[0].size() <= 4 && pair[1].size() <= 4) {
      auto form = [](const std::string& right, const std::string& left) {
        return std::string(4 - right.size(), ' ') + right + left + std::string(4 - left.size(), ' ');
      };
      const std::string a = form(pair[0], pair[1]), b = form(pair[1], pair[0]);
      for (int i = 0; i < nnames && match == 0; ++i) {
        const char* held = names + static_cast<std::size_t>(8) * i;
        if (std::memcmp(held, a.data(), 8) == 0 || std::memcmp(held, b.data(), 8) == 0) match = i + 1;
      }
    }
    if (match == 0) {
      DEFERR(run, 2, errors, text, end);
      continue;
    }
    result[match - 1] = num;
  }
}

// DEFSYNC: NAME=(X,Y); or NAME=(g,X,Y); gives NAME the run parameter of
// the pair (the free parameters of the groups before g, then its place in
// group g). An element that is not free is ERROR 163.
void DEFSYNC(Run& run, const SectionStatements& s, std::int32_t* result, char* names, int& nnames,
             const std::int32_t* plist, const std::int32_t* lists, int nlabels, const char* labels,
             int group) {
  nnames = 0;
  int errors = 0;
  const int home = run.IGROUP;
  bool moved = false;
  const char* text = s.text;
  for (int st = 0; st < s.count; text += s.lengths[st], ++st) {
    const int end = s.lengths[st];
    const int eq = find_char(text, 1, std::min(end, 9), '=');
    if (eq < 2) {
      DEFERR(run, 4, errors, text, end);
      continue;
    }
    int pos = eq + 1;
    int g = group;
    if (at(text, pos, end) == '(' && at(text, pos + 1, end) >= '0' && at(text, pos + 1, end) <= '9') {
      std::int32_t iv = 0;
      double rv = 0.0;
      int term = 0;
      int p = pos + 1;
      GETVAL(run, p, end, iv, rv, text, term, ValueStops{',', ',', ';'}, 12);
      if (iv < 1 || iv > std::max(1, static_cast<int>(run.NGRDEF))) {
        GLBERR(run, 7, 0, text + pos - 1, end - pos + 1);  // no such group
        continue;
      }
      g = iv;
      pos = p;  // CHKVAR passes over the "," as over a "("
    }
    const int offset = free_before(run, g);
    if (run.NGRDEF > 1) {
      RECVAR(run, g, lists, 1);
      moved = true;
    }
    int term = 0, flag = 0, place = 0;
    CHKVAR(run, pos, end, text, ParameterCodes{plist + offset, run.count(g, GC_NFREE)}, term, flag, place, 0,
           LabelTableView{labels, nlabels});
    std::memset(names + static_cast<std::size_t>(8) * nnames, ' ', 8);
    std::memcpy(names + static_cast<std::size_t>(8) * nnames, text, static_cast<std::size_t>(eq - 1));
    result[nnames++] = offset + place;
    if (flag == 1) {
      run.NERR = 1;
      if (SHOWMSG(run, 1, 163)) {
        report_blank(run);
        report(run, std::string(" *** ERROR *** IN THE DEFINE SECTION, THE FOLLOWING") +
                        " PARAMETER IS NOT FREE:");
        report(run, k15 + "THE ERROR WAS FOUND AT OR NEAR THE " + "^" + "-SIGN.");
        report(run, " " + std::string(text, static_cast<std::size_t>(end)));
        report(run, " " + std::string(static_cast<std::size_t>(eq), ' ') + "^");
      }
    }
  }
  if (moved) RECVAR(run, home, lists, 1);
}

// DEFSYNR: "anything=list;" per set; result[a] = statement * 1000 + place
// among the model's sorted V numbers; every one of the n V's exactly once.
void DEFSYNR(Run& run, int n, const SectionStatements& s, int nlabels, const char* labels,
             std::int32_t* result) {
  for (int i = 0; i < n; ++i) result[i] = 0;
  const std::vector<int> vs = sorted_model_vs(run);
  int errors = 0, assigned = 0;
  const char* text = s.text;
  const char* last_text = s.text;
  int last_length = 0;
  for (int st = 0; st < s.count; text += s.lengths[st], ++st) {
    const int end = s.lengths[st];
    last_text = text;
    last_length = end;
    const int eq = find_char(text, 1, end, '=');
    if (eq == 0) {
      DEFERR(run, 5, errors, text, end);
      return;
    }
    int pos = eq + 1;
    int set = 3;
    if (at(text, pos, end) == '(') {
      ++pos;
      set = 1;
    }
    for (;;) {
      int kind = 0, n1 = 0, n2 = 0, term = 0;
      read_range(run, LabelTableView{labels, nlabels}, text, end, set, pos, kind, n1, n2, term);
      if (kind == 0) return;
      if (kind != 1) {
        DEFERR(run, 8, errors, text, end);
        return;
      }
      for (int v = n1; v <= n2; ++v) {
        const int place = place_of(vs, n, v);
        if (assigned >= n || place == 0) {
          DEFERR(run, 6, errors, text, end);
          return;
        }
        result[assigned++] = (st + 1) * 1000 + place;
      }
      if (term != -1) break;
      ++pos;
    }
  }
  std::vector<int> places;
  for (int i = 0; i < assigned; ++i) places.push_back(result[i] % 1000);
  std::sort(places.begin(), places.end());
  bool complete = assigned >= n;
  for (int i = 0; i < n && complete; ++i) complete = places[static_cast<std::size_t>(i)] == i + 1;
  if (!complete) DEFERR(run, 7, errors, last_text, last_length);
}

// CVORDR: for each /MODEL statement beginning CV or RM (then optionally a
// digit 1-4 with one of C, L, Q, R and then N, then "("), the places of its V's among
// the model's sorted V numbers; a V that is no model V gets nv + 1.
void CVORDR(Run& run, int nv, const char* labels, int nlabels, const SectionStatements& model,
            std::int32_t* result, int& nresult) {
  nresult = 0;
  const std::vector<int> vs = sorted_model_vs(run);
  const char* text = model.text;
  for (int st = 0; st < model.count; text += model.lengths[st], ++st) {
    const int end = model.lengths[st];
    const std::string head = two_at(text, 1, end);
    if (head != "CV" && head != "RM") continue;
    int pos = 3;
    if (at(text, pos, end) >= '1' && at(text, pos, end) <= '4') {
      ++pos;
      const char c = at(text, pos, end);
      if (c == 'C' || c == 'L' || c == 'Q' || c == 'R') ++pos;
      // The N letter, alone or after one of the others, is no variable.
      if (at(text, pos, end) == 'N') ++pos;
    }
    int set = 3;
    if (at(text, pos, end) == '(') {
      ++pos;
      set = 1;
    }
    for (;;) {
      int kind = 0, n1 = 0, n2 = 0, term = 0;
      read_range(run, LabelTableView{labels, nlabels}, text, end, set, pos, kind, n1, n2, term);
      if (kind == 0) break;
      for (int v = n1; v <= n2; ++v) {
        const int place = place_of(vs, nv, v);
        result[nresult++] = place == 0 ? nv + 1 : place;
      }
      if (term != -1) break;
      ++pos;
    }
  }
}

}  // namespace zav
