/*
 * Runs three modal dialogs. The folder chooser is not a QDialog itself: it hands the platform
 * chooser a request with its own address, and the callbacks bring the window whose selection and
 * status line it then drives. The other two do their work in accept(): one passes the picked case
 * numbers to a grid view's row selection, the other checks a typed percentage and keeps it for the
 * caller.
 */
#include "shell/small_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/grid_view.h"
#include "platform/choosers.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

// ---- folder chooser -------------------------------------------------------------

CFolderBrowserDialog::CFolderBrowserDialog(const QString& initialFolder, int flags, QWidget* /*parent*/)
    : m_strTitle(QStringLiteral("Current Selection")),
      m_flags(flags | kFolderBrowserStatusText),
      m_strInitialFolder(initialFolder) {}

// A path of 36 characters becomes its first 35 plus the dots, 38 in all; one of exactly 35 is
// shown whole.
QString CFolderBrowserDialog::status_text(const QString& path) {
  return path.size() > 35 ? path.left(35) + QStringLiteral("...") : path;
}

int CFolderBrowserDialog::DoModal() {
  // Set before the chooser runs because OnInitialized selects this path; after Cancel it still
  // holds the initial folder.
  m_strFolderPath = m_strInitialFolder;
  ChooserRequest request;
  request.title = m_strTitle;
  request.initialPath = m_strInitialFolder;
  request.browseFlags = m_flags;
  request.folderEvents = this;
  QString chosen;
  const bool ok = browse_for_folder(request, &chosen);
  // The window is known only while the chooser runs; with the pointer null, EnableOK, SetSelection
  // and SetStatusText do nothing.
  m_browser = nullptr;
  if (!ok) return 2;
  m_strFolderPath = chosen;
  return 1;
}

void CFolderBrowserDialog::initialized(FolderBrowserWindow& window) {
  // Stored first, since OnInitialized reaches the window only through this pointer.
  m_browser = &window;
  OnInitialized();
}

void CFolderBrowserDialog::selection_changed(FolderBrowserWindow& window, const QString& path) {
  m_browser = &window;
  OnSelChanged(path);
}

void CFolderBrowserDialog::OnInitialized() {
  SetSelection(m_strFolderPath);
  SetStatusText(status_text(m_strFolderPath));
}

void CFolderBrowserDialog::OnSelChanged(const QString& path) { SetStatusText(status_text(path)); }

void CFolderBrowserDialog::EnableOK(bool enable) {
  if (m_browser) m_browser->enable_ok(enable);
}

void CFolderBrowserDialog::SetSelection(const QString& path) {
  if (m_browser) m_browser->select_folder(path);
}

void CFolderBrowserDialog::SetStatusText(const QString& text) {
  if (m_browser) m_browser->set_status_text(text);
}

// ---- Select Cases by Case Number ----------------------------------------------------

CSelectByNumber::CSelectByNumber(CZAVGridView* view, QWidget* parent) : QDialog(parent), m_view(view) {
  setWindowTitle(QStringLiteral("Select Cases by Case Number"));
  auto* layout = new QVBoxLayout(this);
  m_append = new QRadioButton(QStringLiteral("Append to Current Selection List"), this);
  m_replace = new QRadioButton(QStringLiteral("Replace Current Selection List"), this);
  layout->addWidget(m_append);
  layout->addWidget(m_replace);
  layout->addWidget(new QLabel(QStringLiteral("Case Number"), this));
  m_listCases = new QListWidget(this);
  m_listCases->setSelectionMode(QAbstractItemView::MultiSelection);
  layout->addWidget(m_listCases);
  add_ok_cancel(this, layout);
  const CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  // Without a view or a document the list stays empty.
  const int n = doc ? doc->GetRowCount() : 0;
  for (int i = 1; i <= n; ++i) m_listCases->addItem(QStringLiteral("Case %1").arg(i));
  m_append->setChecked(true);
}

void CSelectByNumber::accept() {
  std::vector<int> chosen;
  // List items count from 0 and cases from 1, so items 0 and 4 give cases 1 and 5. Collecting
  // stops at 200 cases; selected items after that are not taken.
  for (int i = 0; i < m_listCases->count() && chosen.size() < 200; ++i)
    if (m_listCases->item(i)->isSelected()) chosen.push_back(i + 1);
  // Clearing has to come before the loop below, or it would drop the rows just chosen.
  if (m_replace->isChecked()) clear_grid_row_selection(m_view);
  for (int r : chosen) select_grid_rows(m_view, r, r);
  QDialog::accept();
}

// ---- Zoom Parameter -----------------------------------------------------------------

CZoomDlg::CZoomDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Zoom Parameter"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Zoom Percent(25 to200)"), this));
  m_edit = new QLineEdit(this);
  row->addWidget(m_edit);
  row->addWidget(new QLabel(QStringLiteral("%"), this));
  layout->addLayout(row);
  add_ok_cancel(this, layout);
  m_nZoomPercent = 100;
  m_edit->setText(QString::number(m_nZoomPercent));
}

void CZoomDlg::accept() {
  bool ok = false;
  // Blanks around the number are allowed, but toInt refuses "99.5" and an empty text; 25 and 200
  // themselves pass.
  const int v = m_edit->text().trimmed().toInt(&ok);
  if (!ok || v < 25 || v > 200) {
    message_box(QStringLiteral("Please enter an integer between 25 and 200."));
    // Returning without QDialog::accept keeps the dialog open and m_nZoomPercent as it was.
    return;
  }
  m_nZoomPercent = v;
  QDialog::accept();
}
