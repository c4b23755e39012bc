// DevuriYaccClass: the parser object of the transformation language and the
// evaluation that its reductions perform. Each reduction makes a new value
// element from its right side; values are whole columns, so one reduction
// does the work for every case. Assignments travel upward with the element
// that made them and are stored, in order, when their statement is reduced,
// so later statements read them (the last assignment of a name wins).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <numeric>

#include "datasheet/cell_number_text.h"
#include "datasheet/transform/formula_scan_state.h"
#include "datasheet/transform/transform_language.h"
#include "formula_grammar.hpp"

// The generated scanner's interface (reentrant, prefix zavformula_yy).
typedef void* yyscan_t;
struct yy_buffer_state;
// parse calls these three in a fixed order: init_extra makes the scanner and ties it to the scan
// state, scan_bytes gives it the text, and destroy releases it.
int zavformula_yylex_init_extra(FormulaScanState* extra, yyscan_t* scanner);
int zavformula_yylex_destroy(yyscan_t scanner);
yy_buffer_state* zavformula_yy_scan_bytes(const char* bytes, int len, yyscan_t scanner);

namespace {

constexpr double kMiss = kFormulaMissing;

// Compares the bit pattern, which is exactly that of 1.0e35. A computed value that differs from it
// in the last bit counts as present, and so does a NaN.
bool is_missing(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return bits == 0x4733426172C74D82ULL;
}

// Compares names without regard to case, one byte at a time: "NewVar" equals "NEWVAR". The casts
// to unsigned char are needed because tolower is undefined for negative values other than EOF.
bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// A value truncated toward zero to a signed 32-bit integer; outside that
// range the smallest one.
double to_int32(double v) {
  // The limits lie almost one unit outside the 32-bit range because the cast truncates:
  // 2147483647.9 still gives 2147483647, while 2147483648.0 gives -2147483648. The negated test
  // also catches NaN, which fails both comparisons; casting it would be undefined.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return -2147483648.0;
  return static_cast<double>(static_cast<std::int32_t>(v));
}
std::int32_t int32_of(double v) { return static_cast<std::int32_t>(to_int32(v)); }

// One random generator for the process: the classic rand of the C
// standard's example (largest value 32767), seeded from the clock at first
// use; srand reseeds it.
struct FormulaRandom {
  // The multiplication in next() relies on unsigned 32-bit wraparound, so this type must not
  // become wider or signed.
  std::uint32_t state = 0;
  bool seeded = false;
  // Advances the state and returns bits 16 to 30 of it, so results lie in 0 to 32767. With seed 1
  // the state becomes 1103527590, and dividing by 65536 gives 16838.
  int next() {
    if (!seeded) seed(static_cast<std::uint32_t>(std::time(nullptr)));
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state / 65536u) % 32768u);
  }
  void seed(std::uint32_t s) {
    state = s;
    seeded = true;
  }
};
// The generator lives as long as the process, so a seed set by one formula carries on into the
// formulas evaluated after it.
FormulaRandom& formula_random() {
  static FormulaRandom r;
  return r;
}

// One shared entry with no name and no values. operand() returns a reference, so it needs an
// object that outlives the call when an element has no entries.
const CSymTab& empty_entry() {
  static const CSymTab e;
  return e;
}

}  // namespace

// ---- construction and parse ---------------------------------------------------

namespace {
// Turns both "\r\n" and a lone '\r' into a single '\n': "a\r\nb\rc" becomes "a\nb\nc". The scanner
// is given this text, so offsets refer to it and not to the text passed in.
std::string normalise_line_ends(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
}  // namespace

// The source is kept as a plain pointer and not owned, so it must outlive parse(). A negative row
// count becomes 0, since it later sizes the value vectors.
DevuriYaccClass::DevuriYaccClass(const std::string& text, int rows, int columns, int /*zero*/,
                                 ColumnSource* source)
    : m_text(normalise_line_ends(text)), m_rows(std::max(0, rows)), m_columns(columns), m_source(source) {}

// Leaves m_source null, which is how the other methods recognise function mode. The arrays are not
// copied here: they must stay valid through parse() and hold at least `rows` reals each, unless
// they are null.
DevuriYaccClass::DevuriYaccClass(const std::string& text, int rows, int /*two*/, int /*zero*/,
                                 const double* x, const double* y)
    : m_text(normalise_line_ends(text)), m_rows(std::max(0, rows)), m_columns(2), m_x(x), m_y(y) {}

DevuriYaccClass::~DevuriYaccClass() = default;

// Runs scanner and parser over the whole text. The results are the updates left behind; the
// elements are only working storage for the reductions.
void DevuriYaccClass::parse() {
  // Updates of an earlier run are dropped first, because lookup_identifier would otherwise bind
  // names to them before looking at the columns.
  m_updates.clear();
  m_elements.clear();
  FormulaScanState state;
  state.parser = this;
  // The scan state is a local of this call. syntax_error reads it through m_state to find the last
  // token when it is given no handle.
  m_state = &state;
  yyscan_t scanner = nullptr;
  if (zavformula_yylex_init_extra(&state, &scanner) != 0)
    throw SSException(65536, "Syntax error: '' at offset 1 on line 1");
  // Declared before the parser, so it is destroyed after it: the scanner outlives the parser that
  // uses it, also when an SSException passes through. It also clears m_state before the local
  // state goes out of scope.
  struct ScannerGuard {
    yyscan_t s;
    DevuriYaccClass* p;
    ~ScannerGuard() {
      zavformula_yylex_destroy(s);
      p->m_state = nullptr;
    }
  } guard{scanner, this};
  zavformula_yy_scan_bytes(m_text.data(), static_cast<int>(m_text.size()), scanner);
  zav_formula::FormulaParser parser(*this, scanner);
  parser.parse();
  // Frees the remaining elements after a successful run. After an exception they stay until the
  // next parse() or the destructor.
  m_elements.clear();
}

// A handle is an index into m_elements. During a parse slots are emptied but not erased, so the
// handles already given out keep their meaning.
int DevuriYaccClass::new_element() {
  m_elements.push_back(std::make_unique<AYaccStackElement>());
  return static_cast<int>(m_elements.size() - 1);
}

// Makes the element for one token. The text is copied into a string, so the caller's buffer may
// change afterwards.
int DevuriYaccClass::make_token(const char* text, long line, long offset) {
  const int h = new_element();
  AYaccStackElement& e = element(h);
  e.token = text;
  e.line = line;
  e.offset = offset;
  return h;
}

// Reports the token of the given element, or the scanner's last token when the handle is negative.
void DevuriYaccClass::syntax_error(int handle) {
  if (handle < 0 && m_state) handle = m_state->last;
  std::string text;
  long line = 1, offset = 1;
  if (handle >= 0 && static_cast<std::size_t>(handle) < m_elements.size() && m_elements[handle]) {
    text = m_elements[handle]->token;
    line = m_elements[handle]->line;
    offset = m_elements[handle]->offset;
  }
  throw SSException(65536, "Syntax error: '" + text + "' at offset " + std::to_string(offset) + " on line " +
                               std::to_string(line));
}

const char* DevuriYaccClass::token_name(int token) {
  static const char* const kNames[] = {"';'",
                                       "OCTALconstant",
                                       "INTEGERconstant",
                                       "HEXconstant",
                                       "CHARACTERoctConstant",
                                       "CHARACTERhexConstant",
                                       "FLOATINGconstant0",
                                       "FLOATINGconstant1",
                                       "FLOATINGconstant2",
                                       "'+'",
                                       "'-'",
                                       "'/'",
                                       "'*'",
                                       "'%'",
                                       "'**'",
                                       "'|'",
                                       "'&'",
                                       "not",
                                       "IDENTIFIER",
                                       "abs",
                                       "sin",
                                       "cos",
                                       "asin",
                                       "acos",
                                       "atan",
                                       "ceil",
                                       "exp",
                                       "floor",
                                       "grand",
                                       "int",
                                       "log",
                                       "log10",
                                       "mean",
                                       "min",
                                       "max",
                                       "rand",
                                       "rank",
                                       "seq",
                                       "sign",
                                       "sqrt",
                                       "srand",
                                       "sum",
                                       "tan",
                                       "z",
                                       "zall",
                                       "cent",
                                       "centall",
                                       "IF",
                                       "ELSE",
                                       "'('",
                                       "')'",
                                       "','",
                                       "'<'",
                                       "'>'",
                                       "LE",
                                       "GE",
                                       "EQ",
                                       "NE",
                                       "'^'",
                                       "'='",
                                       "MULTassign",
                                       "DIVassign",
                                       "MODassign",
                                       "PLUSassign",
                                       "MINUSassign",
                                       "LSassign",
                                       "RSassign",
                                       "ANDassign",
                                       "ERassign",
                                       "ORassign",
                                       "ANDAND",
                                       "OROR",
                                       "ctoint"};
  if (token == -1) return "eof";
  if (token == -2) return "%error";
  // Token numbers 54 to 126 index the 73 names in order: 54 is "';'", 72 is "IDENTIFIER" and 126
  // is "ctoint". A name added to the table needs the upper limit moved as well, and a name
  // inserted in the middle shifts the ones after it.
  if (token < 54 || token > 126) return "SSLexTokenNotFound";
  return kNames[token - 54];
}

// ---- names -------------------------------------------------------------------

// The values of an assigned name as they stand before this statement: its
// last update, else its column, else missing cells.
std::vector<double> DevuriYaccClass::present_values(const std::string& name) {
  // Searches from the newest update backwards, so the last assignment of a name is the one found.
  for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it)
    if (same_name(it->name, name)) return it->values;
  // Two temporary elements let lookup_identifier do the search for a column, x or y without adding
  // anything to the parser's stack.
  AYaccStackElement probe;
  AYaccStackElement id;
  id.token = name;
  lookup_identifier(probe, id);
  // The unbound flag has to be tested, because an unbound entry also carries a full column, but
  // one of zeros. Without the test a new variable would start at 0 instead of missing.
  if (!probe.entries.empty() && !probe.entries.front().unbound) return probe.entries.front().values;
  return std::vector<double>(static_cast<std::size_t>(m_rows), kMiss);
}

// Binds a name by adding one entry to `out`. Updates come first, then the sheet's columns in
// data-sheet mode, or x and y in function mode. With a source present, x and y are ordinary
// headings.
void DevuriYaccClass::lookup_identifier(AYaccStackElement& out, const AYaccStackElement& id) {
  CSymTab e;
  e.name = id.token;
  // The line travels with the entry so that reduce can name it if the variable turns out to be
  // unbound when it is read.
  e.line = id.line;
  for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it) {
    if (same_name(it->name, e.name)) {
      e.values = it->values;
      out.entries.push_back(std::move(e));
      return;
    }
  }
  // Gives the column its full length before fetch writes m_rows reals into it.
  e.values.assign(static_cast<std::size_t>(m_rows), 0.0);
  if (m_source) {
    // Columns are numbered from 1. Where two headings differ only in case, the leftmost column is
    // taken.
    for (int c = 1; c <= m_columns; ++c) {
      if (same_name(m_source->heading(c), e.name)) {
        if (!m_source->fetch(c, e.values.data(), m_rows))
          throw SSException(
              65537, "Data error: There is no variable " + e.name + " on line " + std::to_string(e.line));
        out.entries.push_back(std::move(e));
        return;
      }
    }
  } else if (same_name(e.name, "x") && m_x) {
    e.values.assign(m_x, m_x + m_rows);
    out.entries.push_back(std::move(e));
    return;
  } else if (same_name(e.name, "y") && m_y) {
    e.values.assign(m_y, m_y + m_rows);
    out.entries.push_back(std::move(e));
    return;
  }
  // No column of that name: a new variable when it is assigned, an error
  // when it is read.
  e.unbound = true;
  out.entries.push_back(std::move(e));
}

// ---- statements ---------------------------------------------------------------

void DevuriYaccClass::store_statement(const AYaccStackElement& statement) {
  // Moves the assignments of a finished statement into m_updates. From then on lookup_identifier
  // finds them, ahead of a column of the same name.
  for (const CSymTab& a : statement.assignments) {
    if (a.name.empty()) continue;
    CUpdateTab u;
    u.name = a.name.substr(0, 9);
    u.values = a.values;
    u.count = m_rows;
    u.flag = 1;
    m_updates.push_back(std::move(u));
  }
}

// Makes one assignment for each column of the sheet. Production 87 standardizes, 88 centres, and
// 94 takes the values as they are. The line of `closing` goes into the error messages.
int DevuriYaccClass::statements_over_columns(int production, const AYaccStackElement& closing) {
  const int out = new_element();
  if (!m_source) return out;  // function mode: no data sheet, nothing to do
  std::vector<CSymTab> entries;
  for (int c = 1; c <= m_columns; ++c) {
    CSymTab e;
    const std::string heading = m_source->heading(c);
    // The cells come straight from the source and not through lookup_identifier, so updates from
    // earlier statements play no part here.
    e.values.assign(static_cast<std::size_t>(m_rows), 0.0);
    if (!m_source->fetch(c, e.values.data(), m_rows))
      throw SSException(
          65537, "Data error: There is no variable " + heading + " on line " + std::to_string(closing.line));
    e.flag = 1;
    // For a column headed "V1", production 87 makes "z_V1", and 88 and 94 make "V1C".
    if (production == 87) {
      e.name = "z_" + heading;
    } else {
      e.name = heading + "C";
    }
    if (production != 94) {
      // Standardize (z) or centre over the present cells.
      double sum = 0.0;
      long k = 0;
      for (double v : e.values)
        if (!is_missing(v)) sum += v, ++k;
      // A column with no present cell has no mean. This also keeps the division by k below from
      // dividing by 0.
      if (k == 0) throw SSException(65537, "Data error: There is no valid sample for variable " + heading);
      const double mean = sum / static_cast<double>(k);
      double sd = 1.0;
      if (production == 87) {
        // The sum of squares is divided by k, not k - 1. For the cells 1, 2, 3 the mean is 2, ss
        // is 2 and sd is about 0.816, so the results are about -1.225, 0 and 1.225.
        double ss = 0.0;
        for (double v : e.values)
          if (!is_missing(v)) ss += (v - mean) * (v - mean);
        if (!std::isfinite(ss))
          throw SSException(65537, "Calculation error: Standard deviation for variable " + heading +
                                       " overflows on line " + std::to_string(closing.line));
        sd = std::sqrt(ss / static_cast<double>(k));
        // Reached when the present cells are all equal, for instance when there is only one. It
        // must come before the division by sd.
        if (sd == 0.0)
          throw SSException(65537, "Calculation error: Standard deviation for variable " + heading +
                                       " is zero on line " + std::to_string(closing.line));
      }
      for (double& v : e.values)
        if (!is_missing(v)) v = production == 87 ? (v - mean) / sd : v - mean;
    }
    // Headings that lead to the same new name, ignoring case, give one assignment: the leftmost
    // column's. The later column has been read and checked by then, so its errors still stop the
    // formula.
    const bool present = std::any_of(entries.begin(), entries.end(),
                                     [&](const CSymTab& o) { return same_name(o.name, e.name); });
    if (!present) entries.push_back(std::move(e));
  }
  AYaccStackElement& r = element(out);
  // The copy has to come before the next line moves the list away.
  r.entries = entries;
  r.assignments = std::move(entries);
  return out;
}

// Performs one grammar reduction: `handles` are the elements of the right side in order, and the
// result is the handle of a new element. The handles must not be empty and must name live
// elements, as element() dereferences the slot and the first one supplies the token and place.
int DevuriYaccClass::reduce(int production, std::initializer_list<int> handles) {
  std::vector<int> rhsHandles(handles);
  std::vector<AYaccStackElement*> rhs;
  for (int h : rhsHandles) rhs.push_back(&element(h));
  const std::size_t n = static_cast<std::size_t>(m_rows);

  auto fail = [](long code, const std::string& message) { throw SSException(code, message); };
  auto line_text = [](long line) { return std::to_string(line); };
  // The operand of an element (its first entry) and its values; reading
  // the values of a name that is nowhere is an error.
  auto operand = [](const AYaccStackElement* e) -> const CSymTab& {
    return e->entries.empty() ? empty_entry() : e->entries.front();
  };
  auto values = [&](const AYaccStackElement* e) -> std::vector<double> {
    const CSymTab& o = operand(e);
    // This is where an unbound name becomes an error. Code that only needs the name of an entry
    // goes through operand() and does not fail, which is what lets a new variable be assigned.
    if (o.unbound)
      fail(65537, "Data error: There is no variable " + o.name + " on line " + line_text(o.line));
    // An element with no entries counts as a column of zeros.
    if (e->entries.empty()) return std::vector<double>(n, 0.0);
    return o.values;
  };

  int out = -1;
  if (production == 87 || production == 88 || production == 94) {
    // The element passed along is the one whose line the error messages give: the sixth of the
    // right side for production 94, the third for the others.
    out = statements_over_columns(production, production == 94 ? *rhs[5] : *rhs[2]);
  } else {
    out = new_element();
  }
  // `rhs` may have moved: element storage is a vector of pointers, so the
  // elements themselves stay put.
  AYaccStackElement& r = element(out);
  // The text and place of the first token pass upward, so a message about a whole expression names
  // the line where it starts.
  r.token = rhs.front()->token;
  r.line = rhs.front()->line;
  r.offset = rhs.front()->offset;
  // The excluded productions handle assignments on their own. 87, 88 and 94 already have theirs,
  // 85 and 86 merge those of two branches, and 91 and 92 store them, so passing them further up
  // could store them twice.
  const bool collects = production != 87 && production != 88 && production != 94 && production != 85 &&
                        production != 86 && production != 91 && production != 92 && production != 93;
  if (collects)
    for (AYaccStackElement* e : rhs)
      r.assignments.insert(r.assignments.end(), e->assignments.begin(), e->assignments.end());

  auto add = [&](std::string name, std::vector<double> v, std::int32_t flag = 0) {
    CSymTab e;
    e.name = std::move(name);
    e.values = std::move(v);
    e.flag = flag;
    r.entries.push_back(std::move(e));
  };
  // Combines positions 0 and 2 row by row, with the operator expected between them. The left side
  // is read first, so its unbound name is the one reported when both are unbound.
  auto binary = [&](auto op, std::string name) {
    std::vector<double> a = values(rhs[0]);
    const std::vector<double> b = values(rhs[2]);
    for (std::size_t i = 0; i < n; ++i) a[i] = op(a[i], b[i]);
    add(std::move(name), std::move(a));
  };
  // Wraps an operation so that a missing cell on either side gives a missing result. Without it
  // 1.0e35 would enter the calculation as an ordinary number.
  auto arithmetic = [&](auto op) {
    return [op](double x, double y) { return (is_missing(x) || is_missing(y)) ? kMiss : op(x, y); };
  };
  // Checks the whole column, so a single 0 stops the formula. Branches of an if are reduced before
  // the if itself: "if(V1>0) V2=1/V1;" fails when any row of V1 is 0, although the condition
  // excludes that row.
  auto check_divisor = [&](const std::vector<double>& b, long line) {
    for (double v : b)
      if (v == 0.0) fail(65537, "Divide by 0 error on line " + line_text(line));
  };
  // Like arithmetic, but turns the outcome into 1.0 or 0.0.
  auto compare = [&](auto op) {
    return [op](double x, double y) {
      return (is_missing(x) || is_missing(y)) ? kMiss : (op(x, y) ? 1.0 : 0.0);
    };
  };
  // A present 0 decides the result before missing cells are looked at: 0 with missing gives 0, 1
  // with missing gives missing.
  const auto logical_and = [](double x, double y) {
    if ((!is_missing(x) && x == 0.0) || (!is_missing(y) && y == 0.0)) return 0.0;
    if (is_missing(x) || is_missing(y)) return kMiss;
    return 1.0;
  };
  // The mirror of logical_and: a present non-zero side gives 1 even if the other is missing, while
  // 0 with missing gives missing.
  const auto logical_or = [](double x, double y) {
    if ((!is_missing(x) && x != 0.0) || (!is_missing(y) && y != 0.0)) return 1.0;
    if (is_missing(x) || is_missing(y)) return kMiss;
    return 0.0;
  };
  // Works on the operands truncated to 32-bit integers: 5.9 and 2 become 5 and 2, and the result
  // is 7.
  const auto bit_or = [](double x, double y) {
    if (is_missing(x) || is_missing(y)) return kMiss;
    return static_cast<double>(int32_of(x) | int32_of(y));
  };
  // Applies `f` to every present cell of the argument at position 2.
  auto unary_function = [&](auto f) {
    // values() returns a copy, so the argument's own column is left as it was. The result keeps
    // the argument's name.
    std::vector<double> v = values(rhs[2]);
    for (double& x : v)
      if (!is_missing(x)) x = f(x);
    add(operand(rhs[2]).name, std::move(v));
  };
  // Has to be called before unary_function, which applies its function without checks. Missing
  // cells are skipped. Like the divisor check it covers all rows, including those that an
  // enclosing if would not use.
  auto domain = [&](auto bad, long code, const std::string& message) {
    for (double x : values(rhs[2]))
      if (!is_missing(x) && bad(x)) fail(code, message + " on line " + line_text(rhs[0]->line));
  };

  switch (production) {
    case 1:
    case 2:
    case 3: {
      // Base 0 lets the prefix choose the notation: "010" gives 8, "0x1F" gives 31 and "10" gives
      // 10. Anything above 2147483647 is then cut to that value.
      long long v = std::strtoll(rhs[0]->token.c_str(), nullptr, 0);
      if (v > 2147483647LL) v = 2147483647LL;
      add("", std::vector<double>(n, static_cast<double>(v)));
      break;
    }
    case 4:
    case 5:
    case 6: {
      double v = 0.0;
      parse_cell_number(rhs[0]->token, &v);
      add("", std::vector<double>(n, v));
      break;
    }
    case 7:
      // Adds the entry even when the name is unbound, as it may be the target of an assignment.
      lookup_identifier(r, *rhs[0]);
      break;
    case 9: {
      // The second element is the value. Only its first entry passes on, with its name and any
      // unbound mark, but with the flag that marks an assignment's result cleared.
      CSymTab e = operand(rhs[1]);
      e.flag = 0;
      if (rhs[1]->entries.empty()) e.values.assign(n, 0.0);
      r.entries.push_back(std::move(e));
      break;
    }
    case 10:
      unary_function([](double x) { return std::fabs(x); });
      break;
    case 11:
      domain([](double x) { return std::fabs(x) > 1.0; }, 65538,
             "The value of argument of acos() is less than 1 or greater than 1");
      unary_function([](double x) { return std::acos(x); });
      break;
    case 12:
      domain([](double x) { return std::fabs(x) > 1.0; }, 65539,
             "The value of argument of asin() is less than 1 or greater than 1");
      unary_function([](double x) { return std::asin(x); });
      break;
    case 13:
      unary_function([](double x) { return std::atan(x); });
      break;
    case 14:
      unary_function([](double x) { return std::ceil(x); });
      break;
    case 15:
      unary_function([](double x) { return std::cos(x); });
      break;
    case 16:
      unary_function([](double x) { return std::exp(x); });
      break;
    case 17:
      unary_function([](double x) { return std::floor(x); });
      break;
    case 18:
      // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2, unlike floor, which gives -3.
      unary_function([](double x) { return to_int32(x); });
      break;
    case 19:
      domain([](double x) { return x <= 0.0; }, 65540, "Log negtive error");
      unary_function([](double x) { return std::log(x); });
      break;
    case 20:
      domain([](double x) { return x <= 0.0; }, 65540, "Log negtive error");
      unary_function([](double x) { return std::log10(x); });
      break;
    case 21:
    case 22:
    case 23:
    case 31: {
      // Functions across the variables of a list, row by row.
      const AYaccStackElement* list = rhs[2];
      if (list->entries.empty()) {
        add("", std::vector<double>(n, 0.0));
        break;
      }
      // The first entry is read through values(), which checks that it is bound. The loop over the
      // other entries has to make that check itself.
      std::vector<double> result = values(list);
      std::vector<double> count(n, 0.0);
      for (std::size_t i = 0; i < n; ++i) count[i] = is_missing(result[i]) ? 0.0 : 1.0;
      for (std::size_t k = 1; k < list->entries.size(); ++k) {
        const CSymTab& arg = list->entries[k];
        if (arg.unbound)
          fail(65537, "Data error: There is no variable " + arg.name + " on line " + line_text(arg.line));
        for (std::size_t i = 0; i < n; ++i) {
          const double a = arg.values[i];
          // A missing cell is left out rather than making the row missing. For the row 2, missing,
          // 6 the sum is 8 and the count 2, so production 21 gives 4.
          if (is_missing(a)) continue;
          double& x = result[i];
          // The first present value of a row starts the result. A row stays missing only when
          // every entry is missing there.
          if (is_missing(x)) {
            x = a;
          } else if (production == 22) {
            x = std::min(x, a);
          } else if (production == 23) {
            x = std::max(x, a);
          } else {
            x += a;
          }
          count[i] += 1.0;
        }
      }
      // A result that is not missing has a count of at least 1, so this division has no zero
      // divisor.
      if (production == 21)
        for (std::size_t i = 0; i < n; ++i)
          if (!is_missing(result[i])) result[i] /= count[i];
      add(list->entries.front().name, std::move(result));
      break;
    }
    case 24: {
      FormulaRandom& g = formula_random();
      std::vector<double> v(n);
      // Draws one number for each case, in row order. Both 0 and 1 can occur, as the largest draw
      // is 32767.
      for (double& x : v) x = g.next() / 32767.0;
      add("", std::move(v));
      break;
    }
    case 25: {
      // Ranks among the present cells, ties sharing the mean of their
      // positions; missing cells stay missing.
      std::vector<double> v = values(rhs[2]);
      // Sorts row numbers instead of values, so that each rank can be written back to the row it
      // belongs to.
      std::vector<std::size_t> order;
      for (std::size_t i = 0; i < n; ++i)
        if (!is_missing(v[i])) order.push_back(i);
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
      std::vector<double> ranks = v;
      // Each pass handles one run of equal values, from i to j in sorted order. For 10, 20, 20, 30
      // the run of 20s has i = 1 and j = 2, so both get (2 + 3) / 2 = 2.5, and the ranks are 1,
      // 2.5, 2.5, 4.
      for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
        const double rank = (static_cast<double>(i + 1) + static_cast<double>(j + 1)) / 2.0;
        for (std::size_t k = i; k <= j; ++k) ranks[order[k]] = rank;
        i = j + 1;
      }
      add(operand(rhs[2]).name, std::move(ranks));
      break;
    }
    case 26: {
      std::vector<double> v(n);
      // Numbers the cases 1, 2, 3 and so on, whatever the data hold.
      std::iota(v.begin(), v.end(), 1.0);
      add("", std::move(v));
      break;
    }
    case 27:
      unary_function([](double x) { return std::sin(x); });
      break;
    case 28:
      unary_function([](double x) { return -x; });
      break;
    case 29:
      domain([](double x) { return x < 0.0; }, 65541, "Square root of negtive error");
      unary_function([](double x) { return std::sqrt(x); });
      break;
    case 30: {
      const std::vector<double> v = values(rhs[2]);
      // Only the first row supplies the seed, truncated to an integer: 5.7 seeds with 5. With no
      // rows, or with an infinite or NaN value, the seed is 0. The argument itself passes on
      // unchanged as the result.
      const double first = v.empty() ? 0.0 : v.front();
      formula_random().seed(static_cast<std::uint32_t>(int32_of(std::isfinite(first) ? first : 0.0)));
      add(operand(rhs[2]).name, v);
      break;
    }
    case 32:
      unary_function([](double x) { return std::tan(x); });
      break;
    case 33:
    case 34: {
      const std::string name = operand(rhs[2]).name;
      // The same calculation as in statements_over_columns, but for a single argument read through
      // values(), so it also works on expressions and on names assigned by earlier statements.
      std::vector<double> v = values(rhs[2]);
      double sum = 0.0;
      long k = 0;
      for (double x : v)
        if (!is_missing(x)) sum += x, ++k;
      if (k == 0) fail(65537, "Data error: There is no valid sample for variable " + name);
      const double mean = sum / static_cast<double>(k);
      double sd = 1.0;
      if (production == 33) {
        double ss = 0.0;
        for (double x : v)
          if (!is_missing(x)) ss += (x - mean) * (x - mean);
        if (!std::isfinite(ss))
          fail(65537, "Calculation error: Standard deviation for variable " + name + " overflows on line " +
                          line_text(rhs[2]->line));
        sd = std::sqrt(ss / static_cast<double>(k));
        if (sd == 0.0)
          fail(65537, "Calculation error: Standard deviation for variable " + name + " is zero on line " +
                          line_text(rhs[2]->line));
      }
      for (double& x : v)
        if (!is_missing(x)) x = production == 33 ? (x - mean) / sd : x - mean;
      add(name, std::move(v));
      break;
    }
    case 35:
    case 36:
    case 69:
    case 70:
    case 71:
    case 72:
    case 73:
    case 74:
    case 75:
    case 76:
    case 77:
    case 78:
    case 79:
    case 82:
    case 93:
      break;  // no value; the element keeps its token
    case 39: {
      std::vector<double> v = values(rhs[1]);
      // The sign is recognised by the first character of the first element's token. With any other
      // token the values pass through unchanged.
      if (!rhs[0]->token.empty() && rhs[0]->token.front() == '-')
        for (double& x : v)
          if (!is_missing(x)) x = -x;
      add(operand(rhs[1]).name, std::move(v));
      break;
    }
    case 41:
      binary(arithmetic([](double x, double y) { return x * y; }), "");
      break;
    case 42:
      // The divisor is checked before the division, and a 0 is an error even in rows where the
      // dividend is missing.
      check_divisor(values(rhs[2]), rhs[0]->line);
      binary(arithmetic([](double x, double y) { return x / y; }), "");
      break;
    case 43:
      check_divisor(values(rhs[2]), rhs[0]->line);
      // fmod keeps fractions and takes the sign of the left side: 5.5 % 2 gives 1.5 and -7 % 3
      // gives -1.
      binary(arithmetic([](double x, double y) { return std::fmod(x, y); }), "");
      break;
    case 45:
      binary(arithmetic([](double x, double y) { return x + y; }), operand(rhs[0]).name);
      break;
    case 46:
      binary(arithmetic([](double x, double y) { return x - y; }), operand(rhs[0]).name);
      break;
    case 59:
      binary(arithmetic([](double x, double y) { return std::pow(x, y); }), operand(rhs[0]).name);
      break;
    case 49:
      binary(compare([](double x, double y) { return x < y; }), operand(rhs[0]).name);
      break;
    case 50:
      binary(compare([](double x, double y) { return x > y; }), operand(rhs[0]).name);
      break;
    case 51:
      binary(compare([](double x, double y) { return x <= y; }), operand(rhs[0]).name);
      break;
    case 52:
      binary(compare([](double x, double y) { return x >= y; }), operand(rhs[0]).name);
      break;
    case 54:
      binary(compare([](double x, double y) { return x == y; }), operand(rhs[0]).name);
      break;
    case 55:
      binary(compare([](double x, double y) { return x != y; }), operand(rhs[0]).name);
      break;
    case 57:
    case 63:
      // Both productions look at whether the sides are non-zero, not at their bits: 1 with 2 gives
      // 1.
      binary(logical_and, operand(rhs[0]).name);
      break;
    case 65:
      binary(logical_or, operand(rhs[0]).name);
      break;
    case 61:
      binary(bit_or, operand(rhs[0]).name);
      break;
    case 68: {
      // "x op= e" assigns x op (e); '=' assigns e.
      const std::string target = operand(rhs[0]).name;
      // The operator is read from the text of the second element, so the reduction that makes this
      // element has to hand its token on.
      const std::string& op = rhs[1]->token;
      std::vector<double> v;
      if (op == "=") {
        // A plain '=' never reads the old values of the target, so the name may be new. The other
        // operators read them first, and an unbound target is then an error.
        v = values(rhs[2]);
      } else {
        std::vector<double> a = values(rhs[0]);
        const std::vector<double> b = values(rhs[2]);
        // The first character selects the operation. The right side is already a finished column:
        // with x at 10, "x -= 3+2" gives 5.
        const char c = op.front();
        if (c == '/' || c == '%') check_divisor(b, rhs[0]->line);
        for (std::size_t i = 0; i < n; ++i) {
          const double x = a[i], y = b[i];
          switch (c) {
            case '*':
              a[i] = arithmetic([](double p, double q) { return p * q; })(x, y);
              break;
            case '/':
              a[i] = arithmetic([](double p, double q) { return p / q; })(x, y);
              break;
            case '%':
              a[i] = arithmetic([](double p, double q) { return std::fmod(p, q); })(x, y);
              break;
            case '+':
              a[i] = arithmetic([](double p, double q) { return p + q; })(x, y);
              break;
            case '-':
              a[i] = arithmetic([](double p, double q) { return p - q; })(x, y);
              break;
            case '&':
              a[i] = logical_and(x, y);
              break;
            case '^':
              a[i] = arithmetic([](double p, double q) { return std::pow(p, q); })(x, y);
              break;
            default:
              a[i] = bit_or(x, y);
              break;
          }
        }
        v = std::move(a);
      }
      // A target without a name yields a value but no assignment.
      if (target.empty()) {
        add("", std::move(v));
        break;
      }
      // The entry lets the assignment serve as a value inside a larger expression. It takes a
      // copy, because v is moved into the assignment below.
      add(target, v, 1);
      CSymTab assigned;
      assigned.name = target;
      assigned.values = std::move(v);
      assigned.flag = 1;
      // The assignment goes in front of those made inside its right side: "a = b = 3" lists a,
      // then b.
      r.assignments.insert(r.assignments.begin(), std::move(assigned));
      break;
    }
    case 81:
      // A list keeps every entry of both sides.
      r.entries = rhs[0]->entries;
      r.entries.insert(r.entries.end(), rhs[2]->entries.begin(), rhs[2]->entries.end());
      break;
    case 85:
    case 86: {
      // Rows whose condition is non-zero take the first statement's
      // values, rows whose condition is 0 the second's; rows a statement
      // does not set (and rows of a missing condition) keep the present
      // value of the variable.
      const std::vector<double> cond = values(rhs[2]);
      // Assignments made inside the condition are kept for all rows and stand ahead of the merged
      // ones.
      r.assignments = rhs[2]->assignments;
      const std::vector<CSymTab>& first = rhs[4]->assignments;
      // Gives `second` something to refer to when there is no else branch.
      static const std::vector<CSymTab> none;
      const std::vector<CSymTab>& second = production == 85 ? rhs[6]->assignments : none;
      // Collects each name once, ignoring case, in the spelling and order in which it first
      // appears.
      std::vector<std::string> names;
      for (const std::vector<CSymTab>* side : {&first, &second})
        for (const CSymTab& a : *side)
          if (!a.name.empty() && std::none_of(names.begin(), names.end(),
                                              [&](const std::string& s) { return same_name(s, a.name); }))
            names.push_back(a.name);
      // Returns the last assignment to the name within one branch, or null when that branch does
      // not assign it.
      auto last_of = [](const std::vector<CSymTab>& side, const std::string& name) -> const CSymTab* {
        const CSymTab* found = nullptr;
        for (const CSymTab& a : side)
          if (same_name(a.name, name)) found = &a;
        return found;
      };
      for (const std::string& name : names) {
        const CSymTab* a = last_of(first, name);
        const CSymTab* b = last_of(second, name);
        // Starts from the variable's present values, so the rows that neither branch sets need no
        // further work. For "if(V1>2) V888=1; else V888=0;" with V1 at 3, 1, missing and V888 new,
        // the result is 1, 0, missing.
        std::vector<double> v = present_values(name);
        for (std::size_t i = 0; i < n; ++i) {
          if (is_missing(cond[i])) continue;
          if (cond[i] != 0.0) {
            if (a) v[i] = a->values[i];
          } else if (b) {
            v[i] = b->values[i];
          }
        }
        CSymTab merged;
        merged.name = name;
        merged.values = std::move(v);
        merged.flag = 1;
        // Copied here because the next line may move the same object into the entries. Only the
        // first merged variable becomes the value of the statement.
        r.assignments.push_back(merged);
        if (r.entries.empty()) r.entries.push_back(std::move(merged));
      }
      break;
    }
    case 87:
    case 88:
    case 94:
      break;  // made by statements_over_columns
    case 91:
      store_statement(*rhs[0]);
      break;
    case 92:
      store_statement(*rhs[1]);
      break;
    default: {
      // The copy productions: the first entry passes upward.
      CSymTab e = operand(rhs[0]);
      // An element without entries passes on as an unnamed column of zeros. The name and the
      // unbound mark are copied too, which is how an identifier reaches the assignment in
      // production 68 unread.
      if (rhs[0]->entries.empty()) e.values.assign(n, 0.0);
      r.entries.push_back(std::move(e));
      break;
    }
  }
  // The right side is consumed.
  for (int h : rhsHandles)
    if (h != out) m_elements[static_cast<std::size_t>(h)].reset();
  // The slots of the right side are now empty, so a handle may take part in one reduction only.
  return out;
}
