// SUBSPE, the /SPECIFICATIONS parser, with its error writer SUBERR and
// ADPREN, which puts parentheses round a format text. SUBSPE is called
// twice per group: by the pre-pass (only the keywords marked P are read)
// and by phase 1 (every keyword, the per-call defaults reset). The rules
// that follow the statements are in specification_rules.cpp, the METHOD
// words in method_words.cpp.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/keyword_tables.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/report.h"

namespace zav {

namespace {

const auto& kKeywords = kSpecificationKeywords;

// Each value is the 1-based position of the keyword in kKeywords: statement_keyword returns i + 1
// and SUBSPE looks the entry up again as key - 1. The order here must therefore match the table,
// and an insertion shifts both. The value 0 is left for "not found", and the last one, K_RF, is
// 42, the bound of the search loop.
enum Keyword {
  K_MA = 1,
  K_ME,
  K_AN,
  K_FO,
  K_DA,
  K_EX,
  K_DE,
  K_KA,
  K_CA,
  K_VA,
  K_FI,
  K_UN,
  K_GR,
  K_WE,
  K_WF,
  K_CL,
  K_XV,
  K_XD,
  K_VS,
  K_LO,
  K_MI,
  K_SE,
  K_MC,
  K_OU,
  K_WT,
  K_CR,
  K_HK,
  K_MU,
  K_TE,
  K_BI,
  K_GC,
  K_ST,
  K_VM,
  K_AU,
  K_NO,
  K_CE,
  K_AD,
  K_SM,
  K_OR,
  K_TW,
  K_HU,
  K_RF
};

const std::string k14(14, ' ');
const std::string k15(15, ' ');
const std::string k17(17, ' ');

// HLM does not count here. Besides refusing keywords, this test makes the pre-pass take the full
// set of defaults in start_of_call.
bool multilevel_ml(const Run& run) {
  return run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
         run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML;
}

// Reads two characters without knowing a length, so the caller must first make sure that the
// statement has them.
bool starts(const char* p, const char* two) { return p[0] == two[0] && p[1] == two[1]; }

void error_390(Run& run) {
  if (!SHOWMSG(run, 1, 390)) return;
  report_blank(run);
  report(run, " *** ERROR *** EACH AUXILIARY, WEIGHT, OR CLUSTER VARIABLE MUST");
  report(run, k15 + "BE V FOLLOWED BY A NUMBER.  A LABEL CANNOT BE READ.");
}

void error_382(Run& run) {
  if (SHOWMSG(run, 1, 382)) {
    report_blank(run);
    report(run, " *** ERROR *** CLUSTER=... AND LOOP=... CANNOT COEXIST, AND ONLY");
    report(run, k15 + "ONE CLUSTER VARIABLE IS ALLOWED.");
  }
  // Set outside the SHOWMSG test, so that the conflict counts as an error even when its text is
  // not written.
  run.NERR = 1;
}

// A file name after "=" (position `value`, 1-based) of statement
// text(1..len): an opening apostrophe is passed over; characters are copied
// up to the closing apostrophe or the ";". `window` limits the characters
// looked at after "=" (0: none). The letters are taken as typed, also
// without quotes: on a case-sensitive file system the upper-cased name
// would name another file.
std::string file_name(const Run& run, const char* stored, int len, int value, int window) {
  const std::string typed = run.CMDTXT.as_typed(stored, static_cast<std::size_t>(len));
  const char* text = typed.data();
  int p = value;
  if (p <= len && text[p - 1] == '\'') ++p;
  std::string name;
  // The window is counted from the first column after "=", so an opening apostrophe uses one of
  // its places. With value 6 and window 10, columns 6 to 15 are looked at.
  const int last = window > 0 ? std::min(len, value - 1 + window) : len;
  for (; p <= last; ++p) {
    const char c = text[p - 1];
    if (c == '\'') break;
    // A ";" ends the name only as the last character of the statement; one in the middle is copied
    // like any other character.
    if (c == ';' && p == len) break;
    if (static_cast<int>(name.size()) < kSpecFileNameLength) name += c;
  }
  // Names have a fixed width: shorter ones are filled with blanks, as start_of_call does for a
  // group without a name, and longer ones were cut by the size test in the loop.
  name.resize(kSpecFileNameLength, ' ');
  return name;
}

// A format text into `target` (`width` columns): blanks left out, up to an
// apostrophe or the character before ";", from column 2. Returns false
// after the overflow warning (no ADPREN then).
void format_text(Run& run, const char* text, int len, int value, std::string& target, int width, bool data) {
  // Column 1 stays blank while the text is copied, because ADPREN needs it for the "(".
  target.assign(static_cast<std::size_t>(width), ' ');
  int p = value;
  if (p <= len && text[p - 1] == '\'') ++p;
  // A 1-based column is at the same time the 0-based index of the next free place, hence
  // target[col] below. F8.2 goes to indexes 1 to 4 and leaves col at 5; ADPREN then puts ")" at
  // index 5 and the result is (F8.2).
  int col = 1;  // column of the last character copied (1 = none yet)
  // Stopping before len keeps the closing ";" out of the format.
  for (; p < len; ++p) {
    const char c = text[p - 1];
    if (c == '\'') break;
    if (c == ' ') continue;
    // The text is one character too long. The blank in column 1 is given up, so the text moves
    // left and this character takes the last column: with width 5, " ABCD" and E become "ABCDE".
    // No column is then free for parentheses, which is why ADPREN is skipped.
    if (col + 1 > width) {
      target.erase(0, 1);
      target.push_back(c);
      const int number = data ? 50 : 51;
      if (SHOWMSG(run, 2, number)) {
        report_blank(run);
        report(run, std::string(data ? " *** WARNING *** READING OF DATA FORMAT STOPPED AT"
                                     : " *** WARNING *** READING OF WEIGHT FORMAT STOPPED AT") +
                        edit_I(width, 4) + " CHARACTERS.");
        report(run, k17 + "TRY TO SHORTEN THE FORMAT.");
      }
      return;
    }
    target[static_cast<std::size_t>(col)] = c;
    ++col;
  }
  ADPREN(target, col, width);
}

// A list of V's (CATEGORY, BINARY, AU, VM, OR) from `pos`; `apply` takes
// each item's range and returns false to end the statement.
template <typename Apply>
void variable_list(Run& run, const char* text, int len, int pos, const char* labels, int nlab, int& errors,
                   bool auxiliary, Apply apply) {
  // Each turn reads one item as a range n1 to n2, where a single variable has both equal. Kind 1
  // is a V and anything else but 0 is error 14. The list ends at term 1; otherwise pos is moved
  // one place on to the next item.
  for (;;) {
    int kind = 0, n1 = 0, n2 = 0, term = 0;
    GETTOO(run, LabelTableView{labels, nlab}, text, len, 3, pos, kind, n1, n2, term);
    // Nothing usable was found. Only the auxiliary list reports this here; the other lists just
    // end, keeping the items already taken.
    if (kind == 0) {
      if (auxiliary) error_390(run);
      return;
    }
    if (kind != 1) {
      SUBERR(run, 14, errors, text, len);
      return;
    }
    if (!apply(n1, n2)) return;
    if (term == 1) return;
    ++pos;
  }
}

bool insert_limited(Run& run, std::int32_t* list, int& count, int n1, int n2, int& errors, const char* text,
                    int len) {
  // The whole range is tested before its first variable goes in, so a refused item leaves the list
  // as it was. With count 3, V5 to V7 needs 3 - 0 more places, that is 6. Variables already listed
  // count again in this test. The limit also protects the element at index kMaxListVariables,
  // where the callers keep the count.
  if (count + (n2 - n1 + 1) > kMaxListVariables) {
    SUBERR(run, 8, errors, text, len);
    return false;
  }
  for (int v = n1; v <= n2; ++v) INSORT(list, v, count);
  return true;
}

}  // namespace

// ADPREN: encloses a format text in parentheses unless it already is, or
// unless it fills the whole width. Column 1 is reserved for "(".
void ADPREN(std::string& text, int last, int room) {
  // The text begins at index 1 and `last` is the column of its last character, so its ends are
  // text[1] and text[last - 1]. For (F8.2) with last 7 these are indexes 1 and 6, and nothing is
  // added.
  if (last >= 2 && text[1] == '(' && text[static_cast<std::size_t>(last - 1)] == ')') return;
  // The length test must come first: when the text reaches the last column, text[last] would lie
  // outside the string. Both places must be blank, so no character of the format is overwritten.
  if (last + 1 <= room && text[0] == ' ' && text[static_cast<std::size_t>(last)] == ' ') {
    text[0] = '(';
    text[static_cast<std::size_t>(last)] = ')';
  }
}

// SUBERR: one syntax error of the section (ERROR 327 + code).
void SUBERR(Run& run, int code, int& sectionerrors, const char* text, int length) {
  // The error is counted before SHOWMSG is asked, so a message that is not shown still marks the
  // run and the section.
  run.NERR = 1;
  ++sectionerrors;
  // Keeps the index code - 1 inside the 20 entries of kFirst; a code out of range is reported as
  // error 1.
  if (code < 1 || code > 20) code = 1;
  // Codes 1 to 20 become messages 328 to 347; code 14, for example, is message 341.
  if (!SHOWMSG(run, 1, 327 + code)) return;
  run.NLPAGE += 1;
  // The heading is written once per reading of the section, because the counter belongs to SUBSPE
  // and starts at 0 in each call.
  if (sectionerrors == 1) {
    report_blank(run);
    report(run, std::string(" *** ERROR IN SPECIFICATION") + " SECTION");
  }
  // The statement is repeated in pieces of 80 characters, since it can be longer than a line: 170
  // characters give pieces of 80, 80 and 10.
  for (int at = 0; at < length; at += 80)
    report(run, std::string(10, ' ') +
                    std::string(text + at, static_cast<std::size_t>(std::min(80, length - at))));
  if (run.NLPAGE > 60) GAJO(run, 0, 0);
  static const char* const kFirst[20] = {
      " ERROR: \"=\" NOT FOUND AFTER A KEYWORD",
      " ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS",
      " ERROR: UNDEFINED SUBKEYWORD IN \"MATRIX\" SECTION",
      " ERROR: UNDEFINED SUBKEYWORD IN \"METHOD\" SECTION",
      " ERROR: UNDEFINED SUBKEYWORD IN \"ANALYSIS\" SECTION",
      " ERROR: NUMBER OF GROUPS MAY BE SPECIFIED ONLY IN THE FIRST GROUP.",
      " ERROR: MISSING= ... MAY BE SPECIFIED ONLY IN THE FIRST GROUP.",
      " ERROR: MORE THAN 200 CATEGORICAL OR MIXTURE ORAUXILIARY VARIABLES",
      " ERROR: LOOP= ... MAY BE SPECIFIED ONLY IN THE FIRST GROUP.",
      " ERROR: INVALID MISSING DATA PROCESS OPTION",
      " ERROR: PARTITION (IN THE SIMULATION SECTION)",
      " ERROR: INVALID STANDARD ERROR OPTION",
      " ERROR: PARTITION OR MIX IN THE SIMULATION SECTION",
      " ERROR: ONLY INPUT VARIABLES (V) MAY BE USED HERE.",
      " ERROR: CASE ROBUST WEIGHTS AND CASE WEIGHTS CANNOT BOTH BE USED.",
      " ERROR: A CASE WEIGHT VARIABLE MAY BE SPECIFIED",
      " ERROR: PARTITION (IN THE SIMULATION SECTION) DISALLOWS LOOPING",
      " ERROR: THE MODEL CAN CONTAIN AT MOST ONE LIST",
      " ERROR: INDEPENDENT MEASURE VARIABLES DISALLOW",
      " ERROR: THIS COMMAND IS DISALLOWED WHEN MULTILEVEL = ML OR MUML.",
  };
  report(run, k14 + kFirst[code - 1]);
  // These codes need a second line to complete the sentence begun in kFirst.
  switch (code) {
    case 11:
      report(run, std::string(21, ' ') + " DISALLOWS MISSING=ML OR PAIR");
      break;
    case 13:
      report(run, k14 + " DISALLOWS MIXTURE IN THE SPECIFICATION SECTION.");
      break;
    case 16:
      report(run, std::string(21, ' ') + " ONLY IN THE FIRST GROUP.");
      break;
    case 18:
      report(run, std::string(21, ' ') + " OF THE TYPES: CATEGORICAL=... OR BINARY=... .");
      break;
    case 19:
      report(run, std::string(21, ' ') + " CATEGORICAL VARIABLES.");
      break;
    default:
      break;
  }
}

namespace {

// One /SPECIFICATIONS statement text(1..len) being read: its keyword
// (key, and the third letter), the "=" and the value's first letters, with
// what the call hands every statement. The keyword groups return false for
// a keyword not theirs.
struct SpecStatement {
  Run& run;
  BWVarsRecord& b;
  // Refers to the counter in SUBSPE, so that errors from all statements of one call are added
  // together.
  int& errors;
  const char* labels;
  int nlab;
  // keepsize protects the numbers of variables and cases (IVB, KNNN) that are already known:
  // neither start_of_call nor VA and CA statements change them then.
  bool prepass, keepsize;
  // May be null; an ORDER statement is then read and checked but no links are stored.
  std::int32_t* orderchain;
  int g;
  // Points into the joined text of the section, so only len marks the end of the statement.
  // Positions are 1-based throughout: position p is text[p - 1].
  const char* text = nullptr;
  // One object serves all statements of a call. SUBSPE sets text, len, key, third and eq for each,
  // but value and v1 to v3 are set only in with_value, so without_value must not use them.
  int len = 0, key = 0, eq = 0, value = 0;
  char third = ' ', v1 = ' ', v2 = ' ', v3 = ' ';

  bool word(const char* two) const { return v1 == two[0] && v2 == two[1]; }
  // An integer value of `mode`, ended by c1, "," or ";".
  int integer(int mode, char c1 = ',') {
    int pos = value, term = 0;
    std::int32_t ival = 0;
    double rval = 0.0;
    // c1 is an extra stop character. With the default it only repeats the comma; GROUPS passes
    // 'R', so that letters may follow the number.
    GETVAL(run, pos, len, ival, rval, text, term, ValueStops{c1, ',', ';'}, mode);
    return ival;
  }
  // A count that sizes the data's arrays: above kMaxDataCount it is
  // refused before anything is computed from it.
  int count(int mode) {
    const std::int32_t n = integer(mode);
    if (run.NERR > 0 || n <= kMaxDataCount) return n;
    // Passes on the value as written, from its first character to the end of the statement, and
    // the count becomes 0.
    GLBERR(run, 14, kMaxDataCount, text + value - 1, len - value + 1);
    return 0;
  }
  // A real value of `mode` at `pos`.
  double real(int mode, int& pos, int& term) {
    std::int32_t ival = 0;
    double rval = 0.0;
    GETVAL(run, pos, len, ival, rval, text, term, ValueStops{',', ',', ';'}, mode);
    // Both parts start at 0, so the sum is right whether the number came back as an integer or as
    // a real. pos and term go back to the caller, which can read a second value from there.
    return static_cast<double>(ival) + rval;
  }
  // One variable after "=": its kind, its number in `num`.
  int single_v(int& num) {
    int pos = value, kind = 0, term = 0;
    GETLAB(run, labels, nlab, text, len, 6, pos, kind, num, term);
    return kind;
  }
  // GC and TW: the words after a "," are METHOD words.
  void trailing_methods(int from) {
    for (int p = from; p <= len; ++p)
      if (text[p - 1] == ',') {
        // Only the first comma matters here; read_method_words gets everything after it in one
        // call.
        read_method_words(run, text, len, p + 1, false, errors);
        return;
      }
  }
  void without_value();
  void with_value();
  bool data_keyword();
  bool cluster_keyword();
  bool missing_and_weight_keyword();
  bool variable_keyword();
  void case_robust();
  void categorical();
};

// A keyword without "=": NO, GC and TW (with METHOD words after a ","),
// and a CA keyword whose third letter is M (case-robust weighting); any
// other is error 1.
void SpecStatement::without_value() {
  if (key == K_NO)
    run.SPECIFICATIONS.ConstraintOptimizerSwitch = 1;
  else if (key == K_GC || key == K_TW) {
    (key == K_GC ? run.SPECIFICATIONS.GroupedContinuous : run.SPECIFICATIONS.TwoStep) = true;
    // There is no "=" to start from, so the whole statement is searched for the comma.
    trailing_methods(1);
  } else if (key == K_CA && third == 'M') {
    // CaseWeighting holds one choice of two: a positive number is the weight variable, -1 or -2 is
    // case-robust weighting, 0 is neither. That is why a positive value excludes the switch here
    // and a negative one excludes WT.
    if (run.SPECIFICATIONS.CaseWeighting > 0)
      SUBERR(run, 15, errors, text, len);
    else
      run.SPECIFICATIONS.CaseWeighting = -1;
  } else
    SUBERR(run, 1, errors, text, len);
}

// The value of the keyword, by its group.
void SpecStatement::with_value() {
  value = eq + 1;
  // Letters beyond the end of the statement read as blanks, so short values simply fail to match
  // in word() and nothing is read past len.
  v1 = value <= len ? text[value - 1] : ' ';
  v2 = value + 1 <= len ? text[value] : ' ';
  v3 = value + 2 <= len ? text[value + 1] : ' ';
  // The groups are asked in turn until one knows the key. Together their switches cover every
  // value of Keyword, so the last result needs no test.
  if (!data_keyword() && !cluster_keyword() && !missing_and_weight_keyword()) variable_keyword();
}

// The description of the data: matrix, analysis, format, data file, deletions, kappa, cases, variables,
// field, unit, groups, weight file and format.
bool SpecStatement::data_keyword() {
  switch (key) {
    case K_MA:
      run.SPECIFICATIONS.MatrixGiven = true;
      if (word("RA")) {
        run.SPECIFICATIONS.INDATA = 3;
        // 8 is the unit set by start_of_call. It becomes 9 for raw data, as it does for DATA=, but
        // any other number from an earlier UNIT= is kept; a later UNIT= replaces it.
        if (run.SPECIFICATIONS.IUNIT == 8) run.SPECIFICATIONS.IUNIT = 9;
      } else if (word("CO")) {
        // The third letter separates the two words: COV gives 1 and COR gives 4.
        run.SPECIFICATIONS.INDATA = v3 == 'R' ? 4 : 1;
      } else if (word("MO")) {
        run.SPECIFICATIONS.INDATA = 2;
      } else {
        SUBERR(run, 3, errors, text, len);
      }
      break;
    case K_ME:
      read_method_words(run, text, len, value, true, errors);
      break;
    case K_AN: {
      // In the pre-pass a correlation analysis, once set by COR or by the EX word of TE, is not
      // replaced by a later ANALYSIS statement.
      if (prepass && run.SPECIFICATIONS.IANALY == 2) break;
      // Marks "no word matched". It has to lie outside the real codes, which include -1 and -2.
      int a = -100;
      if (word("CO"))
        a = v3 == 'R' ? 2 : 0;
      else if (word("MO"))
        a = 1;
      else if (word("CM"))
        a = 3;
      else if (word("AM"))
        a = 8;
      else if (word("CV"))
        a = 10;
      else if (word("RA"))
        a = 11;
      else if (word("RM"))
        a = 12;
      else if (word("ZS"))
        a = -1;
      else if (word("CE"))
        a = -2;
      else if (word("RE")) {
        // Shares code 0 with the covariance analysis; only REGCOV tells the two apart.
        a = 0;
        run.TECH.REGCOV = -1;
      }
      if (a == -100) {
        SUBERR(run, 5, errors, text, len);
        break;
      }
      run.SPECIFICATIONS.IANALY = a;
      // CV, RA and RM have codes from 10 up and can carry a variant after the first comma: "CV,2;"
      // selects 2. Anything else leaves the 1 set by start_of_call. The loop stops before len so
      // that text[p] is still inside the statement.
      if (a >= 10) {
        for (int p = value; p < len; ++p)
          if (text[p - 1] == ',') {
            if (text[p] == '2') run.SPECIFICATIONS.CvRmVariant = 2;
            break;
          }
      }
      break;
    }
    case K_FO:
      run.SPECIFICATIONS.IFMT = 2;
      format_text(run, text, len, value, run.SPECIFICATIONS.DataFormat, kDataFormatLength, true);
      break;
    case K_DA:
      // Under REPGRP a later group's DATA statement is passed over without a message.
      if (g >= 2 && run.REPGRP) break;
      // A ClusterVariable of 0 means that LOOP was given in the first group; -1 means neither LOOP
      // nor CLUSTER, and a positive number is the cluster variable.
      if (run.SPECIFICATIONS.ClusterVariable == 0 && g >= 2) {
        if (SHOWMSG(run, 1, 381)) {
          report_blank(run);
          report(run, " *** ERROR *** WHEN LOOPING IS USED, ALL DATA MUST BE ON ONE");
          report(run, k15 + "FILE.  DATA=... CAN APPEAR ONLY IN THE FIRST GROUP.");
        }
        run.NERR += 1;
        break;
      }
      run.SPECIFICATIONS.DataFileName[static_cast<std::size_t>(g - 1)] =
          file_name(run, text, len, value, kSpecFileNameLength);
      run.SPECIFICATIONS.DataGiven = 1;
      if (run.SPECIFICATIONS.IUNIT == 8) run.SPECIFICATIONS.IUNIT = 9;
      break;
    case K_EX:
      run.SPECIFICATIONS.MinPatternCases = integer(12);
      break;
    case K_DE: {
      int pos = value;
      for (;;) {
        int term = 0;
        std::int32_t ival = 0;
        double rval = 0.0;
        GETVAL(run, pos, len, ival, rval, text, term, ValueStops{',', ',', ';'}, 12);
        if (ival > 0) INSORT(run.SPECIFICATIONS.NDEL.data(), ival, run.SPECIFICATIONS.NODEL);
        // A term of -1 means that another number follows. The limit is tested after each
        // insertion, so reading stops as soon as the list is full.
        if (run.SPECIFICATIONS.NODEL >= kMaxDeletedCases || term != -1 || run.NERR > 0) break;
        ++pos;
      }
      report_blank(run);
      report_blank(run);
      report(run, "  CASE NUMBERS DELETED FROM RAW DATA ARE:");
      std::string line;
      for (int i = 0; i < run.SPECIFICATIONS.NODEL; ++i) {
        line += " " + edit_I(run.SPECIFICATIONS.NDEL[static_cast<std::size_t>(i)], 7);
        // Ten numbers go on a line and the last line takes the rest: 23 deleted cases give lines
        // of 10, 10 and 3.
        if ((i + 1) % 10 == 0 || i + 1 == run.SPECIFICATIONS.NODEL) {
          report(run, line);
          line.clear();
        }
      }
      break;
    }
    case K_KA: {
      int pos = value, term = 0;
      run.SPECIFICATIONS.DUMKAP = real(0, pos, term);
      break;
    }
    case K_CA:
      // Three statements share the letters CA. The third letter T starts a list of categorical
      // variables, M is case-robust weighting, and any other is the number of cases.
      if (third == 'T')
        categorical();
      else if (third == 'M')
        case_robust();
      else if (!keepsize)
        run.SPECIFICATIONS.KNNN = count(12);
      break;
    case K_VA:
      if (!keepsize) run.SPECIFICATIONS.IVB = count(12);
      break;
    case K_FI:
      run.SPECIFICATIONS.IFIELD = count(12);
      break;
    case K_UN:
      run.SPECIFICATIONS.IUNIT = integer(12);
      break;
    case K_GR: {
      const int n = integer(12, 'R');
      // The test compares the number with NGRDEF and does not look at g, so a later group may
      // repeat the right number without an error.
      if (n != run.NGRDEF) SUBERR(run, 6, errors, text, len);
      break;
    }
    case K_WE:
      run.SPECIFICATIONS.WeightFileName = file_name(run, text, len, value, kSpecFileNameLength);
      run.SPECIFICATIONS.WeightFileGiven = 1;
      break;
    case K_WF:
      run.SPECIFICATIONS.WeightFormatGiven = 1;
      format_text(run, text, len, value, run.SPECIFICATIONS.WeightFormat, kWeightFormatLength, false);
      break;
    default:
      return false;
  }
  return true;
}

// Clusters, a second data file, case codes and loops.
bool SpecStatement::cluster_keyword() {
  switch (key) {
    case K_CL: {
      int n = 0;
      const int kind = single_v(n);
      if (kind == 0) {
        error_390(run);
        break;
      }
      if (kind != 1) {
        SUBERR(run, 14, errors, text, len);
        break;
      }
      // -1 accepts any variable and the same variable may be repeated. After CLUSTER=V3, V3 again
      // is accepted and V4 is refused; so is any variable after LOOP, which left 0.
      if (run.SPECIFICATIONS.ClusterVariable >= 0 && run.SPECIFICATIONS.ClusterVariable != n)
        error_382(run);
      else
        run.SPECIFICATIONS.ClusterVariable = n;
      break;
    }
    case K_XV:
      run.SPECIFICATIONS.SecondDataVariables = count(12);
      break;
    case K_XD:
      // Window 0 lets the name be looked for up to the end of the statement; the length limit of
      // file_name still applies.
      run.SPECIFICATIONS.SecondDataFile = file_name(run, text, len, value, 0);
      break;
    case K_VS: {
      int n = 0;
      const int kind = single_v(n);
      if (kind == 0) break;
      if (kind != 1)
        SUBERR(run, 14, errors, text, len);
      else
        run.SPECIFICATIONS.CaseCodeVariable = n;
      break;
    }
    case K_LO: {
      // Catches LOOP after CLUSTER; the opposite order is caught in the CLUSTER case.
      if (run.SPECIFICATIONS.ClusterVariable > 0) {
        error_382(run);
        break;
      }
      const int n = integer(12);
      if (g == 1) {
        run.SPECIFICATIONS.LoopCount = n;
        run.SPECIFICATIONS.ClusterVariable = 0;
        if (run.SIMINF.PARTITION != 0) SUBERR(run, 17, errors, text, len);
      } else if (n != run.SPECIFICATIONS.LoopCount) {
        SUBERR(run, 9, errors, text, len);
      }
      break;
    }
    default:
      return false;
  }
  return true;
}

// Missing data, standard errors, the missing-value character, output, case weights, case-robust weighting,
// heterogeneous kurtosis, multilevel mode and the tests of the data.
bool SpecStatement::missing_and_weight_keyword() {
  switch (key) {
    case K_MI:
      if (third == 'X') {
        if (g != 1) break;
        run.SPECIFICATIONS.MixtureCount = integer(12);
        if (run.SIMINF.MIXTURE != 0 || run.SIMINF.PARTITION != 0) SUBERR(run, 13, errors, text, len);
      } else {
        run.SPECIFICATIONS.FirstGroupNoMissing = false;
        // start_of_call does not reset MissingMode, so in a later group this is still the mode
        // left by the groups before it.
        const int previous = run.SPECIFICATIONS.MissingMode;
        int m = 0;
        if (word("CO"))
          m = 1;
        else if (word("ME"))
          m = 2;
        else if (word("JU"))
          m = 3;
        else if (word("PA"))
          m = 4;
        else if (word("ML"))
          m = 5;
        else if (word("TS"))
          m = 6;
        if (m == 0) {
          SUBERR(run, 10, errors, text, len);
          break;
        }
        // The change to ML comes before the comparison with the earlier mode. A first group with
        // ME and a second with ML therefore agree, since both are stored as 5.
        if (m == 2 || m == 3) {
          report_blank(run);
          report(run, std::string(" *** MISSING = ") + v1 + v2 + " IS NOT IMPLEMENTED.  IT IS CHANGED" +
                          " TO MISSING = " + "ML" + ".");
          m = 5;
        }
        run.SPECIFICATIONS.MissingMode = m;
        if (g >= 2 && m != previous) SUBERR(run, 7, errors, text, len);
        if (run.SIMINF.PARTITION != 0 && m != 1) SUBERR(run, 11, errors, text, len);
      }
      break;
    case K_SE:
      run.SPECIFICATIONS.SeGiven = true;
      if (word("FI"))
        run.SPECIFICATIONS.ISEOPT = 1;
      else if (word("OB"))
        run.SPECIFICATIONS.ISEOPT = 2;
      else if (word("EX"))
        run.SPECIFICATIONS.ISEOPT = 3;
      else
        SUBERR(run, 12, errors, text, len);
      break;
    case K_MC: {
      run.SPECIFICATIONS.MissingChar = ' ';
      int p = value;
      if (p <= len && text[p - 1] == '\'') ++p;
      // The test against len keeps the closing ";" from being taken as the character; with nothing
      // usable the blank set above remains.
      if (p < len && text[p - 1] != '\'') {
        char c = text[p - 1];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // The conversion through unsigned char keeps codes above 127 from becoming negative.
        run.SPECIFICATIONS.MissingChar = static_cast<unsigned char>(c);
      }
      break;
    }
    case K_OU:
      if (word("HT")) HTMWRI(run, 0);
      break;
    case K_WT: {
      int n = 0;
      const int kind = single_v(n);
      if (kind == 0) {
        error_390(run);
        break;
      }
      if (kind != 1) {
        SUBERR(run, 14, errors, text, len);
        break;
      }
      if (run.SPECIFICATIONS.CaseWeighting < 0) {
        SUBERR(run, 15, errors, text, len);
      } else if (run.SPECIFICATIONS.CaseWeighting == 0 || run.SPECIFICATIONS.CaseWeighting == n) {
        run.SPECIFICATIONS.CaseWeighting = n;
        if (third == 'N')
          run.SPECIFICATIONS.CaseWeightKind = 1;
        else if (third == 'E')
          run.SPECIFICATIONS.CaseWeightKind = 2;
      } else {
        SUBERR(run, 16, errors, text, len);
      }
      break;
    }
    case K_CR:
    case K_HU:
      case_robust();
      break;
    case K_HK:
      if (word("GE"))
        run.SPECIFICATIONS.KanoCorrection = 1;
      else if (word("AV"))
        run.SPECIFICATIONS.KanoCorrection = 2;
      break;
    case K_MU:
      if (g != 1) break;
      if (v1 == 'H')
        run.SPECIFICATIONS.MultilevelMode = kMultilevelHLM;
      else if (word("ML"))
        run.SPECIFICATIONS.MultilevelMode = kMultilevelML;
      else if (v1 == 'M')
        run.SPECIFICATIONS.MultilevelMode = kMultilevelMUML;
      break;
    case K_TE: {
      if (g != 1) break;
      int pos = value;
      for (;;) {
        // Past the end both letters read as ";", which matches no word, so a trailing comma just
        // ends the loop.
        const char a = pos <= len ? text[pos - 1] : ';';
        const char c = pos + 1 <= len ? text[pos] : ';';
        // EX ends the list: words after it are not read, while settings made by the words before
        // it stay.
        if (a == 'E' && c == 'X') {
          run.SPECIFICATIONS.TestEx = true;
          run.SPECIFICATIONS.IANALY = 2;
          break;
        }
        if (a == 'C' && c == 'O')
          run.SPECIFICATIONS.TestMoment = 0;
        else if (a == 'M' && c == 'O')
          run.SPECIFICATIONS.TestMoment = 1;
        else if (a == 'S' && c == 'T')
          run.SPECIFICATIONS.TestStructure = 1;
        else if (a == 'U' && c == 'N')
          run.SPECIFICATIONS.TestStructure = 0;
        else if (a == 'M' && c == 'I')
          run.SPECIFICATIONS.TestStructure = -1;
        else if (a == 'K' && c == 'U')
          run.SPECIFICATIONS.TestKurtosis = 1;
        else if (a == 'W' && c == 'E')
          run.SPECIFICATIONS.TestWeight = 0;
        // The next word.
        int p = pos + 2;
        while (p <= len && text[p - 1] != ',' && text[p - 1] != ';') ++p;
        // A comma is the only way on. In "CO,ST;" the first turn sets TestMoment to 0 and stops at
        // the comma, the second sets TestStructure to 1 and ends at the ";".
        if (p > len || text[p - 1] == ';') break;
        pos = p + 1;
      }
      break;
    }
    default:
      return false;
  }
  return true;
}

// Categorical, mixture and auxiliary variables, the constraint optimizer, cell additions, smoothing, the
// order of the variables, two-step estimation and the RMSEA scaling.
bool SpecStatement::variable_keyword() {
  switch (key) {
    case K_BI:
      categorical();
      break;
    case K_GC:
      run.SPECIFICATIONS.GroupedContinuous = true;
      // The search for the comma starts at the second character of the value.
      trailing_methods(eq + 2);
      break;
    case K_ST:
      if (g == 1 && word("YE")) run.SPECIFICATIONS.StSwitch = true;
      break;
    case K_VM: {
      // The element after the last list place holds the count. Starting from it lets several VM
      // statements, also from different groups, add to one list.
      int count = run.SPECIFICATIONS.MixtureVariableList[kMaxListVariables];
      variable_list(run, text, len, value, labels, nlab, errors, false, [&](int n1, int n2) {
        return insert_limited(run, run.SPECIFICATIONS.MixtureVariableList.data(), count, n1, n2, errors, text,
                              len);
      });
      run.SPECIFICATIONS.MixtureVariableList[kMaxListVariables] = count;
      break;
    }
    case K_AU: {
      int count = b.NAUX;
      variable_list(run, text, len, value, labels, nlab, errors, true, [&](int n1, int n2) {
        return insert_limited(run, b.AuxiliaryList, count, n1, n2, errors, text, len);
      });
      // The count is kept in two places, NAUX and the last element of the list, and both must be
      // set together.
      b.NAUX = count;
      b.AuxiliaryList[kMaxListVariables] = count;
      break;
    }
    case K_NO:
      run.SPECIFICATIONS.ConstraintOptimizerSwitch = 1;
      break;
    case K_CE:
      if (g != 1) break;
      if (word("NO"))
        run.SPECIFICATIONS.CellAddMode = 0;
      else if (word("ZE"))
        run.SPECIFICATIONS.CellAddMode = 1;
      else if (word("AL"))
        run.SPECIFICATIONS.CellAddMode = 2;
      break;
    case K_AD: {
      int pos = value, term = 0;
      run.SPECIFICATIONS.CellAddValue = real(2, pos, term);
      break;
    }
    case K_SM:
      if (g != 1) break;
      if (word("NO"))
        run.SPECIFICATIONS.SmoothingMode = 0;
      else if (word("MT")) {
        run.SPECIFICATIONS.SmoothingMode = 1;
        run.SPECIFICATIONS.CategoricalPresent = true;
      } else if (word("RI")) {
        run.SPECIFICATIONS.SmoothingMode = 2;
        // The ridge constant gets its working value only here; start_of_call leaves it at 0. RI,
        // like MT and PC, also marks categorical data as present, while NO does not.
        run.SPECIFICATIONS.RidgeConstant = 0.2;
        run.SPECIFICATIONS.CategoricalPresent = true;
      } else if (word("PC")) {
        run.SPECIFICATIONS.SmoothingMode = 3;
        run.SPECIFICATIONS.CategoricalPresent = true;
      }
      break;
    case K_OR: {
      int previous = 0;
      variable_list(run, text, len, value, labels, nlab, errors, false, [&](int n1, int n2) {
        for (int v = n1; v <= n2; ++v) {
          // Builds a linked chain: the element of each variable holds the number of the next one.
          // V3, V1, V5 give orderchain[2] = 1 and orderchain[0] = 5. `previous` lives outside the
          // lambda, so the chain runs on from one item of the list to the next.
          if (orderchain != nullptr && previous > 0) orderchain[previous - 1] = v;
          previous = v;
        }
        return true;
      });
      // Closes the chain: the last variable has 0 as its successor. An empty list has no last
      // variable and changes nothing.
      if (orderchain != nullptr && previous > 0) orderchain[previous - 1] = 0;
      if (g == 1) run.SPECIFICATIONS.OrderCounter = 0;
      break;
    }
    case K_TW:
      run.SPECIFICATIONS.TwoStep = true;
      trailing_methods(eq + 2);
      break;
    case K_RF: {
      int pos = value, term = 0;
      std::int32_t ival = 0;
      double rval = 0.0;
      GETVAL(run, pos, len, ival, rval, text, term, ValueStops{',', ',', ';'}, 2);
      if (ival == 1) run.SPECIFICATIONS.RmseaScaled = 1;
      break;
    }

    default:
      return false;
  }
  return true;
}

// CASE=ROBUST, CROBUST=, HUBER=: case-robust weighting and its tuning constants.
void SpecStatement::case_robust() {
  if (run.SPECIFICATIONS.CaseWeighting > 0) {
    SUBERR(run, 15, errors, text, len);
    return;
  }
  // Both values are negative and so exclude a weight variable; -2 tells Huber weighting from the
  // -1 of the other forms.
  run.SPECIFICATIONS.CaseWeighting = key == K_HU ? -2 : -1;
  // The pre-pass needs only the switch; the constants are read in phase 1.
  if (prepass) return;
  int pos = value, term = 0;
  if (key == K_HU) {
    run.SPECIFICATIONS.HuberTuning = real(2, pos, term);
  } else {
    run.SPECIFICATIONS.CrobustConstant1 = real(2, pos, term);
    // The second constant is read only if the first ended with another value to follow and no
    // error is set; otherwise CrobustConstant2 keeps its value.
    if (term == -1 && run.NERR == 0) {
      ++pos;
      run.SPECIFICATIONS.CrobustConstant2 = real(2, pos, term);
    }
  }
}

// BINARY=, CATEGORY=: the categorical variables of the group (dependent V's).
void SpecStatement::categorical() {
  if (key == K_BI) run.SPECIFICATIONS.BinaryList = true;
  // The pre-pass only records that there are categorical variables. The list itself is built in
  // phase 1, against the dependent variables in DVLIST.
  if (prepass) {
    run.SPECIFICATIONS.CategoricalPresent = true;
    return;
  }
  // No independent variable is fine, and a single one is accepted only if the record's IANALY is
  // positive and odd: 1 or 11 passes, 0 or 2 gives error 19. Two or more are refused for every
  // analysis.
  if (b.NIV > 1 || (b.NIV == 1 && !(b.IANALY > 0 && b.IANALY % 2 == 1))) {
    SUBERR(run, 19, errors, text, len);
    return;
  }
  // A stored count above 0 means that a CATEGORY or BINARY statement has already filled the list.
  // start_of_call sets it to 0 in phase 1, so each group can have one list.
  if (b.CategoricalList[kMaxListVariables] > 0) {
    SUBERR(run, 18, errors, text, len);
    return;
  }
  int count = 0;
  variable_list(run, text, len, value, labels, nlab, errors, false, [&](int n1, int n2) {
    // The limit is tested on the whole range, including variables that the DVLIST test below
    // leaves out.
    if (count + (n2 - n1 + 1) > kMaxListVariables) {
      SUBERR(run, 8, errors, text, len);
      return false;
    }
    for (int v = n1; v <= n2; ++v) {
      if (std::find(b.DVLIST, b.DVLIST + b.NDV, v) != b.DVLIST + b.NDV) {
        INSORT(b.CategoricalList, v, count);
      } else if (SHOWMSG(run, 3, 85)) {
        report_blank(run);
        report(run, " *** NOTE *** VARIABLE" + edit_I(v, 3) + " IS NOT TREATED AS CATEGORICAL");
        report(run, k14 + "BECAUSE IT IS NOT IN THE MODEL.");
      }
    }
    return true;
  });
  b.CategoricalList[kMaxListVariables] = count;
}

// The start of the call: the per-group words, and (in phase 1, or in the
// pre-pass of a multilevel run) the per-call defaults.
void start_of_call(Run& run, bool prepass, bool keepsize) {
  const int g = run.IGROUP;
  BWVarsRecord& b = run.BWVARS;
  run.SimPresent = GOTSEC(run, SEC_SIMULATION, 0);
  run.SPECIFICATIONS.DataGiven = 0;
  if (g >= 1 && g <= kMaxGroups)
    run.SPECIFICATIONS.DataFileName[static_cast<std::size_t>(g - 1)].assign(kSpecFileNameLength, ' ');
  run.SPECIFICATIONS.MinPatternCases = 2;
  run.SPECIFICATIONS.FirstGroupNoMissing = g == 1;
  run.SPECIFICATIONS.NoMethodYet = true;
  run.SPECIFICATIONS.SeGiven = run.SPECIFICATIONS.MatrixGiven = run.SPECIFICATIONS.BinaryList =
      run.SPECIFICATIONS.CategoricalPresent = false;
  run.SPECIFICATIONS.AdfFirst = run.SPECIFICATIONS.EllipticalFirst = false;
  run.SPECIFICATIONS.TestWeight = -1;
  bool full = !prepass;
  if (prepass) {
    run.SPECIFICATIONS.INDATA = 1;
    if (g == 1 && run.DataPass <= 1) run.SPECIFICATIONS.ConstraintOptimizerSwitch = 0;
    // In this case the pre-pass has to start from the same defaults as phase 1.
    if (multilevel_ml(run)) full = true;
  }
  if (full) {
    run.SPECIFICATIONS.LssSwitch = 0;
    run.SPECIFICATIONS.MethodSlots.fill(0);
    b.CategoricalList[kMaxListVariables] = 0;
    run.SPECIFICATIONS.KanoCorrection = 0;
    run.SPECIFICATIONS.HkgChosen = run.SPECIFICATIONS.HkrChosen = false;
    if (run.DataPass <= 1 && !keepsize) {
      // The sizes are cleared only on the first data pass, and only if the caller does not ask to
      // keep them. -100 stands for "no number of cases given", which a real count cannot be.
      run.SPECIFICATIONS.IVB = 0;
      run.SPECIFICATIONS.KNNN = -100;
    }
    // A later group under REPGRP keeps the unit of the group before it.
    if (g == 1 || !run.REPGRP) run.SPECIFICATIONS.IUNIT = 8;
    run.SPECIFICATIONS.KKELS = run.SPECIFICATIONS.KKEGL = run.SPECIFICATIONS.KKEML = 0;
    run.SPECIFICATIONS.NODEL = 0;
    run.SPECIFICATIONS.IADF = 1;
    run.SPECIFICATIONS.IANALY = 0;
    run.SPECIFICATIONS.WeightFileGiven = 0;
    run.SPECIFICATIONS.SymmetryLimit = 0.01f;
    run.SPECIFICATIONS.DUMKAP = 0.0;
    run.SPECIFICATIONS.CvRmVariant = 1;
    // A later group starts from the robust switch that phase 1 left for
    // the group before it. The word RECVAR has just unpacked for this group
    // is the pre-pass's, whose rules switch ROBUST on for raw data analysed
    // as correlations whatever the group's METHOD says.
    if (g > 1 && !prepass) run.SPECIFICATIONS.JROBST = (run.GroupOptionWords[g - 2] / 4) % 2;
    // These settings belong to the whole run. They are set once, for the first group on the first
    // data pass, so what that group chooses remains in force for later groups; adding a per-group
    // setting here would let it carry over.
    if (g == 1 && run.DataPass <= 1) {
      run.SPECIFICATIONS.IFIELD = 0;
      run.SPECIFICATIONS.IFMT = 1;
      run.SPECIFICATIONS.ITI = 3;
      run.SPECIFICATIONS.ITF = 3;
      run.SPECIFICATIONS.ITM = 1;
      run.SPECIFICATIONS.JROBST = 0;
      run.SPECIFICATIONS.ISEOPT = 1;
      run.SPECIFICATIONS.ClusterVariable = -1;
      run.SPECIFICATIONS.CaseCodeVariable = 0;
      run.SPECIFICATIONS.MissingChar = '*';
      run.SPECIFICATIONS.MixtureCount = 0;
      run.SPECIFICATIONS.UnstructuredMixture = false;
      run.SPECIFICATIONS.GroupedContinuous = run.SPECIFICATIONS.TwoStep = false;
      run.SPECIFICATIONS.MixtureVariableList[kMaxListVariables] = 0;
      b.AuxiliaryList[kMaxListVariables] = 0;
      b.NAUX = 0;
      run.SPECIFICATIONS.TestMoment = 1;
      run.SPECIFICATIONS.TestStructure = 0;
      run.SPECIFICATIONS.TestKurtosis = 0;
      run.SPECIFICATIONS.TestEx = false;
      run.SPECIFICATIONS.StSwitch = false;
      run.SPECIFICATIONS.CellAddMode = 1;
      run.SPECIFICATIONS.CellAddValue = 0.5;
      run.SPECIFICATIONS.SmoothingMode = -1;
      run.SPECIFICATIONS.RidgeConstant = 0.0;
      run.SPECIFICATIONS.WeightFormatGiven = 0;
    } else {
      run.SPECIFICATIONS.ITF = run.SPECIFICATIONS.ITI;
    }
  }
}

// The keyword of statement text(1..len) (K_MA...), 0 after error 2.
int statement_keyword(Run& run, const char* text, int len, int& errors) {
  if (len >= 2)
    for (int i = 0; i < 42; ++i)
      if (starts(text, kKeywords[i].code)) return i + 1;
  // Also reached by a statement of a single character, which cannot hold a keyword.
  SUBERR(run, 2, errors, text, len);
  return 0;
}

}  // namespace

namespace {

// VS=Vn in the pre-pass: the model is decoded before the section's second
// reading, and the rules of that reading make the group's patterns given
// by the variable a MISSING=ML analysis, whose correlation analysis
// becomes the covariance analysis (the pre-pass must decode it so). Only
// the plain V number is taken here; its checks and labels are the second
// reading's.
void prepass_case_code(Run& run, const char* text, int len) {
  // Unlike the parser above, p is a 0-based index here; it starts just after the two keyword
  // letters.
  int p = 2;
  while (p < len && text[p] != '=') ++p;
  // The V must stand directly after the "="; a label or a blank there leaves the variable unset
  // for now.
  if (++p >= len || text[p] != 'V') return;
  int n = 0, digits = 0;
  // At most four digits are taken, so n stays below 10000 and cannot overflow.
  for (++p; p < len && text[p] >= '0' && text[p] <= '9' && digits < 4; ++p, ++digits)
    n = 10 * n + (text[p] - '0');
  // The number must be followed by the ";" or the end of the statement. "V12;" gives 12, whereas a
  // fifth digit or any other character means that nothing is stored.
  if (digits > 0 && n > 0 && (p >= len || text[p] == ';')) run.SPECIFICATIONS.CaseCodeVariable = n;
}

}  // namespace

// Statements act in the order written, and each changes run.SPECIFICATIONS at once, so later ones
// see what earlier ones chose. kappa is an output and is set on both ways out.
void SUBSPE(Run& run, const SectionStatements& s, double& kappa, bool prepass, bool keepsize,
            std::int32_t* orderchain, const char* labels, int nlab, int simmissing) {
  int errors = 0;
  start_of_call(run, prepass, keepsize);
  SpecStatement st{run, run.BWVARS, errors, labels, nlab, prepass, keepsize, orderchain, run.IGROUP};
  const char* text = s.text;
  // The statements lie one after another in s.text, without gaps. The step to the next one is in
  // the loop header, before k is raised, so that `continue` makes it as well.
  for (int k = 0; k < s.count; text += s.lengths[k], ++k) {
    st.text = text;
    st.len = s.lengths[k];
    st.key = statement_keyword(run, text, st.len, errors);
    // An unknown keyword has been reported by now; the remaining statements are still read, so one
    // run can show several errors.
    if (st.key == 0) continue;
    st.third = st.len >= 3 ? text[2] : ' ';
    // Tested before the pre-pass filter, so a refused keyword is found in either call. It ends the
    // reading at once, and specification_rules is not run.
    if (multilevel_ml(run) && kKeywords[st.key - 1].refused_multilevel) {
      SUBERR(run, 20, errors, text, st.len);
      kappa = run.SPECIFICATIONS.DUMKAP;
      return;
    }
    if (prepass && !kKeywords[st.key - 1].prepass) {
      if (st.key == K_VS) prepass_case_code(run, text, st.len);
      continue;
    }
    st.eq = 0;
    // The search starts at column 3, after the two letters of the keyword, and stops at the first
    // "=".
    for (int p = 3; p <= st.len && st.eq == 0; ++p)
      if (text[p - 1] == '=') st.eq = p;
    if (st.eq == 0)
      st.without_value();
    else
      st.with_value();
  }
  kappa = run.SPECIFICATIONS.DUMKAP;
  // Runs after the last statement, because the rules need the complete set of choices whatever
  // their order in the section.
  specification_rules(run, prepass, simmissing);
}

}  // namespace zav
