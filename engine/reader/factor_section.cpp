// /FACTOR: FACMOD parses the section into FACINF and the USE list and
// writes the generated /MODEL section in which every used variable loads on
// every factor; FACERR reports the section's syntax errors.
#include <cmath>
#include <string>

#include "base/base.h"
#include "reader/keyword_tables.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

// Reports one syntax error of the section. NERR and the running `count` are updated before the
// message filter is asked, so an error whose message is suppressed still marks the run as failed
// and still counts. The heading is written only when the error being shown is the first one
// counted.
void FACERR(Run& run, int code, int& count, const char* text, int length) {
  run.NERR = 1;
  ++count;
  // A code outside 1 to 4 is treated as 1, which keeps both the message number (176 to 179) and
  // the index into kText in range.
  if (code < 1 || code > 4) code = 1;
  if (!SHOWMSG(run, 1, 175 + code)) return;
  run.NLPAGE += 1;
  if (run.NLPAGE > 60) GAJO(run, 0, 0);
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN FACTOR SECTION");
  }
  // The statement is cut into lines of 80 characters; one of 170 characters gives lines of 80, 80
  // and 10. An empty statement writes no line.
  for (int at = 0; at < length; at += 80)
    report(run, std::string(10, ' ') +
                    std::string(text + at, static_cast<std::size_t>(std::min(80, length - at))));
  static const char* const kText[4] = {
      "ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\"",
      "ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS",
      "ERROR: ONLY MEASURE V\"S CAN APPEAR IN THE USE LIST.",
      "ERROR: MORE THAN 200 VARIABLES ARE IN THE USE LIST.",
  };
  report(run, std::string(10, ' ') + kText[code - 1]);
}

// The ROTATE value: the first position holding NO or one of the fourteen
// rotation codes sets FAROTA (so EQUAMAX is 3 and ORTHO-BLIQUE 4, the
// names the desktop writes); T0 and T3 set the target anywhere.
void factor_rotation(Run& run, const char* value, int n) {
  static const char* const kCodes[14] = {"VA", "QU", "EQ", "OR", "DQ", "DO", "OS",
                                         "BC", "GE", "BO", "BF", "LO", "OB", "PP"};
  bool rotation_found = false;
  for (int i = 0; i + 1 < n; ++i) {
    const char a = value[i], b = value[i + 1];
    // The target tests stand before the rotation_found test, so T0 or T3 is seen on either side of
    // the rotation name. Once a rotation is found, later pairs can no longer change it: the OB
    // inside ORTHO-BLIQUE is passed over after OR has set 4.
    if (a == ';') break;
    if (a == 'T' && b == '0') run.FACINF.FATARG = 1;
    if (a == 'T' && b == '3') run.FACINF.FATARG = 3;
    if (rotation_found) continue;
    if (a == 'N' && b == 'O') {
      run.FACINF.FAROTA = 0;
      rotation_found = true;
      continue;
    }
    for (int k = 0; k < 14; ++k)
      if (a == kCodes[k][0] && b == kCodes[k][1]) {
        run.FACINF.FAROTA = k + 1;
        rotation_found = true;
        break;
      }
  }
}

// Works in two stages: each statement is matched to a keyword and its value stored, then the
// settings are completed with defaults and turned into /MODEL text in `out`. A faulty statement is
// reported and the loop goes on, so one run can list several errors. Settings are reset only for
// the first group; a later group starts from what FACINF and NDV hold.
void FACMOD(Run& run, const SectionStatements& s, const char* labels, int nlab, GeneratedText& out) {
  FactorSettings& f = run.FACINF;
  BWVarsRecord& b = run.BWVARS;
  if (run.IGROUP <= 1) {
    f = FactorSettings{};
    b.NDV = 0;
  }
  const auto& kKeys = kFactorKeywords;
  int errors = 0;
  const char* text = s.text;
  for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
    const int len = s.lengths[k];
    int key = 0;
    // Only the first two letters are compared and the first match in the table wins. The case
    // numbers below are the table places, so reordering kFactorKeywords would change what each
    // keyword sets.
    for (int i = 0; i < 13 && len >= 2; ++i)
      if (text[0] == kKeys[i][0] && text[1] == kKeys[i][1]) {
        key = i + 1;
        break;
      }
    if (key == 0) {
      FACERR(run, 2, errors, text, len);
      continue;
    }
    int eq = 0;
    for (int p = 3; p <= len; ++p)
      if (text[p - 1] == '=') {
        eq = p;
        break;
      }
    if (eq == 0) {
      FACERR(run, 1, errors, text, len);
      continue;
    }
    // A value shorter than two characters is padded with blanks here, so `word` can compare both
    // places without reading past the statement.
    const char v1 = eq + 1 <= len ? text[eq] : ' ';
    const char v2 = eq + 2 <= len ? text[eq + 1] : ' ';
    auto word = [&](const char* two) { return v1 == two[0] && v2 == two[1]; };
    // GETVAL returns the whole and fractional parts separately. The pair offers the whole part
    // alone for counts and the sum for real settings.
    auto number = [&](int mode) {
      int pos = eq + 1, term = 0;
      std::int32_t ival = 0;
      double rval = 0.0;
      GETVAL(run, pos, len, ival, rval, text, term, ValueStops{',', ',', ';'}, mode);
      return std::pair<std::int32_t, double>(ival, static_cast<double>(ival) + rval);
    };
    switch (key) {
      case 1:
        f.FAEIGV = static_cast<float>(number(2).second);
        break;
      case 2:
        f.FALOAD = static_cast<float>(number(101).second);
        break;
      case 3:
        // A word that matches none of the choices leaves the setting as it was; the same holds for
        // keywords 9 and 10.
        if (word("LJ"))
          f.FAMETH = 1;
        else if (word("PC"))
          f.FAMETH = 2;
        else if (word("ML"))
          f.FAMETH = 3;
        else if (word("LS"))
          f.FAMETH = 4;
        else if (word("EF"))
          f.FAMETH = 5;
        break;
      case 4:
        f.FANFAC = number(112).first;
        break;
      case 5:
        factor_rotation(run, text + eq, len - eq);
        break;
      case 6:
        f.FACFA = word("YE") ? -1 : 0;
        break;
      case 7: {
        int pos = eq + 1;
        for (;;) {
          int kind = 0, n1 = 0, n2 = 0, term = 0;
          GETTOO(run, LabelTableView{labels, nlab}, text, len, 3, pos, kind, n1, n2, term);
          if (kind == 0) break;
          if (kind != 1) {
            FACERR(run, 3, errors, text, len);
            break;
          }
          // Room is checked for the whole range before any of it is written. With 190 entries
          // held, V1 to V11 would make 201, so none of the eleven is entered, while the ranges
          // before it stay.
          if (b.NDV + (n2 - n1 + 1) > kMaxListVariables) {
            FACERR(run, 4, errors, text, len);
            break;
          }
          for (int v = n1; v <= n2; ++v) b.DVLIST[b.NDV++] = v;
          if (term == 1) break;
          ++pos;
        }
        break;
      }
      case 8:
        f.FACORR = word("YE") ? -1 : 0;
        break;
      case 9:
        if (word("K1"))
          f.FACRIT = 1;
        else if (word("FA"))
          f.FACRIT = 2;
        else if (word("PA"))
          f.FACRIT = 3;
        break;
      case 10:
        if (word("UN"))
          f.FADIST = 1;
        else if (word("NO"))
          f.FADIST = 2;
        else if (word("DA"))
          f.FADIST = 3;
        else if (word("BO"))
          f.FADIST = 4;
        break;
      case 11:
        f.FACYCL = number(2).first;
        break;
      case 12:
        f.FAPERC = static_cast<float>(number(2).second);
        break;
      case 13: {
        run.FactorFileName.assign(kFactorFileNameLength, ' ');
        f.FACRIT += 10;
        int p = eq + 1;
        if (p <= len && text[p - 1] == '\'') ++p;
        // The name as typed, also without quotes.
        const std::string typed = run.CMDTXT.as_typed(text, static_cast<std::size_t>(len));
        std::string name;
        // The search for the quotes runs on the command text but the characters come from `typed`,
        // so both must have the same length and positions. Blanks are dropped, a closing quote
        // ends the name, and the last character of the statement is left out.
        for (; p < len; ++p) {
          const char c = typed[static_cast<std::size_t>(p - 1)];
          if (c == '\'') break;
          if (c != ' ') name += c;
        }
        run.FactorFileName.replace(0, std::min<std::size_t>(name.size(), kFactorFileNameLength), name);
        break;
      }
      default:
        break;
    }
  }
  // The order of these two lines matters. Without a factor count, a negative FAEIGV becomes 1.0;
  // with a count it falls through to the second line and becomes 1.0e-16, as does a zero in either
  // case.
  if (f.FANFAC <= 0 && f.FAEIGV < 0.0f) f.FAEIGV = 1.0f;
  if (f.FAEIGV < 1.0e-16f) f.FAEIGV = 1.0e-16f;
  if (f.FAMETH == 5 && f.FAROTA == 11) f.FAROTA = 0;
  // Without a USE list the first IVB variables are taken, cut to what DVLIST can hold.
  if (b.NDV == 0) {
    b.NDV = std::min(run.SPECIFICATIONS.IVB, kMaxListVariables);
    for (int i = 0; i < b.NDV; ++i) b.DVLIST[i] = i + 1;
  }

  // The generated /MODEL section.
  const int p = b.NDV;
  int nf = f.FANFAC;
  if (nf <= 0) {
    // With no factor count given, this is the Ledermann bound, the largest number of factors p
    // variables can support, rounded down. For p = 6 it is (13 - 7) / 2 = 3; for p = 2 it rounds
    // down to 0 and is raised to 1.
    nf = static_cast<int>(std::floor((2.0 * p + 1.0 - std::sqrt(8.0 * p + 1.0)) / 2.0));
    if (nf < 1) nf = 1;
  }
  report_blank(run);
  report(run, " FACTOR SECTION GENERATED THIS SECTION:");
  report_blank(run);
  report(run, " /MODEL");
  write_interface_line(run, ">FACTOR SECTION GENERATED THIS SECTION:");
  write_interface_line(run, c75_line());
  write_interface_line(run, "/MODEL");
  const std::string factors = "(F1-F" + std::to_string(nf) + ")";
  auto statement = [&](const std::string& head) {
    const int start = out.used;
    out.append(head);
    if (!out.end_statement()) return false;
    echo_generated(run, out.text_from(start));
    return true;
  };
  {
    const int start = out.used;
    // The results of the appends need no check: after one that does not fit, `room` stays -1,
    // later appends write nothing and end_statement returns false. For six variables and three
    // factors the text is (V1,V2,V3,V4,V5,V6)ON(F1-F3)=*;
    out.append('(');
    for (int i = 0; i < p; ++i) {
      if (i > 0) out.append(',');
      out.append_variable(b.DVLIST[i]);
    }
    out.append(")ON" + factors + "=*;");
    if (!out.end_statement()) return;
    echo_generated(run, out.text_from(start));
  }
  if (!statement("VAR" + factors + "=1;")) return;
  // Covariances need at least two factors, and -1 is the value a YES gave FACORR above.
  if (nf > 1 && f.FACORR == -1) statement("COV" + factors + "=*;");
}

}  // namespace zav
