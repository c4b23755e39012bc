// The data transformation language: formulas such as "NewVar = ABS(V1);",
// "if(V1>2.00) V888=1; else V888=0;" or "ZALL();" that compute whole
// columns of a data sheet at once. The parser (bison, LALR(1)) evaluates
// while it reduces: every value is a column of one real per case, missing
// cells hold 1.0e35. Assignments are not applied here; they are collected in
// the update list, which the caller applies after a successful parse
// (Transform, Use Data, the surface plot).
//
// Missing cells: arithmetic and comparisons propagate them; '&', "&&" are 0
// when a side is 0, 1 when both are non-zero, else missing; "||" is 1 when a
// side is non-zero, 0 when both are 0, else missing; a missing condition
// takes neither branch of an if. '^' is power, right to left, tighter than
// '*' and a prefix sign (-2^2 = -4). "x op= e" assigns x op (e).
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Where a formula's names find their columns in data-sheet mode: the
// grid's column headings and values (the grid view; tests fill a table).
struct FormulaScanState;

class ColumnSource {
 public:
  virtual ~ColumnSource() = default;
  virtual int column_count() const = 0;
  // Heading of column c (1-based), as the data sheet stores it.
  virtual std::string heading(int c) const = 0;
  // Values of column c: `rows` reals, 1.0e35 for a missing cell; a text
  // cell is the number its whole text spells in C form, else missing.
  // False when the column cannot be read.
  virtual bool fetch(int c, double* values, int rows) = 0;
};

// An error of a formula: 65536 syntax, 65537 data and arithmetic, 65538
// acos, 65539 asin, 65540 logarithms, 65541 square root.
class SSException : public std::exception {
 public:
  SSException(long code, std::string message) : m_code(code), m_message(std::move(message)) {}
  long code() const { return m_code; }
  const std::string& message() const { return m_message; }
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  long m_code;
  std::string m_message;
};

// A named column: a name (as typed, a heading, or empty), its values and
// its flag (1: the result of an assignment to that name).
struct CSymTab {
  std::string name;
  std::vector<double> values;
  std::int32_t flag = 0;
  bool unbound = false;  // a name that is no column, update, x or y
  long line = 0;         // where an unbound name stands
};

// An assignment the formula made: the first 9 characters of the name and a
// copy of its values.
struct CUpdateTab {
  std::string name;
  std::vector<double> values;
  std::int32_t count = 0;
  std::int32_t flag = 1;
};

// A value on the parser's stack: its entries (the operand is the first),
// the assignments made inside it, and its first token's text and place.
struct AYaccStackElement {
  std::vector<CSymTab> entries;
  std::vector<CSymTab> assignments;
  std::string token;
  long line = 1;
  long offset = 1;
};

class DevuriYaccClass {
 public:
  // Data-sheet mode: names bind to the columns of `source`.
  DevuriYaccClass(const std::string& text, int rows, int columns, int zero, ColumnSource* source);
  // Function mode: the names x and y bind to the two arrays of `rows` reals.
  DevuriYaccClass(const std::string& text, int rows, int two, int zero, const double* x, const double* y);
  ~DevuriYaccClass();
  DevuriYaccClass(const DevuriYaccClass&) = delete;
  DevuriYaccClass& operator=(const DevuriYaccClass&) = delete;

  // Runs the whole formula; throws SSException on the first error (the
  // update list then holds only the statements completed before it).
  void parse();
  const std::vector<CUpdateTab>& updates() const { return m_updates; }
  // The name of a token number ("SSLexTokenNotFound" for an unknown one).
  static const char* token_name(int token);

  // ---- used by the generated parser and scanner -----------------------
  int make_token(const char* text, long line, long offset);
  int reduce(int production, std::initializer_list<int> rhs);
  [[noreturn]] void syntax_error(int element);
  AYaccStackElement& element(int handle) { return *m_elements.at(static_cast<std::size_t>(handle)); }
  const std::string& text() const { return m_text; }

 private:
  int new_element();
  void lookup_identifier(AYaccStackElement& out, const AYaccStackElement& id);
  std::vector<double> present_values(const std::string& name);
  void store_statement(const AYaccStackElement& statement);
  int statements_over_columns(int production, const AYaccStackElement& closing);

  std::string m_text;
  int m_rows = 0;
  int m_columns = 0;
  ColumnSource* m_source = nullptr;
  const double* m_x = nullptr;
  const double* m_y = nullptr;
  std::vector<CUpdateTab> m_updates;
  std::vector<std::unique_ptr<AYaccStackElement>> m_elements;
  FormulaScanState* m_state = nullptr;
};

// The language's missing cell.
inline constexpr double kFormulaMissing = 1.0e35;
