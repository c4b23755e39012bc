// The model sections of the command reader: /SPECIFICATIONS (SUBSPE and its
// rules), /LABELS, the generated sections of /FACTOR, /MODEL and
// /RELIABILITY, and the decoders of /EQUATIONS, /VARIANCES, /COVARIANCES,
// /INTERACTION and the auxiliary-variable terms that phase 0 runs.
//
// Texts are 1-based like the command language: a routine that takes
// `const char* text` with positions reads position p at text[p - 1].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/run.h"
#include "common/statement_store.h"
#include "reader/reader.h"

namespace zav {

// --- Statements of a section ---------------------------------------------
// The statements of one stored section: `count` statements laid end to end
// from `text`, statement i (from 0) `lengths[i]` characters long.
struct SectionStatements {
  int count = 0;
  const std::int32_t* lengths = nullptr;
  const char* text = nullptr;
};
// The statements of `slot` of a group, none when the group lacks it.
SectionStatements section_statements(const GroupBlockView& group, int slot);

// The label table of group g: its first character in the group's text and
// its number of entries, kept in two words of their own (the LABELS slot
// packs them as C x 1000 + D, which cannot hold 1000 or more entries).
LabelTableView label_table(const Run& run, int g, const GroupBlockView& group);

// --- Generated text ------------------------------------------------------
// One bounded appender for every writer of generated sections: each piece
// is checked against the room before it is written; a piece that does not
// fit writes nothing and leaves `room` at -1, and every later piece is
// refused. Statements are laid end to end in `buffer`; their lengths go to
// `lengths` (at most `length_room` of them).
struct GeneratedText {
  char* buffer = nullptr;
  int room = 0;   // characters still free; -1 after an overflow
  int used = 0;   // characters written
  int count = 0;  // finished statements
  std::int32_t* lengths = nullptr;
  int length_room = 0;
  int statement_start = 0;  // first character (0-based) of the open statement

  bool ok() const { return room >= 0; }
  // Appends `piece` when it fits.
  bool append(std::string_view piece);
  bool append(char c) { return append(std::string_view(&c, 1)); }
  // Appends the name of variable `code` ((kind - 1) x 10000 + number).
  bool append_variable(int code);
  bool append_number(int n);
  // Closes the open statement (its length is recorded).
  bool end_statement();
  // Drops the last character of the open statement.
  void drop_last() {
    if (used > statement_start) --used;
  }
  std::string_view text_from(int start) const {
    return {buffer + start, static_cast<std::size_t>(used - start)};
  }
};

// Echo of generated text: the report gets 2 blanks and 75 characters a
// line, the interface file the characters, 75 a line.
void echo_generated(Run& run, std::string_view text);
// The heading of a generated block: an empty line and " <heading>" in the
// report, ">" + heading and the C75 control line on the interface file.
void generated_heading(Run& run, std::string_view heading);
// The name of a generated section: an empty line and " /NAME" in the
// report, "/NAME" on the interface file.
void generated_section_name(Run& run, std::string_view name);
// The C75 control line of the interface file.
std::string c75_line();

// --- Job pre-pass ----------------------------------------------------------
// One group of the pre-pass after LIST80 stored its sections.
struct PrepassGroup {
  int g = 1;
  std::int32_t* block = nullptr;  // word 1 (NDIR) of the group's directory block
  char* text = nullptr;           // first character of the group's text
  int text_room = 0;              // characters the group's text may take
  int entry_room = 0;             // entry words from the block's word 24 to the end of STMDIR
  int gtext = 0;                  // GTEXT(g), raised by the generators
  bool mlgen = false;             // a MODEL or FACTOR section was expanded under ML or MUML
};
// Steps 3 and 4 of the pre-pass for one group: /SPECIFICATIONS, the label
// table, the generated sections and the variable lists. False when the
// pre-pass stops (NERR raised).
bool prepass_group_models(Run& run, PrepassGroup& grp);

// --- Specifications --------------------------------------------------------
// SUBSPE: the current group's /SPECIFICATIONS statements. `prepass` true is
// the pre-pass form; `orderchain` (indexed by V number, at least 1000
// entries) receives the OR= chain; `simmissing` the missing-value requests
// of the SIMULATION section.
void SUBSPE(Run& run, const SectionStatements& s, double& kappa, bool prepass, bool keepsize,
            std::int32_t* orderchain, const char* labels, int nlab, int simmissing);
void SUBERR(Run& run, int code, int& sectionerrors, const char* text, int length);
void ADPREN(std::string& text, int last, int room);
// The words of a METHOD list from `pos` of statement `text(1..end)`; `first`
// true starts a METHOD statement (range words and first-word markers reset).
// False after SUBERR code 4.
bool read_method_words(Run& run, const char* text, int end, int pos, bool first, int& errors);
void PLSMETH(Run& run, const char* text, int end, int cursor);
// Steps R25 (method expansion) and R27 (method range).
void expand_methods(Run& run);
void method_range(Run& run);
// The rules after the section's statements; the pre-pass stops at R13 or
// R17.
void specification_rules(Run& run, bool prepass, int simmissing);
// Whether a VS= variable turns a group of otherwise complete data into a
// MISSING=ML analysis of the patterns it gives (R19), from the words
// read: the pre-pass stops before that rule, yet must decode the model in
// the analysis the group will have.
bool patterns_by_variable(const Run& run);

// --- Record index sort ---------------------------------------------------
// SORTIM: order(1..n) = record numbers in ascending order of word `keyrow`
// of the `rows`-word records of `table` (Singleton's quicksort of an index
// vector, Singleton 1969, CACM algorithm 347).
void SORTIM(const std::int32_t* table, int rows, int n, int keyrow, std::int32_t* order);
// PRMUIM: row i of `table` (`rows` rows of `columns` words, stored row
// after row) takes the former row permutation(i); `work` holds one row.
void PRMUIM(Run& run, std::int32_t* table, int columns, int rows, std::int32_t* permutation,
            std::int32_t* work);

// --- Labels --------------------------------------------------------------
// LABSYN: applies /LABELS to the label table (`table`, `size` entries of 8
// characters, `capacity` entries of room; capacity -1 when one would not
// fit).
void LABSYN(Run& run, const SectionStatements& s, char* table, int& size, int& capacity);
void DUPLBL(Run& run, const char* table, int size);
// CLABEL: the printed label list of the current group's model V's and F's
// (`list`, 8 characters an entry) and its two interface-file records.
// Returns the number of entries.
int CLABEL(Run& run, char* list, const char* table, int size);
void CLAB(Run& run, char* list, const char* table, int size, std::int32_t* numbers, int nv, int nf);
void BKLAB(char* list, const std::int32_t* numbers, int nv, int nf);

// --- /MODEL expansion ----------------------------------------------------
struct ModelPassState {
  int errors = 0;
  bool heading_pending = true;
};
// The keyword of a /MODEL command (after a leading "(...)"): 1 EQ, 2 VA,
// 3 ON, 4 CO, 5 PC, 6 CV, 7 RM; 0 none; -1 "(" without ")".
int model_command_keyword(const char* text, int len);
// MODERR: one /MODEL error (ERROR 245 + code).
void MODERR(Run& run, int code, int& count, const char* text, int length);
// The group's generated text of the variance, equation and covariance
// passes; `fixed` is FixedVarianceList.
void MODVAR(Run& run, const char* labels, int nlab, const SectionStatements& s, GeneratedText& out,
            std::vector<std::int32_t>& fixed, ModelPassState& state);
void MODEQU(Run& run, const char* labels, int nlab, const SectionStatements& s,
            std::vector<std::int32_t>& marks, GeneratedText& out, std::vector<std::int32_t>& fixed,
            ModelPassState& state);
void MODCOV(Run& run, const char* labels, int nlab, const SectionStatements& s,
            const std::vector<std::int32_t>& marks, GeneratedText& out, ModelPassState& state);
void EQETC(const char* text, GeneratedText& out, int eqpos, int end);
void MODDEF(Run& run, GeneratedText& out, int m, int nfactors);
// The .zvq name of the model file named by IN= (cut before the last "."
// after the last "/").
std::string zvq_name(std::string_view model_file);

// --- /RELIABILITY ------------------------------------------------------------
void RELVAR(Run& run, GeneratedText& out);
void RELERR(Run& run, int code, int& count, const char* text, int length);

// --- /FACTOR -------------------------------------------------------------
// FACMOD: parses /FACTOR into FACINF and the USE list (DVLIST, NDV) and
// writes the generated /MODEL statements.
void FACMOD(Run& run, const SectionStatements& s, const char* labels, int nlab, GeneratedText& out);
void FACERR(Run& run, int code, int& count, const char* text, int length);
// The ROTATE value scan (first rotation code wins).
void factor_rotation(Run& run, const char* value, int n);

// --- Phase-0 decoders ----------------------------------------------------
// Interim code of a variance fixed at 1 by the defaults: no value number
// can take it.
inline constexpr std::int32_t kDefaultFixedOne = -2000000000;
// Running state of the Phi decoding of one group.
struct PhiDecoding {
  int running = 0;     // value number of the last Phi value written
  int value_room = 0;  // values the value area holds
  bool kind_flag[4] = {};
  int first = 0;          // UPDISP registration of a pair's first variable
  bool overflow = false;  // a value would lie beyond the value area
};
// Element (r, c) of the packed lower triangle ISP.
std::int32_t& phi_element(std::int32_t* isp, int r, int c);
// Index (from 1) of variable `number` of `kind` (1-4) among the current
// group's independent variables (V's, F's, E's, D's); 0 when not one.
int independent_index(const Run& run, int kind, int number);
// Place (from 1) of `number` in the group's dependent V's (kind 1) or F's
// (kind 2); 0 when not there.
int dependent_place(const Run& run, int kind, int number);
// The analyses with a mean structure (IANALY 1, 3, 9, 12).
bool mean_structure_analysis(const Run& run);
void DCISGB(Run& run, const SectionStatements& eq, const char* labels, int nlab, int ninteract,
            const std::int32_t* interactions, std::int32_t* marks);
void DCRSGB(Run& run, const SectionStatements& eq, const char* labels, int nlab, std::int32_t* marks);
void DEISP(Run& run, std::int32_t* isp, double* values, const SectionStatements& s, int mode,
           const LabelTableView& table, const std::int32_t* marks, int ninteract, const double* stage1,
           PhiDecoding& state);
void GETISP(Run& run, std::int32_t* isp, double* values, int length, const char* text, int mode,
            const LabelTableView& table, const std::int32_t* marks, int ninteract, PhiDecoding& state);
void UPDISP(Run& run, std::int32_t* isp, int free, int kind, int& first, int& second, int number, int mode,
            PhiDecoding& state);
void ARISP(Run& run, std::int32_t* isp, double* values, const std::int32_t* marks, int ninteract,
           PhiDecoding& state);
void AUXISP(Run& run, std::int32_t* isp, double* values, PhiDecoding& state);
// Where DEISGB writes its values: after the Phi values, `room` of them.
struct ValueArea {
  double* values = nullptr;
  int room = 0;
};
// The group's interaction records: `count` of them at `records`.
struct InteractionTerms {
  const std::int32_t* records = nullptr;
  int count = 0;
};
// DEISGB: /EQUATIONS into ISG (M x N) and ISB (M x M), column-major, with the
// values in `area`. False when the values do not fit in the value area.
bool DEISGB(Run& run, std::int32_t* isg, std::int32_t* isb, const ValueArea& area, const SectionStatements& s,
            const LabelTableView& table, const InteractionTerms& terms, std::int32_t* indicators,
            const double* stage1, std::int32_t* modpairs);
void ARISGB(Run& run, std::int32_t* isg, std::int32_t* isb, double* values, int nwritten);
bool AUXISG(Run& run, std::int32_t* isg, double* values, int& j, int value_room);
// INTSYN: /INTERACTION into `records` (4 words each) and `coefficients` (2
// each); returns the number of records.
int INTSYN(Run& run, const SectionStatements& s, std::int32_t* records, double* coefficients, int nlab,
           const char* labels, int ndata);

}  // namespace zav
