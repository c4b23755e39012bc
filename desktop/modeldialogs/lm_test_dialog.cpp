/*
 * Edits the Lagrange Multiplier test section of one group through a main dialog and two
 * subdialogs. The main dialog holds the submatrix switches in m_switches until ReadControls stores
 * them, while the process choice goes straight into the working copy's record. Its two buttons
 * open the subdialogs on the group of that working copy, together with the group's equation table.
 * One subdialog collects single fixed parameters in list 0; the other collects blocks of variables
 * in list 1 and lags in list 2, and keeps flags for the variables and lags already taken.
 */
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "common/equation_tables.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

using namespace dialog_controls;
using namespace section_parts;

namespace {

// The order matters: index k picks the name here, the control id in kSetBoxes, the slot in
// m_switches and the switch in the record, so all of them must change together. Entries 0 to 9
// start with P, 10 to 17 with G and 18 to 21 with B, which is why the constructor inserts its
// headings at 10 and 18.
const char* const kSetNames[LMTestRecord::kSetMatrixCount] = {
    "PVV", "PFV", "PFF", "PEV", "PEF", "PEE", "PDV", "PDF", "PDE", "PDD", "GVV",
    "GVF", "GVE", "GVD", "GFV", "GFF", "GFE", "GFD", "BVV", "BVF", "BFV", "BFF"};
// The ids skip 1063 and 1072, so a control id cannot be computed from k and has to be looked up
// here.
const int kSetBoxes[LMTestRecord::kSetMatrixCount] = {1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060,
                                                      1061, 1062, 1064, 1065, 1066, 1067, 1068, 1069,
                                                      1070, 1071, 1073, 1074, 1075, 1076};

// Submatrix switch k of the record.
model_field::I16 set_switch_field(int k) {
  // The switches lie next to each other as 16-bit values, hence the step of 2: switch 3 starts 6
  // bytes after lmSetMatrices.
  return model_field::I16{LMTestRecord::lmSetMatrices + 2 * static_cast<std::size_t>(k)};
}
std::int16_t set_switch(const ModelGroupRecord& r, int k) { return get(r, set_switch_field(k)); }
void store_switch(ModelGroupRecord& r, int k, std::int16_t v) { set(r, set_switch_field(k), v); }

// The code names of `count` label entries.
std::vector<std::string> codes(const std::vector<LabelEntry>& labels, int count) {
  std::vector<std::string> out;
  // The count comes from the table's dimensions and may exceed the labels present; the second test
  // then ends the loop early, so the result can be shorter than count.
  for (int i = 0; i < count && static_cast<std::size_t>(i) < labels.size(); ++i)
    out.push_back(labels[static_cast<std::size_t>(i)].code_name());
  return out;
}

void fill_texts(QListWidget* list, const std::vector<std::string>& texts) {
  list->clear();
  for (const std::string& t : texts) list->addItem(QString::fromLatin1(t.c_str()));
}

}  // namespace

dlgZAVLMtest::dlgZAVLMtest(QWidget* parent) : CZAVSectionDialogOf(6205, parent) {
  using namespace LMTestRecord;
  QBoxLayout* layout = column(this, QStringLiteral("Build LMtest"));
  // A function rather than a reference, so the record is looked up through workingCopy at each
  // call and not fixed while the dialog is being constructed.
  const RecordAccess rec = [this]() -> ModelGroupRecord& { return workingCopy->record(); };
  m_on = check(this, 1052, QStringLiteral("Do you want ZAV to perform Lagrange Multiplier tests ?"));
  layout->addWidget(m_on);
  // The callback runs Enable, so the dependent controls follow the switch as it is changed.
  bind_switch(m_on, this, rec, lmTestOn, [this](int) { Enable(); });
  layout->addWidget(group(this, 40, QStringLiteral("Process Control for LMtest ")));
  m_process = {{radio(this, 1047, QStringLiteral("Simultaneous Process")), 0},
               {radio(this, 1048, QStringLiteral("Sequential Process")), 1},
               {radio(this, 1049, QStringLiteral("Separate Process")), 2}};
  for (const RadioChoice& c : m_process) layout->addWidget(c.button);
  bind_radios(m_process, this,
              [this](int v) { set(workingCopy->record(), lmProcess, static_cast<std::int16_t>(v)); });
  layout->addWidget(group(this, 41, QStringLiteral("Groups of fixed parameters to be tested")));
  m_setOn = check(this, 1051, QStringLiteral("Test Groups of Fixed Parameters"));
  layout->addWidget(m_setOn);
  bind_switch(m_setOn, this, rec, lmSetOn, [this](int) { Enable(); });
  layout->addWidget(label(this, 42, QStringLiteral("Variance/Covariance Matrix")));
  for (int k = 0; k < kSetMatrixCount; ++k) {
    if (k == 10) layout->addWidget(label(this, 43, QStringLiteral("Dependent <- Independent Var.")));
    if (k == 18) layout->addWidget(label(this, 44, QStringLiteral("Dependent <- Dependent Var.")));
    QCheckBox* b = check(this, kSetBoxes[k], QString::fromLatin1(kSetNames[k]));
    m_boxes[static_cast<std::size_t>(k)] = b;
    layout->addWidget(b);
    // m_switches holds the real state and the box only shows it. Any nonzero value goes to 0, and
    // only 1 shows as checked: a stored 2 appears unchecked, the first click makes it 0 and leaves
    // the box unchecked, and the next makes it 1 and checks it.
    connect(b, &QAbstractButton::clicked, this, [this, k, b](bool) {
      std::int16_t& s = m_switches[static_cast<std::size_t>(k)];
      s = s == 0 ? 1 : 0;
      b->setChecked(s == 1);
    });
  }
  m_fixedButton = button(this, 33, QStringLiteral("Test Individual Fixed Parameters"));
  m_blockButton = button(this, 34, QStringLiteral("Build BLOCK and LAG"));
  layout->addWidget(m_fixedButton);
  layout->addWidget(m_blockButton);
  // Both subdialogs are started the same way. The table has to be set before the dialog is
  // initialised and shown, because their FillControls methods build the lists from it. The record
  // attached is that of the working copy, so a subdialog starts from what has been chosen here so
  // far.
  const auto runSub = [this](LMTestSubDialog& sub) {
    sub.attach_record(&workingCopy->group());
    sub.table = equations(workingCopy->group().group_number());
    sub.OnInitDialog();
    run_modal(sub);
  };
  connect(m_fixedButton, &QPushButton::clicked, this, [this, runSub] {
    dlgZAVLMtestFixedParameters sub(this);
    runSub(sub);
  });
  connect(m_blockButton, &QPushButton::clicked, this, [this, runSub] {
    dlgZAVLMtestBlock sub(this);
    runSub(sub);
  });
  finish(this, layout);
}

// Applies two levels of dependence read from the record: the process buttons and the group switch
// need the test switch, and the submatrix boxes need both switches. With the test on and the group
// switch off, the process can be chosen but no box can be clicked.
void dlgZAVLMtest::Enable() {
  const ModelGroupRecord& r = workingCopy->record();
  const bool on = get(r, LMTestRecord::lmTestOn) == 1;
  m_setOn->setEnabled(on);
  for (const RadioChoice& c : m_process) c.button->setEnabled(on);
  const bool sets = on && get(r, LMTestRecord::lmSetOn) == 1;
  for (QCheckBox* b : m_boxes) b->setEnabled(sets);
}

void dlgZAVLMtest::FillControls() {
  using namespace LMTestRecord;
  const ModelGroupRecord& r = workingCopy->record();
  // The raw value is kept beside the check mark, so a switch that is not clicked goes back to the
  // record unchanged even if it is neither 0 nor 1.
  for (int k = 0; k < kSetMatrixCount; ++k) {
    m_switches[static_cast<std::size_t>(k)] = set_switch(r, k);
    m_boxes[static_cast<std::size_t>(k)]->setChecked(m_switches[static_cast<std::size_t>(k)] == 1);
  }
  m_on->setChecked(get(r, lmTestOn) == 1);
  m_setOn->setChecked(get(r, lmSetOn) == 1);
  set_radio(m_process, get(r, lmProcess));
  // On opening the submatrices follow the test switch alone.
  const bool on = get(r, lmTestOn) == 1;
  m_setOn->setEnabled(on);
  for (const RadioChoice& c : m_process) c.button->setEnabled(on);
  for (QCheckBox* b : m_boxes) b->setEnabled(on);
}

// Only the submatrix switches need copying here; the process choice was stored when its button was
// clicked.
bool dlgZAVLMtest::ReadControls() {
  for (int k = 0; k < LMTestRecord::kSetMatrixCount; ++k)
    store_switch(workingCopy->record(), k, m_switches[static_cast<std::size_t>(k)]);
  return true;
}

dlgZAVLMtestFixedParameters::dlgZAVLMtestFixedParameters(QWidget* parent) : LMTestSubDialog(6206, parent) {
  using namespace LMTestRecord;
  QBoxLayout* layout = column(this, QStringLiteral("LMtest on Individual Fixed Parameters"));
  const char* const lines[] = {"Select a matrix where the parameter comes from.",
                               "The variables which define this parameter will be",
                               "listed in the two list boxes on the left.  Select",
                               "one variable from each list box.  The resulting fixed",
                               "parameter will be put in the parameter list box."};
  for (int k = 0; k < 5; ++k) layout->addWidget(label(this, 30 + k, QString::fromLatin1(lines[k])));
  m_hierarchical = check(this, 119, QStringLiteral("Test parameters in the order they are generated"));
  layout->addWidget(m_hierarchical);
  bind_switch(
      m_hierarchical, this, [this]() -> ModelGroupRecord& { return workingCopy->record(); }, lmHierarchical);
  layout->addWidget(group(this, 35, QStringLiteral("Fixed parameters to be tested")));
  m_matrices = {{radio(this, 116, QStringLiteral("Parameters in PHI matrix")), 0},
                {radio(this, 117, QStringLiteral("Parameters in GAMMA matrix")), 1},
                {radio(this, 118, QStringLiteral("Parameters in BETA matrix")), 2}};
  for (const RadioChoice& c : m_matrices) layout->addWidget(c.button);
  // Changing the matrix refills both lists, so a selection made for the previous matrix cannot be
  // carried over to the new one.
  bind_radios(m_matrices, this, [this](int m) { ChooseMatrix(m); });
  layout->addWidget(label(this, 21, QStringLiteral("Dependent")));
  layout->addWidget(label(this, 106, QStringLiteral("Independent")));
  layout->addWidget(m_leftList = list(this, 110));
  // Add uses just the first selected row of either list, so one parameter is named at a time.
  m_leftList->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(label(this, 112, QStringLiteral("<---")));
  layout->addWidget(label(this, 113, QStringLiteral("<-->")));
  layout->addWidget(label(this, 22, QStringLiteral("Dependent")));
  layout->addWidget(label(this, 108, QStringLiteral("Independent")));
  layout->addWidget(m_rightList = list(this, 111));
  m_rightList->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(label(this, 36, QStringLiteral("Parameters to be tested")));
  layout->addWidget(m_apriori = list(this, 115, QStringLiteral("Parameters to be tested")));
  QPushButton* add = button(this, 114, QStringLiteral(">"));
  QPushButton* remove = button(this, 120, QStringLiteral("<"));
  layout->addWidget(add);
  layout->addWidget(remove);
  connect(add, &QPushButton::clicked, this, [this] { Add(); });
  connect(remove, &QPushButton::clicked, this, [this] { remove_selected(m_apriori, workingCopy->list(0)); });
  finish(this, layout);
}

void dlgZAVLMtestFixedParameters::FillApriori() { fill_entries(m_apriori, workingCopy->list(0)); }

void dlgZAVLMtestFixedParameters::FillControls() {
  // The dialog opens on matrix 0, whose rows and columns are both independent variables; that is
  // why the two lists receive the same names below. m_matrix must agree with the radio button,
  // since Add decides by it.
  set_radio(m_matrices, 0);
  m_matrix = 0;
  m_hierarchical->setChecked(get(workingCopy->record(), LMTestRecord::lmHierarchical) == 1);
  const std::vector<std::string> independent =
      table ? codes(table->independentLabels, table->gammaColumns) : std::vector<std::string>{};
  fill_texts(m_leftList, independent);
  fill_texts(m_rightList, independent);
  FillApriori();
}

// Sets the captions and lists for matrix m: 0 pairs independent with independent, 1 dependent with
// independent, and 2 dependent with dependent. The left list gives the matrix row and the right
// list the column. The captions change even without a table, but the lists are then left as they
// are.
void dlgZAVLMtestFixedParameters::ChooseMatrix(int m) {
  m_matrix = m;
  const auto text = [this](int id, const char* t) {
    // Finds a label by its object name, which has to be the control id written in decimal; an id
    // that is not found is skipped.
    if (QLabel* l = findChild<QLabel*>(QString::number(id))) l->setText(QString::fromLatin1(t));
  };
  text(21, m == 0 ? "Independent" : "Dependent");
  text(22, m == 2 ? "Dependent" : "Independent");
  text(112, m == 0 ? "<-->" : "<--");
  if (!table) return;
  const std::vector<std::string> independent = codes(table->independentLabels, table->gammaColumns);
  const std::vector<std::string> dependent = codes(table->dependentRowLabels, table->gammaRows);
  fill_texts(m_leftList, m == 0 ? independent : dependent);
  fill_texts(m_rightList, m == 2 ? dependent : independent);
}

// Names the parameter at the crossing of the two selected rows and appends it to list 0, unless
// the model already estimates it freely. List rows serve directly as matrix indices, so the lists
// must keep the label order that ChooseMatrix and FillControls give them.
void dlgZAVLMtestFixedParameters::Add() {
  const std::vector<int> left = selected_rows(m_leftList);
  const std::vector<int> right = selected_rows(m_rightList);
  if (left.empty() || right.empty()) {
    message_box(11618);
    return;
  }
  if (!table) return;
  int a = left[0], b = right[0];
  const std::string la = m_leftList->item(a)->text().toStdString();
  const std::string lb = m_rightList->item(b)->text().toStdString();
  bool free = false;
  std::string pair;
  // The pair is named by the code names the lists show: the command text
  // has no label for the constant, and a sheet name can read as a code.
  if (m_matrix == 0) {
    // This matrix is symmetric, so the pair is turned to put the larger index first. Left row 0
    // and right row 2 become a = 2 and b = 0: the cell read is variance(3, 1), counted from 1, and
    // the right-hand name comes first in the pair. Equal rows name a variance and need no swap.
    const bool swap = a < b;
    if (swap) std::swap(a, b);
    const TermCell* cell = table->variance(a + 1, b + 1);
    // A missing cell counts as not free, so its parameter can be tested.
    free = cell && cell->state == kStateFree;
    pair = "(" + (swap ? lb : la) + "," + (swap ? la : lb) + ")";
  } else {
    // This local reference hides the helper function codes() within the branch.
    const std::vector<std::int32_t>& codes = m_matrix == 1 ? table->gammaCodes : table->betaCodes;
    const int width = m_matrix == 1 ? table->gammaColumns : table->betaColumns;
    // The code matrices are stored row by row: with 4 columns, row 2 and column 1 give index 9. A
    // code of 1 or more marks a free parameter, and an index beyond the matrix counts as fixed.
    const std::size_t at =
        static_cast<std::size_t>(a) * static_cast<std::size_t>(width) + static_cast<std::size_t>(b);
    free = at < codes.size() && codes[at] >= 1;
    pair = "(" + la + "," + lb + ")";
  }
  if (free) {
    message_box(11612);
    return;
  }
  append_entry(workingCopy->list(0), pair, 0);
  FillApriori();
}

bool dlgZAVLMtestFixedParameters::ReadControls() {
  set(workingCopy->record(), LMTestRecord::lmAprioriOn, 1);
  return true;
}

dlgZAVLMtestBlock::dlgZAVLMtestBlock(QWidget* parent) : LMTestSubDialog(6207, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("Build BLOCK and LAG in LMtest"));
  const char* const lines[] = {"Select the variables to be put into the same block.",
                               "Press the '>' button to complete this block.  Repeat",
                               "this procedure until all blocks are specified.",
                               "Use the same method to select time lags."};
  for (int k = 0; k < 4; ++k) layout->addWidget(label(this, 20 + k, QString::fromLatin1(lines[k])));
  layout->addWidget(label(this, 24, QStringLiteral("Variable List")));
  layout->addWidget(m_variables = list(this, 5, QStringLiteral("Variable List")));
  QPushButton* blockIn = button(this, 112, QStringLiteral(">"));
  QPushButton* blockOut = button(this, 113, QStringLiteral("<"));
  layout->addWidget(blockIn);
  layout->addWidget(blockOut);
  layout->addWidget(label(this, 25, QStringLiteral("BLOCK List")));
  layout->addWidget(m_blocks = list(this, 108, QStringLiteral("BLOCK List")));
  m_blocks->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(label(this, 26, QStringLiteral("Lags")));
  layout->addWidget(m_lags = list(this, 110, QStringLiteral("Lags")));
  QPushButton* lagIn = button(this, 114, QStringLiteral(">"));
  QPushButton* lagOut = button(this, 115, QStringLiteral("<"));
  layout->addWidget(lagIn);
  layout->addWidget(lagOut);
  layout->addWidget(label(this, 27, QStringLiteral("Lag used")));
  layout->addWidget(m_used = list(this, 117, QStringLiteral("Lag used")));
  // A block is written as text from the selected names, such as "(V1,F2)". It is stored before the
  // refills, because FillLags derives the number of lags from the stored blocks, and MarkBlock
  // must precede FillVariables so that the names just used leave the variable list.
  connect(blockIn, &QPushButton::clicked, this, [this] {
    const std::vector<int> rows = selected_rows(m_variables);
    if (rows.empty()) {
      message_box(QStringLiteral(" No variables were selected !"));
      return;
    }
    std::string block = "(";
    for (std::size_t k = 0; k < rows.size(); ++k)
      block += (k ? "," : "") + m_variables->item(rows[k])->text().toStdString();
    block += ")";
    append_entry(workingCopy->list(1), block, 0);
    MarkBlock(block, true);
    FillVariables();
    FillLags();
  });
  connect(blockOut, &QPushButton::clicked, this, [this] {
    const std::vector<int> rows = selected_rows(m_blocks);
    if (rows.empty()) {
      message_box(QStringLiteral(" No block was selected !"));
      return;
    }
    NamedEntryList& blocks = workingCopy->list(1);
    if (rows[0] < count_entries(blocks)) {
      // The text is read from the stored entry, so the variables have to be released before the
      // entry is erased. FillVariables then offers them again.
      MarkBlock(blocks[static_cast<std::size_t>(rows[0])].text, false);
      blocks.erase(blocks.begin() + rows[0]);
    }
    FillLags();
    FillVariables();
  });
  connect(lagIn, &QPushButton::clicked, this, [this] {
    const std::vector<int> rows = selected_rows(m_lags);
    if (rows.empty()) {
      message_box(QStringLiteral(" No lags were selected !"));
      return;
    }
    // The lag number is both the entry's text and its kind; the kind is what lagOut and
    // FillControls use to find it again. The lists are refilled only after the loop, since
    // clearing them earlier would make the remaining row numbers invalid.
    for (int row : rows) {
      const int lag = m_lags->item(row)->text().toInt();
      if (lag >= 0 && static_cast<std::size_t>(lag) < m_lagUsed.size())
        m_lagUsed[static_cast<std::size_t>(lag)] = 1;
      append_entry(workingCopy->list(2), m_lags->item(row)->text().toStdString(), lag);
    }
    FillLags();
  });
  connect(lagOut, &QPushButton::clicked, this, [this] {
    const std::vector<int> rows = selected_rows(m_used);
    if (rows.empty()) {
      message_box(QStringLiteral(" No lags were selected !"));
      return;
    }
    for (int row : rows) {
      const int lag = m_used->item(row)->text().toInt();
      // Removal goes by lag number and not by row, so the order of the stored list need not match
      // the order shown.
      remove_entries_by_kind(workingCopy->list(2), lag);
      if (lag >= 0 && static_cast<std::size_t>(lag) < m_lagUsed.size())
        m_lagUsed[static_cast<std::size_t>(lag)] = 0;
    }
    FillLags();
  });
  finish(this, layout);
}

// Splits a block's text into names and sets or clears the flag of each name found in m_codes;
// other names are ignored. For "(V1,F2)" the scan starts after the bracket, takes V1 at the comma
// and F2 at the closing bracket, then stops.
void dlgZAVLMtestBlock::MarkBlock(const std::string& block, bool inBlock) {
  std::string piece;
  for (std::size_t k = 1; k <= block.size(); ++k) {
    // The scan runs one step past the end and treats that as a closing bracket, so the last name
    // is still taken when the text lacks one.
    const char c = k < block.size() ? block[k] : ')';
    if (c == ',' || c == ')') {
      for (std::size_t v = 0; v < m_codes.size(); ++v)
        if (m_codes[v] == piece) m_inBlock[v] = inBlock ? 1 : 0;
      piece.clear();
      if (c == ')') break;
    } else {
      piece += c;
    }
  }
}

// Lists just the variables that are in no block, so a variable cannot be picked for a second one.
void dlgZAVLMtestBlock::FillVariables() {
  m_variables->clear();
  for (std::size_t v = 0; v < m_codes.size(); ++v)
    if (!m_inBlock[v]) m_variables->addItem(QString::fromLatin1(m_codes[v].c_str()));
}

void dlgZAVLMtestBlock::FillLags() {
  fill_entries(m_blocks, workingCopy->list(1));
  const int blocks = count_entries(workingCopy->list(1));
  if (blocks < 2) return;
  m_lags->clear();
  m_used->clear();
  // The lags on offer run from 0 to one less than the number of blocks: three blocks give 0, 1 and
  // 2. Each goes into the used or the unused list according to its flag.
  for (int lag = 0; lag < blocks; ++lag) {
    const bool used =
        static_cast<std::size_t>(lag) < m_lagUsed.size() && m_lagUsed[static_cast<std::size_t>(lag)];
    (used ? m_used : m_lags)->addItem(QString::number(lag));
  }
}

void dlgZAVLMtestBlock::FillControls() {
  m_codes.clear();
  if (table) {
    // Exactly the model's measured variables and factors: the dependent
    // ones, then the independent ones, never the constant or a residual.
    const std::size_t n = static_cast<std::size_t>(table->measuredCount + table->factorCount);
    const auto take = [this, n](const std::string& code) {
      const bool vf = !code.empty() && (code[0] == 'V' || code[0] == 'F') && code != "V999";
      // A name can occur among both the dependent and the independent labels; it is kept once, at
      // its first place. Dependent V1 and V2 with independent V1, F1 and V999 give V1, V2, F1,
      // provided n is at least 3.
      if (vf && m_codes.size() < n && std::find(m_codes.begin(), m_codes.end(), code) == m_codes.end())
        m_codes.push_back(code);
    };
    for (const std::string& c : codes(table->dependentRowLabels, table->gammaRows)) take(c);
    for (const std::string& c : codes(table->independentLabels, table->gammaColumns)) take(c);
  }
  // Both flag arrays take their size from m_codes, so they are set up after it is complete and
  // before any mark is made. m_lagUsed has at least one slot, which keeps lag 0 valid even without
  // variables.
  m_inBlock.assign(m_codes.size(), 0);
  m_lagUsed.assign(std::max<std::size_t>(m_codes.size(), 1), 0);
  if (get(workingCopy->record(), LMTestRecord::lmBlockOn) == 1) {
    // The flags are not stored themselves; they are rebuilt from the block texts and from the
    // kinds of the lag entries. This has to happen before the lists are filled, because they show
    // the flags.
    for (const NamedEntry& e : workingCopy->list(1)) MarkBlock(e.text, true);
    for (const NamedEntry& e : workingCopy->list(2))
      if (e.kind >= 0 && static_cast<std::size_t>(e.kind) < m_lagUsed.size())
        m_lagUsed[static_cast<std::size_t>(e.kind)] = 1;
  }
  FillLags();
  FillVariables();
}

// With this switch at 1, the next opening rebuilds the flags from the stored blocks and lags.
bool dlgZAVLMtestBlock::ReadControls() {
  set(workingCopy->record(), LMTestRecord::lmBlockOn, 1);
  return true;
}
