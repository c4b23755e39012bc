// MODEQU, the equation pass of the /MODEL expansion: the ON commands, or
// the CVn and RMn commands, become /EQUATIONS statements, one per dependent
// variable. A factor that nothing else scales gets its first loading fixed
// at 1; every equation gets its residual term.
//
// Path table: three words per path, the dependent's variable code, the
// predictor's code and the value reference (position of the value text in
// the section text, positive for a fixed value, negated when the command's
// value is free, 0 when it has none).
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

namespace {

// Works in two ways that exclude each other in the output. ON commands only collect paths while
// MODEQU walks the section, and build_on_equations writes them after the last command, because
// grouping by dependent and choosing the loading fixed at 1 need all paths at once. CVn and RMn
// commands are written as they are met, with CvRmPass carrying the previous equation from one
// command to the next, and a nonzero form suppresses the ON equations. Along the way variables are
// registered in run.BWVARS and COV commands are marked, and MODCOV relies on both.
constexpr int kV999 = 999;

// V12 becomes 12, F3 10003, E5 20005 and D1 30001, so sorting by code groups the kinds, and
// numbers must stay below 10000.
int code_of(int kind, int number) { return (kind - 1) * 10000 + number; }

// The list must be sorted first. build_on_equations sorts `fixed` before its first lookup.
bool contains(const std::vector<std::int32_t>& sorted, int code) {
  return std::binary_search(sorted.begin(), sorted.end(), code);
}

// The sign of the kind tells UPDVAR the role: 10003 is passed as number 3 with kind -2 when
// dependent and 2 when independent.
void register_variable(Run& run, int code, bool dependent) {
  int status = 0;
  const int kind = code / 10000 + 1;
  UPDVAR(run, code % 10000, dependent ? -kind : kind, status);
}

// The ON command at text(1..len), whose first character is at `offset` + 1
// of the section text: its paths are appended to `paths`.
void on_command(Run& run, const char* labels, int nlab, const char* text, int len, int offset,
                std::vector<std::int32_t>& paths, ModelPassState& state) {
  // `paths` already holds the paths of earlier ON commands, so this command's entries start here.
  const std::size_t first_entry = paths.size();
  int pos = 2;
  int close = 0;
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, 1, pos, kind, n1, n2, term);
    if (kind == 0) return;
    if (kind > 2) {
      MODERR(run, 3, state.errors, text, len);
      return;
    }
    // Each dependent opens one path with predictor and value still 0. Both are filled in further
    // down.
    for (int v = n1; v <= n2; ++v) {
      register_variable(run, code_of(kind, v), true);
      paths.insert(paths.end(), {code_of(kind, v), 0, 0});
    }
    if (term == 1) {
      close = pos;
      break;
    }
    ++pos;
  }
  // The count is taken before more paths are appended and stays the number of dependents.
  const std::size_t opened = (paths.size() - first_entry) / 3;
  pos = close + 3;  // the character after "ON"
  int set = 2;
  if (pos <= len && text[pos - 1] == '(') {
    set = 1;
    ++pos;
  }
  bool first_predictor = true;
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, set, pos, kind, n1, n2, term);
    if (kind == 0) return;
    if (kind > 2) {
      MODERR(run, 3, state.errors, text, len);
      return;
    }
    for (int v = n1; v <= n2; ++v) {
      const int predictor = code_of(kind, v);
      // The first predictor completes the opened paths and each later one adds a path for every
      // dependent: (V1,V2)ONF1,F2 opens two paths, puts F1 in both, then appends V1 with F2 and V2
      // with F2. Entries are reached by index, as inserting may move the vector's storage.
      if (first_predictor) {
        for (std::size_t e = 0; e < opened; ++e) paths[first_entry + 3 * e + 1] = predictor;
        first_predictor = false;
      } else {
        for (std::size_t e = 0; e < opened; ++e)
          paths.insert(paths.end(), {paths[first_entry + 3 * e], predictor, 0});
      }
    }
    if (term == 1) break;
    ++pos;
  }
  int reference = 0;
  for (int p = pos; p < len; ++p)
    if (text[p - 1] == '=') {
      // The reference counts from the start of the section, not of the command: with offset 40 and
      // "=" at position 12 it is 53, the first character of the value. It cannot be 0, which
      // leaves 0 free to mean no value. A "*" before the final character makes it negative.
      reference = offset + p + 1;
      if (len >= 2 && text[len - 2] == '*') reference = -reference;
      break;
    }
  // One value serves all paths of the command.
  for (std::size_t e = first_entry; e < paths.size(); e += 3) paths[e + 2] = reference;
}

// The equations of the ON commands.
void build_on_equations(Run& run, const char* section, std::vector<std::int32_t>& paths,
                        std::vector<std::int32_t>& fixed, GeneratedText& out) {
  const int n = static_cast<int>(paths.size() / 3);
  // At least one element is kept, so that data() points to storage even without paths.
  std::vector<std::int32_t> order(static_cast<std::size_t>(std::max(n, 1)));
  // 1. Predictors: unscaled unless a path fixes a value.
  std::vector<std::int32_t> unscaled;
  // This sort fills `order` with 1-based row numbers and leaves the rows in place, hence the "- 1"
  // in each access.
  SORTIM(paths.data(), 3, n, 2, order.data());
  for (int i = 0; i < n;) {
    const int predictor = paths[3 * static_cast<std::size_t>(order[i] - 1) + 1];
    // V999 counts as scaled, so it never enters the unscaled list.
    bool scaled = predictor == kV999;
    int j = i;
    // One path with a fixed value is enough to scale the predictor. A negative reference is only a
    // start value and does not count.
    for (; j < n && paths[3 * static_cast<std::size_t>(order[j] - 1) + 1] == predictor; ++j)
      if (paths[3 * static_cast<std::size_t>(order[j] - 1) + 2] > 0) scaled = true;
    if (!scaled) unscaled.push_back(predictor);
    // Predictors are registered as independent after on_command has registered the dependents,
    // once for each distinct code.
    register_variable(run, predictor, false);
    i = j;
  }
  // 2. A fixed variance scales its variable.
  std::sort(fixed.begin(), fixed.end());
  std::sort(unscaled.begin(), unscaled.end());
  unscaled.erase(std::remove_if(unscaled.begin(), unscaled.end(), [&](int c) { return contains(fixed, c); }),
                 unscaled.end());
  // 3. Paths by dependent.
  generated_section_name(run, "/EQUATIONS");
  // The section name has been written by now, even when there are no paths.
  if (n == 0) return;
  std::vector<std::int32_t> work(3);
  // Here the rows are really moved, so that the paths of one dependent lie next to each other for
  // the loop below.
  SORTIM(paths.data(), 3, n, 1, order.data());
  PRMUIM(run, paths.data(), 3, n, order.data(), work.data());
  // 4. One equation per dependent.
  for (int i = 0; i < n;) {
    const int dependent = paths[3 * static_cast<std::size_t>(i)];
    int j = i;
    while (j < n && paths[3 * static_cast<std::size_t>(j)] == dependent) ++j;
    const int runlen = j - i;
    std::int32_t* block = paths.data() + 3 * static_cast<std::size_t>(i);
    // Within an equation the terms go by predictor code, V before F. `order` is reused, which is
    // fine as a run is never longer than n.
    SORTIM(block, 3, runlen, 2, order.data());
    PRMUIM(run, block, 3, runlen, order.data(), work.data());
    const int start = out.used;
    out.append_variable(dependent);
    out.append('=');
    for (int t = 0; t < runlen; ++t) {
      const int predictor = block[3 * t + 1];
      int reference = block[3 * t + 2];
      // No value and a start value both leave the path free.
      bool free = reference <= 0;
      // The first free path met for an unscaled factor is fixed at 1 and drops its start value.
      // Erasing the factor keeps its other loadings free: with F1 behind V1, V2 and V3 and no
      // values, the equations are V1=1F1+E1; V2=*F1+E2; V3=*F1+E3;.
      if (free && predictor >= 10000) {
        auto it = std::find(unscaled.begin(), unscaled.end(), predictor);
        if (it != unscaled.end()) {
          unscaled.erase(it);
          free = false;
          reference = 0;
        }
      }
      if (reference != 0) {
        const int at = reference < 0 ? -reference : reference;
        // A negative value brings its own sign, so the "+" left by the term before is removed. At
        // t = 0 the last character is "=", which must stay.
        if (t > 0 && section[at - 1] == '-') out.drop_last();
        int end = at;
        while (section[end - 1] != '*' && section[end - 1] != ';') ++end;
        // The value stops before "*" or ";", so ".8*;" is copied as ".8" and the "*" is added
        // again below for a free path.
        out.append(std::string_view(section + at - 1, static_cast<std::size_t>(end - at)));
      } else if (!free) {
        out.append('1');
      }
      if (free) out.append('*');
      out.append_variable(predictor);
      out.append('+');
    }
    // Adding 20000 turns V into E and F into D: V1 (1) gets E1 (20001) and F2 (10002) gets D2
    // (30002). If a VAR command fixed the residual's variance, its coefficient is written free.
    const int residual = dependent + 20000;
    if (contains(fixed, residual)) out.append('*');
    register_variable(run, residual, false);
    out.append_variable(residual);
    out.append(';');
    if (!out.end_statement()) return;
    echo_generated(run, out.text_from(start));
    i = j;
  }
}

// One CVn or RMn command (text(1..len)) of the CV/RM forms.
struct CvRmPass {
  // MODEQU makes one of these for the whole pass, so a second CV or RM command continues the
  // section and the chain of the first.
  bool name_written = false;
  int prev = 0;             // variable handled before, 0 at first
  int prev_rhs_start = -1;  // right side of the previous equation (0-based in the buffer)
  int prev_main_end = -1;   // end of its main term
  int n_terms = 0;          // terms F(p + k) written with the N choice
};

void cvrm_command(Run& run, const char* labels, int nlab, const char* text, int len, GeneratedText& out,
                  CvRmPass& pass, ModelPassState& state) {
  CvRmSettingsRecord& cv = run.CvRmSettings;
  const bool under_cv = run.SPECIFICATIONS.IANALY == 10;
  const bool under_rm = run.SPECIFICATIONS.IANALY == 11 || run.SPECIFICATIONS.IANALY == 12;
  // MODVAR reports a CV or RM command under the wrong analysis, so nothing is said here.
  if (!under_cv && !under_rm) return;
  // The digit is the third character, so a suffix, if there is one, stands at position 4.
  const int n = len >= 3 ? text[2] - '0' : 0;
  int pos = 4;
  if (n > 0 && n <= 9) {
    cv.QSuffix = false;
    bool& r = under_cv ? cv.CvR : cv.RmR;
    bool& c = under_cv ? cv.CvC : cv.RmC;
    bool& l = under_cv ? cv.CvL : cv.RmL;
    // A numbered command clears the flags of the one before, so the last such command decides
    // which suffix holds.
    r = c = l = false;
    const char suffix = pos <= len ? text[pos - 1] : ';';
    bool letter = true;
    switch (suffix) {
      case 'Q':
        cv.QSuffix = true;
        break;
      case 'R':
        r = true;
        break;
      case 'C':
        c = true;
        break;
      case 'L':
        l = true;
        break;
      case 'N':
        run.SPECIFICATIONS.ConstraintOptimizerSwitch = 1;
        break;
      default:
        letter = false;
        break;
    }
    if (letter) {
      ++pos;
      // An N may also follow another suffix: in CV1QN the Q is at 4 and the N at 5, and the
      // variables are read from 6.
      if (pos <= len && text[pos - 1] == 'N') {
        run.SPECIFICATIONS.ConstraintOptimizerSwitch = 1;
        ++pos;
      }
    }
  }
  // The form in force.
  std::int32_t& form = under_cv ? cv.CvForm : cv.RmForm;
  const bool lflag = under_cv ? cv.CvL : cv.RmL;
  const char* word = under_cv ? "CV" : "RM";
  const int notes[4] = {under_cv ? 48 : 49, under_cv ? 50 : 51, under_cv ? 46 : 47};
  // The first command with a plain form settles it. Later commands with another digit get a note
  // and follow the form already set.
  if (form < 1) {
    if (lflag) {
      cv.IndicatorCount = n;
      // Being nonzero, -1 keeps the ON equations from being built, yet it is below 1, so a later
      // command can still set a form.
      form = -1;
    } else if (n < 1 || n > 4) {
      if (SHOWMSG(run, 3, notes[0])) {
        report_blank(run);
        report(run, std::string(" *** NOTE *** ") + word + std::to_string(n % 10) + " IS NOT ACCEPTED, SO " +
                        word + "1 IS USED.");
      }
      form = 1;
    } else if (n == 1 || run.SPECIFICATIONS.CvRmVariant != 2) {
      // Product variables, CvRmVariant 2, accept form 1 only, so CV3 is then replaced by form 1.
      form = n;
    } else {
      if (SHOWMSG(run, 3, notes[1])) {
        report_blank(run);
        report(run, std::string(" *** NOTE *** WITH PRODUCT VARIABLES ") + word + std::to_string(n));
        report(run, std::string(14, ' ') + "IS NOT ACCEPTED, SO " + word + "1 IS USED.");
      }
      form = 1;
    }
  } else if (n != form) {
    if (SHOWMSG(run, 3, notes[2])) {
      report_blank(run);
      report(run, std::string(" *** NOTE *** ") + word + std::to_string(n % 10) + " IS USED, BUT " + word +
                      std::to_string(form) + " WAS USED");
      report(run, std::string(14, ' ') + "ABOVE, SO THE LATTER IS ASSUMED.");
    }
  }
  auto in_force = [&](int k) { return cv.CvForm == k || cv.RmForm == k; };
  const bool nchoice = run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0;
  // `base` sets the kind of a variable's own term, and `offset` below shifts it once more: for
  // variable 5 it is F5 in form 1, E5 in form 3, and D5 in form 3 with the Q suffix.
  const int base = in_force(3) ? 20000 : 10000;
  const int p = run.SPECIFICATIONS.IVB;
  auto section_name = [&] {
    if (pass.name_written) return;
    generated_section_name(run, "/EQUATIONS");
    pass.name_written = true;
  };
  int lstart = -1;
  if (lflag) {
    section_name();
    // Under L the whole list becomes one statement, which stays open through the loop and is
    // closed after it.
    lstart = out.used;
    out.append("F1=");
  }
  // An offset of 10000 moves the structure to the factors. The equations tying the V variables to
  // them are then written separately further down.
  const int offset = ((nchoice && cv.CvForm == 2) || ((cv.QSuffix || nchoice) && in_force(3))) ? 10000 : 0;
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, 1, pos, kind, n1, n2, term);
    if (kind == 0) break;
    if (kind != 1) {
      MODERR(run, 10, state.errors, text, len);
      return;
    }
    section_name();
    for (int v = n1; v <= n2; ++v) {
      register_variable(run, lflag ? v : 10000 + v, false);
      if (lflag) {
        out.append("*V");
        out.append_number(v);
        out.append('+');
        pass.prev = v;
        continue;
      }
      // In form 3 the first variable has no predecessor, so its equation is left out unless it
      // still carries V999 alone, as in V1=*V999+E1;. It is remembered as the predecessor either
      // way.
      const bool skip =
          in_force(3) && pass.prev == 0 && (cv.QSuffix || nchoice || run.SPECIFICATIONS.IANALY != 12);
      if (!skip) {
        const int start = out.used;
        out.append(offset == 0 ? 'V' : 'F');
        out.append_number(v);
        out.append('=');
        if (run.SPECIFICATIONS.IANALY == 12 && offset == 0) out.append("*V999+");
        // The mark is set after the V999 term, so form 2 does not copy that term into the next
        // equation.
        const int rhs_start = out.used;
        // Form 3 refers to the previous variable, V2=V1+E2. Form 2 repeats the previous right side
        // and adds a term: V1=F1; V2=F1+F2; V3=F1+F2+F3.
        if (in_force(3) && pass.prev != 0) {
          out.append(offset == 0 ? 'V' : 'F');
          out.append_number(pass.prev);
          out.append('+');
        } else if (in_force(2) && pass.prev_rhs_start >= 0 && out.ok()) {
          // The text is copied out first, since source and destination are the same buffer.
          const std::string copy(out.buffer + pass.prev_rhs_start,
                                 static_cast<std::size_t>(pass.prev_main_end - pass.prev_rhs_start));
          out.append(copy);
          out.append('+');
        }
        if (cv.CvForm == 1 && nchoice) out.append('*');
        if (nchoice && cv.CvForm == 2) {
          ++pass.n_terms;
          out.append('F');
          // These extra factors are numbered after the first p variables: with p = 6 the equations
          // are F1=F7 and F2=F7+F8.
          out.append_number(p + pass.n_terms);
        } else {
          out.append_variable(offset + base + v);
        }
        // Taken before any residual is added, so the next form 2 equation repeats the main terms
        // without this one's E.
        const int main_end = out.used;
        if (in_force(4) || (cv.QSuffix && base == 10000)) {
          out.append("+E");
          out.append_number(v);
        }
        out.append(';');
        if (!out.end_statement()) return;
        echo_generated(run, out.text_from(start));
        pass.prev_rhs_start = rhs_start;
        pass.prev_main_end = main_end;
      }
      pass.prev = v;
    }
    if (run.SPECIFICATIONS.CvRmVariant == 2) {
      // k is read before the loop registers more variables. Three factors give 3 * 2 / 2 = 3
      // products, and with p = 3 these are V4=F4 to V6=F6.
      const int k = lflag ? run.BWVARS.NIV : run.BWVARS.NIF;
      cv.ProductTerms = k * (k - 1) / 2;
      for (int i = p + 1; i <= p + cv.ProductTerms; ++i) {
        register_variable(run, lflag ? i : 10000 + i, false);
        const int start = out.used;
        out.append('V');
        out.append_number(i);
        out.append("=F");
        out.append_number(i);
        out.append(';');
        if (!out.end_statement()) return;
        echo_generated(run, out.text_from(start));
      }
    }
    if (offset == 10000) {
      // The loop covers the whole range, including a first variable skipped above. For CV3Q,
      // variable 2 has F2=F1+D2 from the loop above and gets V2=F2+E2 here.
      for (int v = n1; v <= n2; ++v) {
        const int start = out.used;
        out.append('V');
        out.append_number(v);
        out.append('=');
        if (run.SPECIFICATIONS.IANALY == 12) out.append("*V999+");
        if (nchoice) out.append('*');
        out.append('F');
        out.append_number(v);
        if (cv.QSuffix) {
          out.append("+E");
          out.append_number(v);
        }
        out.append(';');
        if (!out.end_statement()) return;
        echo_generated(run, out.text_from(start));
      }
    }
    if (term == 1) break;
    ++pos;
  }
  if (lflag && lstart >= 0) {
    register_variable(run, 30001, false);
    // The last term left a "+", so the disturbance completes the statement.
    out.append("D1;");
    if (!out.end_statement()) return;
    echo_generated(run, out.text_from(lstart));
    // The indicators follow the first p variables, and the first loading stays 1 to scale F1: p =
    // 6 and a count of 2 give V7=F1+E7; and V8=*F1+E8;.
    for (int k = 1; k <= cv.IndicatorCount; ++k) {
      const int start = out.used;
      out.append('V');
      out.append_number(p + k);
      out.append('=');
      if (k > 1) out.append('*');
      out.append("F1+E");
      out.append_number(p + k);
      out.append(';');
      register_variable(run, 20000 + p + k, false);
      if (!out.end_statement()) return;
      echo_generated(run, out.text_from(start));
    }
  }
}

}  // namespace

// `fixed` comes in from MODVAR and is sorted on the way when ON equations are built. `marks` goes
// out to MODCOV, one entry per statement.
void MODEQU(Run& run, const char* labels, int nlab, const SectionStatements& s,
            std::vector<std::int32_t>& marks, GeneratedText& out, std::vector<std::int32_t>& fixed,
            ModelPassState& state) {
  CvRmSettingsRecord& cv = run.CvRmSettings;
  // The settings start afresh with the first group, apart from the indicator count. Later groups
  // inherit the form, so a different digit there only brings the note.
  if (run.IGROUP <= 1) {
    const int keep = cv.IndicatorCount;
    cv = CvRmSettingsRecord{};
    cv.IndicatorCount = keep;
  }
  state.errors = 0;
  marks.assign(static_cast<std::size_t>(s.count), 0);
  std::vector<std::int32_t> paths;
  CvRmPass pass;
  const char* text = s.text;
  int offset = 0;
  // `offset` must advance together with `text`, because the value references point into the whole
  // section.
  for (int k = 0; k < s.count; offset += s.lengths[k], text += s.lengths[k], ++k) {
    const int len = s.lengths[k];
    const int key = model_command_keyword(text, len);
    if (key < 0) {
      MODERR(run, 1, state.errors, text, len);
      continue;
    }
    if (key == 0) {
      MODERR(run, 2, state.errors, text, len);
      continue;
    }
    if (key == 4 || key == 5) marks[static_cast<std::size_t>(k)] = 1;
    if (key == 3) on_command(run, labels, nlab, text, len, offset, paths, state);
    if (key == 6 || key == 7) cvrm_command(run, labels, nlab, text, len, out, pass, state);
    if (!out.ok()) return;
  }
  // A nonzero form means that cvrm_command has written the equations already.
  if (cv.CvForm == 0 && cv.RmForm == 0) {
    build_on_equations(run, s.text, paths, fixed, out);
    if (!out.ok()) return;
  }
  // C and R override the count, with C taking precedence. Otherwise it stays as the L suffix or an
  // earlier pass left it.
  if (cv.CvC || cv.RmC)
    cv.IndicatorCount = 2;
  else if (cv.CvR || cv.RmR)
    cv.IndicatorCount = 1;
}

}  // namespace zav
