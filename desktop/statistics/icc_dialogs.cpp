// The Intraclass Correlation dialogs. OK checks the chosen variables
// (string ones keep the dialog open), closes the dialog, prepares the
// clusters and runs the analysis.
#include "statistics/icc_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QVBoxLayout>

#include "datasheet/grid_doc.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "services/number_checks.h"
#include "statistics/analysis_dialogs.h"

namespace {

using namespace dialog_controls;

// The bound is exclusive, so an entry has at most nine digits. That fits an int and leaves at
// least one blank in each ten-wide column OnAdd writes, which the cluster dialog's OnOK needs to
// tell the two numbers apart.
constexpr int kMaxClusterEntry = 1000000000;
// Counts the prefix alone; the run appends ".ZVD" to it afterwards.
constexpr int kMaxPrefix = 25;

// Continue (1) and Cancel (2) under a dialog.
QDialogButtonBox* continue_buttons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  // AcceptRole makes a click emit the box's accepted signal without closing anything. Both dialogs
  // connect that signal to their own OnOK, which decides whether to close.
  auto* go = named(buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole), 1,
                   QStringLiteral("Continue"));
  named(buttons->addButton(QDialogButtonBox::Cancel), 2, QStringLiteral("Cancel"));
  go->setDefault(true);
  return buttons;
}

// One edit of the Cluster Specification: a whole number in 1 .. 10^9 - 1
// (a fraction cut off); 0 after its message.
int read_cluster_entry(const QLineEdit* edit, const char* what) {
  const QString text = edit->text();
  double value = 0.0;
  if (text.trimmed().isEmpty()) {
    message_box(QStringLiteral(" Number of %1 must be provided!").arg(QLatin1String(what)));
    return 0;
  }
  if (!is_number_text(text) || !read_number_field(text, &value)) {
    message_box(QStringLiteral(" Number of %1 must be an integer!").arg(QLatin1String(what)));
    return 0;
  }
  // The negated comparison also turns away a NaN. The upper bound keeps the cast below within int,
  // since converting an out-of-range double is undefined.
  if (!(value > 0.0) || value >= kMaxClusterEntry) {
    message_box(
        QStringLiteral(" Number of %1 must be positive, and less than 1000000000!").arg(QLatin1String(what)));
    return 0;
  }
  return static_cast<int>(value);
}

// A file prefix: 1 to 25 characters, a name in the current folder.
bool is_file_prefix(const QString& prefix) {
  // A dot is refused only at the start: "A.B" passes, while ".A" fails for its dot and "A/B" for
  // its slash.
  return !prefix.isEmpty() && prefix.size() <= kMaxPrefix && !prefix.contains(QLatin1Char('/')) &&
         !prefix.startsWith(QLatin1Char('.'));
}

}  // namespace

// m_variableRoles holds one role per sheet variable, by 0-based index: 0 unassigned, 1 cluster
// variable, 2 within/between level, 3 between level only. The handlers change roles and call
// refill() to redraw the lists from them. Members are initialised in declaration order, so the
// class must declare m_doc before m_variableRoles, whose size is read through it.
dlgGridStatIntraClass::dlgGridStatIntraClass(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_variableRoles(static_cast<std::size_t>(m_doc.GetVariableCount()), 0) {
  setWindowTitle(QStringLiteral("Intraclass Correlation"));
  m_list5 = list(this, 5, QStringLiteral("Variables:"));
  m_list20 = list(this, 20, QStringLiteral("Within/Between Level"));
  m_list21 = list(this, 21, QStringLiteral("Between Level Only"));
  auto* clustering = group(this, 33, QStringLiteral("Clustering Information"));
  m_radio22 = dialog_controls::radio(clustering, 22, QStringLiteral("Cluster Variable:"));
  m_radio25 = dialog_controls::radio(clustering, 25, QStringLiteral("Define Cluster"));
  // The marks are display only. OnOK and PrepareClusters go by m_settings.clusterSpec, so a
  // checked radio does not mean that a cluster variable has been chosen.
  m_radio22->setChecked(true);
  auto* set_cluster = button(clustering, 7, QStringLiteral(">"));
  m_edit24 = edit(clustering, 24, QStringLiteral("Cluster Variable:"));
  m_edit24->setReadOnly(true);
  auto* cluster_layout = new QGridLayout(clustering);
  cluster_layout->addWidget(m_radio22, 0, 0);
  cluster_layout->addWidget(set_cluster, 0, 1);
  cluster_layout->addWidget(m_edit24, 0, 2);
  cluster_layout->addWidget(m_radio25, 1, 0);
  auto* grid = new QGridLayout(this);
  grid->addWidget(label(this, 30, QStringLiteral("Variables:")), 0, 0);
  grid->addWidget(m_list5, 1, 0, 4, 1);
  grid->addWidget(label(this, 31, QStringLiteral("Within/Between Level")), 0, 2);
  grid->addWidget(m_list20, 1, 2, 2, 1);
  grid->addWidget(label(this, 32, QStringLiteral("Between Level Only")), 3, 2);
  grid->addWidget(m_list21, 4, 2);
  // Each row gives a button's id, caption, handler and grid row. The buttons fill the column
  // between the lists, two beside each target list.
  const struct {
    int id;
    const char* text;
    void (dlgGridStatIntraClass::*handler)();
    int row;
  } moves[] = {{16, ">", &dlgGridStatIntraClass::OnAddWithin, 1},
               {17, "<", &dlgGridStatIntraClass::OnRemoveWithin, 2},
               {18, ">", &dlgGridStatIntraClass::OnAddBetween, 3},
               {19, "<", &dlgGridStatIntraClass::OnRemoveBetween, 4}};
  for (const auto& m : moves) {
    auto* b = button(this, m.id, QString::fromLatin1(m.text));
    grid->addWidget(b, m.row, 1);
    connect(b, &QPushButton::clicked, this, m.handler);
  }
  grid->addWidget(clustering, 5, 0, 1, 3);
  auto* options = button(this, 3, QStringLiteral("Options"));
  grid->addWidget(options, 6, 0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 6, 1, 1, 2);
  connect(set_cluster, &QPushButton::clicked, this, &dlgGridStatIntraClass::OnSetClusterVariable);
  on_click(m_radio22, this, [](QRadioButton* b) { b->setChecked(true); });
  // A click here opens the cluster dialog, and OnDefineCluster sets both marks itself because
  // Cancel may have to put the earlier ones back.
  on_click(m_radio25, this, [this](QRadioButton*) { OnDefineCluster(); });
  connect(options, &QPushButton::clicked, this, &dlgGridStatIntraClass::OnOptions);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatIntraClass::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refill();
}

// Rebuilds the three lists in sheet order. A variable with role 1 matches none of the tests, so it
// leaves the lists and shows only in m_edit24. Clearing also loses the highlights, so handlers
// must read the selection before calling this.
void dlgGridStatIntraClass::refill() {
  m_list5->clear();
  m_list20->clear();
  m_list21->clear();
  for (std::size_t v = 0; v < m_variableRoles.size(); ++v) {
    const QString name = m_doc.GetVariableNameText(static_cast<int>(v));
    if (m_variableRoles[v] == 0) m_list5->addItem(name);
    if (m_variableRoles[v] == 2) m_list20->addItem(name);
    if (m_variableRoles[v] == 3) m_list21->addItem(name);
  }
}

// Returns 0-based variable indexes. The role must be the one refill() uses for that list, because
// a row holds just a name and its position counts only the variables of that role.
std::vector<int> dlgGridStatIntraClass::highlighted(QListWidget* list, int role) const {
  return highlighted_variables(list, m_variableRoles, role);
}

void dlgGridStatIntraClass::MoveToRoleList(int role) {
  // The range expression is evaluated once, before the first role changes, so the selection is not
  // disturbed by the loop's own writes.
  for (int v : highlighted(m_list5, 0)) m_variableRoles[static_cast<std::size_t>(v)] = role;
  refill();
}

void dlgGridStatIntraClass::MoveFromRoleList(int role) {
  for (int v : highlighted(role_list(role), role)) m_variableRoles[static_cast<std::size_t>(v)] = 0;
  refill();
}

// Needs exactly one highlighted variable. With none highlighted it returns before touching
// anything, the radio marks included.
void dlgGridStatIntraClass::OnSetClusterVariable() {
  const std::vector<int> chosen = highlighted(m_list5, 0);
  if (chosen.empty()) return;
  m_radio22->setChecked(true);
  m_radio25->setChecked(false);
  if (chosen.size() != 1) {
    message_box(str::kClusterSelectVariable);
    return;
  }
  // Releases the previous cluster variable to the left list, so that at most one variable holds
  // role 1.
  for (std::int32_t& role : m_variableRoles)
    if (role == 1) role = 0;
  m_variableRoles[static_cast<std::size_t>(chosen.front())] = 1;
  // Stored as a 1-based number: the sheet's first variable, index 0, gives 1. That leaves 0 for
  // sizes listed by hand, as define_clusters sets it, and negative values for no choice, which
  // PrepareClusters refuses.
  m_settings.clusterSpec = chosen.front() + 1;
  refill();
  m_edit24->setText(m_doc.GetVariableNameText(chosen.front()));
}

// Frees the cluster variable before the dialog opens and remembers its index in taken_back.
// Continue leaves it free, define_clusters having set clusterSpec to 0; Cancel gives it role 1
// again if clusterSpec still names it.
void dlgGridStatIntraClass::OnDefineCluster() {
  m_radio25->setChecked(true);
  int taken_back = -1;
  for (std::size_t v = 0; v < m_variableRoles.size(); ++v)
    if (m_variableRoles[v] == 1) {
      m_variableRoles[v] = 0;
      taken_back = static_cast<int>(v);
    }
  refill();
  dlgGridStatIntraClassCluster dialog(*this, this);
  if (run_modal(dialog) == QDialog::Accepted) {
    m_edit24->clear();
    m_radio22->setChecked(false);
    return;
  }
  // Cancel keeps the earlier choice, a cluster variable included.
  if (taken_back >= 0 && m_settings.clusterSpec == taken_back + 1) {
    m_variableRoles[static_cast<std::size_t>(taken_back)] = 1;
    refill();
    m_radio22->setChecked(true);
    m_radio25->setChecked(false);
    return;
  }
  // Reached on Cancel when there is no cluster variable to restore. clusterSpec and the stored
  // sizes are untouched, so clusters listed earlier still hold.
  m_radio22->setChecked(false);
}

void dlgGridStatIntraClass::OnOptions() {
  dlgGridStatIntraClassOption dialog(m_settings, this);
  run_modal(dialog);
}

// Rebuilds both variable lists from the roles on each press, so a retry after a refusal starts
// from the full choice. The numbers stored are 1-based and in sheet order.
void dlgGridStatIntraClass::OnOK() {
  IntraclassSettings& s = m_settings;
  s.withinVariables.clear();
  s.betweenVariables.clear();
  for (std::size_t v = 0; v < m_variableRoles.size(); ++v) {
    if (m_variableRoles[v] == 2) s.withinVariables.push_back(static_cast<std::int32_t>(v + 1));
    if (m_variableRoles[v] == 3) s.betweenVariables.push_back(static_cast<std::int32_t>(v + 1));
  }
  const int nW = static_cast<int>(s.withinVariables.size()), nB = static_cast<int>(s.betweenVariables.size());
  // An empty choice skips the check and counts as 0; PrepareClusters later refuses a run without
  // within-level variables.
  s.withinCount = nW > 0 ? drop_alphanumeric_variables(m_doc, s.withinVariables.data(), nW, 1,
                                                       QStringLiteral("Within-level"))
                         : 0;
  s.betweenCount = nB > 0 ? drop_alphanumeric_variables(m_doc, s.betweenVariables.data(), nB, 1,
                                                        QStringLiteral("Between-level"))
                          : 0;
  bool dropped = s.withinCount < nW || s.betweenCount < nB;
  // Only a positive clusterSpec names a variable to check. In this form of the call the list is
  // null and the variable's number takes the place of the count.
  if (s.clusterSpec > 0 &&
      !drop_alphanumeric_variables(m_doc, nullptr, s.clusterSpec, 0, QStringLiteral("Cluster")))
    dropped = true;
  // Past this point nothing was dropped, so the counts equal the vector sizes.
  // DoIntraclassCorrelation needs that, as it sizes its matrices by the counts but joins the whole
  // vectors.
  if (dropped) return;
  accept();
  // The order matters: PrepareClusters fills the excluded cases, size classes and case order that
  // the analysis reads. The dialog has already closed, so a refusal here ends the run with a
  // message.
  if (PrepareClusters(m_sheet, s)) DoIntraclassCorrelation(m_sheet, s);
}

dlgGridStatIntraClassCluster::dlgGridStatIntraClassCluster(dlgGridStatIntraClass& owner, QWidget* parent)
    : QDialog(parent), m_owner(owner) {
  setWindowTitle(QStringLiteral("Intraclass Correlation: Cluster Specification"));
  m_edit5 = edit(this, 5, QStringLiteral("Number of clusters"));
  m_edit6 = edit(this, 6, QStringLiteral("Number of cases in each"));
  m_list10 = list(this, 10, QStringLiteral("Clusters - Cases"));
  m_list10->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* add = button(this, 7, QStringLiteral("Add"));
  auto* remove = button(this, 9, QStringLiteral("Remove"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(label(this, 20, QStringLiteral("Number of clusters")), 0, 0);
  grid->addWidget(m_edit5, 0, 1);
  grid->addWidget(label(this, 21, QStringLiteral("Number of cases in each")), 1, 0);
  grid->addWidget(m_edit6, 1, 1);
  grid->addWidget(add, 2, 0);
  grid->addWidget(remove, 2, 1);
  grid->addWidget(label(this, 22, QStringLiteral("Clusters - Cases")), 3, 0, 1, 2);
  grid->addWidget(m_list10, 4, 0, 1, 2);
  auto* buttons = continue_buttons(this);
  grid->addWidget(buttons, 5, 0, 1, 2);
  connect(add, &QPushButton::clicked, this, &dlgGridStatIntraClassCluster::OnAdd);
  connect(remove, &QPushButton::clicked, this, &dlgGridStatIntraClassCluster::OnRemove);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatIntraClassCluster::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Both fields are read before either is judged, so each bad one gets its own message. Repeated
// sizes may be added, since define_clusters merges them into one size class.
void dlgGridStatIntraClassCluster::OnAdd() {
  const int m = read_cluster_entry(m_edit5, "clusters");
  const int n = read_cluster_entry(m_edit6, "cases");
  if (m > 0 && n > 0) m_list10->addItem(QString::fromStdString(c_format("%10d%10d", m, n)));
  m_edit5->setFocus();
}

void dlgGridStatIntraClassCluster::OnRemove() {
  const int row = m_list10->currentRow();
  // A current row need not be selected, hence the second test; the first covers an empty list,
  // where the row is -1. takeItem hands ownership to the caller, so the item must be deleted here.
  if (row >= 0 && m_list10->item(row)->isSelected()) delete m_list10->takeItem(row);
}

// The list's text is the only store of the entries, so each row is parsed back. The stream skips
// the padding blanks: 3 clusters of 5 cases come back as m = 3, n = 5.
void dlgGridStatIntraClassCluster::OnOK() {
  std::vector<std::pair<int, int>> entries;
  for (int row = 0; row < m_list10->count(); ++row) {
    QString text = m_list10->item(row)->text();
    QTextStream in(&text);
    int m = 0, n = 0;
    in >> m >> n;
    entries.emplace_back(m, n);
  }
  // Replaces any earlier definition. The total is not checked here: on a 10-case sheet, 3 clusters
  // of 5 store a total of 15, which PrepareClusters refuses once the used cases are known.
  define_clusters(m_owner.settings(), entries, m_owner.sheetCases());
  accept();
}

dlgGridStatIntraClassOption::dlgGridStatIntraClassOption(IntraclassSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
  setWindowTitle(QStringLiteral("Intraclass Correlation: Options"));
  const struct {
    int group, first, second;
    const char *title, *first_text, *second_text;
  } pairs[] = {
      {20, 4, 5, "Method:", "Compute pooled within-subjects covariance matrix",
       "Compute individual within-subjects covariance matrices"},
      {21, 7, 8, "Output:", "Display results in LOG file only",
       "Save resulting matrices in ZAV system files"},
      {23, 12, 13, "Constants", "N-1 and N-G-1", "N and N-G"},
  };
  auto* layout = new QVBoxLayout(this);
  m_edit9 = edit(this, 9, QStringLiteral("(file prefix)"));
  m_edit9->setText(QStringLiteral("WITHIN"));
  for (int k = 0; k < 3; ++k) {
    const auto& p = pairs[k];
    auto* box = group(this, p.group, QString::fromLatin1(p.title));
    QRadioButton* first = dialog_controls::radio(box, p.first, QString::fromLatin1(p.first_text));
    QRadioButton* second = dialog_controls::radio(box, p.second, QString::fromLatin1(p.second_text));
    first->setChecked(true);
    // Each button of a pair clears its partner on a click, which keeps exactly one of the two
    // checked.
    on_click(first, this, [second](QRadioButton* b) {
      b->setChecked(true);
      second->setChecked(false);
    });
    on_click(second, this, [first](QRadioButton* b) {
      b->setChecked(true);
      first->setChecked(false);
    });
    m_radios[2 * k] = first;
    m_radios[2 * k + 1] = second;
    auto* box_layout = new QVBoxLayout(box);
    box_layout->addWidget(first);
    box_layout->addWidget(second);
    if (p.group == 21) {
      // Adding the edit to this layout moves it from the dialog into the Output box.
      box_layout->addWidget(m_edit9);
      box_layout->addWidget(label(box, 22, QStringLiteral("(file prefix)")));
    }
    layout->addWidget(box);
  }
  auto* buttons = continue_buttons(this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatIntraClassOption::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Finds a button by the id in its object name, and gives null for an id not in the pairs table.
// OnOK uses the result untested, so ids 4, 8 and 12 must stay in that table.
QRadioButton* dlgGridStatIntraClassOption::radio(int id) const {
  for (QRadioButton* b : m_radios)
    if (b->objectName() == QString::number(id)) return b;
  return nullptr;
}

void dlgGridStatIntraClassOption::OnOK() {
  const QString prefix = m_edit9->text();
  // Checked even when no matrix files are to be saved; a bad prefix keeps the dialog open with no
  // setting stored.
  if (!is_file_prefix(prefix)) {
    message_box(QStringLiteral(" File prefix must be a file name of 1 to 25 characters!"));
    return;
  }
  m_settings.pooledMethod = radio(4)->isChecked() ? 1 : 0;
  m_settings.saveMatrixFiles = radio(8)->isChecked() ? 1 : 0;
  // Selects the divisors: with N = 100 cases in G = 10 clusters, 1 gives 9 between and 89 within,
  // and 0 gives 10 and 90.
  m_settings.reducedDivisors = radio(12)->isChecked() ? 1 : 0;
  m_settings.filePrefix = prefix.toStdString();
  accept();
}
