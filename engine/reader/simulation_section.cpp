// SIMSYN, SIMERR, ANAVAR and CATEGO: the /SIMULATION section. It sets the
// job's simulation settings (SIMINF: replications, seed, population,
// resampling, MCMC settings), the per-group contamination, missing-data
// and case-robust values, and the per-variable arrays of transformations,
// categorization thresholds and missing-at-random conditions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/numerics.h"
#include "platform/edits.h"
#include "reader/keyword_tables.h"
#include "reader/phase1_common.h"
#include "reader/phase1_sections.h"
#include "report/labels.h"

namespace zav {

using namespace phase1;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One error text: the number passed to SIMERR and the report lines, written one below the other.
struct Message {
  int n;
  std::vector<const char*> lines;
};

// SIMERR finds an entry by its full number but takes the message switch from the number modulo
// 100. So 104 has its own text while sharing the switch of message 4.
const std::vector<Message> kMessages = {
    {1, {"ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""}},
    {2, {"ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS"}},
    {3, {"ERROR: JACKNIFE, BOOTSTRAP, MBB, AND PARTITION", "REQUIRE RAW DATA INPUT"}},
    {4, {"ERROR: THE SEED MUST BE AT LEAST 1."}},
    // Message 4 for a seed above the generator's modulus less 1, at which
    // every filled word and every deviate would be equal.
    {104, {"ERROR: THE SEED MUST BE AT MOST 2147483646."}},
    {5, {"ERROR: CONTAMINATE PERCENTILE TOO LARGE, SET TO 1.0"}},
    {6, {"ERROR: CONTAMINATION COMMAND REQUIRES TWO NUMBERS:", "PERCENTILE, FACTOR"}},
    {7, {"ERROR: INVALID TRANSFORMATION, DEFINITION KEY OR \"&\" IS MISSING"}},
    {8, {"ERROR: UNIFORM DISTRIBUTION CANNOT COEXIST WITH", "FLEISHMAN PROCEDURE OR CONTAMINATE NORMAL"}},
    {9, {"ERROR: AN ILLEGAL VARIABLE APPEARS IN THE LIST."}},
    {10, {"ERROR: REPLICATIONS MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {11, {"ERROR: SEED MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {12, {"ERROR: DATA_PREFIX MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {13, {"ERROR: V999 IS ILLEGAL IN TRANSFORM, CATEGORIZE, MAR, OR VARIABLE LIST"}},
    {14, {"ERROR: SAVE MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {15, {"ERROR: JACKKNIFE CONFLICTS WITH BOOTSTRAP"}},
    {16, {"ERROR: MODEL-BASED BOOTSTRAP MAY ONLY BE SPECIFIED", "IN THE FIRST GROUP"}},
    {17, {"ERROR: DATA GENERATION CONFLICTS WITH BOOTSTRAP OR JACKKNIFE"}},
    {18, {"ERROR: MODEL-BASED BOOTSTRAP CONFLICTS WITH", "JACKKNIFE OR DATA GENERATION"}},
    {19, {"ERROR: POWER TRANSFORMATION EXCEEDS 30"}},
    {20,
     {"ERROR: PARTITION CONFLICTS WITH DATA GENERATION,", "JACKKNIFE, BOOTSTRAP, OR MODEL-BASED BOOTSTRAP"}},
    {21, {"ERROR: TUNE MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {22, {"ERROR: RATIO MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {23, {"ERROR: BURN MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {24, {"ERROR: PRIOR MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {25, {"ERROR: METHOD MAY ONLY BE SPECIFIED IN THE FIRST GROUP"}},
    {26, {"ERROR: PARTITION CONFLICTS WITH MIXTURE"}},
    {27,
     {"ERROR: MAR (MISSING AT RANDOM) ACCEPTS ONLY MEASURE VARIABLES.",
      "WHEN POPULATION=MODEL, THEY MUST BE INDEPENDENT."}},
    {28, {"ERROR: A CONDITION IN THE MAR COMMAND INCLUDES A LIST OF V'S"}},
    {29,
     {"ERROR: IF MISSING OR MAR IS USED, THEY MUST APPEAR IN THE",
      "FIRST GROUP, AND THEY CANNOT BE USED TOGETHER."}},
    {30, {"ERROR: A VARIABLE HAS MORE THAN 15 THRESHOLDS."}},
    {31, {"ERROR: MORE THAN ONE DIFFERENT Z-VALUE IS USED."}},
    {32, {"ERROR: DEGREES OF FREEDOM FOR CHI-SQUARE TRANSFORMATION EXCEEDS", "999."}},
    {33, {"ERROR: DENOMINATOR FOR CHI-SQUARE TRANSFORMATION EXCEEDS 9999999."}},
};

// Copies the bits of the float unchanged into an integer word. THRESHOLDS thus holds float
// patterns for the thresholds beside the plain integers that CATEGO writes, and a reader must know
// which part it is in.
void put_float(std::int32_t* word, float value) { std::memcpy(word, &value, sizeof value); }

// The parse state of one SIMSYN call.
struct SimulationParse {
  Run& run;
  SimulationArrays& a;
  // The measured variables in ascending order; SIMSYN fills and sorts the list before any
  // statement is parsed.
  const std::int32_t* varlist;
  int nmeasured;
  const char* labels;
  int nlab;
  int group;
  // Passed by reference to SIMERR, which raises it; the heading of the section is written when it
  // becomes 1.
  int errors = 0;
  int zdf = 0;              // the Z degrees of freedom of the section (0 none yet)
  bool unknown = false;     // a list held an unknown variable
  bool thresholds = false;  // thresholds were read
  // Set by list_failed and used by the conflict checks at the end of SIMSYN, then handed to its
  // caller.
  bool modified = false;
  // The statement being parsed.
  const char* text = nullptr;
  int end = 0;

  void error(int n) { SIMERR(run, n, errors, text, end); }

  // A number at `pos` ended by c1, c2 or c3; false when GETVAL refused it.
  bool number(int& pos, double& value, int& term, char c1, char c2, char c3, int mode) {
    std::int32_t iv = 0;
    double rv = 0.0;
    const bool kept = guarded_value(run, pos, end, iv, rv, text, term, ValueStops{c1, c2, c3}, mode);
    // The value is the sum of the integer and the real result, and it is written even when the
    // number was refused. Callers that ignore the return value, such as REPLICATIONS in SIMSYN, go
    // on with it. In term, callers take 0 as a stop at c1 and -1 as a stop at c2, and step over
    // that character themselves.
    value = iv + rv;
    return kept;
  }

  // One variable or range; false (with message 9 or 13) when the list
  // fails, which cancels a bootstrap or jackknife asked for earlier.
  bool item(int& pos, int mode, int range[2], int& kind) {
    ANAVAR(run, text, kind, range, SortedVariables{varlist, nmeasured}, pos, end,
           LabelTableView{labels, nlab}, mode, a.n);
    if (kind > 0) return true;
    if (kind == 0) {
      unknown = true;
      error(9);
    } else {
      error(13);
    }
    list_failed();
    return false;
  }

  // SIMSYN also calls this after each TRANSFORMATION, CATEGORIZATION, CONTAMINATE and MISSING
  // statement, failed or not, so modified means that the section alters data. Statement order
  // counts: a BOOTSTRAP read before such a statement is cleared, while one read after it stays and
  // meets the conflict checks at the end of the section.
  void list_failed() {
    modified = true;
    run.SIMINF.BOOTSTRAP = 0;
    run.SIMINF.JACKKNIFE = 0;
  }

  void transformation(int pos);
  void categorization(int pos);
  void mar(int pos);
};

// TRANSFORMATION = items separated by "&": a variable or range, one
// separator, then codes separated by ",". Codes after a "/" or "*" mark
// fill the modifier fields.
void SimulationParse::transformation(int pos) {
  for (;;) {
    int range[2] = {0, 0}, kind = 0;
    if (!item(pos, 4, range, kind)) return;
    ++pos;  // the separator
    // Starts anew with each item. Once a mark is read, the codes **, E, L, U and X go to the
    // modifier fields 2 and 3 of DISTRIBUTION; the other codes ignore it.
    bool mark = false;
    // The range holds one-based positions with both ends included; f receives the zero-based array
    // index.
    auto each = [&](auto&& f) {
      for (int v = range[0]; v <= range[1]; ++v) f(v - 1);
    };
    bool next_item = false;
    while (!next_item) {
      const char c = at(text, pos, end);
      double value = 0.0;
      int term = 0;
      // After a number: "&" next item, "," next code, ";" the end.
      auto after_number = [&]() -> bool {
        // The number parser leaves pos on the stop character, so it is stepped over here; a term
        // other than 0 or -1 ends the whole statement.
        if (term == 0) {
          ++pos;
          next_item = true;
          return true;
        }
        if (term == -1) {
          ++pos;
          return true;
        }
        return false;
      };
      // After a code without a number (E, L, U, the ")" of X).
      auto after_code = [&]() -> bool {
        const char n = at(text, pos, end);
        if (n == ',') {
          ++pos;
          return true;
        }
        // The mark is left in place, because the main loop must read it itself to set mark and the
        // DISTRIBUTION field.
        if (n == '/' || n == '*') return true;
        if (n == '&') {
          ++pos;
          next_item = true;
          return true;
        }
        if (n == ';' || n == '\0') return false;
        next_item = true;  // any other character starts a new item
        return true;
      };
      if (c == 'M' || c == 'S' || c == 'K' || c == 'C') {
        ++pos;
        if (!number(pos, value, term, '&', ',', ';', 0)) return;
        // M sets a mean and leaves the transformation kind alone, while S and K choose kind 2 and
        // C kind 4. Kinds 2, 3 and 4 share SKEWNESS, so when codes are mixed for one variable the
        // last one read decides both the kind and what that field means.
        each([&](int i) {
          if (c == 'M') {
            a.MEANS_CONSTANT[2 * i] = value;
          } else if (c == 'S') {
            a.TRANSFORMATION[i] = 2;
            a.SKEWNESS[i] = value;
          } else if (c == 'K') {
            a.TRANSFORMATION[i] = 2;
            a.KURTOSIS[i] = value;
          } else {
            a.TRANSFORMATION[i] = 4;
            a.SKEWNESS[i] = value;
          }
        });
        if (!after_number()) return;
      } else if (c == '*' && at(text, pos + 1, end) == '*') {
        // This test must come before the one for a single "*", or "**2" would be taken as two
        // marks followed by the constant 2.
        pos += 2;
        if (!number(pos, value, term, '&', ',', ';', 12)) return;
        const int power = static_cast<int>(value);
        if (mark) {
          // The power is stored as a negative number, since E and L put 2 and 3 in the same field:
          // "/,**3" would otherwise look like L.
          each([&](int i) { a.DISTRIBUTION[4 * i + 3] = -std::abs(power); });
        } else if (power < 31) {
          // Kind 3 keeps the function in KURTOSIS (1 power, 2 E, 3 L) and the power in SKEWNESS;
          // **2 gives kind 3, SKEWNESS 2 and KURTOSIS 1.
          each([&](int i) {
            a.TRANSFORMATION[i] = 3;
            a.SKEWNESS[i] = power;
            a.KURTOSIS[i] = 1;
          });
        } else {
          // The power is not stored, but the statement goes on, so later codes and items still
          // take effect.
          error(19);
        }
        if (!after_number()) return;
      } else if (c == 'E' || c == 'L') {
        // The code may be written out (EXP, LOG): at most two further
        // characters, never the separator that ends the code.
        ++pos;
        for (int k = 0; k < 2; ++k) {
          const char n = at(text, pos, end);
          if (n == '&' || n == ',' || n == '/' || n == '*' || n == ';' || n == '\0') break;
          ++pos;
        }
        each([&](int i) {
          if (mark) {
            a.DISTRIBUTION[4 * i + 3] = c == 'E' ? 2 : 3;
          } else {
            a.TRANSFORMATION[i] = 3;
            a.KURTOSIS[i] = c == 'E' ? 2 : 3;
            // L changes a base distribution still at its default 2 to 1, the value that U sets. A
            // base already set by X is kept, and a later U or X code overwrites this choice.
            if (c == 'L' && a.DISTRIBUTION[4 * i] == 2) a.DISTRIBUTION[4 * i] = 1;
          }
        });
        if (!after_code()) return;
      } else if (c == 'U') {
        ++pos;
        each([&](int i) { a.DISTRIBUTION[4 * i + (mark ? 2 : 0)] = 1; });
        if (!after_code()) return;
      } else if (c == 'X') {
        const char which = at(text, pos + 1, end);
        if (which != '1' && which != '2') {
          ++pos;  // a new variable list from the character after the X
          next_item = true;
          continue;
        }
        pos += 3;  // X, the digit, one further character
        if (!number(pos, value, term, ')', ',', ';', 1012)) return;
        const int n = static_cast<int>(value);
        // X1 is stored as -n and X2 as n + 2, which keeps both apart from the codes 1 and 2 for n
        // of at least 1: X1(5) gives -5 and X2(5) gives 7.
        each([&](int i) { a.DISTRIBUTION[4 * i + (mark ? 2 : 0)] = which == '1' ? -n : n + 2; });
        if (at(text, pos, end) == ')') ++pos;
        if (!after_code()) return;
      } else if (c == 'Z') {
        ++pos;
        if (!number(pos, value, term, '&', ',', ';', 1012)) return;
        const int df = static_cast<int>(value);
        int denominator = 1;
        // A digit straight after the comma belongs to this Z code as its denominator, not to a new
        // constant. Any other character is left for the next code, and the denominator stays 1.
        if (term == -1 && is_digit(at(text, pos + 1, end))) {
          ++pos;
          if (!number(pos, value, term, '&', ',', ';', 1012)) return;
          // The bound keeps the conversion to int in range; a number that large is refused just
          // below.
          denominator = static_cast<int>(std::min(value, 2147483647.0));
        }
        if (df > 999)
          error(32);
        else if (zdf != 0 && df != zdf)
          error(31);
        else if (denominator >= 1000000)
          error(33);
        else {
          // All Z codes of the section must agree on one value, which the first accepted code
          // fixes. The denominator is packed above three decimal digits, hence the limit of 999:
          // Z5,10 stores 10005 and Z5,M2 stores 1005.
          zdf = df;
          each([&](int i) { a.DISTRIBUTION[4 * i + 1] = 1000 * denominator + df; });
        }
        if (term == 2) term = 1;
        if (!after_number()) return;
      } else if (c == '/') {
        ++pos;
        mark = true;
        // This field is shared by "/" (2), "*" (1) and the packed Z value, so the last of them
        // read stands.
        each([&](int i) { a.DISTRIBUTION[4 * i + 1] = 2; });
      } else if (c == '*') {
        ++pos;
        mark = true;
        each([&](int i) { a.DISTRIBUTION[4 * i + 1] = 1; });
      } else if (c == ';' || c == '\0') {
        return;
      } else {
        // A character that starts no known code must begin a number, the constant whose default is
        // 1. Zero or an unreadable number ends the statement, and what was stored before it stays.
        if (!number(pos, value, term, '&', ',', ';', 0) || value == 0.0) {
          error(7);
          return;
        }
        each([&](int i) { a.MEANS_CONSTANT[2 * i + 1] = value; });
        if (!after_number()) return;
      }
    }
  }
}

// CATEGORIZATION = items separated by "&": a variable or range, one
// separator, the thresholds separated by ",". Each threshold is stored
// once; every variable of the range points at the item's first.
void SimulationParse::categorization(int pos) {
  SimulationSettings& sim = run.SIMINF;
  for (;;) {
    int range[2] = {0, 0}, kind = 0;
    if (!item(pos, 4, range, kind)) return;
    ++pos;
    // FIRST counts from 1 and goes on from the thresholds already stored, since SIMSYN does not
    // reset NTHRESH. With NTHRESH at 4, an item of three thresholds fills array places 4 to 6 and
    // gives its variables FIRST 5 and COUNT 3.
    const int first = sim.NTHRESH + 1;
    int count = 0;
    int term = 1;
    for (;;) {
      double value = 0.0;
      if (!number(pos, value, term, '&', ',', ';', 0)) return;
      // Tested before storing, so the message comes with the first threshold too many. The return
      // skips the assignment of FIRST and COUNT for this item.
      if (count == kMaxThresholdsPerVariable) {
        error(30);
        return;
      }
      // A negative threshold_room marks a full array and stays so: later thresholds are dropped
      // without a message, and the caller can see the shortage in this field.
      if (a.threshold_room < 0 || sim.NTHRESH + 1 > a.threshold_room) {
        a.threshold_room = -1;
        return;
      }
      put_float(a.THRESHOLDS + sim.NTHRESH, static_cast<float>(value));
      ++sim.NTHRESH;
      ++count;
      thresholds = true;
      if (term != -1) break;
      ++pos;
    }
    for (int v = range[0]; v <= range[1]; ++v) {
      a.FIRST[v - 1] = first;
      a.COUNT[v - 1] = count;
    }
    if (term != 0) return;
    ++pos;
  }
}

// MAR = items separated by "&": a list of measured variables, one
// separator, the missing proportion, and optionally a condition: one
// conditioning variable, an operator (> < = <> ><) and a number or a
// compared variable. The condition code (1000 * operator + conditioning
// variable) * 1000 (+ the compared variable) becomes each listed
// variable's selection.
void SimulationParse::mar(int pos) {
  SimulationSettings& sim = run.SIMINF;
  // MissingDataState is 0 for neither command, 1 for MISSING and 2 for MAR. MAR must therefore
  // begin in group 1 and never follow MISSING; after the message the statement is still parsed.
  if (sim.MissingDataState == 1 || (sim.MissingDataState == 0 && group != 1)) error(29);
  sim.MissingDataState = 2;
  // Replaces the default 1, so that only variables with a condition end up with a nonzero code. A
  // second MAR statement in the section also clears the codes of the first, but not its
  // proportions.
  for (int i = 0; i < a.n; ++i) a.SELECTION[i] = 0;
  for (;;) {
    std::vector<int> listed;
    for (;;) {
      int range[2] = {0, 0}, kind = 0;
      ANAVAR(run, text, kind, range, SortedVariables{varlist, nmeasured}, pos, end,
             LabelTableView{labels, nlab}, 4, a.n);
      // ANAVAR is called directly instead of through item, since F, E and D variables (kinds 2 to
      // 4) must fail here too, and with message 27.
      if (kind != 1) {
        error(27);
        list_failed();
        return;
      }
      for (int v = range[0]; v <= range[1]; ++v) listed.push_back(v);
      if (at(text, pos, end) != ',') break;
      ++pos;
    }
    ++pos;  // the separator
    double proportion = 0.0;
    int term = 0;
    if (!number(pos, proportion, term, '&', ';', ';', 1003)) return;
    for (int v : listed) a.MISSING[v - 1] = proportion;
    // Term 2 leads to a condition after the proportion. Its parentheses are optional: each is
    // skipped if present and not missed if absent.
    if (term == 2) {
      if (at(text, pos, end) == '(') ++pos;
      int range[2] = {0, 0}, kind = 0;
      ANAVAR(run, text, kind, range, SortedVariables{varlist, nmeasured}, pos, end,
             LabelTableView{labels, nlab}, 4, a.n);
      if (kind != 1 || range[0] != range[1]) {
        error(28);
        return;
      }
      const int conditioning = range[0];
      int op = 0;
      const char o1 = at(text, pos, end), o2 = at(text, pos + 1, end);
      // The two-character operators are tested first, otherwise "<>" would be read as "<" with ">"
      // left over as the compared variable.
      if ((o1 == '<' && o2 == '>') || (o1 == '>' && o2 == '<')) {
        op = 4;
        pos += 2;
      } else if (o1 == '>' || o1 == '<' || o1 == '=') {
        op = o1 == '>' ? 1 : o1 == '<' ? 2 : 3;
        ++pos;
      } else {
        error(28);
        return;
      }
      // Conditioning variable 3 with ">" gives (1000 + 3) * 1000 = 1003000, and compared variable
      // 5 makes it 1003005. The operator is at least 1, so a code is never below 1000000, which
      // SIMSYN uses to recognise one. Positions must stay below 1000 to fit.
      const int code = (1000 * op + conditioning) * 1000;
      const char c = at(text, pos, end);
      int compared = 0;
      // With a number, compared stays 0, which tells that the value to compare with is in
      // CONDITION.
      if (is_digit(c) || c == '.' || c == '+' || c == '-') {
        double constant = 0.0;
        if (!number(pos, constant, term, '&', ')', ';', 0)) return;
        for (int v : listed) a.CONDITION[v - 1] = constant;
      } else {
        ANAVAR(run, text, kind, range, SortedVariables{varlist, nmeasured}, pos, end,
               LabelTableView{labels, nlab}, 4, a.n);
        if (kind != 1 || range[0] != range[1]) {
          error(28);
          return;
        }
        compared = range[0];
      }
      // Written only after the whole condition has been read, so a faulty one leaves SELECTION at
      // 0 while the proportions are already stored.
      for (int v : listed) a.SELECTION[v - 1] = code + compared;
      if (at(text, pos, end) == ')') ++pos;
      const char n = at(text, pos, end);
      if (n != '&') return;
      ++pos;
      continue;
    }
    if (term != 0) return;
    ++pos;
  }
}

}  // namespace

void SIMERR(Run& run, int n, int& count, const char* text, int length) {
  // The error flag and the count are raised before the display switch is asked, so an error whose
  // message is turned off still counts.
  run.NERR = 1;
  ++count;
  if (!SHOWMSG(run, 1, 290 + n % 100)) return;
  reader_count_line(run);
  if (count == 1) {
    report_blank(run);
    report(run, " *** ERROR IN SIMULATION SECTION");
  }
  echo_statement(run, 1, text, length);
  const Message* m = nullptr;
  for (const Message& k : kMessages)
    if (k.n == n) m = &k;
  // A number without an entry has been counted and its statement echoed, but adds no text.
  if (!m) return;
  // The indent differs by message: first lines get two blanks up to number 30 and one above it,
  // continuation lines get two only for the numbers listed here. Message 3 has two blanks on both
  // lines, message 27 two and then one.
  const bool second_blank = n == 3 || n == 6 || n == 8 || n == 16 || n == 18 || n == 20;
  for (std::size_t i = 0; i < m->lines.size(); ++i) {
    const bool extra = i == 0 ? n % 100 <= 30 : second_blank;
    report(run, std::string(extra ? "  " : " ") + m->lines[i]);
  }
}

// ANAVAR. Under a model population (and outside the VARIABLES list) a V
// is one of the independent V's, an F, E or D one of the independent F's,
// E's, D's, indexed V's first, then F's, E's, D's; otherwise only V's are
// taken, indexed in the sorted measured list. A name that ends in the
// constant V999 of a moment analysis gives kind -1.
void ANAVAR(Run& run, const char* text, int& kind, int range[2], const SortedVariables& sorted, int& cursor,
            int end, const LabelTableView& table, int mode, int limit) {
  const std::int32_t* variables = sorted.list;
  const int nvars = sorted.count;
  const char* labels = table.labels;
  const int nlab = table.count;
  range[0] = range[1] = 0;
  // The variable or range runs to the first character that cannot be part
  // of a name; that character is the item's separator.
  int stop = cursor;
  // Positions count from 1, hence the stop - 1. The hyphen is part of a name, so in "V1-V5," the
  // scan runs to the comma and takes the range as one piece.
  while (stop <= end) {
    const char c = text[stop - 1];
    const bool name = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '_' || c == '-';
    if (!name) break;
    ++stop;
  }
  int k = 0, n1 = 0, n2 = 0, term = 0;
  int pos = cursor;
  if (stop > cursor) read_range(run, LabelTableView{labels, nlab}, text, stop - 1, 3, pos, k, n1, n2, term);
  // The cursor is set to the separator whatever read_range made of the name, so callers can rely
  // on it even after a failed item. An empty name leaves k at 0 and gives kind 0.
  cursor = stop;
  kind = 0;
  if (k < 1) return;
  const BWVarsRecord& b = run.BWVARS;
  const bool model = run.SIMINF.POPULATION != kPopulationMatrix && mode != 3;
  auto find = [](const std::int32_t* list, int n, int v) {
    for (int i = 0; i < n; ++i)
      if (list[i] == v) return i + 1;
    return 0;
  };
  int last_v = 0;
  // Returns a one-based position, or 0 if the variable is not in its list. With 3 V's, 2 F's and 4
  // E's, the second E is 3 + 2 + 2 = 7 and the first D is 10. SIMSYN counts NSIMVAR over the same
  // four lists, so the two must change together.
  auto index = [&](int v) -> int {
    if (!model) {
      last_v = nvars;
      return k == 1 ? find(variables, nvars, v) : 0;
    }
    last_v = b.NIV;
    switch (k) {
      case 1:
        return find(b.IVLIST, b.NIV, v);
      case 2: {
        const int i = find(b.IFLIST, b.NIF, v);
        return i ? b.NIV + i : 0;
      }
      case 3: {
        const int i = find(b.ELIST, b.NE, v);
        return i ? b.NIV + b.NIF + i : 0;
      }
      default: {
        const int i = find(b.DLIST, b.ND, v);
        return i ? b.NIV + b.NIF + b.NE + i : 0;
      }
    }
  };
  const int i1 = index(n1), i2 = index(n2);
  // Must come before the general test, which would accept V999 as an ordinary variable when it is
  // in the list.
  if (k == 1 && (run.SPECIFICATIONS.IANALY == 1 || run.SPECIFICATIONS.IANALY == 3) &&
      (i1 == last_v || i2 == last_v) && last_v > 0 && (n1 == 999 || n2 == 999)) {
    kind = -1;
    return;
  }
  // Refuses unknown names, reversed ranges and positions beyond limit. Callers pass the array size
  // a.n as limit and then index their arrays with the range unchecked.
  if (i1 == 0 || i2 == 0 || i2 < i1 || i2 > limit) return;
  kind = k;
  range[0] = i1;
  range[1] = i2;
}

// Packs the position of the first threshold and their number into one integer: first 5 and count 3
// give 503, and a variable without thresholds gives 0. The count must stay below 100.
void CATEGO(std::int32_t* out, const std::int32_t* first, const std::int32_t* count, int n) {
  for (int i = 0; i < n; ++i) out[i] = first[i] * 100 + count[i];
}

// SIMSYN. Group 1 starts from the defaults; a later group may only repeat
// group 1's job-wide settings. POPULATION statements are read first, since
// they decide how the variable lists of the other statements are mapped.
void SIMSYN(Run& run, const SectionStatements& s, SimulationArrays& a, std::int32_t* varlist,
            const char* labels, int nlab, int group, bool& modified) {
  SimulationSettings& sim = run.SIMINF;
  // Keeps the index into the per-group arrays in range whatever group number is passed.
  const int g = std::clamp(group, 1, kMaxGroups);
  const std::size_t gi = static_cast<std::size_t>(g - 1);
  // The arrays are refilled on every call, so nothing of the previous group's variables carries
  // over. The defaults mean mean 0, constant 1, no transformation (1), base and modifier
  // distribution 2, and selected.
  for (int i = 0; i < a.n; ++i) {
    a.SKEWNESS[i] = 0.0;
    a.KURTOSIS[i] = 0.0;
    a.MEANS_CONSTANT[2 * i] = 0.0;
    a.MEANS_CONSTANT[2 * i + 1] = 1.0;
    a.TRANSFORMATION[i] = 1;
    a.DISTRIBUTION[4 * i] = 2;
    a.DISTRIBUTION[4 * i + 1] = 0;
    a.DISTRIBUTION[4 * i + 2] = 2;
    a.DISTRIBUTION[4 * i + 3] = 0;
    a.SELECTION[i] = 1;
    a.MISSING[i] = 0.0;
    a.CONDITION[i] = 0.0;
    a.FIRST[i] = 0;
    a.COUNT[i] = 0;
  }
  sim.NORM = 1;
  sim.ContaminationProportion[gi] = 0.0;
  sim.ContaminationFactor[gi] = 1.0;
  sim.MissingProportion[gi] = 0.0;
  // Only group 1 resets these job-wide settings; later groups need them intact to compare their
  // own statements with. BOOTSTRAP, JACKKNIFE, MBB, POPULATION and NTHRESH are not reset here and
  // keep what the run holds.
  if (g == 1) {
    const SimulationSettings defaults;
    sim.TUNE = defaults.TUNE;
    sim.RATIO = defaults.RATIO;
    sim.BURN = defaults.BURN;
    sim.PRIOR = defaults.PRIOR;
    sim.METHOD = defaults.METHOD;
    sim.PARTITION = false;
    sim.MIXTURE = false;
    sim.USERFMT = false;
    sim.DATA_PREFIX = defaults.DATA_PREFIX;
    sim.SEED = defaults.SEED;
    sim.CaseRobustPair[0] = {0.0, 0.0};
    sim.MissingDataState = 0;
  } else {
    // A later group starts from the pair of the group before it, so groups must be read in
    // ascending order.
    sim.CaseRobustPair[gi] = sim.CaseRobustPair[gi - 1];
  }

  const BWVarsRecord& b = run.BWVARS;
  const int nmeasured = b.NDV + b.NIV;
  // Both calls must come before the statements: ANAVAR turns a range into neighbouring positions,
  // which is right only in a sorted list, and the constant V999 is expected in the last place.
  SETDX(run, varlist);
  SORT(nmeasured, varlist);

  SimulationParse p{run, a, varlist, nmeasured, labels, nlab, g};
  const bool raw = run.SPECIFICATIONS.INDATA == 3;
  const auto& kKeys = kSimulationKeywords;
  for (int pass = 1; pass <= 2; ++pass) {
    // Takes the constant, last in the sorted list, out of the default selection. It is done before
    // the second pass, so the statements read there can still replace SELECTION.
    if (pass == 2 && constant_in_variables(run.SPECIFICATIONS.IANALY) && nmeasured >= 1 && nmeasured <= a.n)
      a.SELECTION[nmeasured - 1] = 0;
    const char* text = s.text;
    // The statements lie end to end in one text. The step to the next one is in the loop header,
    // so each continue below still moves on by the right length.
    for (int st = 0; st < s.count; text += s.lengths[st], ++st) {
      const int end = s.lengths[st];
      p.text = text;
      p.end = end;
      const std::string key = two_at(text, 1, end);
      const int rule = keyword_number(key, kKeys);
      // Pass 1 takes only POPULATION and pass 2 all the rest, so an unknown keyword is reported
      // once.
      if ((pass == 1) != (rule == 6)) continue;
      if (rule == 0) {
        p.error(2);
        continue;
      }
      const int eq = find_char(text, 1, end, '=');
      // Keywords 2 and 7 are refused either way, here with an "=" and by message 1 without one, so
      // the switch has no case for them.
      if (eq > 0 && (rule == 2 || rule == 7)) {
        p.error(2);
        continue;
      }
      int pos = eq + 1;
      if (eq == 0) {
        if (rule == 14) {
          // MIXTURE shares its first two letters with MISSING; position 3 lets the case below see
          // the X.
          pos = 3;
        } else if (rule == 12 || rule == 17 || rule == 18 || rule == 11 || rule == 15) {
          // A position past the end stands for "no value given": BOOTSTRAP and MBB then take
          // 9999999, and CR keeps its two defaults.
          pos = end + 1;
        } else {
          p.error(1);
          continue;
        }
      }
      const std::string value = two_at(text, pos, end);
      double x = 0.0;
      int term = 0;
      switch (rule) {
        case 1:  // REPLICATIONS
          p.number(pos, x, term, ',', ',', ';', 12);
          // Group 1 stores the number. A later group may repeat it without a message, and any
          // other number gives message 10 and is not stored. SEED, TUNE, RATIO, BURN, PRIOR and
          // METHOD work the same way.
          if (g == 1) {
            sim.REPLICATION = static_cast<std::int32_t>(x);
            sim.CURREP = -9;
          } else if (static_cast<std::int32_t>(x) != sim.REPLICATION) {
            p.error(10);
          }
          break;
        case 3:  // SEED
          p.number(pos, x, term, ',', ',', ';', 12);
          if (g == 1)
            sim.SEED = x;
          else if (x != sim.SEED)
            p.error(11);
          if (x > 2147483646.0) p.error(104);
          break;
        case 4:  // TRANSFORMATION
          p.transformation(pos);
          p.list_failed();
          break;
        case 5:  // CATEGORIZATION
          p.categorization(pos);
          p.list_failed();
          break;
        case 6:  // POPULATION
          if (value == "MO")
            sim.POPULATION = kPopulationModel;
          else if (value == "MA")
            sim.POPULATION = kPopulationMatrix;
          else if (value == "MC")
            sim.POPULATION = kPopulationMC;
          break;
        case 8: {  // DATA_PREFIX
          if (g > 1) p.error(12);
          int from = pos;
          if (at(text, from, end) == '\'') ++from;
          // The prefix of the data files' names as typed, also without
          // quotes.
          const std::string typed = run.CMDTXT.as_typed(text, static_cast<std::size_t>(end));
          std::string prefix;
          // At most five characters are taken and then padded to eight: 'sample' becomes "sampl"
          // and three blanks.
          for (int q = from; q <= end && prefix.size() < 5; ++q) {
            const char c = typed[static_cast<std::size_t>(q - 1)];
            if (c == '\'' || (q == end && c == ';')) break;
            prefix += c;
          }
          prefix.resize(8, ' ');
          sim.DATA_PREFIX = prefix;
          break;
        }
        case 9:  // SAVE
          sim.SAVEDATA = 1;
          if (g == 1) {
            if (value == "NO")
              sim.SAVEDATA = 0;
            else if (value == "CO")
              sim.SEPARATE = 0;
            else if (value == "SE")
              sim.SEPARATE = 1;
          } else if (value != (sim.SEPARATE == 0 ? "CO" : "SE")) {
            p.error(14);
          }
          break;
        case 10: {  // CONTAMINATE
          sim.CONTAMINATE = 1;
          // The factor keeps the group's value of 1.0 when the second number is missing; the
          // proportion is stored even then.
          double f = sim.ContaminationFactor[gi];
          if (p.number(pos, x, term, ',', ',', ';', 3)) {
            if (term == -1) {
              ++pos;
              p.number(pos, f, term, ',', ',', ';', 2);
            } else {
              p.error(6);
            }
          }
          sim.ContaminationProportion[gi] = x;
          sim.ContaminationFactor[gi] = f;
          p.list_failed();
          break;
        }
        case 11:  // BOOTSTRAP
          if (pos > end)
            x = 9999999;
          else
            p.number(pos, x, term, ',', ',', ';', 12);
          sim.BOOTSTRAP = static_cast<std::int32_t>(x);
          // BOOTSTRAP and JACKKNIFE clear each other, so the later statement stands.
          sim.JACKKNIFE = 0;
          if (!raw) p.error(3);
          break;
        case 12:  // JACKKNIFE
          sim.JACKKNIFE = 1;
          sim.BOOTSTRAP = 0;
          if (!raw) p.error(3);
          break;
        case 13: {  // FORMAT
          if (g > 1 && SHOWMSG(run, 3, 84)) {
            report_blank(run);
            report(run, " *** NOTE *** SIMULATION FORMAT GIVEN IN GROUP" + edit_I(g, 3));
            report(run, k14 + "SUPERSEDES THE FORMAT GIVEN IN ANY PREVIOUS GROUP.");
          }
          sim.USERFMT = true;
          std::string format;
          int from = pos;
          if (at(text, from, end) == '\'') ++from;
          bool cut = false;
          for (int q = from; q <= end; ++q) {
            const char c = text[q - 1];
            if (c == '\'' || (q == end && c == ';')) break;
            if (c == ' ') continue;
            // The closing quote and blanks are tested first, so a format that fills the length
            // exactly is not reported as cut.
            if (static_cast<int>(format.size()) == kSimFormatLength) {
              cut = true;
              break;
            }
            format += c;
          }
          if (cut && SHOWMSG(run, 2, 44)) {
            report_blank(run);
            report(run, " *** WARNING *** READING OF SIMULATION FORMAT STOPPED AT" +
                            edit_I(kSimFormatLength, 4) + " CHARACTERS.");
            report(run, k17 + "TRY TO SHORTEN THE FORMAT.");
          }
          format.resize(kSimFormatLength, ' ');
          sim.SIMFORMAT = format;
          break;
        }
        case 14:  // MISSING, or MIXTURE
          if (at(text, pos, end) == 'X') {
            if (g == 1) sim.MIXTURE = true;
            break;
          }
          p.number(pos, x, term, ',', ',', ';', 3);
          // The counterpart of the test in mar: MISSING may not follow MAR, and a later group may
          // use it only if an earlier one did.
          if (sim.MissingDataState == 2 || (g != 1 && sim.MissingDataState == 0)) p.error(29);
          sim.MissingProportion[gi] = x;
          sim.MissingDataState = 1;
          p.list_failed();
          break;
        case 15:  // MBB
          if (g > 1 && sim.MBB == 0) p.error(16);
          sim.MBB = -1;
          // The third letter separates the two MBB keywords: with T the value is the type, forced
          // into 0 to 2, otherwise it is the count stored in BOOTSTRAP.
          if (end >= 3 && text[2] == 'T') {
            p.number(pos, x, term, ',', ',', ';', 10);
            sim.MBBTYPE = std::clamp(static_cast<int>(x), 0, 2);
          } else {
            if (pos > end)
              x = 9999999;
            else
              p.number(pos, x, term, ',', ',', ';', 12);
            sim.BOOTSTRAP = static_cast<std::int32_t>(x);
            sim.JACKKNIFE = 0;
            if (!raw) p.error(3);
          }
          break;
        case 16:  // VARIABLES
          // A value beginning with A leaves SELECTION as it stands. Otherwise the list starts from
          // nothing selected, so a second VARIABLES statement replaces the first.
          if (at(text, pos, end) == 'A') break;
          for (int i = 0; i < a.n; ++i) a.SELECTION[i] = 0;
          for (;;) {
            int range[2] = {0, 0}, kind = 0;
            if (!p.item(pos, 3, range, kind)) break;
            for (int v = range[0]; v <= range[1]; ++v) a.SELECTION[v - 1] = 1;
            if (at(text, pos, end) != ',') break;
            ++pos;
          }
          break;
        case 17: {  // CR
          std::array<double, 2>& pair = sim.CaseRobustPair[gi];
          // Drops the pair taken over from the previous group. The numbers given then replace the
          // defaults from the left: "=3" gives 3 and 1.25.
          pair = {2.0, 1.25};
          for (int k = 0; k < 2 && pos <= end && at(text, pos, end) != ';'; ++k) {
            if (!p.number(pos, x, term, ',', ',', ';', 2)) break;
            pair[static_cast<std::size_t>(k)] = x;
            if (term != -1) break;
            ++pos;
          }
          break;
        }
        case 18:  // PARTITION
          if (g == 1) sim.PARTITION = true;
          if (!raw) p.error(3);
          break;
        case 19:    // TUNE
        case 20:    // RATIO
        case 21: {  // BURN
          p.number(pos, x, term, ',', ',', ';', rule == 21 ? 112 : 102);
          // For BURN this refers to RATIO but is not used, as BURN has its own branch.
          double& field = rule == 19 ? sim.TUNE : sim.RATIO;
          if (rule == 21) {
            if (g == 1)
              sim.BURN = static_cast<std::int32_t>(x);
            else if (static_cast<std::int32_t>(x) != sim.BURN)
              p.error(23);
          } else if (g == 1) {
            field = x;
          } else if (x != field) {
            p.error(rule == 19 ? 21 : 22);
          }
          break;
        }
        case 22: {  // PRIOR
          // Starting from the present setting makes an unknown value change nothing and raise no
          // message.
          int v = sim.PRIOR;
          if (value == "UN")
            v = 1;
          else if (value == "NO")
            v = 2;
          if (g == 1)
            sim.PRIOR = v;
          else if (v != sim.PRIOR)
            p.error(24);
          break;
        }
        case 23: {  // METHOD
          int v = sim.METHOD;
          if (value == "ME")
            v = 1;
          else if (value == "HA")
            v = 2;
          else if (value == "GI")
            v = 3;
          if (g == 1)
            sim.METHOD = v;
          else if (v != sim.METHOD)
            p.error(25);
          break;
        }
        case 24:  // MAR
          p.mar(pos);
          break;
        default:
          break;
      }
    }
  }

  // End of the section.
  p.text = s.text;
  // The errors below concern the section as a whole, so SIMERR gets a statement of length zero.
  p.end = 0;
  const bool mbb = sim.MBB != 0;
  // At most one conflict is reported, the first that applies. MBB must be tested before the plain
  // bootstrap because it fills BOOTSTRAP itself; otherwise MBB with a transformation would give
  // message 17 instead of 18.
  if (sim.PARTITION && sim.MIXTURE)
    p.error(26);
  else if (sim.PARTITION && (p.modified || sim.JACKKNIFE != 0 || sim.BOOTSTRAP != 0 || mbb))
    p.error(20);
  else if (mbb && (p.modified || sim.JACKKNIFE != 0))
    p.error(18);
  else if (p.modified && (sim.BOOTSTRAP != 0 || sim.JACKKNIFE != 0))
    p.error(17);
  else if (sim.BOOTSTRAP != 0 && sim.JACKKNIFE != 0)
    p.error(15);

  sim.SEED0 = sim.SEED;
  // Tested on the stored seed, so it also covers a section without a SEED statement.
  if (sim.SEED < 1.0) p.error(4);
  if (sim.CONTAMINATE != 0 && sim.ContaminationProportion[gi] > 1.0) {
    p.error(5);
    sim.ContaminationProportion[gi] = 1.0;
  }
  const bool model = sim.POPULATION == kPopulationModel;
  sim.SIMMODE = model ? 2 : 1;
  sim.NSIMVAR = model ? b.NIV + b.NIF + b.NE + b.ND : nmeasured;
  // Limits the loops below to the size of the arrays when more variables are counted than they
  // hold.
  const int nvar = std::min(static_cast<int>(sim.NSIMVAR), a.n);

  // Skewness or kurtosis given for some variables while others have a
  // function or contamination transformation (an untransformed variable is
  // the Fleishman transformation of skewness and kurtosis 0).
  const int constant = constant_in_variables(run.SPECIFICATIONS.IANALY) ? (model ? b.NIV : nmeasured) : 0;
  bool kind2 = false, other = false;
  for (int i = 0; i < nvar; ++i) {
    if (a.SKEWNESS[i] != 0.0 || a.KURTOSIS[i] != 0.0) sim.NORM = 0;
    // The constant's one-based position is the last V; 0 means there is none and matches no
    // variable. The skip follows the NORM test, so the constant still counts for NORM but not for
    // the mix of kinds.
    if (i + 1 == constant) continue;
    if (a.TRANSFORMATION[i] == 2)
      kind2 = true;
    else if (a.TRANSFORMATION[i] > 2)
      other = true;
  }
  if (kind2 && other) {
    gated(run, 2, 45,
          {" *** WARNING *** WHEN SKEWNESS OR KURTOSIS ARE GIVEN FOR SOME",
           " TRANSFORMATIONS BUT NOT ALL OF THEM, COVARIANCES BETWEEN",
           " THE TWO TYPES OF TRANSFORMED VARIABLES ARE IGNORED."});
  }
  for (int i = 0; i < nvar; ++i) {
    const int t = a.TRANSFORMATION[i];
    if (a.DISTRIBUTION[4 * i] == 1 && (t == 2 || t == 4)) p.error(8);
    // A C code with value 0 takes the group's factor. This has to wait until the end, because
    // CONTAMINATE may come after TRANSFORMATION in the section.
    if (t == 4 && a.SKEWNESS[i] == 0.0) a.SKEWNESS[i] = sim.ContaminationFactor[gi];
  }
  if (sim.MissingDataState == 2) {
    auto name = [&](int index) {
      return trimmed(model ? SNGLAB(run, index, 1, 2) : SNGLAB(run, varlist[index - 1], 0, 2));
    };
    for (int i = 0; i < nvar; ++i) {
      const std::int32_t sel = a.SELECTION[i];
      // Smaller values are the plain marks 0 and 1, not condition codes.
      if (sel < 1000000) continue;
      // Undoes the packing in mar: 1003005 gives 3 for the conditioning and 5 for the compared
      // variable. A 0 in the second place means a constant and is skipped by the range test.
      const int refs[2] = {(sel / 1000) % 1000, sel % 1000};
      for (int r : refs) {
        if (r < 1 || r > nvar || a.MISSING[r - 1] <= 0.0) continue;
        if (SHOWMSG(run, 1, 324)) {
          report_blank(run);
          report(run, " *** ERROR *** " + name(r) + " APPEARS IN THE MAR-CONDITION FOR " + name(i + 1) + ",");
          report(run, k15 + "BUT HAS MISSING VALUES DEFINED ITSELF.");
        }
      }
    }
  }
  // Appends one packed word for each variable directly after the thresholds and counts them in
  // NTHRESH too, so the next group's thresholds start behind them. With NTHRESH 8 and 3 variables
  // the words fill places 8 to 10 and NTHRESH becomes 11.
  if (p.thresholds) {
    if (a.threshold_room >= 0 && sim.NTHRESH + nvar <= a.threshold_room) {
      CATEGO(a.THRESHOLDS + sim.NTHRESH, a.FIRST, a.COUNT, nvar);
      sim.NTHRESH += nvar;
    } else {
      a.threshold_room = -1;
    }
  }
  // The explanation is written once for the section, however many lists held an unknown variable.
  if (p.unknown) {
    report_blank(run);
    if (sim.POPULATION != kPopulationMatrix) {
      report(run, " *** WHEN POPULATION = MODEL  EACH VARIABLE IN THE TRANSFORM OR CATEGORIZATION");
      report(run, "  COMMAND MUST BE AN INDEPENDENT V, F, E OR D, AND EACH");
      report(run, "  VARIABLE IN THE VARIABLE COMMAND MUST BE A MEASURED VARIABLE");
    } else {
      report(run, " *** WHEN POPULATION = MATRIX EACH VARIABLE IN THE TRANSFORM OR CATEGORIZATION");
      report(run, "  OR VARIABLE COMMAND MUST BE A MEASURED VARIABLE (V).");
    }
  }
  modified = p.modified;
}

}  // namespace zav
