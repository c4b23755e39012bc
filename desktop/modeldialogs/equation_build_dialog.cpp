/*
 * Runs the Build Equations command: it collects the build type and counts for a group, lays out
 * that group's term table and hands it to the equation grid. run_equations_command() walks the
 * groups in order, or edits just the current one once modelBuilt is set. CBuildEquation::accept()
 * checks the input, fills the variable map, calls PrepareTable() and ends in RunGrid(). The map
 * must be filled first, because the table is sized from it. The dialogs write into the document's
 * own tables, so a cancelled grid leaves its cells behind until the cleanup at the end of the
 * command.
 */
#include "modeldialogs/equation_build_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/byte_codec.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "documents/model_document.h"
#include "documents/sheet_data_header.h"
#include "documents/text_views.h"
#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/modeldialogs.h"
#include "modeldialogs/specifications_dialog.h"
#include "modeldialogs/variance_dialog.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "services/number_checks.h"
#include "services/parameter_pair_lists.h"
#include "statistics/library/statistics_state.h"

using namespace dialog_controls;
namespace S = SpecificationsRecord;
namespace B = EquationBuildSettings;
namespace H = GroupRecordHeader;

namespace {

constexpr int kCompareNeedsGroups = 11609, kContinueBuilding = 11614, kStructureChange = 11622,
              kMeanChange = 11623;

// Gives the 1-based numbers 1..n, so 3 yields 1, 2, 3. The clamp turns a negative count into an
// empty list; without it the cast to size_t would ask for a huge one.
std::vector<std::int32_t> one_to(int n) {
  std::vector<std::int32_t> v(static_cast<std::size_t>(std::max(0, n)));
  std::iota(v.begin(), v.end(), 1);
  return v;
}

bool has_bit(const ModelGroupRecord& r, std::uint32_t bit) {
  return (static_cast<std::uint32_t>(get(r, S::optionFlags)) & bit) != 0;
}

// A slot with term cells but no labels (a grid never confirmed) is not a
// model: the builder would read it as a half-built group.
bool half_built(const GroupEquationTable& table) {
  return table.has_terms() && (table.independentLabels.empty() || table.varianceCells.empty());
}

}  // namespace

// ---- Build Equations ------------------------------------------------------

CBuildEquation::CBuildEquation(GroupTables tables, QWidget* parent) : QDialog(parent), t(tables) {
  setObjectName(QStringLiteral("6201"));
  setWindowTitle(QStringLiteral("Build Equations"));
  auto* layout = new QVBoxLayout(this);
  m_caption = label(this, 17, QString());
  layout->addWidget(m_caption);
  auto* type = group(this, 15, QStringLiteral("Type of Equation Building"));
  auto* typeLayout = new QGridLayout(type);
  m_adopt = radio(type, 3, QStringLiteral("Adopt Equations from Factor Analysis"));
  m_filterLabel = label(type, 13, QStringLiteral("Factor Loading Filter"));
  m_filter = edit(type, 14, QStringLiteral("Factor Loading Filter"));
  m_create = radio(type, 4, QStringLiteral("Create New Equations"));
  m_variables = edit(type, 7, QStringLiteral("Number of Variables:"));
  m_variables->setReadOnly(true);
  m_factors = edit(type, 9, QStringLiteral("Number of Factors:"));
  m_compare = radio(type, 5, QStringLiteral("Compare Covariance Matrices"));
  typeLayout->addWidget(m_adopt, 0, 0, 1, 2);
  typeLayout->addWidget(m_filterLabel, 1, 0);
  typeLayout->addWidget(m_filter, 1, 1);
  typeLayout->addWidget(m_create, 2, 0, 1, 2);
  typeLayout->addWidget(label(type, 6, QStringLiteral("Number of Variables:")), 3, 0);
  typeLayout->addWidget(m_variables, 3, 1);
  typeLayout->addWidget(label(type, 8, QStringLiteral("Number of Factors:")), 4, 0);
  typeLayout->addWidget(m_factors, 4, 1);
  typeLayout->addWidget(m_compare, 5, 0, 1, 2);
  layout->addWidget(type);
  auto* special = group(this, 16, QStringLiteral("Special Instructions"));
  auto* specialLayout = new QHBoxLayout(special);
  m_means = check(special, 11, QStringLiteral("Structured Means"));
  m_allVariables = check(special, 12, QStringLiteral("Use All Variables"));
  specialLayout->addWidget(m_means);
  specialLayout->addWidget(m_allVariables);
  layout->addWidget(special);
  add_ok_cancel(this, layout);
  on_click(m_adopt, this, [this](QRadioButton*) { SetBuildType(1); });
  on_click(m_create, this, [this](QRadioButton*) { SetBuildType(0); });
  on_click(m_compare, this, [this](QRadioButton*) { SetBuildType(2); });
  // The click flips the stored setting and then sets the box from it, so the two agree whatever
  // state the click itself left in the box.
  on_click(m_means, this, [this](QCheckBox*) {
    set(g(), B::structuredMeans, static_cast<std::int16_t>(get(g(), B::structuredMeans) ? 0 : 1));
    m_means->setChecked(get(g(), B::structuredMeans) != 0);
  });
  // The setting is the inverse of the box: chooseVariables is 0 while "Use All Variables" is
  // checked.
  on_click(m_allVariables, this, [this](QCheckBox*) {
    set(g(), B::chooseVariables, static_cast<std::int16_t>(get(g(), B::chooseVariables) ? 0 : 1));
    m_allVariables->setChecked(get(g(), B::chooseVariables) == 0);
  });
  // Must come last, since Open() writes into the controls created above.
  Open();
}

// Stores the type and sets the three buttons from it: 0 creates new equations, 1 adopts them from
// the factor analysis, 2 compares covariance matrices. accept() branches on the stored number, not
// on the buttons.
void CBuildEquation::SetBuildType(int type) {
  set(g(), B::buildType, static_cast<std::int16_t>(type));
  m_adopt->setChecked(type == 1);
  m_create->setChecked(type == 0);
  m_compare->setChecked(type == 2);
}

void CBuildEquation::Open() {
  ModelGroupRecord& G = g();
  ModelGroupRecord& F = f();
  // The means setting is derived afresh from the head group each time the dialog opens, so an
  // earlier choice stored in structuredMeans does not survive by itself.
  const bool means = get(F, S::analysisKind) == 4 || get(F, S::missingMethodCopy) == 1;
  set(G, B::structuredMeans, static_cast<std::int16_t>(means ? 1 : 0));
  m_variables->setText(QString::number(get(G, S::variableCount)));
  const int factors = get(G, B::modelFactorCount);
  m_factors->setText(factors > 0 ? QString::number(factors) : QString());
  m_filter->setText(QStringLiteral("0.5"));
  m_means->setChecked(means);
  // With this multilevel method the choice of variables is switched on in advance, so "Use All
  // Variables" starts unchecked and accept() goes through the selection dialog unless the user
  // checks it.
  if (get(F, S::multilevelOn) && has_bit(F, S::kMultilevelMl))
    set(G, B::chooseVariables, static_cast<std::int16_t>(1));
  const int groups = get(F, H::groupCount);
  m_compare->setEnabled(groups > 1);
  m_allVariables->setChecked(get(G, B::chooseVariables) == 0);
  SetBuildType(get(G, B::buildType));
  CZAVGridDoc* sheet = get_current_data_sheet();
  // Adopting needs a current sheet that carries the factor analysis mark; otherwise the button and
  // its filter are disabled.
  const bool marked = sheet && sheet->m_factorAnalysisMark != 0;
  for (QWidget* w : {static_cast<QWidget*>(m_adopt), static_cast<QWidget*>(m_filterLabel),
                     static_cast<QWidget*>(m_filter)})
    w->setEnabled(marked);
  m_caption->setText(groups > 1 ? t.caption() : QString());
  // For groups after the first, the counts come from the table slot, which run_equations_command()
  // has preset from the previous group. They replace the texts written above.
  if (groups > 1 && get(F, H::groupsSpecified) > 0) {
    const bool muml = get(F, S::multilevelOn) && has_bit(F, S::kMultilevelMuml);
    if (muml) {
      m_variables->setText(QString::number(t.table.measuredCount));
      // Until the model is built, the slot still holds the within level's factor count, so the
      // between level's count is worked out here: one factor per variable plus two sets of the
      // within factors. With 6 variables and 2 factors this shows 10, the minimum that accept()
      // demands.
      m_factors->setText(QString::number(
          get(F, H::modelBuilt) ? t.table.factorCount : t.table.measuredCount + 2 * t.table.factorCount));
      m_means->setChecked(t.table.hasConstant != 0);
    } else if (get(G, S::dataStatus) != 0) {
      m_variables->setText(QString::number(t.table.measuredCount));
      m_factors->setText(QString::number(t.table.factorCount));
      m_means->setChecked(t.table.hasConstant != 0);
    }
  }
}

// Sizes the table for the variables in the map plus nF factors, and keeps existing cells when the
// shape is unchanged. A fresh table of a later group is then seeded from the previous group, so
// that group's slot has to be complete before this runs.
void CBuildEquation::PrepareTable(int nF, bool means) {
  GroupEquationTable& table = t.table;
  const int nV = t.nV();
  table.workBuffer.clear();
  table.variableNumbers.clear();
  const int constant = means ? 1 : 0;
  const int R = nV + nF + 1, W = R + constant;
  // The cells live in one flat array whose row length depends on all three counts. If any of them
  // changes, old cells would land in the wrong row or column, so the table is rebuilt empty.
  const bool fresh = table.measuredCount != nV || table.factorCount != nF || table.hasConstant != constant ||
                     !table.has_terms();
  table.hasConstant = constant;
  if (fresh) {
    table.rebuilt = 1;
    table.varianceCells.clear();
    // The allocation is larger than the grid. For 6 variables, 2 factors and no constant, R and W
    // are both 9, giving 9 * 11 = 99 cells for a grid of 8 rows and 9 columns.
    table.terms.assign(static_cast<std::size_t>(R * (W + 2)), TermCell{});
  } else {
    table.rebuilt = 0;
  }
  table.measuredCount = nV;
  table.factorCount = nF;
  table.variableNumbers.assign(static_cast<std::size_t>(nV), 0);
  ModelGroupRecord& F = f();
  ModelGroupRecord& G = g();
  const int number = t.group.group_number();
  // A table that kept its cells must not be overwritten by the seeding below. The test on number
  // also keeps the index number - 1 from going below zero.
  if (!fresh || get(F, H::groupCount) <= 1 || get(F, H::groupsSpecified) <= 0 || number <= 0) return;
  // The between level has a different shape from the within level, so it is generated rather than
  // copied. Once modelBuilt is set, a fresh table stays empty here.
  if (get(G, S::multilevelOn) && has_bit(G, S::kMultilevelMuml)) {
    if (get(F, H::modelBuilt) == 0) GenerateBetweenLevel();
    return;
  }
  // The previous group's cells, for a table of the same shape only.
  const GroupEquationTable& before = t.contents.equationTables[static_cast<std::size_t>(number - 1)];
  if (before.has_terms() && before.measuredCount == nV && before.factorCount == nF &&
      before.hasConstant == constant) {
    // Taking the smallest of the three sizes keeps the copy inside both arrays.
    const std::size_t n =
        std::min({table.terms.size(), before.terms.size(), static_cast<std::size_t>(R * (W + 1))});
    std::copy_n(before.terms.begin(), n, table.terms.begin());
  }
}

// Builds the between-level table from the within table one slot before it. The factors come in
// three blocks: copies of the pF within factors, one factor for each of the pV variables, and a
// second copy of the pF factors. With 6 variables and 2 factors these are F1-F2, F3-F8 and F9-F10.
// PrepareTable() must have set the new counts and allocated the cells first.
void CBuildEquation::GenerateBetweenLevel() {
  const int number = t.group.group_number();
  const ModelGroup* within = FindGroupRecord(t.contents, number - 1);
  if (!within) return;
  const GroupEquationTable& withinTable = t.contents.equationTables[static_cast<std::size_t>(number - 1)];
  GroupEquationTable& T = t.table;
  const int pV = get(within->record, B::modelVariableCount), pF = get(within->record, B::modelFactorCount);
  // d is the number of variables this level has beyond the within level. They take the first rows,
  // so with nV = 7 and pV = 6 within variable 1 lands in row 2. Adding d to a factor row has the
  // same effect, as pV + d equals nV.
  const int m = T.hasConstant, nV = T.measuredCount, d = nV - pV;
  const int sW = pV + pF + m + 1;
  // The between-level scale of the last group's data file (1 when it
  // cannot be read).
  double c = 1.0;
  if (const ModelGroup* last = FindGroupRecord(t.contents, get(g(), S::groupsEntered) - 1)) {
    CZAVGridDoc sheet;
    if (sheet.ReadWithoutHold(QFile::decodeName(QByteArray::fromStdString(get(last->record, S::dataFile)))))
      c = zav_bytes::get_f64(reinterpret_cast<const std::uint8_t*>(sheet.header().reserved136.data()), 0);
  }
  // Reads the within table by its own row length sW, not that of the new table. An index outside
  // the array gives null, which put() replaces with its fallback state and value.
  const auto source = [&](int i, int j) -> const TermCell* {
    const long at = static_cast<long>(i) * sW + j;
    return at >= 0 && at < static_cast<long>(withinTable.terms.size())
               ? &withinTable.terms[static_cast<std::size_t>(at)]
               : nullptr;
  };
  // Works out the predictor from the target column: the constant first, then the factors, then the
  // measured variables. With a constant and 10 factors, column 1 is the constant, column 11 is F10
  // and column 12 the first variable.
  const auto kind_of_column = [&](int j, TermCell& cell) {
    if (m && j == 1) {
      cell.predictorKind = kKindV;
      cell.predictorNumber = kConstantNumber;
    } else if (j <= m + T.factorCount) {
      cell.predictorKind = kKindF;
      cell.predictorNumber = j - m;
    } else {
      cell.predictorKind = kKindV;
      cell.predictorNumber = j - m - T.factorCount;
    }
  };
  // Copies only the content of a source cell. Its predictor and dependent numbers belong to the
  // within layout, so both are derived again from the target position. A target outside the table
  // is skipped.
  const auto put = [&](int i, int j, const TermCell* from, int state, double value) {
    TermCell* cell = T.term(i, j);
    if (!cell) return;
    if (from) {
      cell->state = from->state;
      cell->value = from->value;
      cell->marked = from->marked;
      cell->cleared32 = from->cleared32;
    } else {
      cell->state = state;
      cell->value = value;
      cell->marked = 0;
      cell->cleared32 = kNoValue;
    }
    kind_of_column(j, *cell);
    cell->dependentKind = i <= nV ? kKindV : kKindF;
    cell->dependentNumber = i <= nV ? i : i - nV;
  };
  const auto zero_intercept = [](const TermCell* s) {
    return s && s->state == kStateFixed && s->value == 0.0;
  };
  // Each within variable keeps its intercept and loads on its own factor pF + i with the fixed
  // weight c. Where the within intercept is fixed at 0, the mean is estimated instead, as a free
  // intercept on that factor.
  for (int i = 1; i <= pV; ++i) {
    if (m) {
      put(i + d, 1, source(i, 1), 0, 0);
      if (zero_intercept(source(i, 1))) put(pV + pF + i + d, 1, nullptr, kStateFree, kNoValue);
    }
    put(i + d, m + pF + i, nullptr, kStateFixed, c);
  }
  // The factor intercepts follow the same rule: one fixed at 0 in the first block frees the
  // intercept of the matching factor in the third block.
  if (m)
    for (int j = 1; j <= pF; ++j) {
      put(pV + j + d, 1, source(pV + j, 1), 0, 0);
      if (zero_intercept(source(pV + j, 1))) put(2 * pV + pF + j + d, 1, nullptr, kStateFree, kNoValue);
    }
  // Every loading is written twice: from the variable on the first-block factor, and from the
  // variable's own factor on the third-block one. With pV = 6 and pF = 2, a loading of V1 on F1
  // reappears as F3 on F9.
  for (int j = 1; j <= pF; ++j)
    for (int i = 1; i <= pV; ++i) {
      put(i + d, m + j, source(i, m + j), 0, 0);
      put(pV + pF + i + d, m + pV + pF + j, source(i, m + j), 0, 0);
    }
  // Paths between factors are repeated within the third block, so F2 on F1 also becomes F10 on F9
  // for 6 variables and 2 factors.
  for (int j = 1; j <= pF; ++j)
    for (int k = 1; k <= pF; ++k) {
      put(pV + j + d, m + k, source(pV + j, m + k), 0, 0);
      put(2 * pV + pF + j + d, m + pV + pF + k, source(pV + j, m + k), 0, 0);
    }
  // Labels of an earlier layout would not match the new cells. They are made again when the grid
  // is confirmed; until then the table counts as half built and is cleared if the user cancels.
  T.independentLabels.clear();
  T.dependentColumnLabels.clear();
}

// Turns the loadings sheet into equations, with a row for each variable and a column for each
// factor. Loadings whose size reaches the filter become terms, and the rest are passed over.
// Returns false, after a message and with nothing changed, when the sheet does not fit the
// variables kept by the factor analysis.
bool CBuildEquation::Adopt() {
  CZAVGridDoc* sheet = get_last_data_sheet();
  const std::vector<std::int32_t>& kept = statistics_state().factor_analysis_variables;
  if (!sheet || kept.empty() || sheet->GetRowCount() != static_cast<int>(kept.size())) {
    message_box(QStringLiteral("Adopting equations needs the loadings sheet of the last factor analysis."));
    return false;
  }
  const int nF = sheet->GetVariableCount(), nV = sheet->GetRowCount();
  // The map is filled before PrepareTable(), which takes the number of variables from it.
  t.map.availableVariables = nV;
  t.map.selectedVariables = kept;
  t.map.factorNumbers = one_to(nF);
  set(g(), B::modelVariableCount, nV);
  set(g(), B::modelFactorCount, nF);
  set(g(), B::built, static_cast<std::int16_t>(1));
  PrepareTable(nF, get(g(), B::structuredMeans) != 0);
  const double filter = get(g(), B::loadingFilter);
  const int m = t.table.hasConstant;
  for (int j = 1; j <= nF; ++j) {
    const std::vector<double> loadings = sheet->ReadNumericColumn(j);
    bool first = true;
    for (int i = 1; i <= nV && i <= static_cast<int>(loadings.size()); ++i) {
      // The sign is ignored: with a filter of 0.5, a loading of -0.62 is used and one of 0.31 is
      // not.
      if (std::fabs(loadings[static_cast<std::size_t>(i - 1)]) < filter) continue;
      TermCell* cell = t.table.term(i, m + j);
      if (!cell) continue;
      cell->marked = 1;
      cell->predictorKind = kKindF;
      cell->predictorNumber = j;
      cell->dependentKind = kKindV;
      cell->dependentNumber = i;
      cell->cleared32 = kNoValue;
      // The first term of each factor is fixed at 1 to give the factor a scale, and the later ones
      // are free. Loadings of 0.3, 0.8 and 0.7 with a filter of 0.5 give no term, a fixed 1 and a
      // free term.
      cell->state = first ? kStateFixed : kStateFree;
      cell->value = first ? 1.0 : kNoValue;
      first = false;
    }
  }
  return true;
}

// Opens the grid on the prepared table and reports whether it was confirmed. The constant has to
// be copied to the covariance table first, because the grid takes its column layout from there.
bool CBuildEquation::RunGrid() {
  t.table.variableNumbers = t.map.selectedVariables;
  set(g(), B::built, static_cast<std::int16_t>(1));
  t.cov.hasConstant = get(g(), B::structuredMeans);
  CEquation grid(t, this);
  if (run_modal(grid) == QDialog::Accepted) return true;
  // After a cancel, build_group() must not go on to the variances dialog.
  t.cov.variancesWanted = 0;
  return false;
}

// Checks the input, asks before discarding existing equations, then prepares the table for the
// chosen build type and opens the grid. Settings are stored along the way, so an early return
// leaves those already written in place while the dialog stays open.
void CBuildEquation::accept() {
  ModelGroupRecord& G = g();
  ModelGroupRecord& F = f();
  const int groups = get(F, H::groupCount);
  if (groups <= 1 && get(G, B::buildType) == 2) {
    message_box(kCompareNeedsGroups);
    return;
  }
  const QString filterText = m_filter->text();
  if (!filterText.isEmpty() && !check_nonnegative_number(filterText)) return;
  set(G, B::loadingFilter, filterText.isEmpty() ? 0.0 : read_real_number(filterText));
  set(G, B::structuredMeans, static_cast<std::int16_t>(m_means->isChecked() ? 1 : 0));
  set(G, B::chooseVariables, static_cast<std::int16_t>(m_allVariables->isChecked() ? 0 : 1));
  const bool means = get(G, B::structuredMeans) != 0;
  // Structured means add a column for the constant, which shifts all the others, so existing cells
  // cannot be kept. Anything but Yes leaves the table alone and returns to the dialog.
  if (t.table.has_terms() && (means ? 1 : 0) != t.table.hasConstant) {
    if (message_box(kMeanChange, MB_YESNO) != IDYES) return;
    clear_data_info_record(t.table);
    if (means)
      set(F, S::analysisKind, static_cast<std::int16_t>(4));
    else if (get(F, S::analysisKind) == 4)
      set(F, S::analysisKind, static_cast<std::int16_t>(0));
  }
  if (m_variables->text().isEmpty()) {
    check_nonnegative_number(m_variables->text());
    return;
  }
  const auto nVarsRead = read_whole_number(m_variables->text(), INT32_MIN, INT32_MAX);
  if (!nVarsRead) {
    message_box(text_number_out_of_range());
    return;
  }
  const int nVars = *nVarsRead;
  if (nVars <= 0) return;
  const bool choose = get(G, B::chooseVariables) != 0;
  const int buildType = get(G, B::buildType);
  const int number = t.group.group_number();
  const ModelGroup* previous = number > 0 ? FindGroupRecord(t.contents, number - 1) : nullptr;
  // An empty selection stands for all available variables, both before the dialog opens and after
  // it closes. Confirming it with nothing chosen therefore selects everything. Returns false when
  // the user cancels.
  const auto select = [&]() {
    if (t.map.selectedVariables.empty()) t.map.selectedVariables = one_to(t.map.availableVariables);
    CEquationSelect dialog(t.map, t.group, this);
    if (run_modal(dialog) != QDialog::Accepted) return false;
    if (t.map.selectedVariables.empty()) t.map.selectedVariables = one_to(t.map.availableVariables);
    return true;
  };
  if (buildType == 0) {
    const QString factorText = m_factors->text();
    if (!factorText.isEmpty() && !check_nonnegative_number(factorText)) return;
    // An empty text means no factors, which gives a model of measured variables only.
    const auto nFRead = factorText.isEmpty() ? std::optional<std::int32_t>(0)
                                             : read_whole_number(factorText, 0, kGroupSlots * 10);
    if (!nFRead) {
      message_box(text_number_out_of_range());
      return;
    }
    const int nF = *nFRead;
    // A between level repeats every within variable and factor.
    if (get(F, S::multilevelOn) && has_bit(F, S::kMultilevelMuml) && number > 0 && previous &&
        get(F, H::modelBuilt) == 0) {
      const int pV = get(previous->record, B::modelVariableCount),
                pF = get(previous->record, B::modelFactorCount);
      // GenerateBetweenLevel() writes rows and columns for all of these factors. A within level of
      // 6 variables and 2 factors needs at least 6 + 2 * 2 = 10 here.
      if (nVars < pV || nF < pV + 2 * pF) {
        message_box(QStringLiteral("The between level needs at least %1 factors.").arg(pV + 2 * pF));
        return;
      }
    }
    // The stored modelVariableCount is the size of the selection when variables are chosen, so it
    // is compared with that and not with the number available.
    const int compareTo = choose ? static_cast<int>(t.map.selectedVariables.size()) : nVars;
    if ((get(G, B::modelFactorCount) != nF || get(G, B::modelVariableCount) != compareTo) &&
        t.table.has_terms()) {
      if (message_box(kStructureChange, MB_YESNO) != IDYES) return;
      clear_data_info_record(t.table);
    }
    set(G, B::modelFactorCount, nF);
    if (!choose) {
      t.map.availableVariables = nVars;
      t.map.selectedVariables = one_to(nVars);
      t.map.factorNumbers = one_to(nF);
      set(G, B::modelVariableCount, nVars);
      int leaveOut = -1;
      // The cluster variable of a multilevel model, looked at for the first group only, or else
      // the weight variable, is left out of the equations.
      if ((has_bit(F, S::kMultilevelMl) || has_bit(F, S::kMultilevelHlm)) && get(F, S::multilevelOn) &&
          get(F, H::groupsSpecified) == 0)
        leaveOut = get(F, S::clusterVariable);
      else if (has_bit(F, 0x4))
        leaveOut = get(F, S::weightVariable);
      // leaveOut is a zero-based position while the list holds 1-based numbers, so a value of 2
      // removes variable 3. The range check skips a position outside the list.
      if (leaveOut >= 0 && leaveOut < static_cast<int>(t.map.selectedVariables.size()))
        t.map.selectedVariables.erase(t.map.selectedVariables.begin() + leaveOut);
      // A group that differs from the previous one in its number of variables starts from an empty
      // table.
      if (previous && get(previous->record, B::modelVariableCount) != get(G, B::modelVariableCount))
        clear_data_info_record(t.table);
    } else {
      t.map.availableVariables = nVars;
      // Cancelling the selection ends the whole dialog, not just this step.
      if (!select()) {
        QDialog::reject();
        return;
      }
      t.map.factorNumbers = one_to(nF);
      set(G, B::modelVariableCount, static_cast<int>(t.map.selectedVariables.size()));
      set(G, B::modelFactorCount, nF);
      // Swapping variables keeps the count, so PrepareTable() would see the same shape and keep
      // the cells. Going from 1, 2, 3 to 1, 2, 4 would then leave the terms of variable 3 under
      // variable 4. Emptying the terms forces a fresh table.
      if (t.map.selectionChanged) {
        t.table.terms.clear();
        t.table.varianceCells.clear();
      }
    }
    PrepareTable(nF, means);
  } else if (buildType == 1) {
    // When adopting fails, the dialog stays open so that another build type can be picked.
    if (!Adopt()) return;
  } else {
    // Comparing covariance matrices uses measured variables only, hence the empty factor list and
    // the zero factor count below.
    t.map.factorNumbers.clear();
    if (!choose) {
      const int n = get(G, S::variableCount);
      if (n <= 0) return;
      t.map.availableVariables = n;
      t.map.selectedVariables = one_to(n);
    } else {
      t.map.availableVariables = nVars;
      if (!select()) {
        QDialog::reject();
        return;
      }
    }
    PrepareTable(0, means);
    set(G, B::modelVariableCount, t.map.availableVariables);
    set(G, B::modelFactorCount, 0);
  }
  if (RunGrid())
    QDialog::accept();
  else
    QDialog::reject();
}

// ---- Select Variables -------------------------------------------------------

CEquationSelect::CEquationSelect(ModelVariableMap& m, const ModelGroup& g, QWidget* parent)
    : QDialog(parent), map(m), group(g) {
  setObjectName(QStringLiteral("6400"));
  setWindowTitle(QStringLiteral("Select Variables to Build Equations"));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(label(this, 7, QStringLiteral("Variables List")));
  m_available = list(this, 5, QStringLiteral("Variables List"));
  left->addWidget(m_available);
  auto* buttons = new QVBoxLayout;
  QPushButton* toChosen = button(this, 3, QStringLiteral(">"));
  QPushButton* toAvailable = button(this, 4, QStringLiteral("<"));
  buttons->addWidget(toChosen);
  buttons->addWidget(toAvailable);
  auto* right = new QVBoxLayout;
  right->addWidget(label(this, 8, QStringLiteral("Variables in equation")));
  m_chosen = list(this, 6, QStringLiteral("Variables in equation"));
  right->addWidget(m_chosen);
  lists->addLayout(left);
  lists->addLayout(buttons);
  lists->addLayout(right);
  layout->addLayout(lists);
  add_ok_cancel(this, layout);
  on_click(toChosen, this, [this](QPushButton*) { Move(m_available, 1, 0); });
  on_click(toAvailable, this, [this](QPushButton*) { Move(m_chosen, 0, 1); });
  // The flags cover the larger of the two counts. A flag of 1 puts a variable in the left list and
  // 0 in the right one: with 4 variables and 1 and 3 selected, they are 0, 1, 0, 1. Selected
  // numbers outside the range are ignored.
  const int headerCount = group.dataHeader ? group.dataHeader->variable_count() : 0;
  const int n = std::max(map.availableVariables, headerCount);
  flags.assign(static_cast<std::size_t>(std::max(0, n)), 1);
  for (std::int32_t v : map.selectedVariables)
    if (v >= 1 && v <= n) flags[static_cast<std::size_t>(v - 1)] = 0;
  // Kept unchanged so that accept() can tell whether the selection differs from the one at
  // opening.
  initial = flags;
  Refill();
}

// Rebuilds both lists from the flags. Variables stay in their numeric order however often they are
// moved, and Move() relies on that order.
void CEquationSelect::Refill() {
  m_available->clear();
  m_chosen->clear();
  for (std::size_t k = 0; k < flags.size(); ++k)
    (flags[k] ? m_available : m_chosen)
        ->addItem(QString::fromLatin1(variable_name(group, static_cast<int>(k) + 1).c_str()));
}

// Flips the flags of the selected rows and redraws. A row number counts only the variables in that
// list: with flags 0, 1, 0, 1, row 1 of the left list is variable 4. The lists are left alone
// until Refill(), so row numbers stay valid during the loop.
void CEquationSelect::Move(QListWidget* from, int fromFlag, int toFlag) {
  int row = 0;
  for (std::size_t k = 0; k < flags.size(); ++k) {
    if (flags[k] != fromFlag) continue;
    if (from->item(row) && from->item(row)->isSelected()) flags[k] = toFlag;
    ++row;
  }
  Refill();
}

// Writes the selection back to the map in ascending order. Only the first availableVariables flags
// count, even if the lists show more names from the data header.
void CEquationSelect::accept() {
  int count = 0;
  for (int i = 0; i < map.availableVariables && i < static_cast<int>(flags.size()); ++i)
    if (flags[static_cast<std::size_t>(i)] == 0) ++count;
  // Only a change in the number of variables is asked about, and declining keeps the dialog open
  // with the map untouched.
  if (count != static_cast<int>(map.selectedVariables.size()) &&
      message_box(kStructureChange, MB_YESNO) != IDYES)
    return;
  map.selectionChanged = 0;
  map.selectedVariables.clear();
  for (int i = 0; i < map.availableVariables && i < static_cast<int>(flags.size()); ++i) {
    // Compares position by position, so exchanging one variable for another is noticed although
    // the count stays the same.
    if (flags[static_cast<std::size_t>(i)] != initial[static_cast<std::size_t>(i)]) map.selectionChanged = 1;
    if (flags[static_cast<std::size_t>(i)] == 0) map.selectedVariables.push_back(i + 1);
  }
  QDialog::accept();
}

// ---- The command ------------------------------------------------------------

namespace {

// Binds a group to the slots of its own number. The clamp keeps a number outside the range from
// indexing past the tables.
GroupTables tables_of(ModelContents& contents, int index) {
  ModelGroup& group = contents.groupList[static_cast<std::size_t>(index)];
  const auto slot = static_cast<std::size_t>(std::clamp<int>(group.group_number(), 0, kGroupSlots - 1));
  return GroupTables{contents, group, contents.equationTables[slot], contents.covarianceTables[slot],
                     contents.variableMap};
}

// One group's dialogs: Build Equations, then (when the grid was confirmed)
// the variances. True when both ended with OK.
bool build_group(CZAVModelView& view, int index, bool carryOver) {
  CZAVModelDoc* doc = view.GetDocument();
  GroupTables t = tables_of(doc->contents, index);
  CBuildEquation dialog(t);
  if (run_modal(dialog) != QDialog::Accepted) return false;
  // The grid raises this flag in the document's covariance slot when it is confirmed, so it can be
  // read here after the dialog has closed.
  if (!t.cov.variancesWanted) return true;
  return run_variances_dialog(view, index, carryOver);
}

}  // namespace

void run_equations_command(CZAVModelView& view) {
  CZAVModelDoc* doc = view.GetDocument();
  if (!doc || doc->contents.groupList.empty()) return;
  ModelContents& contents = doc->contents;
  // A finished model is edited one group at a time, starting with a clamp because the list may be
  // shorter than the remembered index. An unfinished one is taken through all its groups from the
  // first.
  if (get(contents.groupList.front().record, H::modelBuilt) != 0) {
    view.currentGroup = std::clamp(view.currentGroup, 0, static_cast<int>(contents.groupList.size()) - 1);
    if (build_group(view, view.currentGroup, false)) doc->SetModifiedFlag(true);
  } else {
    view.currentGroup = 0;
    bool abandoned = false;
    for (std::size_t k = 0; k < contents.groupList.size() && !abandoned; ++k) {
      ModelGroup& G = contents.groupList[k];
      ModelGroup& F = contents.groupList.front();
      const int number = G.group_number();
      // The first group has no predecessor, and a number beyond the slots has no table, so neither
      // is preset.
      if (number > 0 && number < kGroupSlots) {
        // The previous group's counts, none of its arrays: each slot owns
        // its own, and the preparation reads the previous slot for a start.
        const GroupEquationTable& before = contents.equationTables[static_cast<std::size_t>(number - 1)];
        GroupEquationTable& slot = contents.equationTables[static_cast<std::size_t>(number)];
        clear_data_info_record(slot);
        slot.hasConstant = before.hasConstant;
        slot.factorCount = before.factorCount;
        slot.measuredCount = get(G.record, S::variableCount);
        if (const ModelGroup* previous = FindGroupRecord(contents, number - 1))
          set(G.record, B::buildType, get(previous->record, B::buildType));
      }
      // Cancelling leads to a question: Yes opens the same group again, and any other answer
      // abandons the remaining groups.
      for (;;) {
        if (build_group(view, static_cast<int>(k), true)) break;
        if (message_box(kContinueBuilding, MB_YESNO) == IDYES) continue;
        abandoned = true;
        break;
      }
      if (abandoned) break;
      set(G.record, H::groupModelDone, static_cast<std::int16_t>(1));
      // Counts the finished groups. Open() and PrepareTable() take a value above 0 as the sign
      // that an earlier group can be used as a start.
      if (get(F.record, H::modelBuilt) == 0)
        set(F.record, H::groupsSpecified, get(F.record, H::groupsSpecified) + 1);
      // The next group gets its number and the group total before its specifications dialog opens.
      // Its table slot is then found through that number on the next pass. The view points at that
      // group only while the dialog runs.
      if (get(F.record, H::groupCount) > 1 && k + 1 < contents.groupList.size()) {
        ModelGroup& N = contents.groupList[k + 1];
        set(N.record, S::groupNumber, static_cast<std::int16_t>(number + 1));
        set(N.record, S::groupsEntered, get(G.record, S::groupsEntered));
        view.currentGroup = static_cast<int>(k + 1);
        run_specifications_dialog(view, static_cast<int>(k + 1));
        view.currentGroup = 0;
      }
      doc->SetModifiedFlag(true);
    }
    // modelBuilt is set only after all groups were confirmed, so an abandoned run leaves the
    // command in its group-by-group mode.
    if (!abandoned) {
      ModelGroup& F = contents.groupList.front();
      const int groups = get(F.record, H::groupCount);
      const bool compare = get(F.record, B::buildType) == 2;
      const bool muml = get(F.record, S::multilevelOn) && has_bit(F.record, S::kMultilevelMuml);
      if (compare && groups <= 1) {
        // nothing: a comparison needs several groups
      } else {
        // The last group is marked before the constraints command runs, so that the command finds
        // the mark in place.
        if (compare && groups > 1)
          if (ModelGroup* last = FindGroupRecord(contents, groups - 1))
            set(last->record, ConstraintsRecord::autoCrossGroup, 1);
        if ((compare || muml) && groups > 1)
          if (SectionCommandHandler constraints = section_command_handler(cmd::kBuildConstraints))
            constraints(view);
        set(contents.groupList.front().record, H::modelBuilt, 1);
      }
    }
    view.currentGroup = 0;
  }
  // A group whose grid was never confirmed keeps no half-built table.
  for (std::size_t s = 0; s < contents.equationTables.size(); ++s)
    if (half_built(contents.equationTables[s])) {
      // The covariance slot goes with the equations, since its flags and counts describe the rows
      // of the cleared table.
      clear_data_info_record(contents.equationTables[s]);
      contents.covarianceTables[s] = GroupCovarianceTable{};
    }
  // Runs after a cancel too, because tables may have been cleared on the way.
  view.BuildCommandText(1);
}
