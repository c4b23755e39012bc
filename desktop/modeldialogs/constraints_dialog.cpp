/*
 * Lets the user tie model parameters together by equality statements, within one group or across
 * groups. FillControls collects the parameter names into m_parameters and shows the statements the
 * working copy already holds. The family boxes and the > button then change workingCopy->list() at
 * once and redraw it through FillStatements, so the working copy, not the list widget, is the
 * source of the data. That leaves ReadControls just the hasConstraints flag to derive. Rows of the
 * parameter list serve as indexes into m_parameters, so both must keep the same order.
 */
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/model_contents.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "services/parameter_pair_lists.h"

using namespace dialog_controls;
using namespace section_parts;

// Null without contents or for a slot outside 0 .. kGroupSlots - 1. covariances() applies the same
// test, so callers that got a table here dereference the other one without testing it again.
GroupEquationTable* ModelTablesInput::equations(int slot) const {
  if (!contents || slot < 0 || slot >= kGroupSlots) return nullptr;
  return &contents->equationTables[static_cast<std::size_t>(slot)];
}
GroupCovarianceTable* ModelTablesInput::covariances(int slot) const {
  if (!contents || slot < 0 || slot >= kGroupSlots) return nullptr;
  return &contents->covarianceTables[static_cast<std::size_t>(slot)];
}

namespace {

// The five predefined families: box, field, parameter kind, and the
// message when the groups' counts of that kind differ.
struct Family {
  int box;
  const char* text;
  model_field::I16 field;
  std::int32_t kind;
  const char* unbalanced;
};
// The position in this table is the k that Predefined takes and the index into m_boxes.
// FillControls of the multiple-group dialog passes fixed positions, so reordering the rows would
// make it switch on other families.
const Family kFamilies[5] = {
    {5, "Constrain all factor variances", ConstraintsRecord::constrainFactorVariances, 1,
     " Inbalanced Factor Variances between groups, you need to use customized constraint option!"},
    {6, "Constrain all error variances", ConstraintsRecord::constrainErrorVariances, 2,
     " Inbalanced Error Variances between groups, you need to use customized constraint option!"},
    {7, "Constrain all factor loadings (F->V)", ConstraintsRecord::constrainFactorLoadings, 4,
     " Inbalanced Factor Loadings between groups, you need to use customized constraint option!"},
    {8, "Constrain all covariances", ConstraintsRecord::constrainCovariances, 3,
     " Inbalanced Covariances between groups, you need to use customized constraint option!"},
    {17, "Constrain all factor paths (F->F)", ConstraintsRecord::constrainFactorPaths, 5,
     " Inbalanced Factor paths between groups, you need to use customized constraint option!"},
};

int count_of_kind(const NamedEntryList& list, std::int32_t kind) {
  int n = 0;
  for (const NamedEntry& e : list) n += e.kind == kind;
  return n;
}

// The pointers lead into `list` itself, so they hold only as long as that list is neither changed
// nor destroyed.
std::vector<const NamedEntry*> of_kind(const NamedEntryList& list, std::int32_t kind) {
  std::vector<const NamedEntry*> out;
  for (const NamedEntry& e : list)
    if (e.kind == kind) out.push_back(&e);
  return out;
}

// The kind goes along with the text because clearing a family box removes statements by kind, and
// that includes the ones built by hand with the > button.
void add_statement(NamedEntryList& list, const std::string& a, const std::string& b, std::int32_t kind) {
  append_unique_entry(list, a + "=" + b + ";", kind);
}

// The five boxes in their order, each with a click that runs `predefined`.
template <typename Dialog>
void make_family(Dialog* d, QBoxLayout* layout, std::array<QCheckBox*, 5>& boxes) {
  layout->addWidget(group(d, 31, QStringLiteral("Predefined Constraints")));
  for (int k = 0; k < 5; ++k) {
    boxes[static_cast<std::size_t>(k)] = check(d, kFamilies[k].box, QString::fromLatin1(kFamilies[k].text));
    layout->addWidget(boxes[static_cast<std::size_t>(k)]);
  }
}

}  // namespace

dlgZAVSingleConstraints::dlgZAVSingleConstraints(QWidget* parent) : CZAVSectionDialogOf(6203, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("Single Group Equality Constraints"));
  layout->addWidget(label(this, 30, QStringLiteral("Single Group Equality Constraints")));
  make_family(this, layout, m_boxes);
  for (int k = 0; k < 5; ++k)
    connect(m_boxes[static_cast<std::size_t>(k)], &QAbstractButton::clicked, this,
            [this, k](bool) { Predefined(k); });
  layout->addWidget(label(this, 32, QStringLiteral("Parameter List")));
  layout->addWidget(m_parameterList = list(this, 11, QStringLiteral("Parameter List")));
  m_parameterList->setSelectionMode(QAbstractItemView::MultiSelection);
  layout->addWidget(label(this, 33, QStringLiteral("Constraint Equations")));
  layout->addWidget(m_statements = list(this, 12, QStringLiteral("Constraint Equations")));
  m_statements->setSelectionMode(QAbstractItemView::MultiSelection);
  QPushButton* add = button(this, 13, QStringLiteral(">"));
  QPushButton* remove = button(this, 14, QStringLiteral("<"));
  layout->addWidget(add);
  layout->addWidget(remove);
  connect(add, &QPushButton::clicked, this, [this] {
    const std::vector<int> rows = selected_rows(m_parameterList);
    // The first selected row is the anchor and is paired with each later one: rows 2, 4 and 7 give
    // two statements, 2 with 4 and 2 with 7. With fewer than two rows the loop does not run, so
    // rows[0] is not read from an empty selection.
    for (std::size_t k = 1; k < rows.size(); ++k) {
      const NamedEntry& anchor = m_parameters[static_cast<std::size_t>(rows[0])];
      const NamedEntry& e = m_parameters[static_cast<std::size_t>(rows[k])];
      add_statement(workingCopy->list(), anchor.text, e.text, e.kind);
    }
    FillStatements();
  });
  connect(remove, &QPushButton::clicked, this,
          [this] { remove_selected(m_statements, workingCopy->list()); });
  finish(this, layout);
}

void dlgZAVSingleConstraints::FillStatements() { fill_entries(m_statements, workingCopy->list()); }

void dlgZAVSingleConstraints::FillControls() {
  const ModelGroupRecord& r = workingCopy->record();
  for (int k = 0; k < 5; ++k)
    m_boxes[static_cast<std::size_t>(k)]->setChecked(get(r, kFamilies[k].field) == 1);
  // Rebuilt before the list is filled from it, since the > button looks up its selected rows in
  // this vector. If the group has no table, both stay empty.
  m_parameters.clear();
  const int slot = workingCopy->group().group_number();
  if (GroupEquationTable* t = equations(slot)) list_pair_names(m_parameters, *t, *covariances(slot));
  fill_entries(m_parameterList, m_parameters);
  FillStatements();
}

void dlgZAVSingleConstraints::Predefined(int k) {
  const Family& f = kFamilies[k];
  // The record's flag decides, not the box: it is flipped and the box is then set to match.
  // setChecked does not emit clicked, so this handler is not entered a second time.
  const std::int16_t v = flip(workingCopy->record(), f.field);
  m_boxes[static_cast<std::size_t>(k)]->setChecked(v == 1);
  NamedEntryList& statements = workingCopy->list();
  if (v == 1) {
    // Statements form a star around the first parameter of the kind: a, b and c give a=b; and
    // a=c;. With one parameter or none the flag is set but no statement is added.
    const std::vector<const NamedEntry*> same = of_kind(m_parameters, f.kind);
    for (std::size_t i = 1; i < same.size(); ++i)
      add_statement(statements, same[0]->text, same[i]->text, f.kind);
  } else {
    remove_entries_by_kind(statements, f.kind);
  }
  FillStatements();
}

// The statements were already changed in the working copy click by click, so there is nothing to
// refuse here and the result is true in every case.
bool dlgZAVSingleConstraints::ReadControls() {
  set(workingCopy->record(), ConstraintsRecord::hasConstraints, has_entries(workingCopy->list()) ? 1 : 0);
  return true;
}

dlgZAVMultiConstraints::dlgZAVMultiConstraints(QWidget* parent) : CZAVSectionDialogOf(6222, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("Multiple Group Equality Constraints"));
  layout->addWidget(label(this, 30, QStringLiteral("Multiple Group Equality Constraints")));
  make_family(this, layout, m_boxes);
  for (int k = 0; k < 5; ++k)
    connect(m_boxes[static_cast<std::size_t>(k)], &QAbstractButton::clicked, this,
            [this, k](bool) { Predefined(k); });
  layout->addWidget(label(this, 32, QStringLiteral("Parameter List")));
  layout->addWidget(m_parameterList = list(this, 11, QStringLiteral("Parameter List")));
  layout->addWidget(label(this, 33, QStringLiteral("Group List")));
  layout->addWidget(m_groupList = list(this, 12, QStringLiteral("Group List")));
  layout->addWidget(label(this, 34, QStringLiteral("Constraint Equations")));
  layout->addWidget(m_statements = list(this, 16, QStringLiteral("Constraint Equations")));
  QPushButton* add = button(this, 13, QStringLiteral(">"));
  QPushButton* remove = button(this, 14, QStringLiteral("<"));
  QPushButton* custom = button(this, 1178, QStringLiteral("Activate customized constraint selections"));
  layout->addWidget(add);
  layout->addWidget(remove);
  layout->addWidget(custom);
  connect(m_groupList, &QListWidget::itemSelectionChanged, this, [this] {
    for (int row : selected_rows(m_groupList)) {
      // The row numbered m_groups stands after the last real group and has no entry in
      // m_parameters, so ShowGroup must not be called with it.
      if (row >= m_groups) break;  // "All Groups"
      ShowGroup(row);
    }
  });
  connect(custom, &QPushButton::clicked, this, [this] { Customize(); });
  connect(add, &QPushButton::clicked, this, [this] { Build(); });
  connect(remove, &QPushButton::clicked, this,
          [this] { remove_selected(m_statements, workingCopy->list()); });
  finish(this, layout);
}

void dlgZAVMultiConstraints::FillStatements() { fill_entries(m_statements, workingCopy->list()); }

// `g` counts from 0 and must be below m_groups; it is not checked here.
void dlgZAVMultiConstraints::ShowGroup(int g) {
  fill_entries(m_parameterList, m_parameters[static_cast<std::size_t>(g)]);
}

// Order matters: m_groups and m_parameters have to be complete before Predefined is called further
// down, because it compares the groups' names and writes statements from them.
void dlgZAVMultiConstraints::FillControls() {
  ModelGroupRecord& r = workingCopy->record();
  if (crossGroups) set(r, ConstraintsRecord::autoCrossGroup, 1);
  m_groups = 0;
  m_parameters.clear();
  m_recorded.clear();
  m_customized = false;
  if (contents && !contents->groupList.empty()) {
    const ModelGroup& first = contents->groupList.front();
    m_groups = std::max(1, get(first.record, GroupRecordHeader::groupCount));
    for (int g = 0; g < m_groups; ++g) {
      NamedEntryList names;
      const ModelGroup* group = FindGroupRecord(*contents, g);
      // The tables are found by the group's own number, which may differ from its position g; the
      // position stands in when no record is found.
      const int slot = group ? group->group_number() : g;
      if (GroupEquationTable* t = equations(slot))
        list_group_pair_names(names, *t, *covariances(slot), g + 1);
      // Pushed even when the group has no table, so that m_parameters[g] stays the list of group g
      // and the vector has m_groups entries.
      m_parameters.push_back(std::move(names));
    }
  }
  m_recorded.assign(static_cast<std::size_t>(m_groups), {});
  for (int k = 0; k < 5; ++k)
    m_boxes[static_cast<std::size_t>(k)]->setChecked(get(r, kFamilies[k].field) == 1);
  m_parameterList->clear();
  if (m_groups > 0) ShowGroup(0);
  m_groupList->clear();
  for (int g = 1; g <= m_groups; ++g) m_groupList->addItem(QStringLiteral("Group %1").arg(g));
  m_groupList->addItem(QStringLiteral("All Groups"));
  // Statements that exist already are kept as they are. The automatic choices below apply just to
  // an empty list.
  if (has_entries(workingCopy->list())) {
    FillStatements();
    return;
  }
  if (get(r, ConstraintsRecord::autoCrossGroup) != 0) {
    set(r, ConstraintsRecord::constrainErrorVariances, 0);
    set(r, ConstraintsRecord::constrainCovariances, 0);
    // Positions 1 and 3 are the error variances and the covariances. Their flags were cleared
    // first because Predefined flips: a flag left at 1 would be switched off instead of on. If the
    // groups' counts differ, Predefined shows its message and the flag stays 0.
    Predefined(1);
    Predefined(3);
  }
  const ModelGroupRecord* first =
      contents && !contents->groupList.empty() ? &contents->groupList.front().record : nullptr;
  if (first && get(*first, SpecificationsRecord::multilevelOn) &&
      (static_cast<std::uint32_t>(get(*first, SpecificationsRecord::optionFlags)) &
       SpecificationsRecord::kMultilevelMuml)) {
    for (const Family& f : kFamilies) set(r, f.field, 0);
    // All five flags are 0 at this point, so each call switches its family on. The order 0, 1, 3,
    // 2, 4 visits the families by kind, from 1 to 5.
    for (int k : {0, 1, 3, 2, 4}) Predefined(k);
  }
  FillStatements();
}

void dlgZAVMultiConstraints::Predefined(int k) {
  const Family& f = kFamilies[k];
  // Without groups m_parameters is empty and m_parameters[0] below would not exist.
  if (m_groups < 1) return;
  // Every group must hold as many parameters of the kind as group 1.
  const int first = count_of_kind(m_parameters[0], f.kind);
  for (int g = 1; g < m_groups; ++g)
    if (count_of_kind(m_parameters[static_cast<std::size_t>(g)], f.kind) != first) {
      message_box(QString::fromLatin1(f.unbalanced));
      // The click has already changed the box, while the record is flipped only after this test.
      // Setting the box from the record undoes the click.
      m_boxes[static_cast<std::size_t>(k)]->setChecked(get(workingCopy->record(), f.field) == 1);
      return;
    }
  const std::int16_t v = flip(workingCopy->record(), f.field);
  m_boxes[static_cast<std::size_t>(k)]->setChecked(v == 1);
  NamedEntryList& statements = workingCopy->list();
  if (v == 1) {
    std::vector<std::vector<const NamedEntry*>> same;
    for (const NamedEntryList& names : m_parameters) same.push_back(of_kind(names, f.kind));
    // One statement per position, running through all groups: with three groups the first entries
    // a, b and c give a=b=c;. Entries are matched by position, not by name. The equal counts
    // checked above keep same[g][i] in range.
    for (std::size_t i = 0; i < same[0].size(); ++i) {
      std::string text = same[0][i]->text;
      for (std::size_t g = 1; g < same.size(); ++g) text += "=" + same[g][i]->text;
      append_unique_entry(statements, text + ";", f.kind);
    }
  } else {
    remove_entries_by_kind(statements, f.kind);
  }
  FillStatements();
}

// Stores the selected parameter rows for the selected groups. Repeated clicks append, so the order
// of the clicks decides which rows Build pairs later. From here on Build works from these records
// instead of the current selection, until FillControls resets m_customized.
void dlgZAVMultiConstraints::Customize() {
  m_customized = true;
  const std::vector<int> parameters = selected_rows(m_parameterList);
  // "All Groups" records nothing: a selection belongs to one group.
  for (int row : selected_rows(m_groupList))
    if (row < m_groups)
      m_recorded[static_cast<std::size_t>(row)].insert(m_recorded[static_cast<std::size_t>(row)].end(),
                                                       parameters.begin(), parameters.end());
}

void dlgZAVMultiConstraints::Build() {
  NamedEntryList& statements = workingCopy->list();
  // Gives null for a row the group does not have, which lets the loops below skip a pair instead
  // of reading past a shorter list.
  const auto at = [this](int g, int i) -> const NamedEntry* {
    const NamedEntryList& names = m_parameters[static_cast<std::size_t>(g)];
    return i >= 0 && i < count_entries(names) ? &names[static_cast<std::size_t>(i)] : nullptr;
  };
  if (m_customized) {
    // Also guards m_recorded[1] below, which exists only from two groups on.
    if (m_groups < 2) return;
    if (m_recorded[0].size() != m_recorded[1].size()) {
      message_box(QStringLiteral("Number of constraints between groups are not the same."));
      return;
    }
    // The j-th record of group 1 is tied to the j-th of every other group: rows 0 and 2 recorded
    // for group 1 and rows 1 and 3 for group 2 pair 0 with 1 and 2 with 3. A later group with a
    // shorter record adds nothing for the positions it lacks.
    for (std::size_t j = 0; j < m_recorded[0].size(); ++j)
      for (int g = 1; g < m_groups; ++g) {
        const std::vector<int>& rec = m_recorded[static_cast<std::size_t>(g)];
        const NamedEntry* a = at(0, m_recorded[0][j]);
        const NamedEntry* b = j < rec.size() ? at(g, rec[j]) : nullptr;
        if (a && b) add_statement(statements, a->text, b->text, b->kind);
      }
    FillStatements();
    return;
  }
  const std::vector<int> groups = selected_rows(m_groupList);
  if (groups.empty()) {
    message_box(QStringLiteral("Please select All Groups or at least one group"));
    return;
  }
  // "All Groups" is the row after the last group, so its row number equals m_groups. It outweighs
  // any single groups selected along with it.
  const bool all = std::find(groups.begin(), groups.end(), m_groups) != groups.end();
  const std::vector<int> rows = selected_rows(m_parameterList);
  if (!all && groups.size() == 1) {
    // A single group ties its own parameters to each other, with the first selected row as the
    // anchor. With several groups, the same row is tied across the groups instead.
    for (std::size_t k = 1; k < rows.size(); ++k) {
      const NamedEntry* a = at(groups[0], rows[0]);
      const NamedEntry* b = at(groups[0], rows[k]);
      if (a && b) add_statement(statements, a->text, b->text, b->kind);
    }
  } else {
    for (int i : rows) {
      // A position a group lacks adds nothing.
      if (all) {
        // Group 1 is the anchor here: one selected row in three groups gives two statements, group
        // 1 with 2 and group 1 with 3.
        for (int g = 1; g < m_groups; ++g)
          if (const NamedEntry* a = at(0, i), *b = at(g, i); a && b)
            add_statement(statements, a->text, b->text, b->kind);
      } else {
        // Without "All Groups", the first selected group is the anchor, which need not be group 1.
        for (std::size_t k = 1; k < groups.size(); ++k)
          if (const NamedEntry* a = at(groups[0], i), *b = at(groups[k], i); a && b)
            add_statement(statements, a->text, b->text, b->kind);
      }
    }
  }
  FillStatements();
}

bool dlgZAVMultiConstraints::ReadControls() {
  set(workingCopy->record(), ConstraintsRecord::hasConstraints, has_entries(workingCopy->list()) ? 1 : 0);
  return true;
}
