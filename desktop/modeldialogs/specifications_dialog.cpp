/*
 * Edits the analysis specifications of one model group in a working copy, which reaches the model
 * only through HandOver. FillControls shows the copy, most handlers write a click into it at once
 * and redraw from it, and the title and number of groups are read at OK. ReadControls checks the
 * entries and settles which group record is the target, and HandOver relies on that result. The
 * two free functions at the end open the dialog on a group; both set the built flag, path and
 * diagram and attach the record before calling OnInitDialog. After OK, run_title_specifications
 * may also create group records and build equations from the diagram.
 */
#include "modeldialogs/specifications_dialog.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/diagram_document_access.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "documents/model_document.h"
#include "documents/model_from_diagram.h"
#include "documents/sheet_data_header.h"
#include "documents/text_views.h"
#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/specification_subdialogs.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "services/parameter_pair_lists.h"

using namespace dialog_controls;
namespace S = SpecificationsRecord;

namespace {

// The first four go to load_string and the last two to message_box. kDefaultGroupTitle is only a
// lead: DefaultTitle appends the group's number to it.
constexpr int kDefaultTitle = 11604, kDefaultGroupTitle = 11605, kWithinLevel = 11606, kBetweenLevel = 11607,
              kAglsWithMlMissing = 11615, kMeanStructureChange = 11617;

std::int16_t flag(bool on) { return static_cast<std::int16_t>(on ? 1 : 0); }

// What a text that cannot go into its field is told at OK.
void say_unwritable(const QString& text, std::size_t limit) {
  // The caller knows only that the field refused the text, so the reason is worked out here. The
  // length is counted in Latin-1 bytes, the form in which the title is stored; a text within the
  // limit must have been refused for its content.
  if (static_cast<std::size_t>(text.toLatin1().size()) > limit)
    message_box(QStringLiteral("File name too long (at most %1 characters).").arg(limit));
  else
    message_box(QStringLiteral("\"%1\" cannot be written to a command file.").arg(text));
}

}  // namespace

// Builds and wires the controls without reading any record, because none is attached yet. The
// handlers go through w(), so the dialog must have its record before it is shown.
dlgZAVSpecifications::dlgZAVSpecifications(ModelContents& model, QWidget* parent)
    : CZAVSectionDialogOf<SpecificationsSection>(6217, parent), contents(model) {
  setObjectName(QStringLiteral("6217"));
  setWindowTitle(QStringLiteral("ZAV Model Specifications"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, QStringLiteral("ZAV Model Specifications")));
  m_caption = label(this, 10, QString());
  layout->addWidget(m_caption);

  auto* titleBox = group(this, 4, QStringLiteral("ZAV Model Title"));
  auto* titleLayout = new QHBoxLayout(titleBox);
  m_title = edit(titleBox, 5, QStringLiteral("ZAV Model Title"));
  titleLayout->addWidget(m_title);
  layout->addWidget(titleBox);

  auto* dataBox = group(this, 96, QStringLiteral("Input Data File Information"));
  auto* dataLayout = new QGridLayout(dataBox);
  m_fileInfo = button(dataBox, 102, QStringLiteral("File Info"));
  m_dataFile = label(dataBox, 103, QString());
  m_variables = edit(dataBox, 105, QStringLiteral("Variables ="));
  m_cases = edit(dataBox, 107, QStringLiteral("Cases ="));
  // Both counts describe the data, so they are shown and not typed here: FillControls, OnFileInfo
  // and OnOptions fill them from the record.
  m_variables->setReadOnly(true);
  m_cases->setReadOnly(true);
  dataLayout->addWidget(m_fileInfo, 0, 0);
  dataLayout->addWidget(m_dataFile, 0, 1, 1, 3);
  dataLayout->addWidget(label(dataBox, 104, QStringLiteral("Variables =")), 1, 0);
  dataLayout->addWidget(m_variables, 1, 1);
  dataLayout->addWidget(label(dataBox, 106, QStringLiteral("Cases =")), 1, 2);
  dataLayout->addWidget(m_cases, 1, 3);
  layout->addWidget(dataBox);

  auto* typeBox = group(this, 6, QStringLiteral("Type of Analysis"));
  auto* typeLayout = new QGridLayout(typeBox);
  m_multisample = check(typeBox, 99, QStringLiteral("Multisample Analysis"));
  m_groupsLabel = label(typeBox, 100, QStringLiteral("Groups ="));
  m_groups = edit(typeBox, 101, QStringLiteral("Groups ="));
  m_selector = combo(typeBox, 1019, QStringLiteral("Group"));
  m_means = check(typeBox, 97, QStringLiteral("Structural Mean Analysis"));
  m_multilevel = check(typeBox, 98, QStringLiteral("Multilevel Analysis"));
  typeLayout->addWidget(m_multisample, 0, 0);
  typeLayout->addWidget(m_groupsLabel, 0, 1);
  typeLayout->addWidget(m_groups, 0, 2);
  typeLayout->addWidget(m_selector, 0, 3);
  typeLayout->addWidget(m_means, 1, 0);
  typeLayout->addWidget(m_multilevel, 2, 0);
  layout->addWidget(typeBox);

  auto* advanced = group(this, 119, QStringLiteral("Advanced Options"));
  auto* advancedLayout = new QHBoxLayout(advanced);
  m_category = button(advanced, 116, QStringLiteral("Categorical variables"));
  m_missing = button(advanced, 117, QStringLiteral("Missing data handling"));
  m_options = button(advanced, 118, QStringLiteral("Misc. Options"));
  m_delete = button(advanced, 120, QStringLiteral("Delete cases"));
  for (QPushButton* b : {m_category, m_missing, m_options, m_delete}) advancedLayout->addWidget(b);
  layout->addWidget(advanced);

  auto* normal = group(this, 121, QStringLiteral("Normal theory estimators"));
  auto* normalLayout = new QHBoxLayout(normal);
  const char* methods[] = {"LS", "GLS", "ML"};
  // The button's position is the value kept in methodFamily: 0 for LS, 1 for GLS, 2 for ML.
  // Reordering the names would change the meaning of stored records.
  for (int k = 0; k < 3; ++k) {
    m_method[k] = radio(normal, 122 + k, QString::fromLatin1(methods[k]));
    normalLayout->addWidget(m_method[k]);
  }
  layout->addWidget(normal);

  auto* nonNormal =
      group(this, 125, QStringLiteral("Non-normal estimators & corrections (Select one item only)"));
  auto* nonNormalLayout = new QGridLayout(nonNormal);
  m_elliptical = check(nonNormal, 126, QStringLiteral("Elliptical"));
  m_agls = check(nonNormal, 130, QStringLiteral("AGLS"));
  m_hk = check(nonNormal, 127, QStringLiteral("Heterogeneous kurtosis"));
  m_robust = check(nonNormal, 131, QStringLiteral("Robust methods"));
  m_hkKind[0] = radio(nonNormal, 128, QStringLiteral("Average"));
  m_hkKind[1] = radio(nonNormal, 129, QStringLiteral("Geo mean"));
  m_robustKind[0] = radio(nonNormal, 132, QStringLiteral("Test & S.E."));
  m_robustKind[1] = radio(nonNormal, 133, QStringLiteral("Case weights"));
  nonNormalLayout->addWidget(m_elliptical, 0, 0);
  nonNormalLayout->addWidget(m_agls, 0, 1);
  nonNormalLayout->addWidget(m_hk, 1, 0);
  nonNormalLayout->addWidget(m_hkKind[0], 1, 1);
  nonNormalLayout->addWidget(m_hkKind[1], 1, 2);
  nonNormalLayout->addWidget(m_robust, 2, 0);
  nonNormalLayout->addWidget(m_robustKind[0], 2, 1);
  nonNormalLayout->addWidget(m_robustKind[1], 2, 2);
  layout->addWidget(nonNormal);
  add_ok_cancel(this, layout);

  // The record is changed first and the buttons are then redrawn from it, so what is shown cannot
  // drift from what will be committed.
  for (int k = 0; k < 3; ++k)
    on_click(m_method[k], this, [this, k](QRadioButton*) {
      set(w(), S::methodFamily, static_cast<std::int16_t>(k));
      ShowMethods();
    });
  // As with the methods, the position is the stored value: hetKurtosisKind 0 is Average and 1 Geo
  // mean; robustKind 0 is Test & S.E. and 1 Case weights.
  for (int k = 0; k < 2; ++k) {
    on_click(m_hkKind[k], this, [this, k](QRadioButton*) {
      set(w(), S::hetKurtosisKind, static_cast<std::int16_t>(k));
      ShowMethods();
    });
    on_click(m_robustKind[k], this, [this, k](QRadioButton*) {
      set(w(), S::robustKind, static_cast<std::int16_t>(k));
      ShowMethods();
    });
  }
  // The numbers index the fields array in OnEstimator, not the layout of the boxes, so both places
  // must keep the same order.
  on_click(m_elliptical, this, [this](QCheckBox*) { OnEstimator(0); });
  on_click(m_hk, this, [this](QCheckBox*) { OnEstimator(1); });
  on_click(m_robust, this, [this](QCheckBox*) { OnEstimator(2); });
  on_click(m_agls, this, [this](QCheckBox*) { OnEstimator(3); });
  // analysisKind 4 means structural means are on. A click switches 4 to 0 and any other value to
  // 4, then the tick is set from the record.
  on_click(m_means, this, [this](QCheckBox*) {
    set(w(), S::analysisKind, static_cast<std::int16_t>(get(w(), S::analysisKind) == 4 ? 0 : 4));
    m_means->setChecked(get(w(), S::analysisKind) == 4);
  });
  on_click(m_multisample, this, [this](QCheckBox*) { OnMultisample(); });
  // The multilevel box opens the options sub-dialog instead of setting the field itself; OnOptions
  // afterwards sets the tick from multilevelOn, whether the sub-dialog was accepted or cancelled.
  on_click(m_multilevel, this, [this](QCheckBox*) { OnOptions(); });
  on_click(m_options, this, [this](QPushButton*) { OnOptions(); });
  on_click(m_fileInfo, this, [this](QPushButton*) { OnFileInfo(); });
  on_click(m_missing, this, [this](QPushButton*) { OnMissing(); });
  on_click(m_category, this, [this](QPushButton*) { OnCategory(); });
  on_click(m_delete, this, [this](QPushButton*) { OnDeleteCases(); });
  // QComboBox emits activated only for a choice by the user, so clearing and refilling the list in
  // FillControls does not lead back into OnGroupSelected.
  connect(m_selector, &QComboBox::activated, this, [this](int index) { OnGroupSelected(index); });
}

ModelGroupRecord& dlgZAVSpecifications::w() { return workingCopy->record(); }

// With one group or fewer this is the plain title. With groupsEntered 3 and groupNumber 1 it is
// the group lead followed by "2", as group numbers are stored from 0 and shown from 1. The
// const_cast is needed because w() is not const; the record is only read.
QString dlgZAVSpecifications::DefaultTitle() const {
  const ModelGroupRecord& r = const_cast<dlgZAVSpecifications*>(this)->w();
  if (get(r, S::groupsEntered) <= 1) return load_string(kDefaultTitle);
  return load_string(kDefaultGroupTitle) + QString::number(get(r, S::groupNumber) + 1);
}

// Counts a title as default if it is empty, the plain default, or the group lead followed by a
// whole number, whichever number that is. The lead followed by "2" qualifies; followed by "2a" it
// does not, because toInt rejects the whole text.
bool dlgZAVSpecifications::TitleIsDefault() const {
  const QString t = m_title->text();
  if (t.isEmpty() || t == load_string(kDefaultTitle)) return true;
  const QString lead = load_string(kDefaultGroupTitle);
  if (!t.startsWith(lead)) return false;
  bool number = false;
  t.mid(lead.size()).toInt(&number);
  return number;
}

void dlgZAVSpecifications::FillControls() {
  ModelGroup& g = workingCopy->group();
  // Provisional: ReadControls finds the target again from shownGroup at OK.
  groupRecord = record;
  shownGroup = g.group_number();
  // The data description: the current sheet's when the group has none or
  // its data file is that sheet; else the group's own.
  CZAVGridDoc* sheet = get_current_data_sheet();
  // A text data file's counts are the ones typed for it: a data sheet's
  // header does not describe it.
  const bool textData = get(g.record, S::inputKind) >= 2 && g.dataHeader;
  if (!textData) {
    if (sheet && takes_sheet_header(g, *sheet))
      take_data_description(g, data_header_of(*sheet));
    else if (g.dataHeader)
      take_data_description(g, *g.dataHeader);
    else
      return;  // nothing to describe: the controls stay empty
  }
  m_filling = true;
  ModelGroupRecord& r = w();
  const std::string title = get(r, S::title);
  // One character more than the field holds can be typed, so an overlong title is reported at OK
  // instead of being cut silently at the limit.
  m_title->setMaxLength(static_cast<int>(S::title.limit) + 1);
  // A default shown for an empty title is ordinary text in the box, so ReadControls stores it at
  // OK like a typed one.
  m_title->setText(title.empty() ? DefaultTitle() : QString::fromLatin1(title.c_str()));
  // The path is kept in the file system's encoding, as written by QFile::encodeName in
  // run_title_specifications, so it needs decodeName and not the Latin-1 conversion used for the
  // title.
  m_dataFile->setText(QFile::decodeName(QByteArray::fromStdString(get(r, S::dataFile))));
  m_variables->setText(QString::number(get(r, S::variableCount)));
  m_cases->setText(QString::number(get(r, S::caseCount)));
  m_groups->setText(QString::number(get(r, S::groupsEntered)));
  const bool multisample = get(r, S::multisampleOn) != 0;
  m_multisample->setChecked(multisample);
  const int number = get(r, S::groupNumber);
  if (multisample) {
    // The selector opens only once the model is built. The number of groups and the multisample
    // switch belong to the first group; the other groups show them locked.
    m_selector->setEnabled(modelBuiltFlag != 0);
    m_groups->setEnabled(number == 0);
    m_groupsLabel->setEnabled(number == 0);
    m_multisample->setEnabled(number == 0);
    m_selector->clear();
    for (int k = 1; k <= get(r, S::groupsEntered); ++k) m_selector->addItem(QString::number(k));
    // The list index equals the stored group number while the label is one higher: group 0 is the
    // entry "1".
    m_selector->setCurrentIndex(number);
  } else {
    m_groups->setEnabled(false);
    m_groupsLabel->setEnabled(false);
    m_selector->setEnabled(false);
    m_multisample->setEnabled(true);
  }
  ShowCaption();
  ShowMethods();
  m_multilevel->setChecked(get(r, S::multilevelOn) != 0);
  m_means->setChecked(get(r, S::analysisKind) == 4);
  m_filling = false;
}

// A multilevel model uses the group numbers as levels: 0 is the within level, any other the
// between level. In a plain multisample model, number 0 gives "Group 1". A single group has no
// caption.
void dlgZAVSpecifications::ShowCaption() {
  ModelGroupRecord& r = w();
  if (!get(r, S::multisampleOn)) {
    m_caption->clear();
    return;
  }
  const int number = get(r, S::groupNumber);
  if (get(r, S::multilevelOn))
    m_caption->setText(load_string(number == 0 ? kWithinLevel : kBetweenLevel));
  else
    m_caption->setText(QStringLiteral("Group %1").arg(number + 1));
}

// Brings every estimator control back in line with the record. Handlers call it after a refused
// click too, which takes back the tick that the click had already changed.
void dlgZAVSpecifications::ShowMethods() {
  ModelGroupRecord& r = w();
  for (int k = 0; k < 3; ++k) m_method[k]->setChecked(get(r, S::methodFamily) == k);
  for (int k = 0; k < 2; ++k) {
    m_hkKind[k]->setChecked(get(r, S::hetKurtosisKind) == k);
    m_robustKind[k]->setChecked(get(r, S::robustKind) == k);
  }
  m_elliptical->setChecked(get(r, S::ellipticalOn) != 0);
  m_hk->setChecked(get(r, S::hetKurtosisOn) != 0);
  m_robust->setChecked(get(r, S::robustOn) != 0);
  m_agls->setChecked(get(r, S::aglsOn) != 0);
  const bool robust = get(r, S::robustOn) != 0, hk = get(r, S::hetKurtosisOn) != 0;
  for (int k = 0; k < 2; ++k) {
    m_robustKind[k]->setEnabled(robust);
    m_hkKind[k]->setEnabled(hk);
  }
  // LS cannot be combined with heterogeneous kurtosis. OnEstimator moves a record still on LS to
  // GLS when that correction is turned on, so the locked button is not left as the choice.
  m_method[0]->setEnabled(!hk);
}

// Toggles one of the four estimators, judging by the record and not by the tick. At most one is
// left on: with Elliptical on, a click on AGLS turns the fields from 1,0,0,0 into 0,0,0,1. Turning
// one off leaves the others as they are, so having none is allowed.
void dlgZAVSpecifications::OnEstimator(int which) {
  ModelGroupRecord& r = w();
  const model_field::I16 fields[] = {S::ellipticalOn, S::hetKurtosisOn, S::robustOn, S::aglsOn};
  const bool becomesSet = get(r, fields[which]) == 0;
  // Checked before anything is written, so a refusal leaves the record as it was and ShowMethods
  // only removes the new tick.
  if (which == 3 && becomesSet && get(r, S::missingMethod) == 1) {
    message_box(kAglsWithMlMissing);
    ShowMethods();
    return;
  }
  set(r, fields[which], flag(becomesSet));
  if (becomesSet)
    for (int k = 0; k < 4; ++k)
      if (k != which) set(r, fields[k], static_cast<std::int16_t>(0));
  if (which == 1 && becomesSet && get(r, S::methodFamily) == 0)
    set(r, S::methodFamily, static_cast<std::int16_t>(1));
  // Ticking AGLS puts -1 into seKind. Unticking it restores 0 only where -1 still stands, so a
  // value set in the meantime survives.
  if (which == 3) {
    if (becomesSet)
      set(r, S::seKind, -1);
    else if (get(r, S::seKind) == -1)
      set(r, S::seKind, 0);
  }
  ShowMethods();
}

void dlgZAVSpecifications::OnMultisample() {
  ModelGroupRecord& r = w();
  const bool on = get(r, S::multisampleOn) == 0;
  set(r, S::multisampleOn, flag(on));
  m_multisample->setChecked(on);
  // Must be asked before the title box is rewritten below, while it still holds what the analyst
  // sees. DefaultTitle, in turn, needs the new groupsEntered and so comes last.
  const bool titleDefault = TitleIsDefault();
  if (on) {
    // Multisample needs at least two groups. Unreadable text gives 0 from toInt and so becomes "2"
    // as well.
    if (m_groups->text().toInt() < 2) m_groups->setText(QStringLiteral("2"));
    m_groups->setEnabled(true);
    m_groupsLabel->setEnabled(true);
    m_selector->setEnabled(modelBuiltFlag != 0);
    // Text without a usable number counts as 0 here and leaves the selector empty; ReadControls
    // makes the final check and refuses it at OK.
    const auto n = read_whole_number(m_groups->text(), -32768, 32767);
    set(r, S::groupsEntered, static_cast<std::int16_t>(n ? *n : 0));
    m_selector->clear();
    for (int k = 1; k <= get(r, S::groupsEntered); ++k) m_selector->addItem(QString::number(k));
    m_selector->setCurrentIndex(get(r, S::groupNumber));
  } else {
    set(r, S::groupsEntered, static_cast<std::int16_t>(1));
    m_groups->setText(QStringLiteral("1"));
    m_groups->setEnabled(false);
    m_groupsLabel->setEnabled(false);
    m_selector->setEnabled(false);
  }
  ShowCaption();
  // An analyst's own title stays; only a default one follows the groups.
  if (titleDefault) m_title->setText(DefaultTitle());
}

// The index doubles as the group number, so the entry "2" looks up group 1. Without a record for
// it nothing changes. Otherwise the chosen group is loaded into the working copy and the controls
// are filled from there.
void dlgZAVSpecifications::OnGroupSelected(int index) {
  ModelGroup* chosen = FindGroupRecord(contents, index);
  if (!chosen) return;
  shownGroup = index;
  groupRecord = chosen;
  workingCopy->load(*chosen);
  FillControls();
}

void dlgZAVSpecifications::OnFileInfo() {
  ModelGroup& g = workingCopy->group();
  if (!run_input_data_dialog(g, modelPath)) return;
  // A dataStatus of 0 or less leaves the shown file and counts as they were, even though the
  // sub-dialog was accepted.
  if (get(g.record, S::dataStatus) <= 0) return;
  m_dataFile->setText(QFile::decodeName(QByteArray::fromStdString(get(g.record, S::dataFile))));
  m_variables->setText(QString::number(get(g.record, S::variableCount)));
  m_cases->setText(QString::number(get(g.record, S::caseCount)));
  // Kept once set: a later visit with another status does not withdraw the clearing of the
  // equation table that HandOver carries out.
  m_clearTable = m_clearTable || get(g.record, S::dataStatus) == 2;
}

void dlgZAVSpecifications::OnMissing() {
  ModelGroup& g = workingCopy->group();
  if (!run_missing_dialog(g, diagram)) return;
  ModelGroupRecord& r = g.record;
  set(r, S::missingMethodCopy, static_cast<std::int16_t>(get(r, S::missingMethod)));
  set(r, S::seKindCopy, static_cast<std::int16_t>(get(r, S::seKind)));
  // missingMark is used directly as a position in the record's bytes, unlike missingChar, which is
  // a field with an offset; the character is copied as one raw byte.
  r.bytes[S::missingMark] = r.bytes[S::missingChar.offset];
  // Missing data method 1 requires structural means, so they are switched on and the box is
  // locked. With other settings the box is only unlocked; analysisKind keeps its value.
  if (get(r, S::missingOn) && get(r, S::missingMethod) == 1) {
    set(r, S::analysisKind, static_cast<std::int16_t>(4));
    m_means->setChecked(true);
    m_means->setEnabled(false);
  } else {
    m_means->setEnabled(true);
  }
}

// Reached both from Misc. Options and from a click on the multilevel box, so both outcomes must
// set that box from the record.
void dlgZAVSpecifications::OnOptions() {
  ModelGroup& g = workingCopy->group();
  ModelGroupRecord& r = g.record;
  if (run_options_dialog(g)) {
    const bool multilevel = get(r, S::multilevelOn) != 0;
    m_multilevel->setChecked(multilevel);
    const auto flags = static_cast<std::uint32_t>(get(r, S::optionFlags));
    // A multilevel model is handled as a multisample one with two groups, one for each level. The
    // "2" is only put into the box here; ReadControls carries it into groupsEntered at OK.
    if (multilevel) {
      set(r, S::multisampleOn, static_cast<std::int16_t>(1));
      m_multisample->setChecked(true);
      m_groups->setText(QStringLiteral("2"));
      if (flags & S::kMultilevelMl) {
        m_means->setChecked(false);
      } else if (flags & S::kMultilevelMuml) {
        m_means->setChecked(true);
        set(r, S::analysisKind, static_cast<std::int16_t>(4));
      }
      m_caption->setText(load_string(get(r, S::groupNumber) == 0 ? kWithinLevel : kBetweenLevel));
    }
    // Categorical variables, missing data and deleting cases are not offered while the model is
    // multilevel, and come back when it no longer is.
    for (QPushButton* b : {m_category, m_missing, m_delete}) b->setEnabled(!multilevel);
    // This option implies robust estimation with case weights. The other three estimators are
    // cleared by hand to keep the rule of OnEstimator that at most one is on.
    if (flags & 0x8u) {
      set(r, S::robustOn, static_cast<std::int16_t>(1));
      set(r, S::robustKind, static_cast<std::int16_t>(1));
      for (auto f : {S::ellipticalOn, S::hetKurtosisOn, S::aglsOn}) set(r, f, static_cast<std::int16_t>(0));
      ShowMethods();
    }
    // With the loop option on, the box shows the cases for one loop: 1000 cases in 10 loops show
    // as 100, and a remainder is dropped. The test for loops above 0 prevents a division by zero.
    // caseCount itself keeps the total.
    const int loops = get(r, S::loopCount);
    const int cases = get(r, S::caseCount);
    m_cases->setText(QString::number((flags & S::kLoopBit) && loops > 0 ? cases / loops : cases));
  } else {
    // After Cancel this takes back the tick if the click on the multilevel box had changed it.
    m_multilevel->setChecked(get(r, S::multilevelOn) != 0);
  }
}

void dlgZAVSpecifications::OnCategory() { run_category_dialog(workingCopy->group()); }
void dlgZAVSpecifications::OnDeleteCases() { run_delete_cases_dialog(workingCopy->group()); }

// Collects the controls into the working copy, checks them and prepares HandOver. A false result
// may leave the copy partly updated, but the model is untouched.
bool dlgZAVSpecifications::ReadControls() {
  ModelGroupRecord& r = w();
  for (int k = 0; k < 3; ++k)
    if (m_method[k]->isChecked()) set(r, S::methodFamily, static_cast<std::int16_t>(k));
  for (int k = 0; k < 2; ++k) {
    if (m_hkKind[k]->isChecked()) set(r, S::hetKurtosisKind, static_cast<std::int16_t>(k));
    if (m_robustKind[k]->isChecked()) set(r, S::robustKind, static_cast<std::int16_t>(k));
  }
  if (get(r, S::robustOn) && get(r, S::robustKind) == 1)
    set(r, S::caseRobustOn, static_cast<std::int16_t>(1));
  set(r, S::multisampleOn, flag(m_multisample->isChecked()));
  set(r, S::multilevelOn, flag(m_multilevel->isChecked()));
  set(r, S::ellipticalOn, flag(m_elliptical->isChecked()));
  set(r, S::robustOn, flag(m_robust->isChecked()));
  set(r, S::hetKurtosisOn, flag(m_hk->isChecked()));
  const QString title = m_title->text();
  if (!set(r, S::title, title.toLatin1().toStdString())) {
    say_unwritable(title, S::title.limit);
    return false;
  }
  if (get(r, S::multisampleOn)) {
    // Unreadable text, 1 and anything above kMaxGroups get the same message. The number is
    // narrowed to 16 bits only after this check.
    const auto n = read_whole_number(m_groups->text(), -32768, 32767);
    if (!n || *n < 2 || *n > kMaxGroups) {
      message_box(QStringLiteral("The number of groups must be between 2 and 100."));
      return false;
    }
    set(r, S::groupsEntered, static_cast<std::int16_t>(*n));
  }
  if (get(r, S::robustOn) && get(r, S::inputKind) == 0) {
    message_box(QStringLiteral("Robust statistic requires a raw data file input."));
    return false;
  }
  // In a multisample model the target is the group last shown, which the selector may have
  // changed; otherwise, or if that group has no record, it is the one the dialog was opened on.
  ModelGroup* target = get(r, S::multisampleOn) ? FindGroupRecord(contents, shownGroup) : record;
  if (!target) target = record;
  // Compares the model's stored state with the copy, so ticking structural means and unticking it
  // again raises no question.
  const bool wasMeans = get(target->record, S::analysisKind) == 4;
  const bool isMeans = get(r, S::analysisKind) == 4;
  const int slot = target->group_number();
  // A group number outside the table slots yields no table, and the question about clearing it is
  // then skipped.
  GroupEquationTable* table =
      slot >= 0 && slot < kGroupSlots ? &contents.equationTables[static_cast<std::size_t>(slot)] : nullptr;
  // Reset at every attempt, so that a yes given at an earlier OK does not linger after the means
  // were set back.
  m_clearTableAtOk = false;
  if (wasMeans != isMeans && table && table->has_terms()) {
    if (message_box(kMeanStructureChange, MB_YESNO) != IDYES) return false;
    m_clearTableAtOk = true;
  }
  groupRecord = target;
  return true;
}

// Writes the copy to the record ReadControls chose. The group's equation table is cleared first if
// a change of the mean structure was confirmed or the input data sub-dialog asked for it through
// dataStatus 2.
void dlgZAVSpecifications::HandOver() {
  ModelGroup* target = groupRecord ? groupRecord : record;
  const int slot = target->group_number();
  if (slot >= 0 && slot < kGroupSlots && (m_clearTableAtOk || m_clearTable)) {
    clear_data_info_record(contents.equationTables[static_cast<std::size_t>(slot)]);
    // Only a changed mean structure marks the model as not built. The mark lives in the first
    // group's record and holds for the whole model, whichever group was edited.
    if (m_clearTableAtOk && !contents.groupList.empty())
      set(contents.groupList.front().record, GroupRecordHeader::modelBuilt, 0);
  }
  workingCopy->commit_to(*target);
}

void run_title_specifications(CZAVModelView& view) {
  CZAVModelDoc* doc = view.GetDocument();
  if (!doc || doc->contents.groupList.empty()) return;
  ModelContents& contents = doc->contents;
  CZAVGridDoc* sheet = get_current_data_sheet();
  // Clamps the view's position at each use, because the list can change size below: position 5 in
  // a list of 3 becomes 2. It relies on the check above that the list is not empty.
  auto current = [&]() -> ModelGroup& {
    view.currentGroup = std::clamp(view.currentGroup, 0, static_cast<int>(contents.groupList.size()) - 1);
    return contents.groupList[static_cast<std::size_t>(view.currentGroup)];
  };
  if (!sheet && !current().dataHeader) {
    message_box(str::kModelNeedsDiagramOrSheet);
    return;
  }
  ModelGroup& head = contents.groupList.front();
  const bool built = get(head.record, GroupRecordHeader::modelBuilt) != 0;
  if (built) {
    // selectedGroup is a group number while currentGroup is a position in the list, so the number
    // has to be searched for; without a match the position stays.
    if (get(head.record, GroupRecordHeader::groupCount) > 0)
      for (std::size_t k = 0; k < contents.groupList.size(); ++k)
        if (contents.groupList[k].group_number() == view.selectedGroup)
          view.currentGroup = static_cast<int>(k);
  } else {
    if (get(head.record, GroupRecordHeader::groupCount) <= 1) view.currentGroup = 0;
    // The current sheet becomes the data of a group without any; a data
    // file the analyst chose stays.
    if (sheet && sheet->GetDataFile().is_open() && !current().dataHeader)
      set(current().record, S::dataFile, QFile::encodeName(sheet->GetDataFile().path()).toStdString());
  }
  dlgZAVSpecifications dialog(contents);
  dialog.modelBuiltFlag = built ? 1 : 0;
  dialog.modelPath = doc->modelPath;
  dialog.diagram = dynamic_cast<DiagramDocumentAccess*>(view.FindDiagramDoc());
  dialog.attach_record(&current());
  dialog.OnInitDialog();
  const bool ok = run_modal(dialog) == QDialog::Accepted && dialog.confirmed();
  if (ok) {
    const int shown = dialog.shownGroup;
    // The first OK on an unbuilt model creates the group records, using the count the dialog has
    // just committed. With 3 groups the view then stands at position 2, the last one. The list may
    // change here, so the code below fetches its records anew instead of reusing `head`.
    if (!built && current().group_number() == 0) {
      make_group_records(contents, get(contents.groupList.front().record, S::groupsEntered));
      if (contents.groupList.size() >= 2) view.currentGroup = static_cast<int>(contents.groupList.size()) - 1;
    }
    doc->SetModifiedFlag(true);
    // The selector may have moved to another group, and the view follows it. Coming after the step
    // above, this overrides the position chosen there.
    if (shown != view.selectedGroup) {
      for (std::size_t k = 0; k < contents.groupList.size(); ++k)
        if (contents.groupList[k].group_number() == shown) view.currentGroup = static_cast<int>(k);
      view.selectedGroup = shown;
    }
    // `built` is the state from before the dialog, so this applies to the first acceptance only.
    // Equations are taken from the diagram only if the group's table has no terms, which keeps
    // existing ones from being replaced.
    if (!built && view.builtFromDiagram == 1) {
      set(contents.groupList.front().record, GroupRecordHeader::modelBuilt, 1);
      const int slot = current().group_number();
      if (slot >= 0 && slot < kGroupSlots &&
          !contents.equationTables[static_cast<std::size_t>(slot)].has_terms())
        if (auto* access = dynamic_cast<DiagramDocumentAccess*>(view.FindDiagramDoc())) {
          // Stays empty without a data sheet, so a missing count is not mistaken for a count of 0.
          std::optional<int> variables;
          if (sheet) variables = sheet->header().variableCount;
          BuildModelFromDiagram(contents, access->GetModel(), variables);
        }
    }
  }
  // Runs after Cancel as well, since the view's current group and the data file may have been set
  // before the dialog opened.
  view.BuildCommandText(0);
}

// Opens the dialog on the group at a list position and tells whether it was accepted. The range
// check also rules out an empty list, which front() below depends on. Unlike
// run_title_specifications it creates no group records and does not renew the command text.
bool run_specifications_dialog(CZAVModelView& view, int index) {
  CZAVModelDoc* doc = view.GetDocument();
  if (!doc || index < 0 || index >= static_cast<int>(doc->contents.groupList.size())) return false;
  dlgZAVSpecifications dialog(doc->contents);
  dialog.modelBuiltFlag = get(doc->contents.groupList.front().record, GroupRecordHeader::modelBuilt);
  dialog.modelPath = doc->modelPath;
  dialog.diagram = dynamic_cast<DiagramDocumentAccess*>(view.FindDiagramDoc());
  dialog.attach_record(&doc->contents.groupList[static_cast<std::size_t>(index)]);
  dialog.OnInitDialog();
  const bool ok = run_modal(dialog) == QDialog::Accepted && dialog.confirmed();
  if (ok) doc->SetModifiedFlag(true);
  return ok;
}
