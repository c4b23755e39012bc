/*
 * Builds the join window and, on OK, turns its settings into one call of join_files and one
 * message about the result. Choosing a source refills that side's key list, and choosing variables
 * refills it again, because the key is picked from the chosen variables. The accept step checks
 * the input first and leaves the window open when something is lacking. Past those checks the
 * window closes whatever the outcome, and the source documents are released last, since the join
 * and the file comparison still read them.
 */
#include "datasheet/join_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "datasheet/grid_doc.h"
#include "datasheet/join_files.h"
#include "datasheet/operation_controls.h"
#include "datasheet/result_column_store.h"
#include "datasheet/variable_selection_dialog.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

namespace {

// The text serves both as the visible caption and as the name handed to named(). It is read as
// Latin-1, so captions passed here must stay within that set.
QRadioButton* radio(QWidget* parent, int id, const char* text) {
  const QString t = QString::fromLatin1(text);
  return named(new QRadioButton(t, parent), id, t);
}

// The message of a working area the join could not have; 0 for the other
// outcomes.
int memory_message(JoinOutcome outcome) {
  // Done, NoCases and the two NotSorted outcomes fall to the default, so 0 means "not a memory
  // shortage" and not "success". A new No... outcome for a working area needs its own case here,
  // otherwise accept() would go on as if the join had succeeded.
  switch (outcome) {
    case JoinOutcome::NoColumns1:
      return str::kJoinNoMemory1;
    case JoinOutcome::NoColumns2:
      return str::kJoinNoMemory2;
    case JoinOutcome::NoOutputArea:
      return str::kJoinNoMemory3;
    case JoinOutcome::NoKey1:
      return str::kJoinNoIndex1;
    case JoinOutcome::NoKey2:
      return str::kJoinNoIndex2;
    case JoinOutcome::NoTargetRecords:
      return str::kJoinNoTargetHeader;
    case JoinOutcome::NoCategoryRecords:
      return str::kJoinNoCategoryHeader;
    default:
      return 0;
  }
}

}  // namespace

CdlgGridDataJoin::CdlgGridDataJoin(const QString& start_folder, QWidget* parent)
    : SourcesDialog(start_folder, parent) {
  setWindowTitle(QStringLiteral("Join Two Files Side by Side"));
  auto* layout = new QVBoxLayout(this);
  auto* files = named(new QGroupBox(QStringLiteral("File names"), this), 25);
  auto* fl = new QGridLayout(files);
  fl->addWidget(named(new QLabel(QStringLiteral("Target file name"), files), 3), 0, 0);
  m_target = named(new QLineEdit(QStringLiteral("target.zvd"), files), 4, QStringLiteral("Target file name"));
  fl->addWidget(m_target, 0, 1);
  for (int s = 0; s < 2; ++s) {
    const QString text = QStringLiteral("Source file %1").arg(s + 1);
    m_source[s] = named(new QPushButton(text, files), 5 + s, text);
    fl->addWidget(m_source[s], 1, s);
    // The index s is captured by value because the loop variable is gone by the time the button is
    // clicked. The handlers count sides from 1, hence s + 1, while the member arrays count from 0.
    connect(m_source[s], &QPushButton::clicked, this, [this, s] { OnChooseSource(s + 1); });
  }
  layout->addWidget(files);
  auto* conditions = named(new QGroupBox(QStringLiteral("Join conditions"), this), 9);
  auto* cl = new QGridLayout(conditions);
  m_bySequence = radio(conditions, 26, "Cases will be matched by case sequence");
  m_byKey = radio(conditions, 27, "Cases will be matched by variable index from two source files");
  cl->addWidget(m_bySequence, 0, 0, 1, 3);
  cl->addWidget(m_byKey, 1, 0, 1, 3);
  cl->addWidget(named(new QLabel(QStringLiteral("Index keys"), conditions), 28), 2, 0);
  m_key[0] = named(new QComboBox(conditions), 11, QStringLiteral("Index keys"));
  m_key[1] = named(new QComboBox(conditions), 13, QStringLiteral("Index keys"));
  cl->addWidget(m_key[0], 3, 0);
  cl->addWidget(named(new QLabel(QStringLiteral("="), conditions), 12), 3, 1);
  cl->addWidget(m_key[1], 3, 2);
  m_expand = named(new QCheckBox(QStringLiteral("Expand file 2 and join to file 1"), conditions), 1142,
                   QStringLiteral("Expand file 2 and join to file 1"));
  cl->addWidget(m_expand, 4, 0, 1, 3);
  auto* match = new QButtonGroup(this);
  match->addButton(m_bySequence);
  match->addButton(m_byKey);
  m_bySequence->setChecked(true);
  layout->addWidget(conditions);
  auto* cases = named(new QGroupBox(QStringLiteral("Case selections"), this), 16);
  auto* csl = new QVBoxLayout(cases);
  m_common = radio(cases, 14, "Join cases commonly found on both files");
  m_either = radio(cases, 15, "Join cases found on either files");
  csl->addWidget(m_common);
  csl->addWidget(m_either);
  auto* which = new QButtonGroup(this);
  which->addButton(m_common);
  which->addButton(m_either);
  m_common->setChecked(true);
  layout->addWidget(cases);
  auto* vars = named(new QGroupBox(QStringLiteral("Variable Selections"), this), 32);
  auto* vl = new QGridLayout(vars);
  m_allVariables = radio(vars, 17, "Join all variables on both files");
  m_someVariables = radio(vars, 18, "Join selected variables");
  vl->addWidget(m_allVariables, 0, 0, 1, 2);
  vl->addWidget(m_someVariables, 1, 0, 1, 2);
  auto* choice = new QButtonGroup(this);
  choice->addButton(m_allVariables);
  choice->addButton(m_someVariables);
  m_allVariables->setChecked(true);
  for (int s = 0; s < 2; ++s) {
    const QString text = QStringLiteral("Variables from file %1").arg(s + 1);
    m_select[s] = named(new QPushButton(text, vars), 30 + s, text);
    vl->addWidget(m_select[s], 2, s);
    connect(m_select[s], &QPushButton::clicked, this, [this, s] { OnSelectVariables(s + 1); });
  }
  layout->addWidget(vars);
  add_ok_cancel(this, layout);
  // The join mode is that of the last of these actions.
  connect(m_common, &QRadioButton::clicked, this, [this] { m_mode = 0; });
  connect(m_either, &QRadioButton::clicked, this, [this] { m_mode = 1; });
  // Only ticking the box sets a mode; the values 0, 1 and 2 must match JoinMode, because accept()
  // casts m_mode straight to it.
  connect(m_expand, &QCheckBox::toggled, this, [this](bool on) {
    if (on) m_mode = 2;
  });
  // One change of choice in a group toggles two buttons, so the update runs twice; that does no
  // harm because it works everything out afresh from the current state.
  for (QRadioButton* r : {m_bySequence, m_byKey, m_allVariables, m_someVariables})
    connect(r, &QRadioButton::toggled, this, [this] { update_enabling(); });
  // The default buttons were checked before these connections existed, so no signal has reached
  // update_enabling() yet and it must be called once by hand.
  update_enabling();
}

void CdlgGridDataJoin::update_enabling() {
  const bool key = m_byKey->isChecked();
  m_key[0]->setEnabled(key);
  m_key[1]->setEnabled(key);
  m_expand->setEnabled(key);
  // A button for choosing variables needs both the "selected variables" choice and an opened
  // source on its side, so this has to run again after a source is chosen as well as after a radio
  // button changes.
  for (int s = 0; s < 2; ++s) m_select[s]->setEnabled(m_someVariables->isChecked() && source(s + 1));
}

// Row k of the list stands for entry k of this side's selection; accept() relies on that order to
// turn a row back into a variable. With a selection of 0, 3 and 5, row 1 means variable 3. Without
// a source the list ends up empty.
void CdlgGridDataJoin::fill_key_list(int side) {
  QComboBox* list = m_key[side - 1];
  list->clear();
  const CZAVGridDoc* doc = source(side);
  if (doc)
    for (std::int32_t v : m_pair.selection[side - 1]) list->addItem(doc->GetVariableNameText(v));
  // A combo box makes its first added item current by itself. Clearing that forces the user to
  // pick a key, and accept() refuses a position of -1.
  list->setCurrentIndex(-1);
}

void CdlgGridDataJoin::OnChooseSource(int side) {
  // A file the other side holds cannot be opened again; this side keeps
  // its choice.
  if (!take_source(side, str::kSourceFileOpen)) return;
  // The old entries belong to the previous source, so the list is rebuilt, which also drops any
  // key already picked on this side.
  fill_key_list(side);
  update_enabling();
}

// The selection dialog works on m_pair directly. The key list is refilled however that dialog was
// closed, so the key must be picked again afterwards.
void CdlgGridDataJoin::OnSelectVariables(int side) {
  if (!source(side)) return;
  CdlgGridSelVariable dialog(&m_pair, side, this);
  run_modal(dialog);
  fill_key_list(side);
}

void CdlgGridDataJoin::accept() {
  QString target = m_target->text();
  if (target.isEmpty() || !has_sources()) {
    message_box(str::kJoinFilesMissing);
    return;
  }
  JoinSide sides[2] = {side(1), side(2)};
  if (m_byKey->isChecked()) {
    for (int s = 0; s < 2; ++s) {
      const int position = m_key[s]->currentIndex();
      // The upper bound guards the index into the selection that side() returned, as the list
      // itself was filled from m_pair.
      if (position < 0 || position >= static_cast<int>(sides[s].selection.size())) {
        message_box(QStringLiteral(" You must select one variable !"));
        return;
      }
      sides[s].key = sides[s].selection[position];
      // The key is kept 0-based, but the numeric check counts variables from 1. A refusal returns
      // with the dialog still open.
      if (!is_numeric_variable(*source(s + 1), sides[s].key + 1)) return;
    }
  }
  target = resolve_target(target);
  // Both paths are made absolute first, so a relative and a full spelling of one file compare
  // equal. The lambda reads the resolved target, not the text in the edit.
  const auto same_file = [&](const CZAVGridDoc* doc) {
    return QFileInfo(doc->GetPathName()).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
  };
  SheetFileContent content;
  const JoinOutcome outcome = join_files(sides[0], sides[1], static_cast<JoinMode>(m_mode), target, &content);
  // From here the dialog is closed, yet its members and sources stay in use until the end of this
  // method.
  QDialog::accept();
  if (outcome == JoinOutcome::Source1NotSorted || outcome == JoinOutcome::Source2NotSorted) {
    message_box(QStringLiteral("Source file %1 is not sorted by its key variable.")
                    .arg(outcome == JoinOutcome::Source1NotSorted ? 1 : 2));
  } else if (outcome == JoinOutcome::NoCases) {
    message_box(str::kJoinNoSelectedCases);
  } else if (const int shortage = memory_message(outcome)) {
    // The test relies on memory_message() giving 0 for Done, which lets a finished join go on to
    // the writing step.
    message_box(shortage);
  } else if (same_file(source(1)) || same_file(source(2)) || !write_target(target, content)) {
    // The order of the three tests matters: the target is written only when it is neither source
    // file, so a source cannot be overwritten with the joined data.
    message_box(str::kJoinTargetOpen);
  } else {
    message_box(QStringLiteral("JOIN FILES DONE!"));
  }
  // The sources are released with the dialog's run.
  release_sources();
}
