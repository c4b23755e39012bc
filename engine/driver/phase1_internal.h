// The state that the three parts of phase 1 (SAVE1) share: the running
// positions in the regions the driver handed over, the current group's
// views of its code block, statements and label table, and the group's
// data-area regions. Inside engine/driver only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/run.h"
#include "datain/sample_moments.h"
#include "driver/passes.h"
#include "driver/services.h"
#include "reader/model_sections.h"

namespace zav::phase1_detail {

// Where a step of the phase goes next.
enum class Flow {
  Next,        // the next step of the group
  EndPhase,    // phase 1 ends (through its end checks)
  NextGroup,   // the group ends; the phase goes on with the next group
  Tables,      // straight to the model tables of the group
  Accounting,  // straight to the accounting of the group
  ItemSave,    // the data pass goes on at its item save
};

// The data area of a group, from word `pos` of `work` (positions in words
// of `work`, 0-based): region k starts at region[k] (k 1..27) and
// region[28] is the end.
struct DataArea {
  std::int64_t region[29] = {};
  std::int64_t start(int k) const { return region[k]; }
  std::int64_t end() const { return region[28]; }
};

struct Phase1Context {
  Run& run;
  Phase1Arguments& a;
  ServiceTable& svc;

  int g = 1;  // the current group
  // Running positions over the groups.
  std::int64_t block = kFirstBlockWord;  // the group's directory block (word of STMDIR)
  std::int64_t text = 0;                 // characters of CMDTXT before the group's text
  std::int64_t code = 0;                 // words of `codes` before the group's ISP
  std::int64_t moment = 0;               // reals of `moments` before the group's moments
  std::int64_t weight = 0;               // reals of `weights` before the group's weight matrix
  std::int64_t statistic = 0;            // reals of each statistics vector before the group's part
  std::int64_t label = 0;                // entries of the label list before the group's part
  std::int64_t simvar = 0;               // entries of the simulation vectors before the group's part
  std::int64_t interaction = 0;          // words of `interactions` before the group's count word
  std::int64_t intvalue = 0;             // reals of `intvalues` before the group's values
  std::int64_t constraint_text = 0;      // CMDTXT position of the group's CONSTRAINTS statements
  std::int64_t diagram_text = 0;         // CMDTXT position of the group's DIAGRAM statements

  // The group's sizes and views.
  int p = 0;            // moment variables of the group
  std::int64_t P2 = 0;  // p(p+1)/2
  std::int32_t* isp = nullptr;
  std::int32_t* isg = nullptr;
  std::int32_t* isb = nullptr;
  LabelTableView labels;
  int nrecords = 0;  // the group's interaction records
  bool crb = false;  // the group runs the case-robust bootstrap
  bool kurtosis_section = false;
  std::int64_t pos = 0;            // first word of the group's data area in `work` (0-based)
  DataArea area;                   // the regions of the raw-data or matrix layout
  bool matrix_layout = false;      // the area holds the matrix-input regions
  std::int32_t* format = nullptr;  // the compiled data FORMAT of the group (IFMT 2)
  bool matrix_read = false;        // SELMAT has read a matrix in this phase
  CaseLoopData cases;              // what the case loop left (pointers into WORK only are used)
  int saturation = 0;              // ERRMOM's word over the groups of the job
  bool order_given = false;        // group 1 gave OR= (the Guttman order)
  // The last group's block, text and label table, for the steps after it.
  std::int64_t last_block = kFirstBlockWord, last_text = 0;
  LabelTableView last_labels;
  double kappa = 0.0;                // KAPPA of the group's /SPECIFICATIONS
  int first_thresholds = 0;          // group 1's number of thresholds
  int kept_ivb = 0;                  // group 1's IVB after its /SPECIFICATIONS
  std::int64_t constraint_rows = 0;  // constraint rows of the earlier groups
  // Each CV/RM group's generated constraint statements (entry g - 1), which
  // the mixture start writes again along a component's computed order.
  std::vector<SectionStatements> generated;
  // The N letter's generated /DEFINE section of each group (entry g - 1)
  // and the group's labels: each group's constraints name its own
  // parameters.
  std::vector<SectionStatements> generated_define;
  std::vector<LabelTableView> generated_labels;
  std::int64_t case_total = 0;  // cases of the groups so far
  // The OR= chain of the group's /SPECIFICATIONS, by V number (read by GUTCOR).
  std::vector<std::int32_t> orderchain = std::vector<std::int32_t>(1000);

  Phase1Context(Run& r, Phase1Arguments& args, ServiceTable& s) : run(r), a(args), svc(s) {}

  std::int32_t& dir_word(std::int64_t k) { return run.WORK.I(static_cast<std::int64_t>(run.DIRPOS) + k - 1); }
  GroupBlockView view() { return GroupBlockView{&dir_word(block), run.CMDTXT.data() + text}; }
  SectionStatements statements(int slot) { return section_statements(view(), slot); }
  SectionStatements statements_of_last(int slot) {
    return section_statements(GroupBlockView{&dir_word(last_block), run.CMDTXT.data() + last_text}, slot);
  }
  // The group's part of the label list (8 characters an entry) in CMDTXT.
  char* label_list() { return run.CMDTXT.data() + a.labellist - 1 + 8 * label; }
  double* group_moments() { return a.moments + moment; }
  double* group_weights() { return a.weights + weight; }
  // A pointer to word k (0-based) of the phase's work region.
  std::int32_t* work_at(std::int64_t k) { return a.work + k; }
  double* reals_in_work(std::int64_t k) { return reals_at(run, a.work_word + real_word(k)); }
  // The first word at or after k (0-based in `work`) where an 8-byte real may start.
  std::int64_t real_word(std::int64_t k) const { return real_start(a.work_word + k) - a.work_word; }
};

// The group's state made fresh before its section pass.
void start_group(Phase1Context& c);

// Phase 1's parts, group by group.
Flow section_pass(Phase1Context& c);  // phase1_sections.cpp
Flow data_pass(Phase1Context& c);     // phase1_data.cpp
Flow reading_loop(Phase1Context& c);  // phase1_data.cpp: the raw data read (again)
Flow item_save(Phase1Context& c);     // phase1_data.cpp: from the item save on
Flow model_tables(Phase1Context& c);  // phase1_tables.cpp
// `full` false after a group that ended early: only the positions advance.
void accounting(Phase1Context& c, bool full);  // phase1_tables.cpp
void end_of_phase(Phase1Context& c);           // phase1_tables.cpp: after the last group
void end_checks(Phase1Context& c);             // phase1_tables.cpp: on every way out
// The memory message for a step that needs `end` words of `work`.
void memory_message(Phase1Context& c, std::int64_t end);
// The group's simulation words 1 and 2, and word 3.
void store_simulation_words(Run& run, int g);
void store_simulation_word3(Run& run, int g);
// The group's option word from the current settings.
std::int32_t option_word(const Run& run);
// An ERROR through the gate after an empty line; NERR + 1.
void phase_error(Run& run, int number, std::initializer_list<std::string> lines);

}  // namespace zav::phase1_detail
