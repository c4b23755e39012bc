/*
 * Runs the modal dialogs behind the specification settings: input data, categorical variables,
 * deleted cases, additional options and missing data. Each run function builds its dialog and
 * passes it to run_sub_dialog, which attaches the model group, fills the controls and reports
 * whether the user confirmed. In the dialogs FillControls moves the record into the controls and
 * ReadControls moves them back, returning false to refuse an entry. Some clicks write to the
 * working record at once, so it can change before ReadControls runs.
 */
#include "modeldialogs/specification_subdialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "common/diagram_components.h"
#include "common/diagram_document_access.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "documents/model_from_diagram.h"
#include "documents/sheet_data_header.h"
#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/section_dialog.h"
#include "platform/choosers.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/settings.h"
#include "platform/string_table.h"

using namespace dialog_controls;
namespace S = SpecificationsRecord;

namespace {

// Numbers of texts in the string table. The first and last are shown as messages, while kFisher
// and kObserved become the entries of the standard error list.
constexpr int kDestroysModel = 11619, kFisher = 11610, kObserved = 11611, kNoConstantInDiagram = 11621;

// The switch fields of the record are 16-bit integers, hence the narrow return type.
std::int16_t flag(bool on) { return static_cast<std::int16_t>(on ? 1 : 0); }

// The group has to be attached before OnInitDialog, because filling the controls reads
// workingCopy. Success needs both an accepted dialog and confirmed(); callers get false otherwise.
template <typename Dialog>
bool run_sub_dialog(Dialog& dialog, ModelGroup& working) {
  dialog.attach_record(&working);
  dialog.OnInitDialog();
  return run_modal(dialog) == QDialog::Accepted && dialog.confirmed();
}

// ---- Input data --------------------------------------------------------

class dlgZAVSpecInputdata : public CZAVSectionDialogOf<SpecificationsSection> {
 public:
  // Picks the data file and its kind. A ZVD file describes itself, so its counts come from the
  // file in OnBrowse; for an ASCII file the user types the counts and ReadControls takes them.
  dlgZAVSpecInputdata() : CZAVSectionDialogOf(6223) {
    setObjectName(QStringLiteral("6223"));
    setWindowTitle(QStringLiteral("Input Data Specifications"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_browse = button(this, 3, QStringLiteral("File Name"));
    m_path = edit(this, 4, QStringLiteral("File Name"));
    m_path->setReadOnly(true);
    m_variables = edit(this, 6, QStringLiteral("Variables ="));
    m_cases = edit(this, 8, QStringLiteral("Cases = "));
    top->addWidget(m_browse, 0, 0);
    top->addWidget(m_path, 0, 1, 1, 3);
    top->addWidget(label(this, 33, QStringLiteral("Variables =")), 1, 0);
    top->addWidget(m_variables, 1, 1);
    top->addWidget(label(this, 34, QStringLiteral("Cases = ")), 1, 2);
    top->addWidget(m_cases, 1, 3);
    layout->addLayout(top);
    auto* info = group(this, 30, QStringLiteral("Input data information"));
    auto* infoLayout = new QVBoxLayout(info);
    // These texts follow the button numbers 10 to 13, not the stored kinds. The third button,
    // ASCII raw data, stands for kind 3 and the fourth for kind 2, so a new entry needs its place
    // in kKindOfButton as well.
    const char* kinds[] = {"ZVD raw data file", "ZVD covariance/correlation matrix file",
                           "ASCII raw data file", "ASCII covariance/correlation matrix file"};
    for (int k = 0; k < 4; ++k) {
      m_kind[k] = radio(info, 10 + k, QString::fromLatin1(kinds[k]));
      infoLayout->addWidget(m_kind[k]);
      on_click(m_kind[k], this, [this, k](QRadioButton*) { SetKind(kKindOfButton[k]); });
    }
    layout->addWidget(info);
    auto* type = group(this, 31, QStringLiteral("Input data type"));
    auto* typeLayout = new QGridLayout(type);
    m_format = check(type, 14, QStringLiteral("Format"));
    m_formatText = edit(type, 15, QStringLiteral("Format"));
    m_field = check(type, 16, QStringLiteral("Field"));
    m_fieldText = edit(type, 17, QStringLiteral("Field"));
    typeLayout->addWidget(m_format, 0, 0);
    typeLayout->addWidget(m_formatText, 0, 1);
    typeLayout->addWidget(m_field, 1, 0);
    typeLayout->addWidget(m_fieldText, 1, 1);
    layout->addWidget(type);
    // The fourth-moment weight matrix is not read by this program: its
    // controls are shown, inert.
    auto* weight = group(this, 32, QStringLiteral("Additional 4th moment weight matrix"));
    auto* weightLayout = new QGridLayout(weight);
    QWidget* inert[] = {check(weight, 19, QStringLiteral("File")), edit(weight, 20, QStringLiteral("File")),
                        check(weight, 21, QStringLiteral("Format")),
                        edit(weight, 22, QStringLiteral("Format")), button(weight, 24, QStringLiteral(">>"))};
    // Two controls to a row: the File box and its edit take row 0, the Format pair row 1, and the
    // button, with k = 4, row 2, column 0.
    for (int k = 0; k < 5; ++k) {
      inert[k]->setEnabled(false);
      weightLayout->addWidget(inert[k], k / 2, k % 2);
    }
    layout->addWidget(weight);
    add_ok_cancel(this, layout);
    on_click(m_browse, this, [this](QPushButton*) { OnBrowse(); });
  }

 protected:
  // Buttons 10..13 stand for the kinds 1, 0, 3, 2.
  static constexpr int kKindOfButton[4] = {1, 0, 3, 2};

  ModelGroupRecord& w() { return workingCopy->record(); }

  // Keeps the kind in m_choice and brings the buttons and edit boxes into line with it. The
  // record's inputKind is not changed here; that happens at the end of OnBrowse and of
  // ReadControls. Format applies to the two ASCII kinds, so kinds 0 and 1 leave it greyed.
  void SetKind(int kind) {
    m_choice = kind;
    for (int k = 0; k < 4; ++k) m_kind[k]->setChecked(kKindOfButton[k] == kind);
    m_format->setEnabled(kind == 2 || kind == 3);
    m_formatText->setEnabled(kind == 2 || kind == 3);
    m_field->setEnabled(kind == 2);
    m_fieldText->setEnabled(kind == 2);
  }

  void FillControls() override {
    ModelGroupRecord& r = w();
    SetKind(get(r, S::inputKind));
    set(r, S::dataStatus, 0);
    // The record holds the file name as bytes in the file system encoding. decodeName here and
    // encodeName on the way back form a pair and must stay one, or names outside ASCII would not
    // survive.
    m_path->setText(QFile::decodeName(QByteArray::fromStdString(get(r, S::dataFile))));
    m_variables->setText(QString::number(get(r, S::variableCount)));
    m_cases->setText(QString::number(get(r, S::caseCount)));
  }

  // The folder the chooser opens in: that of the group's data file, else
  // the start-up folder.
  QString StartFolder() {
    // The folder must exist, but the file itself need not. The path box comes first, so a file
    // just browsed to decides the next start folder even when it has not been stored yet.
    for (const QString& file : {m_path->text(), modelPath})
      if (!file.isEmpty() && QFileInfo(file).absoluteDir().exists()) return QFileInfo(file).absolutePath();
    QString folder;
    read_registry_value(QStringLiteral("StartupPath"), &folder);
    return folder;
  }

  // Lets the user choose a file for the current kind. Cancelling the chooser, a name that cannot
  // be stored or an unreadable ZVD file each leave the record as it was.
  void OnBrowse() {
    ChooserRequest request;
    request.kind = ChooserKind::OpenFile;
    const int kind = m_choice;
    request.filters = {kind <= 1   ? QStringLiteral("ZVD Files (*.ZVD *.zvd)")
                       : kind == 2 ? QStringLiteral("ASCII Covariance Matrix (*.COV *.cov)")
                                   : QStringLiteral("ASCII Rawdata Files (*.DAT *.dat)")};
    request.initialPath = StartFolder();
    QString path;
    if (!choose_open_file(request, &path)) return;
    const std::string stored = QFile::encodeName(path).toStdString();
    // The name is tried on a copy of the record, so that one that does not fit is reported before
    // anything real changes. The limit applies to the encoded bytes, which can outnumber the
    // characters the user sees.
    ModelGroupRecord probe = w();
    if (!set(probe, S::dataFile, stored)) {
      if (stored.size() > S::dataFile.limit)
        message_box(QStringLiteral("File name too long (at most %1 characters).").arg(S::dataFile.limit));
      else
        message_box(QStringLiteral("\"%1\" cannot be written to a command file.").arg(path));
      return;
    }
    ModelGroupRecord& r = w();
    if (kind <= 1) {
      CZAVGridDoc sheet;
      const bool read = sheet.ReadWithoutHold(path);
      // Reading without error is not enough: the first nine characters of the program id must
      // match too, before anything from the sheet is used.
      if (!read || std::string(sheet.header().programId.data(), 9) != "ZOZAZUZAR") {
        message_box(text_unexpected_file_format());
        return;
      }
      // A different number of variables needs the user's consent. With 6 in the record and 8 in
      // the sheet, No sets dataStatus to 0 and keeps the old file, while Yes sets it to 2 and goes
      // on. Equal counts give 1 without a question.
      if (sheet.GetVariableCount() != get(r, S::variableCount)) {
        if (message_box(kDestroysModel, MB_YESNO) != IDYES) {
          set(r, S::dataStatus, 0);
          return;
        }
        set(r, S::dataStatus, 2);
      } else {
        set(r, S::dataStatus, 1);
      }
      m_path->setText(path);
      set(r, S::dataFile, stored);
      // Hands the sheet's description to the group, so the comparison with the record's earlier
      // variable count has to come before this call and the refilling of the count boxes after it.
      take_data_description(workingCopy->group(), data_header_of(sheet));
      // The file decides between the two ZVD kinds: choosing a matrix file while the raw data
      // button is checked moves the choice to kind 0.
      SetKind(sheet.IsMatrix() ? 0 : 1);
      m_variables->setText(QString::number(get(r, S::variableCount)));
      m_cases->setText(QString::number(get(r, S::caseCount)));
    } else {
      // An ASCII file is not opened here. Its name stays in the path box until ReadControls stores
      // it together with the typed counts.
      m_path->setText(path);
    }
    set(r, S::inputKind, static_cast<std::int16_t>(m_choice));
  }

  bool ReadControls() override {
    ModelGroupRecord& r = w();
    // For the ZVD kinds OnBrowse has already stored the file and its counts, so the count boxes
    // are not read and the kind alone is written.
    if (m_choice == 2 || m_choice == 3) {
      const auto n = read_whole_number(m_variables->text(), INT32_MIN, INT32_MAX);
      const auto cases = read_whole_number(m_cases->text(), INT32_MIN, INT32_MAX);
      if (!n || !cases) {
        message_box(text_number_out_of_range());
        return false;
      }
      // Same rule as in OnBrowse, with the typed count in place of the sheet's. It must run before
      // variableCount is overwritten below, or the two numbers would be equal every time.
      if (*n != get(r, S::variableCount)) {
        if (message_box(kDestroysModel, MB_YESNO) != IDYES) {
          set(r, S::dataStatus, 0);
          return false;
        }
        set(r, S::dataStatus, 2);
      } else {
        set(r, S::dataStatus, 1);
      }
      const std::string stored = QFile::encodeName(m_path->text()).toStdString();
      // The name goes in before the counts, so a refused name leaves the stored counts and kind as
      // they were.
      if (!set(r, S::dataFile, stored)) {
        message_box(QStringLiteral("File name too long (at most %1 characters).").arg(S::dataFile.limit));
        return false;
      }
      set(r, S::variableCount, *n);
      set(r, S::caseCount, *cases);
    }
    set(r, S::inputKind, static_cast<std::int16_t>(m_choice));
    return true;
  }

 public:
  QPushButton* m_browse;
  QLineEdit *m_path, *m_variables, *m_cases, *m_formatText, *m_fieldText;
  QRadioButton* m_kind[4];
  QCheckBox *m_format, *m_field;
  // Kind as stored in the record, not the button index. FillControls replaces this start value
  // with the record's own.
  int m_choice = 1;
  // Second choice for the chooser's start folder; set by the caller before the dialog runs, and it
  // may be empty.
  QString modelPath;
};

// ---- Two lists of items kept by flags (1 left, 0 right) ------------------

class ItemListDialog : public CZAVSectionDialogOf<SpecificationsSection> {
 public:
  // Serves both the categorical variables and the deleted cases; the cases argument selects which.
  // moveRight and moveLeft are the control numbers of the two arrow buttons, which differ between
  // the two templates.
  ItemListDialog(int templateId, const QString& title, const QString& left, const QString& right,
                 int moveRight, int moveLeft, bool cases)
      : CZAVSectionDialogOf(templateId), m_cases(cases) {
    setObjectName(QString::number(templateId));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(label(this, 3, left));
    m_left = list(this, 5, left);
    leftColumn->addWidget(m_left);
    auto* buttons = new QVBoxLayout;
    m_toRight = button(this, moveRight, QStringLiteral(">"));
    m_toLeft = button(this, moveLeft, QStringLiteral("<"));
    buttons->addWidget(m_toRight);
    buttons->addWidget(m_toLeft);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(label(this, 4, right));
    m_right = list(this, 16, right);
    rightColumn->addWidget(m_right);
    lists->addLayout(leftColumn);
    lists->addLayout(buttons);
    lists->addLayout(rightColumn);
    layout->addLayout(lists);
    add_ok_cancel(this, layout);
    // Moving right takes selected items whose flag is 1 and sets it to 0; the other button does
    // the reverse.
    on_click(m_toRight, this, [this](QPushButton*) { Move(m_left, 1, 0); });
    on_click(m_toLeft, this, [this](QPushButton*) { Move(m_right, 0, 1); });
  }

  QListWidget *m_left, *m_right;
  QPushButton *m_toRight, *m_toLeft;

 protected:
  model_field::I16 SwitchField() const { return m_cases ? S::deleteOn : S::categoryOn; }
  // A reference into the working group, so it shows the list as stored, without moves that are
  // still held in m_flags.
  std::vector<std::int32_t>& Items() {
    return m_cases ? workingCopy->group().deleteList : workingCopy->group().categoryList;
  }
  int Count() { return get(workingCopy->record(), m_cases ? S::caseCount : S::variableCount); }
  // k counts from 0, while cases and variables are numbered from 1: k = 0 is case 1 or the first
  // variable.
  QString Name(int k) {
    return m_cases ? QString::number(k + 1)
                   : QString::fromLatin1(variable_name(workingCopy->group(), k + 1).c_str());
  }

  void FillControls() override {
    // Every item starts on the left. The count is clamped at 0 because a negative one would turn
    // into a huge size when cast.
    m_flags.assign(static_cast<std::size_t>(std::max(0, Count())), 1);
    // The stored list counts only while its switch is on. Numbers outside the current range are
    // passed over: with 5 variables and the list 2, 9, just variable 2 goes to the right, and
    // ReadControls then writes back a list holding 2 alone.
    if (get(workingCopy->record(), SwitchField()))
      for (std::int32_t item : Items())
        if (item >= 1 && item <= static_cast<int>(m_flags.size()))
          m_flags[static_cast<std::size_t>(item - 1)] = 0;
    Refill();
  }

  // Rebuilds both lists in item order. Row r of a list is therefore the r-th item carrying that
  // list's flag, which Move depends on to match rows to items.
  void Refill() {
    m_left->clear();
    m_right->clear();
    for (std::size_t k = 0; k < m_flags.size(); ++k)
      (m_flags[k] ? m_left : m_right)->addItem(Name(static_cast<int>(k)));
  }

  // Walks the flags and counts the rows of the source list alongside. With flags 1, 0, 1, 1 the
  // left list shows items 1, 3 and 4; selecting its second row reaches k = 2, and the flags become
  // 1, 0, 0, 1.
  void Move(QListWidget* from, int fromFlag, int toFlag) {
    int row = 0;
    for (std::size_t k = 0; k < m_flags.size(); ++k) {
      if (m_flags[k] != fromFlag) continue;
      if (from->item(row) && from->item(row)->isSelected()) m_flags[k] = toFlag;
      // The row advances for a moved item too, because the widgets keep their old contents until
      // Refill.
      ++row;
    }
    Refill();
  }

  bool ReadControls() override {
    // Built from the flags in ascending order and numbered from 1, so the list has no duplicates
    // whatever order the user moved the items in.
    std::vector<std::int32_t> chosen;
    for (std::size_t k = 0; k < m_flags.size(); ++k)
      if (m_flags[k] == 0) chosen.push_back(static_cast<std::int32_t>(k + 1));
    ModelGroup& g = workingCopy->group();
    // Tested here because chosen is moved from in the calls below and can no longer be examined
    // after them.
    if (!chosen.empty()) set(g.record, SwitchField(), static_cast<std::int16_t>(1));
    if (m_cases)
      g.set_delete_list(std::move(chosen));
    else
      g.set_category_list(std::move(chosen));
    return true;
  }

  bool m_cases;
  // Entry k belongs to item k + 1. This vector is the real state of the dialog, and the two list
  // widgets are just views of it.
  std::vector<std::int32_t> m_flags;
};

// ---- Options -----------------------------------------------------------

class dlgZAVSpecOption : public CZAVSectionDialogOf<SpecificationsSection> {
 public:
  // Builds the option groups. The button order inside each group is also the index used for
  // storing, so inserting or reordering a button changes what the record means.
  dlgZAVSpecOption() : CZAVSectionDialogOf(6220) {
    setObjectName(QStringLiteral("6220"));
    setWindowTitle(QStringLiteral("Additional /SPECIFICATION options"));
    auto* layout = new QVBoxLayout(this);
    auto* output = group(this, 30, QStringLiteral("Type of ouput file"));
    auto* outputLayout = new QHBoxLayout(output);
    m_output[0] = radio(output, 4, QStringLiteral("Regular ASCII file"));
    m_output[1] = radio(output, 5, QStringLiteral("HTML file"));
    for (int k = 0; k < 2; ++k) {
      outputLayout->addWidget(m_output[k]);
      on_click(m_output[k], this, [this, k](QRadioButton*) { Check(m_output, 2, k); });
    }
    layout->addWidget(output);
    auto* multilevel = group(this, 31, QStringLiteral("Multilevel options"));
    auto* mlLayout = new QGridLayout(multilevel);
    // The same order is used by the bits arrays in FillControls and ReadControls, with
    // m_levelChoice as the index into them. All three have to change together.
    const char* kinds[] = {"ML", "MUML", "HLM", "None"};
    for (int k = 0; k < 4; ++k) {
      m_level[k] = radio(multilevel, 16 + k, QString::fromLatin1(kinds[k]));
      mlLayout->addWidget(m_level[k], 0, k);
      on_click(m_level[k], this, [this, k](QRadioButton*) { SetLevel(k); });
    }
    m_clusterLabel = label(multilevel, 21, QStringLiteral("Cluster variable"));
    m_cluster = combo(multilevel, 20, QStringLiteral("Cluster variable"));
    mlLayout->addWidget(m_clusterLabel, 1, 0);
    mlLayout->addWidget(m_cluster, 1, 1, 1, 3);
    layout->addWidget(multilevel);
    auto* misc = group(this, 34, QStringLiteral("Misc. options"));
    auto* miscLayout = new QGridLayout(misc);
    m_loop = check(misc, 6, QStringLiteral("Loop"));
    m_loopCount = edit(misc, 7, QStringLiteral("Loop"));
    m_weight = check(misc, 9, QStringLiteral("Case weight variable"));
    m_weightVariable = combo(misc, 10, QStringLiteral("Case weight variable"));
    m_caseRobust = check(misc, 11, QStringLiteral("Case robust parameters:"));
    m_robust1 = edit(misc, 12, QStringLiteral("Case robust parameters:"));
    m_robust2 = edit(misc, 13, QStringLiteral("Case robust parameters:"));
    miscLayout->addWidget(m_loop, 0, 0);
    miscLayout->addWidget(m_loopCount, 0, 1);
    miscLayout->addWidget(m_weight, 1, 0);
    miscLayout->addWidget(m_weightVariable, 1, 1);
    miscLayout->addWidget(m_caseRobust, 2, 0);
    miscLayout->addWidget(m_robust1, 2, 1);
    miscLayout->addWidget(m_robust2, 2, 2);
    layout->addWidget(misc);
    auto* analysis = group(this, 32, QStringLiteral("Type of analysis (Estimation methods)"));
    auto* analysisLayout = new QVBoxLayout(analysis);
    const char* analyses[] = {"Analysis of covariance structure", "Analysis of correlation structure",
                              "Analysis of covariance structure using Z scores"};
    for (int k = 0; k < 3; ++k) {
      m_analysis[k] = radio(analysis, 24 + k, QString::fromLatin1(analyses[k]));
      analysisLayout->addWidget(m_analysis[k]);
      on_click(m_analysis[k], this, [this, k](QRadioButton*) { Check(m_analysis, 3, k); });
    }
    layout->addWidget(analysis);
    auto* weighting = group(this, 33, QStringLiteral("Case weighting"));
    auto* weightingLayout = new QHBoxLayout(weighting);
    m_weightKind[0] = radio(weighting, 27, QStringLiteral("Original weight"));
    m_weightKind[1] = radio(weighting, 28, QStringLiteral("Normalized weight"));
    for (int k = 0; k < 2; ++k) {
      weightingLayout->addWidget(m_weightKind[k]);
      on_click(m_weightKind[k], this, [this, k](QRadioButton*) { Check(m_weightKind, 2, k); });
    }
    layout->addWidget(weighting);
    add_ok_cancel(this, layout);
    // The loop state lives in m_loopOn until ReadControls, and the box is set from it. The two
    // handlers below work differently: they flip the switch in the working record and then redraw
    // from it.
    on_click(m_loop, this, [this](QCheckBox*) {
      m_loopOn = !m_loopOn;
      m_loop->setChecked(m_loopOn);
      m_loopCount->setEnabled(m_loopOn);
    });
    on_click(m_caseRobust, this, [this](QCheckBox*) {
      ModelGroupRecord& r = workingCopy->record();
      set(r, S::caseRobustOn, flag(!get(r, S::caseRobustOn)));
      ShowCaseRobust();
    });
    on_click(m_weight, this, [this](QCheckBox*) {
      ModelGroupRecord& r = workingCopy->record();
      set(r, S::weightOn, get(r, S::weightOn) ? 0 : 1);
      ShowWeight();
    });
  }

  QRadioButton *m_output[2], *m_level[4], *m_analysis[3], *m_weightKind[2];
  QLabel* m_clusterLabel;
  QComboBox *m_cluster, *m_weightVariable;
  QCheckBox *m_loop, *m_weight, *m_caseRobust;
  QLineEdit *m_loopCount, *m_robust1, *m_robust2;

 protected:
  // Checks button k and clears the others; a k that matches no button checks none. n must be the
  // length of the array, since only a pointer arrives here.
  static void Check(QRadioButton** buttons, int n, int k) {
    for (int j = 0; j < n; ++j) buttons[j]->setChecked(j == k);
  }
  void SetLevel(int k) {
    m_levelChoice = k;
    Check(m_level, 4, k);
    // ML and HLM use a cluster variable; MUML and None do not.
    const bool cluster = k == 0 || k == 2;
    m_cluster->setEnabled(cluster);
    m_clusterLabel->setEnabled(cluster);
    if (cluster) m_cluster->setCurrentIndex(get(workingCopy->record(), S::clusterVariable));
  }
  void ShowCaseRobust() {
    const bool on = get(workingCopy->record(), S::caseRobustOn) != 0;
    m_caseRobust->setChecked(on);
    m_robust1->setEnabled(on);
    m_robust2->setEnabled(on);
  }
  void ShowWeight() {
    ModelGroupRecord& r = workingCopy->record();
    const bool on = get(r, S::weightOn) != 0;
    m_weight->setChecked(on);
    m_weightVariable->setEnabled(on);
    m_weightKind[0]->setEnabled(on);
    m_weightKind[1]->setEnabled(on);
    // The stored variable is a position in the combo box counted from 0, so it depends on the
    // names having been added in column order first.
    if (on) m_weightVariable->setCurrentIndex(get(r, S::weightVariable));
  }

  void FillControls() override {
    ModelGroup& g = workingCopy->group();
    ModelGroupRecord& r = g.record;
    // The names of the current sheet, else of the group's header.
    QStringList names;
    // An open sheet takes precedence over the header kept in the group. With neither, both combo
    // boxes stay empty.
    if (CZAVGridDoc* sheet = get_current_data_sheet())
      for (int k = 0; k < sheet->GetVariableCount(); ++k) names << sheet->GetVariableNameText(k);
    else if (g.dataHeader)
      for (std::size_t k = 0; k < g.dataHeader->names.size(); ++k)
        names << QString::fromLatin1(g.dataHeader->name(static_cast<int>(k)).c_str());
    m_cluster->clear();
    m_weightVariable->clear();
    m_cluster->addItems(names);
    m_weightVariable->addItems(names);
    // Unsigned, so that the masks are applied to plain bits; ReadControls converts back when it
    // stores them.
    const auto flags = static_cast<std::uint32_t>(get(r, S::optionFlags));
    m_levelChoice = -1;
    const std::uint32_t bits[] = {S::kMultilevelMl, S::kMultilevelMuml, S::kMultilevelHlm,
                                  S::kMultilevelNone};
    // If several bits are set the last match wins. With none set the choice stays -1, no button is
    // checked, and ReadControls leaves the multilevel bits and switch alone.
    for (int k = 0; k < 4; ++k)
      if (flags & bits[k]) m_levelChoice = k;
    const bool cluster = m_levelChoice == 0 || m_levelChoice == 2;
    m_cluster->setEnabled(cluster);
    m_clusterLabel->setEnabled(cluster);
    if (cluster) m_cluster->setCurrentIndex(get(r, S::clusterVariable));
    for (int k = 0; k < 4; ++k) m_level[k]->setChecked(k == m_levelChoice);
    for (int k = 0; k < 3; ++k) m_analysis[k]->setChecked(get(r, S::analysisKind) == k);
    Check(m_output, 2, get(r, S::outputKind));
    Check(m_weightKind, 2, get(r, S::weightKind));
    ShowWeight();
    m_loopOn = get(r, S::loopCount) > 0;
    m_loop->setChecked(m_loopOn);
    m_loopCount->setEnabled(m_loopOn);
    m_loopCount->setText(QString::number(get(r, S::loopCount)));
    set(r, S::loopCount, m_loopOn ? 1 : 0);
    // Carries a stored robust setting of kind 1 over to caseRobustOn, the switch that the click
    // handler flips and ReadControls tests.
    if (get(r, S::robustOn) && get(r, S::robustKind) == 1)
      set(r, S::caseRobustOn, static_cast<std::int16_t>(1));
    m_robust1->setText(c_format("%.2f", get(r, S::caseRobustParam1)));
    m_robust2->setText(c_format("%.2f", get(r, S::caseRobustParam2)));
    const bool robust = get(r, S::robustOn) && get(r, S::robustKind) != 0;
    m_caseRobust->setChecked(robust);
    m_robust1->setEnabled(robust);
    m_robust2->setEnabled(robust);
  }

  bool ReadControls() override {
    ModelGroupRecord& r = workingCopy->record();
    // Starts from the stored flags, so bits that this dialog has no control for pass through
    // unchanged.
    auto flags = static_cast<std::uint32_t>(get(r, S::optionFlags));
    std::optional<std::int32_t> loops;
    if (m_loopOn) {
      // Parsed before anything is written: a bad loop count refuses the whole dialog and leaves
      // the record as it was.
      loops = read_whole_number(m_loopCount->text(), INT32_MIN, INT32_MAX);
      if (!loops) {
        message_box(text_number_out_of_range());
        return false;
      }
    }
    if (m_levelChoice >= 0) {
      const std::uint32_t bits[] = {S::kMultilevelMl, S::kMultilevelMuml, S::kMultilevelHlm,
                                    S::kMultilevelNone};
      // The four bits exclude one another, so all are cleared before one is set. Choice 1 leaves
      // just the MUML bit and turns multilevelOn to 1; choice 3 sets the None bit and turns it to
      // 0.
      flags &= ~(S::kMultilevelMl | S::kMultilevelMuml | S::kMultilevelHlm | S::kMultilevelNone);
      flags |= bits[m_levelChoice];
      set(r, S::multilevelOn, flag(m_levelChoice < 3));
    }
    if (m_loopOn) {
      flags |= S::kLoopBit;
      set(r, S::loopCount, *loops);
    } else {
      flags &= ~S::kLoopBit;
      set(r, S::loopCount, 0);
    }
    if (get(r, S::caseRobustOn)) {
      flags |= 0x8u;
      set(r, S::caseRobustParam1, read_real_number(m_robust1->text()));
      set(r, S::caseRobustParam2, read_real_number(m_robust2->text()));
      set(r, S::robustOn, static_cast<std::int16_t>(1));
      set(r, S::robustKind, static_cast<std::int16_t>(1));
    } else {
      flags &= ~0x8u;
    }
    // An empty combo box reports -1 as its index; the lower bound of 0 keeps that out of the
    // record.
    if (m_levelChoice == 0 || m_levelChoice == 2)
      set(r, S::clusterVariable, static_cast<std::int16_t>(std::max(0, m_cluster->currentIndex())));
    if (get(r, S::weightOn))
      set(r, S::weightVariable, static_cast<std::int16_t>(std::max(0, m_weightVariable->currentIndex())));
    set(r, S::weightKind, m_weightKind[1]->isChecked() ? 1 : 0);
    // A mean structure (4) or an analysis kind without a button (3) stays
    // unless a button is checked.
    for (int k = 0; k < 3; ++k)
      if (m_analysis[k]->isChecked()) set(r, S::analysisKind, static_cast<std::int16_t>(k));
    set(r, S::outputKind, flag(m_output[1]->isChecked()));
    set(r, S::optionFlags, static_cast<std::int32_t>(flags));
    return true;
  }

  // Index into the button order ML, MUML, HLM, None, or -1 when no method is chosen.
  int m_levelChoice = -1;
  bool m_loopOn = false;
};

// ---- Missing data --------------------------------------------------------

class dlgZAVSpecMissing : public CZAVSectionDialogOf<MissingSection> {
 public:
  // The diagram may be null, when the model does not come from one. It is used to find out whether
  // the model contains the constant, which maximum likelihood needs here.
  explicit dlgZAVSpecMissing(DiagramDocumentAccess* diagram) : CZAVSectionDialogOf(6219), m_diagram(diagram) {
    setObjectName(QStringLiteral("6219"));
    setWindowTitle(QStringLiteral("Missing Data Handling Specifications"));
    auto* layout = new QVBoxLayout(this);
    auto* methods = group(this, 11, QStringLiteral("Computation Methods "));
    auto* methodLayout = new QVBoxLayout(methods);
    const char* names[] = {"Use Complete Cases (Listwise deletions)", "Use Maximum Likelihood Estimators",
                           "Use Pairwise Covariance Matrix"};
    for (int k = 0; k < 3; ++k) {
      m_method[k] = radio(methods, 4 + k, QString::fromLatin1(names[k]));
      methodLayout->addWidget(m_method[k]);
      on_click(m_method[k], this, [this, k](QRadioButton*) { SetMethod(k); });
    }
    layout->addWidget(methods);
    layout->addWidget(label(this, 7, QStringLiteral("How to compute Standard Errors ?")));
    m_se = combo(this, 8, QStringLiteral("How to compute Standard Errors ?"));
    layout->addWidget(m_se);
    layout->addWidget(label(this, 9, QStringLiteral("Missing character (when using ASCII file input)")));
    m_char = edit(this, 10, QStringLiteral("Missing character (when using ASCII file input)"));
    layout->addWidget(m_char);
    add_ok_cancel(this, layout);
  }

  QRadioButton* m_method[3];
  QComboBox* m_se;
  QLineEdit* m_char;

 protected:
  // False without a diagram, so the constant is demanded of diagram models and not of others.
  bool DiagramWithoutConstant() const { return m_hasDiagram && !m_constantFound; }
  // Stores the method at once, even maximum likelihood without a constant. That case is just
  // marked in m_mlRefused and settled in ReadControls; picking another method clears the mark
  // again.
  void SetMethod(int k) {
    set(workingCopy->record(), S::missingMethod, k);
    for (int j = 0; j < 3; ++j) m_method[j]->setChecked(j == k);
    m_se->setEnabled(k == 1);
    m_mlRefused = k == 1 && DiagramWithoutConstant();
  }

  void FillControls() override {
    ModelGroupRecord& r = workingCopy->record();
    m_constantFound = false;
    m_mlRefused = false;
    m_hasDiagram = m_diagram != nullptr;
    if (m_diagram) {
      DiagramComponent* model = m_diagram->GetModel();
      if (!model) return;
      DgmComponentList components;
      CollectDgmComponents(*model, components);
      // The constant is an independent variable of kind 0 carrying kConstantNumber. Components
      // that have no variance spec are passed over.
      for (DiagramComponent* c : components)
        if (const CZAVDgmVarianceSpec* spec = c ? c->GetVarianceSpec() : nullptr)
          if (spec->GetKind() == 0 && !spec->GetDependentFlag() && spec->GetNumber() == kConstantNumber)
            m_constantFound = true;
    }
    m_se->clear();
    // The order matters: ReadControls stores the list index as seKind, so Fisher is 0 and Observed
    // is 1.
    m_se->addItem(load_string(kFisher));
    m_se->addItem(load_string(kObserved));
    m_char->setText(QString::fromLatin1(get(r, S::missingChar).c_str()));
    const int se = get(r, S::seKind);
    // A stored -1 marks standard errors as unavailable, which also locks the maximum likelihood
    // button.
    if (se == -1) {
      m_se->setEnabled(false);
      m_method[1]->setEnabled(false);
    } else {
      m_se->setCurrentIndex(se);
      m_method[1]->setEnabled(true);
    }
    const int method = get(r, S::missingMethod);
    for (int j = 0; j < 3; ++j) m_method[j]->setChecked(false);
    if (method == 0 || method == 2) {
      m_method[method]->setChecked(true);
      m_se->setEnabled(false);
    } else if (method == 1) {
      // A stored maximum likelihood choice is left unchecked when the diagram lacks the constant.
      // Unless the user then picks another method, ReadControls falls back to method 0.
      if (DiagramWithoutConstant()) {
        message_box(kNoConstantInDiagram);
        m_mlRefused = true;
      } else {
        m_method[1]->setChecked(true);
        m_se->setEnabled(se != -1);
      }
    }
  }

  bool ReadControls() override {
    ModelGroupRecord& r = workingCopy->record();
    // Must come before the test below: a refused method 1 becomes 0 here, and missingOn is then
    // switched off with it.
    if (m_mlRefused) {
      set(r, S::missingMethod, 0);
      message_box(kNoConstantInDiagram);
    }
    if (get(r, S::missingMethod) > 0) {
      set(r, S::missingOn, static_cast<std::int16_t>(1));
      set(r, S::seKind, m_se->currentIndex());
    } else {
      set(r, S::missingOn, static_cast<std::int16_t>(0));
    }
    const QByteArray typed = m_char->text().toLatin1();
    // The missing character is a single byte, so just the first typed character is kept and
    // written directly at its offset. An empty box leaves the stored one in place.
    if (!typed.isEmpty()) r.bytes[S::missingChar.offset] = static_cast<std::uint8_t>(typed[0]);
    return true;
  }

  DiagramDocumentAccess* m_diagram;
  bool m_hasDiagram = false, m_constantFound = false, m_mlRefused = false;
};

}  // namespace

bool run_input_data_dialog(ModelGroup& working, const QString& modelPath) {
  dlgZAVSpecInputdata dialog;
  // Needed before the dialog runs, because StartFolder falls back on it when the group has no
  // usable data file.
  dialog.modelPath = modelPath;
  return run_sub_dialog(dialog, working);
}

bool run_category_dialog(ModelGroup& working) {
  // 11 and 12 are the arrow buttons of this template; false selects variables and the category
  // list.
  ItemListDialog dialog(6218, QStringLiteral("Categorical Variable Specifications"),
                        QStringLiteral("Variable List"), QStringLiteral("Categorical Variables"), 11, 12,
                        false);
  return run_sub_dialog(dialog, working);
}

bool run_delete_cases_dialog(ModelGroup& working) {
  // Here the arrow buttons are 8 and 9, and true selects cases and the delete list.
  ItemListDialog dialog(6221, QStringLiteral("Delete cases from data file"), QStringLiteral("Case List"),
                        QStringLiteral("Cases to be deleted"), 8, 9, true);
  return run_sub_dialog(dialog, working);
}

bool run_options_dialog(ModelGroup& working) {
  dlgZAVSpecOption dialog;
  return run_sub_dialog(dialog, working);
}

// Pass null for diagram when the model was not drawn; the check for the constant is then skipped.
bool run_missing_dialog(ModelGroup& working, DiagramDocumentAccess* diagram) {
  dlgZAVSpecMissing dialog(diagram);
  return run_sub_dialog(dialog, working);
}
