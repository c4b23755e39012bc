/*
 * Builds two pages of the preference sheet, one for general settings and one for the analysis
 * defaults, and moves their values to and from the preference set. The constructors create the
 * controls, LoadPreferences fills them and keeps the set pointer, and store_fields writes back
 * through that pointer, so a load must come first. Until then edits live only in the page: in the
 * controls, the folder array and the colour boxes. Lists and tables are matched by index, so the
 * order of their entries is part of what is stored.
 */
#include "shell/preference_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/byte_codec.h"
#include "common/preference_set.h"
#include "modeldialogs/dialog_numbers.h"
#include "platform/choosers.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "services/small_dialogs.h"

using namespace dialog_controls;

namespace {

// Folders are stored as Latin-1 texts of at most 127 bytes and a NUL.
constexpr qsizetype kFolderLimit = 127;

// Latin-1 takes one byte per character, so the character count is the byte count: 127 characters
// fit beside the NUL, 128 do not. A character above 0xFF has no Latin-1 byte and would be lost in
// toLatin1.
bool folder_fits(const QString& folder) {
  if (folder.size() > kFolderLimit) return false;
  for (QChar c : folder)
    if (c.unicode() > 0xFF) return false;
  return true;
}

QString folder_text(const std::array<char, 128>& field) {
  return QString::fromLatin1(zav_bytes::field_text(field).c_str());
}

// Expects a folder that passed folder_fits or was loaded from such a field, because nothing here
// can refuse it.
void store_folder(std::array<char, 128>& field, const QString& folder) {
  zav_bytes::set_field_text(field, folder.toLatin1().toStdString(), kFolderLimit);
}

// The combo box's index for a text matching one of `texts` exactly, else
// `fallback`.
template <std::size_t N>
int exact_index(const QString& text, const std::array<const char*, N>& texts, int fallback) {
  // Case and spacing must match: "Varimax" finds its index, while "varimax" gives the fallback.
  for (std::size_t i = 0; i < N; ++i)
    if (text == QLatin1String(texts[i])) return static_cast<int>(i);
  return fallback;
}

// The user may type into the box, so its text need not be a list entry; the pages store it through
// exact_index. NoInsert keeps typed texts out of the list, so that item i remains texts[i].
template <std::size_t N>
QComboBox* typed_list(QWidget* parent, int id, const std::array<const char*, N>& texts) {
  QComboBox* box = combo(parent, id);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const char* t : texts) box->addItem(QString::fromLatin1(t));
  return box;
}

}  // namespace

// The index of a text is the value kept in openFileType, so reordering the list would change what
// saved preferences mean. LoadPreferences also relies on the last index being 8.
const std::array<const char*, 9> CPageGeneral::kFileTypes = {
    "ZAV Data Files *.ZVD",    "ZAV Diagram Files *.ZVG", "ZAV Command Files *.ZAV",
    "ZAV Model Files *.ZVM",   "Raw Data Files *.DAT",    "ZAV Output Files *.OUT",
    "ZAV Project Files *.ZVW", "HTML Files *.HTM",        "SPSS System Files *.SAV"};

CPageGeneral::CPageGeneral() : CPreferencePage(5108, QStringLiteral("General")) {
  auto* layout = new QVBoxLayout(this);
  m_startupTips = check(this, 1088, QStringLiteral("Display startup Quick-Start tips"));
  layout->addWidget(m_startupTips);
  layout->addWidget(label(this, 1093, QStringLiteral("Default file type for Open File Dialog box")));
  m_fileType = typed_list(this, 1089, kFileTypes);
  layout->addWidget(m_fileType);

  auto* folders = new QGridLayout;
  const int buttonIds[] = {1090, 1091, 1092};
  const int labelIds[] = {1016, 1017, 1018};
  const char* texts[] = {"ZAV default project folder", "ZAV temporary file folder", "ZAV output file folder"};
  // Index i ties a button and its label to m_folders[i]. The lambda copies i, since the loop
  // variable no longer exists when the button is clicked.
  for (int i = 0; i < 3; ++i) {
    m_folderButtons[i] = button(this, buttonIds[i], QString::fromLatin1(texts[i]));
    m_folderLabels[i] = label(this, labelIds[i], QString());
    folders->addWidget(m_folderButtons[i], i, 0);
    folders->addWidget(m_folderLabels[i], i, 1);
    connect(m_folderButtons[i], &QPushButton::clicked, this, [this, i] { choose_folder_for(i); });
  }
  layout->addLayout(folders);

  QGroupBox* text =
      group(this, 1554, QStringLiteral("Information on text window (for ZAV input and output)"));
  auto* grid = new QGridLayout(text);
  grid->addWidget(label(text, 1548, QStringLiteral("Font size")), 0, 0);
  m_fontSize = edit(text, 1549, QStringLiteral("Font size"));
  grid->addWidget(m_fontSize, 0, 1);
  m_textColorButton = button(text, 1550, QStringLiteral("Text color"));
  // The box is more than a display: it holds the chosen colour, which store_fields reads from
  // m_color.
  m_textColor = new CColorBox(text);
  m_textColor->setFixedSize(65, 20);
  grid->addWidget(m_textColorButton, 1, 0);
  grid->addWidget(m_textColor, 1, 1);
  m_backgroundButton = button(text, 1552, QStringLiteral("background color"));
  m_backgroundColor = new CColorBox(text);
  m_backgroundColor->setFixedSize(65, 20);
  grid->addWidget(m_backgroundButton, 2, 0);
  grid->addWidget(m_backgroundColor, 2, 1);
  connect(m_textColorButton, &QPushButton::clicked, this, [this] { choose_colour_for(m_textColor); });
  connect(m_backgroundButton, &QPushButton::clicked, this, [this] { choose_colour_for(m_backgroundColor); });
  layout->addWidget(text);

  auto* array = new QHBoxLayout;
  // The label stands as users know it; the value is LEN in 4-byte words.
  array->addWidget(label(this, 1555, QStringLiteral("Size of ZAV working array (in 8 byte unit)")));
  m_workingArray = edit(this, 1556, QStringLiteral("Size of ZAV working array (in 8 byte unit)"));
  array->addWidget(m_workingArray);
  layout->addLayout(array);
  // The stretch takes up spare height, keeping the controls together at the top.
  layout->addStretch(1);
}

// The general part must exist, as it is dereferenced at once; the sheet calls this only after
// has_parts() has held.
void CPageGeneral::LoadPreferences(PreferenceSet* set) {
  m_pSet = set;
  const GeneralPreferences& g = *set->general;
  m_startupTips->setChecked(g.showStartupTips != 0);
  // A value outside 0 to 8 is shown as entry 0, which also keeps the index into kFileTypes in
  // range. A stored 9 therefore becomes 0 once the page is stored.
  const int type = g.openFileType >= 0 && g.openFileType <= 8 ? g.openFileType : 0;
  m_fileType->setCurrentIndex(type);
  // The text is set as well as the index because store_fields reads the text, and in an editable
  // box the two can differ.
  m_fileType->setEditText(QString::fromLatin1(kFileTypes[static_cast<std::size_t>(type)]));
  // The order project, temporary, output must agree with the buttons in the constructor and with
  // store_fields. The labels only show these strings; m_folders is what gets stored.
  m_folders = {folder_text(g.projectFolder), folder_text(g.tempFolder), folder_text(g.outputFolder)};
  for (int i = 0; i < 3; ++i) m_folderLabels[i]->setText(m_folders[i]);
  m_fontSize->setText(c_format_int(g.textFontSize));
  m_textColor->set_color(g.textColor);
  m_backgroundColor->set_color(g.textBackgroundColor);
  m_workingArray->setText(c_format_int(g.workingArrayLength));
}

// The path is tested here, while the user can still choose another, because store_fields has no
// way to refuse one. A dialog result other than 1, or a path that does not fit, leaves the old
// folder in place. The record itself changes only in store_fields.
void CPageGeneral::choose_folder_for(int which) {
  CFolderBrowserDialog browser(m_folders[which], 0, this);
  if (browser.DoModal() != 1) return;
  const QString folder = browser.GetFolderPath();
  if (!folder_fits(folder)) {
    message_box(QStringLiteral(" Folder path does not fit the preference file."));
    return;
  }
  m_folders[which] = folder;
  m_folderLabels[which]->setText(folder);
}

// The chooser starts from the box's present colour, and the box changes only when choose_colour
// reports a choice.
void CPageGeneral::choose_colour_for(CColorBox* box) {
  COLORREF chosen = box->m_color;
  if (choose_colour(box->m_color, &chosen)) box->set_color(chosen);
}

// Reached through StorePreferences, which makes sure that m_pSet is set and that the page has been
// shown.
void CPageGeneral::store_fields() {
  GeneralPreferences& g = *m_pSet->general;
  g.showStartupTips = m_startupTips->isChecked() ? 1 : 0;
  // A typed text that is not exactly one of the nine is stored as 0, the same fallback that
  // loading uses.
  g.openFileType = exact_index(m_fileType->currentText(), kFileTypes, 0);
  store_folder(g.projectFolder, m_folders[0]);
  store_folder(g.tempFolder, m_folders[1]);
  store_folder(g.outputFolder, m_folders[2]);
  // Reads the leading digits: "12pt" stores 12, and an empty edit stores 0.
  g.textFontSize = leading_integer(m_fontSize->text());
  g.textColor = m_textColor->m_color;
  g.textBackgroundColor = m_backgroundColor->m_color;
  g.workingArrayLength = leading_integer(m_workingArray->text());
}

// ---------------------------------------------------------------------------

namespace {

// The Analysis page's check boxes: id, text, field.
struct AnalysisCheck {
  int id;
  const char* text;
  // A pointer to member, so that one loop can load or store all the boxes without naming each
  // field.
  std::int32_t AnalysisPreferences::*field;
};
// The row number decides where a box appears, since the constructor places boxes by index: 0 in
// descriptive statistics, 1 in the frequency table, 2 to 4 in crosstab, 5 and 6 in factor
// analysis, 7 to 9 in correlation. A row moved here moves its box to another place, and the loops
// run to the size of m_checks, so both arrays must keep the same length.
const AnalysisCheck kAnalysisChecks[10] = {
    {1400, "Save resulting data in editor ?", &AnalysisPreferences::descSaveResults},
    {1402, "Display descriptive statistics ?", &AnalysisPreferences::frequencyDescriptives},
    {1413, "Row & Column percentile", &AnalysisPreferences::crosstabRowColumnPercent},
    {1414, "Cell Ind. expected value", &AnalysisPreferences::crosstabExpectedValues},
    {1415, "Stay on display ", &AnalysisPreferences::crosstabStayOnDisplay},
    {1424, "Save factor scores in data sheet ?", &AnalysisPreferences::factorSaveScores},
    {1425, "Put factor loading in editor ?", &AnalysisPreferences::factorLoadingsToEditor},
    {1433, "Compute Cronbach's alpha ?", &AnalysisPreferences::corrCronbachAlpha},
    {1434, "Save resulting matrix in editor ?", &AnalysisPreferences::corrMatrixToEditor},
    {1435, "Stay in dialog box after computation?", &AnalysisPreferences::corrStayInDialog},
};
// Entry i belongs to row i of the t test grid, so this order must follow the labels and edit ids
// in the constructor.
double AnalysisPreferences::*const kAnalysisMeans[4] = {
    &AnalysisPreferences::tTestOneSampleMean, &AnalysisPreferences::tTestTwoMeansDifference,
    &AnalysisPreferences::tTestIndependentDifference, &AnalysisPreferences::tTestMatchedDifference};

}  // namespace

// The index is the stored factorRotation; both loading and storing fall back to 2, "Varimax".
const std::array<const char*, 4> CPageAnalysis::kRotations = {"None", "Orthosim", "Varimax", "Oblimin"};

CPageAnalysis::CPageAnalysis() : CPreferencePage(5101, QStringLiteral("Analysis")) {
  // The boxes start as children of the page; adding one to a group's layout later makes that group
  // box its parent.
  for (std::size_t i = 0; i < m_checks.size(); ++i)
    m_checks[i] = check(this, kAnalysisChecks[i].id, QString::fromLatin1(kAnalysisChecks[i].text));
  auto* layout = new QGridLayout(this);

  QGroupBox* desc = group(this, 1036, QStringLiteral("Descriptive Statistics"));
  (new QVBoxLayout(desc))->addWidget(m_checks[0]);
  QGroupBox* freq = group(this, 1001, QStringLiteral("Frequency table"));
  (new QVBoxLayout(freq))->addWidget(m_checks[1]);

  QGroupBox* ttest = group(this, 1003, QStringLiteral("t Test"));
  auto* tgrid = new QGridLayout(ttest);
  const int labelIds[] = {1404, 1405, 1406, 1407};
  const int editIds[] = {1408, 1409, 1410, 1411};
  const char* labels[] = {
      "One-sample t Test on mean =", "One-sample t Test on two means  (M1-M2) =",
      "Two-sample t Test of  mean difference  D=", "Two-sample matched pairs mean difference  D="};
  for (int i = 0; i < 4; ++i) {
    tgrid->addWidget(label(ttest, labelIds[i], QString::fromLatin1(labels[i])), i, 0);
    m_means[static_cast<std::size_t>(i)] = edit(ttest, editIds[i], QString::fromLatin1(labels[i]));
    tgrid->addWidget(m_means[static_cast<std::size_t>(i)], i, 1);
  }

  QGroupBox* cross = group(this, 1012, QStringLiteral("Crosstab"));
  auto* cl = new QVBoxLayout(cross);
  for (int i = 2; i <= 4; ++i) cl->addWidget(m_checks[static_cast<std::size_t>(i)]);

  // Makes a titled box with two radio buttons and returns it for the layout, handing the button
  // group back through out. radio_group numbers the buttons in list order, so t1 stands for the
  // stored value 0 and t2 for 1. Swapping the texts in a call would swap the meaning of saved
  // values.
  const auto radio_pair = [this](QWidget* parent, int groupId, const char* title, int id1, const char* t1,
                                 int id2, const char* t2, QButtonGroup** out) {
    QGroupBox* box = group(parent, groupId, QString::fromLatin1(title));
    auto* l = new QVBoxLayout(box);
    QRadioButton* a = radio(box, id1, QString::fromLatin1(t1));
    QRadioButton* b = radio(box, id2, QString::fromLatin1(t2));
    l->addWidget(a);
    l->addWidget(b);
    *out = radio_group(this, {a, b});
    return box;
  };

  QGroupBox* factor = group(this, 1016, QStringLiteral("Factor analysis"));
  auto* fl = new QVBoxLayout(factor);
  fl->addWidget(radio_pair(factor, 1017, "Missing type", 1418, "Complete case", 1419, "Complete pair",
                           &m_factorMissing));
  fl->addWidget(radio_pair(factor, 1020, "initial value", 1421, "Principal component", 1422,
                           "Adjusted principal compont.", &m_factorInitial));
  fl->addWidget(label(factor, 1437, QStringLiteral("Default factor rotation")));
  m_rotation = typed_list(factor, 1423, kRotations);
  m_rotation->setAccessibleName(QStringLiteral("Default factor rotation"));
  fl->addWidget(m_rotation);
  fl->addWidget(m_checks[5]);
  fl->addWidget(m_checks[6]);

  QGroupBox* corr = group(this, 1026, QStringLiteral("Correlation matrix"));
  auto* kl = new QVBoxLayout(corr);
  kl->addWidget(
      radio_pair(corr, 1027, "Missing type", 1428, "Complete case", 1429, "Complete pair", &m_corrMissing));
  kl->addWidget(
      radio_pair(corr, 1030, "Outcome type", 1431, "Covariance", 1432, "Correlation", &m_corrOutcome));
  for (int i = 7; i <= 9; ++i) kl->addWidget(m_checks[static_cast<std::size_t>(i)]);

  layout->addWidget(desc, 0, 0);
  layout->addWidget(freq, 1, 0);
  layout->addWidget(ttest, 2, 0);
  layout->addWidget(cross, 3, 0);
  // The two groups on the right span two rows each, beside the four single-row groups on the left.
  layout->addWidget(factor, 0, 1, 2, 1);
  layout->addWidget(corr, 2, 1, 2, 1);
}

void CPageAnalysis::LoadPreferences(PreferenceSet* set) {
  m_pSet = set;
  const AnalysisPreferences& a = *set->analysis;
  // Any nonzero value shows as checked and is written back as 1.
  for (std::size_t i = 0; i < m_checks.size(); ++i) m_checks[i]->setChecked(a.*kAnalysisChecks[i].field != 0);
  for (std::size_t i = 0; i < m_means.size(); ++i)
    m_means[i]->setText(c_format("%.2f", a.*kAnalysisMeans[i]));
  // A value other than 0 or 1 leaves both buttons of a pair unchecked, and storing then keeps that
  // value unless the user picks one.
  set_radio_choice(m_factorMissing, a.factorMissingType);
  set_radio_choice(m_factorInitial, a.factorInitialValue);
  set_radio_choice(m_corrMissing, a.corrMissingType);
  set_radio_choice(m_corrOutcome, a.corrOutcomeType);
  // Varimax stands for every value but the other three.
  const int rotation =
      a.factorRotation == 0 || a.factorRotation == 1 || a.factorRotation == 3 ? a.factorRotation : 2;
  // The rotation is one of 0 to 3 by now, so it is a valid index for both the box and kRotations.
  m_rotation->setCurrentIndex(rotation);
  m_rotation->setEditText(QString::fromLatin1(kRotations[static_cast<std::size_t>(rotation)]));
}

void CPageAnalysis::store_fields() {
  AnalysisPreferences& a = *m_pSet->analysis;
  for (std::size_t i = 0; i < m_checks.size(); ++i)
    a.*kAnalysisChecks[i].field = m_checks[i]->isChecked() ? 1 : 0;
  // Reads back the text shown with two decimals: a loaded 2.71828 appears as "2.72", and that is
  // the value stored.
  for (std::size_t i = 0; i < m_means.size(); ++i) a.*kAnalysisMeans[i] = leading_real(m_means[i]->text());
  store_radio_choice(a.factorMissingType, m_factorMissing);
  store_radio_choice(a.factorInitialValue, m_factorInitial);
  store_radio_choice(a.corrMissingType, m_corrMissing);
  store_radio_choice(a.corrOutcomeType, m_corrOutcome);
  // The typed text decides, not the selected item; one that matches no rotation is stored as 2.
  a.factorRotation = exact_index(m_rotation->currentText(), kRotations, 2);
}
