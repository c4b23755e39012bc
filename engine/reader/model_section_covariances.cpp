// MODCOV, the covariance pass of the /MODEL expansion (with EQETC, the
// value part of a generated statement), and MODDEF, the template /DEFINE
// statements of a CV or RM model with the N choice.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {

namespace {

// Generates covariance text from one of two sources: the CV or RM form in force, which pairs the
// registered independent variables, or, with both forms 0, the commands that MODEQU marked.
// Variables travel as codes, (kind - 1) * 10000 + number, so F3 is 10003 and E5 is 20005, and
// CovWriter turns pairs of codes into statements in the shared buffer. MODCOV must run after
// MODEQU, since it reads the marks, the form settings and the variable lists of that pass, and it
// clears the lists at its end. MODDEF stands apart and lays out fixed-width lines.
int letter_kind(char c) {
  switch (c) {
    case 'V':
      return 1;
    case 'F':
      return 2;
    case 'E':
      return 3;
    case 'D':
      return 4;
    default:
      return 0;
  }
}

// The registered independent variables of a kind, as codes.
std::vector<int> independents(const Run& run, int kind) {
  // `kind` must be 1 to 4 (V, F, E, D), as it indexes both arrays without a check. The codes keep
  // the order of registration, not numeric order.
  const BWVarsRecord& b = run.BWVARS;
  const std::int32_t* list[4] = {b.IVLIST, b.IFLIST, b.ELIST, b.DLIST};
  const int count[4] = {b.NIV, b.NIF, b.NE, b.ND};
  std::vector<int> codes;
  for (int i = 0; i < count[kind - 1]; ++i) codes.push_back((kind - 1) * 10000 + list[kind - 1][i]);
  return codes;
}

// A list read with GETTOO from `pos`; the codes are appended. False when an
// element has no type.
bool read_codes(Run& run, const char* labels, int nlab, const char* text, int len, int set, int& pos,
                std::vector<int>& codes) {
  // On success `pos` stays on the character that ended the list, which the caller uses to find
  // what follows. On failure the codes read so far remain in `codes`.
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, set, pos, kind, n1, n2, term);
    if (kind == 0) return false;
    for (int v = n1; v <= n2; ++v) codes.push_back((kind - 1) * 10000 + v);
    if (term == 1) return true;
    ++pos;
  }
}

// Writes pair statements that share one value part and echoes them a row at a time. `eqpos` is the
// 1-based place of "=" in `text`, 0 for none.
struct CovWriter {
  Run& run;
  GeneratedText& out;
  const char* text;
  int eqpos;
  int len;
  int row_start = -1;

  // The first pair of a row records where the row begins, so that end_row can echo the whole row
  // at once. False means that the buffer refused the statement and the pass must stop.
  bool pair(int a, int b) {
    if (row_start < 0) row_start = out.used;
    out.append_variable(a);
    out.append(',');
    out.append_variable(b);
    EQETC(text, out, eqpos, len);
    return out.end_statement();
  }
  void end_row() {
    if (row_start >= 0 && out.ok()) echo_generated(run, out.text_from(row_start));
    row_start = -1;
  }
};

}  // namespace

// EQETC: the value part of a generated pair statement: the command's text
// from its "=" through its last character, or "=*;".
void EQETC(const char* text, GeneratedText& out, int eqpos, int end) {
  // `eqpos` and `end` are 1-based and the closing ";" is copied too: for "COVF1,F2=.3;" eqpos is 9
  // and end 12, which gives "=.3;".
  if (eqpos > 0)
    out.append(std::string_view(text + eqpos - 1, static_cast<std::size_t>(end - eqpos + 1)));
  else
    out.append("=*;");
}

void MODCOV(Run& run, const char* labels, int nlab, const SectionStatements& s,
            const std::vector<std::int32_t>& marks, GeneratedText& out, ModelPassState& state) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  state.errors = 0;
  const bool lflag = cv.CvL || cv.RmL;
  // The L suffix stores form -1, so it is tested by its flag here. Its pairs are taken among the V
  // variables, those of form 1 among the factors.
  if (cv.CvForm == 1 || cv.RmForm == 1 || lflag) {
    generated_section_name(run, "/COVARIANCES");
    const std::vector<int> list = independents(run, lflag ? 1 : 2);
    // With eqpos 0 the text is not read, and each pair gets the free value "=*;".
    CovWriter w{run, out, "=*;", 0, 3};
    // Taking j below i writes each pair once and leaves out the variances: F1, F2, F3 give F2,F1
    // in one row, then F3,F1 and F3,F2 in the next.
    for (std::size_t i = 1; i < list.size() && out.ok(); ++i) {
      for (std::size_t j = 0; j < i; ++j)
        if (!w.pair(list[i], list[j])) return;
      w.end_row();
    }
  } else if (cv.CvForm == 4 || cv.RmForm == 4) {
    generated_section_name(run, "/COVARIANCES");
    const std::vector<int> f = independents(run, 2);
    // Form 4 links neighbours only, through the errors that bear the factors' numbers: F1, F2, F3
    // give E1,E2=*; and E2,E3=*;.
    for (std::size_t i = 1; i < f.size(); ++i) {
      const int start = out.used;
      out.append('E');
      out.append_number(f[i - 1] % 10000);
      out.append(",E");
      out.append_number(f[i] % 10000);
      out.append("=*;");
      if (!out.end_statement()) return;
      echo_generated(run, out.text_from(start));
    }
  } else if (cv.CvForm == 0 && cv.RmForm == 0) {
    bool named = false;
    const char* text = s.text;
    for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
      // `marks` runs parallel to the statements, so `s` must be the section that MODEQU was given.
      if (static_cast<std::size_t>(k) >= marks.size() || marks[static_cast<std::size_t>(k)] == 0) continue;
      const int len = s.lengths[k];
      // The section name waits for the first marked command, so a model without one gets no empty
      // section.
      if (!named) {
        generated_section_name(run, "/COVARIANCES");
        named = true;
      }
      int eqpos = 0;
      for (int p = 1; p < len; ++p)
        if (text[p - 1] == '=') {
          eqpos = p;
          break;
        }
      CovWriter w{run, out, text, eqpos, len};
      if (text[0] == '(') {
        std::vector<int> first, second;
        // Position 1 is the parenthesis, so the list starts at 2. After the read `pos` is on its
        // ")", and text[pos], being 0-based, is the character after it.
        int pos = 2;
        if (!read_codes(run, labels, nlab, text, len, 1, pos, first)) continue;
        const bool pcov = pos + 2 <= len && text[pos] == 'P' && text[pos + 1] == 'C';
        int open = 0;
        for (int p = pos + 3; p <= len; ++p)
          if (text[p - 1] == '(') {
            open = p;
            break;
          }
        if (open == 0) {
          MODERR(run, 7, state.errors, text, len);
          // A PCOV command goes on with an empty second list and is then judged by the length test
          // below.
          if (!pcov) continue;
        } else {
          int p2 = open + 1;
          if (!read_codes(run, labels, nlab, text, len, 1, p2, second)) continue;
        }
        if (pcov && second.size() != first.size()) {
          MODERR(run, 6, state.errors, text, len);
          continue;
        }
        // PCOV pairs by position, COV crosses the lists: (F1,F2) with (F3,F4) gives F1,F3 and
        // F2,F4 under PCOV, but all four combinations under COV, one row for each left variable.
        for (std::size_t i = 0; i < first.size(); ++i) {
          if (pcov) {
            if (!w.pair(first[i], second[i])) return;
          } else {
            for (int b : second)
              if (!w.pair(first[i], b)) return;
          }
          w.end_row();
        }
        continue;
      }
      // PCOV needs a list on its left, so a marked command that starts with neither "(" nor CO is
      // an error.
      if (!(text[0] == 'C' && len > 1 && text[1] == 'O')) {
        MODERR(run, 4, state.errors, text, len);
        continue;
      }
      int pos = len > 2 && text[2] == 'V' ? 4 : 3;
      int set = 2;
      if (pos <= len && text[pos - 1] == '(') {
        set = 1;
        ++pos;
      }
      bool pairs_seen = false;
      for (;;) {
        // Two kind letters in a row, as in FF or VE, stand for whole groups of registered
        // variables. Anything else, such as the "F1" of F1,F2, is read as a list of variables,
        // which is accepted only if no letter pair came before it. Reading past the end yields
        // ";", which is no kind letter.
        const char a = pos <= len ? text[pos - 1] : ';';
        const char b = pos + 1 <= len ? text[pos] : ';';
        const int x = letter_kind(a), y = letter_kind(b);
        if (x == 0 || y == 0) {
          if (pairs_seen) {
            MODERR(run, 5, state.errors, text, len);
            break;
          }
          std::vector<int> list;
          // A list with a single variable has no pair and writes nothing.
          if (read_codes(run, labels, nlab, text, len, set, pos, list) && list.size() > 1) {
            for (std::size_t i = 1; i < list.size(); ++i) {
              for (std::size_t j = 0; j < i; ++j)
                if (!w.pair(list[i], list[j])) return;
              w.end_row();
            }
          }
          break;
        }
        pairs_seen = true;
        const std::vector<int> lx = independents(run, x), ly = independents(run, y);
        if (!lx.empty() && !ly.empty()) {
          if (x == y && lx.size() >= 2) {
            if (x <= 2) {
              for (std::size_t i = 1; i < lx.size(); ++i) {
                for (std::size_t j = 0; j < i; ++j)
                  if (!w.pair(lx[i], lx[j])) return;
                w.end_row();
              }
            } else {
              // Residuals of one kind are written as a single range from 1 to the last registered
              // number, so if E6 came last, EE gives E1-E6 followed by the value part.
              const int start = out.used;
              out.append(a);
              out.append("1-");
              out.append(a);
              out.append_number(lx.back() % 10000);
              EQETC(text, out, eqpos, len);
              if (!out.end_statement()) return;
              echo_generated(run, out.text_from(start));
            }
          } else if (x != y) {
            // Different kinds are crossed in full, one row for each variable of the first kind.
            for (int u : lx) {
              for (int v : ly)
                if (!w.pair(u, v)) return;
              w.end_row();
            }
          }
        }
        // Past the two letters a closing character ends the command. Any other character is taken
        // as the separator and skipped.
        pos += 2;
        const char next = pos <= len ? text[pos - 1] : ';';
        if (next == '=' || next == ')' || next == ';') break;
        ++pos;
      }
      if (!out.ok()) return;
    }
  }
  if (!out.ok()) return;

  // End of the pass: the decoders register the variables again from the
  // generated text.
  BWVarsRecord& b = run.BWVARS;
  // This has to come last, because independents() reads these lists throughout the pass.
  for (std::int32_t* list : {b.DVLIST, b.DFLIST, b.IVLIST, b.IFLIST, b.ELIST, b.DLIST})
    std::fill(list, list + kMaxListVariables, 0);
  b.NDV = b.NDF = b.NIV = b.NIF = b.NE = b.ND = 0;

  if (!lflag) {
    auto note = [&](int number, const char* l1, const char* l2) {
      if (!SHOWMSG(run, 3, number)) return;
      report_blank(run);
      report(run, l1);
      report(run, std::string("     ") + l2);
    };
    if (run.CVSWFR != 0) {
      if (cv.CvForm == 1)
        note(43, " *** NOTE THAT EQUALITY CONSTRAINTS WILL BE ADDED, BASED",
             "ON ROW AND COLUMN SUMS OF THE VARIATION/COVARIATION MATRIX.");
      else
        note(41, " *** NOTE THAT THE ABOVE MODEL WILL BE REVISED, BASED ON",
             "ROW AND COLUMN SUMS OF THE VARIATION/COVARIATION MATRIX.");
    } else if (run.RMSWFR != 0) {
      // The two tests are independent: IANALY 12 with form 2 gives both note 44 and note 42.
      if (cv.RmForm == 1 || run.SPECIFICATIONS.IANALY == 12)
        note(44, " *** NOTE THAT EQUALITY CONSTRAINTS WILL BE ADDED, BASED",
             "ON ROW AND COLUMN SUMS OF THE RAW MOMENT MATRIX.");
      if (cv.RmForm != 1)
        note(42, " *** NOTE THAT THE ABOVE MODEL WILL BE REVISED, BASED ON",
             "ROW AND COLUMN SUMS OF THE RAW MOMENT MATRIX.");
    } else if (cv.CvForm == 1 || cv.RmForm == 1 || run.SPECIFICATIONS.IANALY == 12) {
      note(45, " *** NOTE THAT EQUALITY CONSTRAINTS WILL BE ADDED, BASED",
           "ON THE ORDER OF VARIABLES IN THE /MODEL SECTION.");
    }
    if (cv.CvC || cv.CvR) {
      report_blank(run);
      report(run, " MODEL MEANS ARE CALCULATED FROM A REGRESSION, USING THE ODDS");
      report(run, " RATIO AS THE DEPENDENT VARIABLE.");
    } else if (cv.RmC || cv.RmR) {
      report_blank(run);
      report(run, " MODEL MEANS ARE CALCULATED FROM A REGRESSION, USING PROPORTION");
      report(run, " OF CASES WITH LOWER TOTAL SCORES AS THE DEPENDENT VARIABLE.");
    }
    // These suffixes take the estimates from the model means, so the iteration limits are set to
    // 0.
    if (cv.CvR || cv.RmR || cv.CvC || cv.RmC) {
      run.TECH.ITENOR = run.TECH.ITRELP = run.TECH.ITRADF = run.TECH.ITRHET = 0;
      report_blank(run);
      report(run, " FREE PARAMETERS ARE CALCULATED FROM MODEL MEANS, FORCING ZERO ITERATIONS.");
    }
  }
}

// MODDEF: m template statements of 21 characters each, their blank fields
// filled later by the /DEFINE generator.
void MODDEF(Run& run, GeneratedText& out, int m, int nfactors) {
  // Room for all m statements is tested before the first is written, so an overflow leaves no
  // partial set. The negative room marks the failure.
  if (21 * m > out.room) {
    out.room = -1;
    return;
  }
  const int s = nfactors;
  // Outside forms 2 and 3 the order is s loadings, s(s - 1)/2 covariances, then variances: with s
  // = 3, statements 1 to 3 are LOAD, 4 to 6 COV and from 7 on VAR.
  for (int k = 1; k <= m; ++k) {
    std::string t(21, ' ');
    const char* name;
    if (run.CvRmSettings.CvForm == 2 || run.CvRmSettings.CvForm == 3)
      name = k <= s ? "LOAD" : " VAR";
    else
      name = k <= s ? "LOAD" : (k > s * (s - 1) / 2 + s ? " VAR" : "COV ");
    // The layout is "LOAD    =(    ,    );", which leaves three blank fields of four characters.
    // The offsets must stay as they are, since the fields are filled in later.
    t.replace(0, 4, name);
    t[8] = '=';
    t[9] = '(';
    t[14] = ',';
    t[19] = ')';
    t[20] = ';';
    out.append(t);
    out.end_statement();
  }
}

}  // namespace zav
