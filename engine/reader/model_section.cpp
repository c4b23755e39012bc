// /MODEL: the variance pass of the expansion (MODVAR, with GETFS and
// INDEPFS for a PLS estimation), the request of the model file in equation
// form (EQ), and MODERR, the error writer of the three passes. The
// equation pass is in model_section_equations.cpp, the covariance pass in
// model_section_covariances.cpp.
#include <algorithm>
#include <string>

#include "base/base.h"
#include "reader/keyword_tables.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

namespace {

const std::string k14(14, ' ');

// Keyword of a /MODEL command: 1 EQ, 2 VA, 3 ON, 4 CO, 5 PC, 6 CV, 7 RM;
// 0 none.
int model_keyword(const char* text, int len) {
  const auto& kCodes = kModelKeywords;
  int at = 0;
  if (len > 0 && text[0] == '(') {
    int close = 0;
    for (int p = 1; p <= len; ++p)
      if (text[p - 1] == ')') {
        close = p;
        break;
      }
    if (close == 0) return -1;
    at = close;
  }
  if (at + 2 > len) return 0;
  for (int i = 0; i < 7; ++i)
    if (text[at] == kCodes[i][0] && text[at + 1] == kCodes[i][1]) return i + 1;
  return 0;
}

// The .zvq request: the file name, IRTEST and the note.
void request_zvq(Run& run) {
  std::string name = zvq_name(run.ModelFileName);
  name.resize(256, ' ');
  run.PRTINF.RetestFileName = name;
  run.PRTINF.IRTEST = 1;
  report_blank(run);
  report(run, " NOTE.  A MODEL FILE WITH EQUATION FORMAT AND OPTIMAL PARAMETER ESTIMATES");
  report(run, " WILL BE CREATED ON " + name);
}

// GETFS: under a PLS method, the factors of a factor-on-factor ON command:
// the left ones dependent, the right ones independent with a fixed
// variance.
void GETFS(Run& run, const char* labels, int nlab, const char* text, int len,
           std::vector<std::int32_t>& fixed, ModelPassState& state) {
  int close = 0;
  for (int p = 1; p <= len; ++p)
    if (text[p - 1] == ')') {
      close = p;
      break;
    }
  if (close == 0 || close + 2 > len || text[close] != 'O' || text[close + 1] != 'N') return;
  int pos = 2;
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, 1, pos, kind, n1, n2, term);
    if (kind != 2) return;
    for (int v = n1; v <= n2; ++v) {
      int status = 0;
      UPDVAR(run, v, -2, status);
    }
    if (term == 1) break;
    ++pos;
  }
  pos = close + 3;
  int set = 2;
  if (pos <= len && text[pos - 1] == '(') {
    set = 1;
    ++pos;
  }
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, set, pos, kind, n1, n2, term);
    if (kind == 0) return;
    if (kind == 3 || kind == 4) {
      MODERR(run, 3, state.errors, text, len);
      return;
    }
    if (kind == 2)
      for (int v = n1; v <= n2; ++v) {
        fixed.push_back(10000 + v);
        int status = 0;
        UPDVAR(run, v, 2, status);
      }
    if (term == 1) return;
    ++pos;
  }
}

// INDEPFS: the variance statement of the independent factors, fixed at 1.
void INDEPFS(Run& run, GeneratedText& out) {
  const BWVarsRecord& b = run.BWVARS;
  if (b.NIF < 1) return;
  const int start = out.used;
  const int first = *std::min_element(b.IFLIST, b.IFLIST + b.NIF);
  const int last = *std::max_element(b.IFLIST, b.IFLIST + b.NIF);
  out.append('F');
  out.append_number(first);
  if (b.NIF > 1) {
    out.append("-F");
    out.append_number(last);
  }
  out.append("=1;");
  if (out.end_statement()) echo_generated(run, out.text_from(start));
}

}  // namespace

// MODERR: sets NERR to 1, counts the pass's error and, within the gate's
// limit for ERROR 245 + code, writes the section heading (first error of the
// pass), the statement and the message.
void MODERR(Run& run, int code, int& count, const char* text, int length) {
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 245 + code)) return;
  run.NLPAGE += 1;
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN MODEL SECTION");
  }
  for (int at = 0; at < length; at += 80)
    report(run, std::string(10, ' ') +
                    std::string(text + at, static_cast<std::size_t>(std::min(80, length - at))));
  if (run.NLPAGE > 60) GAJO(run, 0, 0);
  switch (code) {
    case 2:
      report(run, k14 + " ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS.");
      break;
    case 3:
      report(run, k14 + " ERROR: \"ON\" COMMAND MAY NOT HAVE E- OR D-RESIDUALS.");
      break;
    case 4:
      report(run, k14 + " ERROR: PCOV MAY ONLY APPEAR BETWEEN TWO LISTS IN PARENTHESES.");
      break;
    case 5:
      report(run, k14 + " ERROR: THIS COV-COMMAND MAY NOT INCLUDE INDIVIDUAL VARIABLES,");
      report(run, "        ONLY PAIRS OF LETTERS VFED, SEPARATED BY COMMAS.");
      break;
    case 6:
      report(run, k14 + " ERROR: THE LISTS IN THE PCOV-COMMAND ARE NOT THE SAME LENGTH.");
      break;
    case 7:
      report(run, k14 + " ERROR: THE VARIABLES AFTER COV OR PCOV MUST BE ENCLOSED IN PARENTHESES.");
      break;
    case 8:
      report(run, k14 + " ERROR: CVn CAN ONLY BE USED WHEN ANALYSIS=CV, AND");
      report(run, "        RMn CAN ONLY BE USED WHEN ANALYSIS=RM.");
      break;
    case 9:
      report(run, k14 + " ERROR: CVn AND RMn CANNOT BE USED WITH OTHER MODEL COMMANDS");
      break;
    case 10:
      report(run, k14 + " ERROR: CVn AND RMn CAN ACCEPT MEASURE VARIABLES ONLY.");
      break;
    default:
      report(run, k14 + " ERROR: LEFT PARENTHESIS FOUND, BUT NO RIGHT PARENTHESIS.");
      break;
  }
}

int model_command_keyword(const char* text, int len) { return model_keyword(text, len); }

// MODVAR: the VAR commands become /VARIANCES statements; a VAR list whose
// statement does not end in "*" fixes its variances (FixedVarianceList).
void MODVAR(Run& run, const char* labels, int nlab, const SectionStatements& s, GeneratedText& out,
            std::vector<std::int32_t>& fixed, ModelPassState& state) {
  fixed.clear();
  state.errors = 0;
  state.heading_pending = true;
  bool eq_seen = false, general = false, cvrm = false;
  const bool pls = run.TECH.PLSMOD > 0;
  auto heading = [&] {
    if (!state.heading_pending) return;
    generated_heading(run, "MODEL SECTION GENERATED THESE SECTIONS:");
    generated_section_name(run, "/VARIANCES");
    state.heading_pending = false;
  };
  if (pls) heading();

  const char* text = s.text;
  for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
    const int len = s.lengths[k];
    if (len > 0 && text[0] == '(') {
      if (pls) GETFS(run, labels, nlab, text, len, fixed, state);
      continue;
    }
    const int key = model_keyword(text, len);
    if (key <= 0) {
      MODERR(run, 2, state.errors, text, len);
      continue;
    }
    if (key == 7 || key == 6) {
      const bool allowed = key == 7 ? (run.SPECIFICATIONS.IANALY == 11 || run.SPECIFICATIONS.IANALY == 12)
                                    : run.SPECIFICATIONS.IANALY == 10;
      if (!allowed) {
        MODERR(run, 8, state.errors, text, len);
        return;
      }
      if (general) {
        MODERR(run, 9, state.errors, text, len);
        return;
      }
      cvrm = true;
      continue;
    }
    if (key == 1) {
      if (eq_seen) continue;
      eq_seen = true;
      request_zvq(run);
      continue;
    }
    if (cvrm) {
      MODERR(run, 9, state.errors, text, len);
      return;
    }
    general = true;
    if (key != 2) continue;

    // VAR list [= value];
    int pos = len >= 3 && text[2] == 'R' ? 4 : 3;
    int set = 2;
    if (pos <= len && text[pos - 1] == '(') {
      set = 1;
      ++pos;
    }
    const int list_start = pos;
    const bool fixed_variance = len < 2 || text[len - 2] != '*';
    for (;;) {
      int kind = 0, n1 = 0, n2 = 0, term = 0;
      GETTOO(run, LabelTableView{labels, nlab}, text, len, set, pos, kind, n1, n2, term);
      if (kind == 0) break;
      if (fixed_variance)
        for (int v = n1; v <= n2; ++v) fixed.push_back((kind - 1) * 10000 + v);
      if (term != 1) {
        ++pos;
        continue;
      }
      heading();
      const int start = out.used;
      // The list as written, up to the character before the cursor.
      out.append(
          std::string_view(text + list_start - 1, static_cast<std::size_t>(std::max(0, pos - list_start))));
      int eq = 0;
      for (int p = pos; p <= len; ++p)
        if (text[p - 1] == '=') {
          eq = p;
          break;
        }
      if (eq == 0)
        out.append("=1.0;");
      else
        out.append(std::string_view(text + eq - 1, static_cast<std::size_t>(len - eq + 1)));
      if (!out.end_statement()) return;
      echo_generated(run, out.text_from(start));
      break;
    }
    if (!out.ok()) return;
  }
  if (pls) INDEPFS(run, out);
  if (!out.ok()) return;
  if (state.heading_pending) {
    generated_heading(run, "MODEL SECTION GENERATED THESE SECTIONS:");
    state.heading_pending = false;
  }
}

}  // namespace zav
