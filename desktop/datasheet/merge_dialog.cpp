/*
 * Builds the dialog for appending one data sheet to another and carries the merge through to disk.
 * Sources are chosen first and may each be narrowed to some variables; accept() then checks the
 * input, has merge_files join the cases in memory, and writes the target only if that succeeded.
 * The sources stay held until the write has been tried, and each outcome has its own message.
 */
#include "datasheet/merge_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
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
#include "datasheet/merge_files.h"
#include "datasheet/operation_controls.h"
#include "datasheet/variable_selection_dialog.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

CdlgGridDataMerge::CdlgGridDataMerge(const QString& start_folder, QWidget* parent)
    : SourcesDialog(start_folder, parent) {
  setWindowTitle(QStringLiteral("Merge Two Files End to End"));
  auto* layout = new QVBoxLayout(this);
  auto* files = named(new QGroupBox(QStringLiteral("File Names"), this), 3);
  auto* fl = new QGridLayout(files);
  fl->addWidget(named(new QLabel(QStringLiteral("Target file name"), files), 4), 0, 0);
  m_target = named(new QLineEdit(QStringLiteral("target.ZVD"), files), 5, QStringLiteral("Target file name"));
  fl->addWidget(m_target, 0, 1);
  for (int s = 0; s < 2; ++s) {
    const QString text = QStringLiteral("Source file %1").arg(s + 1);
    m_source[s] = named(new QPushButton(text, files), s == 0 ? 6 : 8, text);
    fl->addWidget(m_source[s], 1, s);
    // Sides count from 1 in the handlers but from 0 in the widget arrays, so the button at index 0
    // calls OnChooseSource(1).
    connect(m_source[s], &QPushButton::clicked, this, [this, s] { OnChooseSource(s + 1); });
  }
  layout->addWidget(files);
  auto* style = named(new QGroupBox(QStringLiteral("Merge style"), this), 10);
  auto* sl = new QVBoxLayout(style);
  const QString either = QStringLiteral("Merge all variables appearing on either files");
  const QString both = QStringLiteral("Merge variables only appearing on both files");
  m_either = named(new QRadioButton(either, style), 11, either);
  m_both = named(new QRadioButton(both, style), 12, both);
  auto* group = new QButtonGroup(this);
  group->addButton(m_either);
  group->addButton(m_both);
  // One style is on from the start, and the exclusive group keeps it so; accept() can therefore
  // read m_either alone.
  m_either->setChecked(true);
  sl->addWidget(m_either);
  sl->addWidget(m_both);
  layout->addWidget(style);
  auto* vars = named(new QGroupBox(QStringLiteral("Variable Selections"), this), 15);
  auto* vl = new QGridLayout(vars);
  const QString check = QStringLiteral("Check here to select variables to merge");
  m_chooseVariables = named(new QCheckBox(check, vars), 16, check);
  vl->addWidget(m_chooseVariables, 0, 0, 1, 2);
  for (int s = 0; s < 2; ++s) {
    const QString text = QStringLiteral("Select variables from file %1").arg(s + 1);
    m_select[s] = named(new QPushButton(text, vars), 13 + s, text);
    m_select[s]->setEnabled(false);
    vl->addWidget(m_select[s], 1, s);
    connect(m_select[s], &QPushButton::clicked, this, [this, s] { OnSelectVariables(s + 1); });
  }
  layout->addWidget(vars);
  add_ok_cancel(this, layout);
  // Ticking the box enables the buttons; clearing it changes nothing.
  connect(m_chooseVariables, &QCheckBox::toggled, this, [this](bool on) {
    if (on) update_enabling();
  });
}

// Called both from the check box and after a source is chosen, because either may come last. A
// button goes on only when its own side has a source, and nothing here turns one off.
void CdlgGridDataMerge::update_enabling() {
  for (int s = 0; s < 2; ++s)
    if (source(s + 1)) m_select[s]->setEnabled(true);
}

void CdlgGridDataMerge::OnChooseSource(int side) {
  if (take_source(side, str::kMergeSourceOpen) && m_chooseVariables->isChecked()) update_enabling();
}

void CdlgGridDataMerge::OnSelectVariables(int side) {
  if (!source(side)) return;
  CdlgGridSelVariable dialog(&m_pair, side, this);
  run_modal(dialog);
}

void CdlgGridDataMerge::accept() {
  QString target = m_target->text();
  // This check returns before QDialog::accept(), so the dialog stays open and the entries can be
  // completed.
  if (target.isEmpty() || !has_sources()) {
    message_box(str::kMergeFilesMissing);
    return;
  }
  // Resolved before the merge because merge_files puts the target into the new header and
  // write_target uses it as the path; both must get the same one.
  target = resolve_target(target);
  const JoinSide sides[2] = {side(1), side(2)};
  SheetFileContent content;
  std::string mismatch;
  const MergeOutcome outcome =
      merge_files(sides[0], sides[1], m_either->isChecked(), target, &content, &mismatch);
  // Closes the dialog whatever the merge gave, so a failure reported below does not bring it back.
  QDialog::accept();
  // All failures are tested first: write_target is reached only with Done, the one outcome for
  // which `content` has been filled.
  if (outcome == MergeOutcome::TypeMismatch) {
    message_box(QStringLiteral(" Variable %1 is numeric in one file and text in the other.")
                    .arg(QString::fromLatin1(mismatch.c_str())));
  } else if (outcome == MergeOutcome::NoWorkingSpace) {
    message_box(str::kMergeNoWorkingSpace);
  } else if (outcome == MergeOutcome::NoTargetRecords) {
    message_box(str::kMergeNoMergedFile);
  } else if (outcome == MergeOutcome::NoVariables) {
    message_box(str::kMergeNoCommonVariables);
  } else if (!write_target(target, content)) {
    // The sources hold their own files, so a target equal to one is held.
    message_box(str::kMergeTargetOpen);
  } else {
    message_box(str::kMergeDone);
  }
  // Runs after every outcome, but not before the write, which relies on the sources still being
  // held.
  release_sources();
}
